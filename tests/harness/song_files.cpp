#include "tests/harness/song_files.h"

#include "charts/chart.h"
#include "tests/charts/midi_fixture.h"
#include "tests/support/ogg_fixture.h"

namespace fbz::test
{
namespace
{

constexpr std::uint16_t kDivision = 480;
// 120 beats per minute: two beats a second.
constexpr double kTicksPerSecond = kDivision * 2.0;
constexpr std::uint8_t kGreenFret = 0;

std::uint32_t tickAt(double seconds)
{
    return static_cast<std::uint32_t>(seconds * kTicksPerSecond);
}

TrackBuilder instrumentTrack(const SongPlan& plan, const std::vector<int>& difficulties)
{
    TrackBuilder track;
    for (int index = 0; index < plan.notes; ++index) {
        const std::uint32_t start = tickAt(noteSeconds(plan, index));
        for (int difficulty : difficulties)
            track.noteOn(start, kDifficultyBaseNote[difficulty] + kGreenFret);
        for (int difficulty : difficulties)
            track.noteOff(start + tickAt(plan.lengthSeconds),
                          kDifficultyBaseNote[difficulty] + kGreenFret);
    }
    track.endOfTrack(tickAt(plan.stemSeconds));
    return track;
}

} // namespace

double noteSeconds(const SongPlan& plan, int index)
{
    return plan.firstNoteSeconds + plan.spacingSeconds * index;
}

bool writeSong(const std::string& directory, const SongPlan& plan)
{
    constexpr std::uint32_t kMicrosecondsPerBeat = 500000;
    TrackBuilder tempo;
    tempo.tempo(0, kMicrosecondsPerBeat).endOfTrack(tickAt(plan.stemSeconds));
    writeBytes(directory + "/notes.mid",
               midiFile(kDivision, {tempo, instrumentTrack(plan, plan.guitarDifficulties),
                                    instrumentTrack(plan, plan.bassDifficulties)}));
    OggTone tone;
    tone.seconds = plan.stemSeconds;
    bool written = true;
    int serial = 1;
    for (const char* stem : {"guitar.ogg", "rhythm.ogg", "song.ogg", "drums.ogg"}) {
        tone.serial = serial++;
        written = writeOgg(directory + "/" + stem, tone) && written;
    }
    return written;
}

} // namespace fbz::test
