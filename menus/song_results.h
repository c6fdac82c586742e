#pragma once
// The results of the song just played: the local player's figures and, in a match, every
// player's end-of-song report as it arrives. A plain value that the play phase and the match
// messages fill and the results screen shows.
#include "menus/hit_timing.h"
#include "net/score_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fbz
{

// Notes hit and missed at one moment of the local song, in song time from the start of the
// audio; the misses are the notes that passed unhit and the strums that hit nothing.
struct SongMoment {
    float seconds = 0.0f;
    int hits = 0;
    int misses = 0;
};

// One player of the song.
struct PlayerResult {
    std::uint8_t id = 0;
    std::wstring name;
    std::int32_t instrument = 0; // 0 guitar, 1 bass
    ScoreRecord record;
    bool reported = false; // the end-of-song figures are in
    bool own = false;
};

struct SongResults {
    std::wstring title;
    std::int32_t instrument = 0; // 0 guitar, 1 bass
    std::int32_t difficulty = 0; // 0 "Very Easy" ... 3 "Hard"
    bool inMatch = false;        // a network match, not a song alone
    bool cooperative = false;
    std::int32_t previousBest = 0;   // the slot's best score before this song, 0 for none
    std::int32_t highestLevel = 1;   // the local player's highest multiplier level
    std::vector<SongMoment> moments; // the local player's hits and misses along the song
    HitTimingSummary hitTiming;      // how the local player's hits lay against their notes
    double songSeconds = 0.0;        // how long the local song ran, from the start of the audio
    // The local player first, then the others of the match in id order.
    std::vector<PlayerResult> players;
    std::uint32_t revision = 0; // rises with every change, so a view knows to rebuild
};

// The song's name on the results screen: song.ini's title when it gives one, else the name
// of the song's folder.
std::wstring resultsTitle(const std::string& directory);

// A new song: the players who play it (the local one marked own), nothing reported yet.
void startSongResults(SongResults& results, std::wstring title, std::int32_t instrument,
                      std::int32_t difficulty, bool inMatch, bool cooperative,
                      std::vector<PlayerResult> players);

// A player's end-of-song figures. A sender who was not expected (one who joined during the
// song) is added; the name given is taken when the player had none.
void recordResult(SongResults& results, std::uint8_t id, const std::wstring& name,
                  const ScoreRecord& record);

// A player left the match: one who has not reported is no longer waited for; reported
// figures stay.
void forgetPlayer(SongResults& results, std::uint8_t id);

// Indices into players, best first: the reported ones by score (ties by hits, then by id),
// then those still playing in id order.
std::vector<std::size_t> rankedPlayers(const SongResults& results);

// Every player still in the match has reported.
bool allReported(const SongResults& results);

// The top score in a competitive match once everybody has reported; ties share it.
bool isWinner(const SongResults& results, std::size_t index);

// The scores of every reported player added up (cooperative mode's band total), each
// truncated as it is shown.
std::int64_t bandTotal(const SongResults& results);

// The local player's record, or null before it is in.
const ScoreRecord* ownRecord(const SongResults& results);

// The local score beats the slot's best score from before the song.
bool isNewBest(const SongResults& results);

// Hits per judged note as "98.9 %": one decimal, cut rather than rounded, so a song with a
// single miss never reads "100.0 %"; "0.0 %" before anything was judged.
std::wstring accuracyText(std::int32_t hits, std::int32_t judged);

// A score as shown: truncated toward zero.
std::wstring scoreText(double score);

// "median 34 ms late, spread 9 ms (12 early, 200 late)", "median on time, ..."; empty
// without hits.
std::wstring hitTimingFigure(const HitTimingSummary& timing);

// A stretch of the song as the results strip shows it.
struct StripBucket {
    int hits = 0;
    int misses = 0;
};

// The song from 0 to `songSeconds` cut into `count` equal stretches (a moment at or past the
// end falls into the last one); nothing for a count below 1.
std::vector<StripBucket> stripBuckets(const std::vector<SongMoment>& moments, double songSeconds,
                                      int count);

// "1:17" for 77 seconds.
std::wstring songTimeText(double seconds);

} // namespace fbz
