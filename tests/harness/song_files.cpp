/*
 * Writes a small playable song folder from a SongPlan. The plan's times in seconds are turned into
 * MIDI ticks at its single tempo, from which a tempo track, a guitar track, a bass track and, if
 * there are sections, an events track are built. The four stems are tones as long as the tracks.
 */
#include "tests/harness/song_files.h"

#include "charts/chart.h"
#include "tests/charts/midi_fixture.h"
#include "tests/support/ogg_fixture.h"

namespace fbz::test
{
namespace
{

constexpr std::uint16_t kDivision = 480;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kMicrosecondsPerMinute = 60e6;
constexpr std::uint8_t kGreenFret = 0;

// At 120 beats per minute 0.5 s is 0.5 x 480 x 120 / 60 = 480 ticks. Fractions are cut off, and
// seconds must not be negative.
std::uint32_t tickAt(const SongPlan& plan, double seconds)
{
    return static_cast<std::uint32_t>(seconds * kDivision * plan.beatsPerMinute /
                                      kSecondsPerMinute);
}

// An empty difficulty list still gives a track, holding just its end. Ticks are handed over in
// rising order as long as lengthSeconds stays within spacingSeconds, as 0.35 does within 0.5.
TrackBuilder instrumentTrack(const SongPlan& plan, const std::vector<int>& difficulties)
{
    TrackBuilder track;
    for (int index = 0; index < plan.notes; ++index) {
        const std::uint32_t start = tickAt(plan, noteSeconds(plan, index));
        for (int difficulty : difficulties)
            track.noteOn(start, kDifficultyBaseNote[difficulty] + kGreenFret);
        for (int difficulty : difficulties)
            track.noteOff(start + tickAt(plan, plan.lengthSeconds),
                          kDifficultyBaseNote[difficulty] + kGreenFret);
    }
    track.endOfTrack(tickAt(plan, plan.stemSeconds));
    return track;
}

TrackBuilder eventsTrack(const SongPlan& plan)
{
    TrackBuilder track;
    track.trackName(0, "EVENTS");
    for (const auto& [seconds, name] : plan.sections)
        track.text(tickAt(plan, seconds), "[section " + name + "]");
    track.endOfTrack(tickAt(plan, plan.stemSeconds));
    return track;
}

} // namespace

double noteSeconds(const SongPlan& plan, int index)
{
    return plan.firstNoteSeconds + plan.spacingSeconds * index;
}

bool writeSong(const std::string& directory, const SongPlan& plan)
{
    TrackBuilder tempo;
    // MIDI states tempo as microseconds per beat: 60e6 / 120 = 500000.
    tempo.tempo(0, static_cast<std::uint32_t>(kMicrosecondsPerMinute / plan.beatsPerMinute))
        .endOfTrack(tickAt(plan, plan.stemSeconds));
    std::vector<TrackBuilder> tracks = {tempo, instrumentTrack(plan, plan.guitarDifficulties),
                                        instrumentTrack(plan, plan.bassDifficulties)};
    if (!plan.sections.empty())
        tracks.push_back(eventsTrack(plan));
    writeBytes(directory + "/notes.mid", midiFile(kDivision, tracks));
    OggTone tone;
    tone.seconds = plan.stemSeconds;
    bool written = true;
    int serial = 1;
    for (const char* stem : {"guitar.ogg", "rhythm.ogg", "song.ogg", "drums.ogg"}) {
        tone.serial = serial++;
        // writeOgg stands before written, so the remaining stems are still written after one has
        // failed.
        written = writeOgg(directory + "/" + stem, tone) && written;
    }
    return written;
}

} // namespace fbz::test
