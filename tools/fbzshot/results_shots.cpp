/*
 * Plays an invented song into a SongResults and shows it on the results screen, alone or as a
 * match of three. One ScoreRecord ties the steps together: scriptedTimeline fills it note by note,
 * then it is recorded as the player's result and its hit count sets how many timing offsets are
 * made. The numbers come from fixed formulas and a fixed seed, so they repeat from run to run.
 */
#include "tools/fbzshot/results_shots.h"

#include "gameplay/score.h"
#include "menus/gui_main_menu.h"
#include "menus/gui_results_screen.h"
#include "menus/hit_timing.h"
#include "shell/results_timeline.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace fbz::shot
{
namespace
{

constexpr double kSongSeconds = 77.0;
constexpr int kNotes = 457;

// A song of notes at an even pace that the player loses twice: a stumble in the fast lick
// near the middle and a few notes near the end.
SongTimeline scriptedTimeline(ScoreRecord& record)
{
    SongTimeline timeline;
    startTimeline(timeline);
    for (int note = 0; note < kNotes; ++note) {
        // The notes run from 2.0 s to about 74.8 s, some 0.16 s apart, which leaves a margin at
        // both ends of the song.
        const double seconds = 2.0 + note * (kSongSeconds - 4.0) / kNotes;
        // The stumble drops the even notes 226 to 240, eight of them, and the second stretch drops
        // all six from 426 to 431.
        const bool missed = (seconds > 38.0 && seconds < 40.5 && note % 2 == 0) ||
                            (seconds > 70.0 && seconds < 71.0);
        if (missed)
            recordPassedNote(record);
        else
            recordHit(record);
        // Added for missed notes too, and after the record has judged the note. The fmod term adds
        // 0 to just under 5 points, 2.3 for note 1, so the curve is not perfectly straight.
        record.score += 30.0 * record.level + std::fmod(note * 7.3, 5.0);
        noteFrame(timeline, record, seconds);
    }
    return timeline;
}

PlayerResult other(std::uint8_t id, const wchar_t* name, double score, int hits, int streak)
{
    PlayerResult player;
    player.id = id;
    player.name = name;
    player.record.score = score;
    player.record.hits = hits;
    player.record.judged = kNotes;
    player.record.bestStreak = streak;
    return player;
}

// A player whose sound comes a little late: the hits lie about 34 ms after their notes.
HitTimingSummary scriptedHitTiming(std::int32_t hits)
{
    std::vector<float> offsets;
    std::uint32_t noise = 2718u;
    for (std::int32_t hit = 0; hit < hits; ++hit) {
        noise = noise * 1664525u + 1013904223u;
        // The top byte gives 0 to 1, scaled to 36 ms and shifted by 18, so each offset lies
        // between 16 and 52 ms. The high bits are used because the low bits of such a generator
        // repeat quickly.
        offsets.push_back(34.0f + static_cast<float>(noise >> 24) / 255.0f * 36.0f - 18.0f);
    }
    return summarizeHitTiming(offsets);
}

} // namespace

void openResultsPage(GUIMainMenu& menu, SongResults& results, bool match)
{
    std::vector<PlayerResult> players;
    PlayerResult own;
    own.id = 1;
    own.name = L"Axel Strummer";
    own.own = true;
    players.push_back(own);
    if (match) {
        players.push_back(other(2, L"Bea Riff", 0, 0, 0));
        players.push_back(other(3, L"Cleo Chord", 0, 0, 0));
    }
    startSongResults(results, L"ember-road", 0, 2, match, false, std::move(players));
    ScoreRecord record;
    // This call fills record as well as the timeline, so it must come before recordResult and the
    // use of record.hits.
    takeTimeline(results, scriptedTimeline(record));
    results.songSeconds = kSongSeconds;
    results.previousBest = 12840;
    recordResult(results, 1, L"Axel Strummer", record);
    results.hitTiming = scriptedHitTiming(record.hits);
    if (match) {
        // Only the record of this temporary player is used, so its empty name is never shown.
        recordResult(results, 2, L"Bea Riff", other(2, L"", 15120.0, 452, 301).record);
        recordResult(results, 3, L"Cleo Chord", other(3, L"", 9876.5, 401, 88).record);
    }
    menu.resultsScreen()->show(results);
}

} // namespace fbz::shot
