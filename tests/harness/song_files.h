#pragma once
// Song folders made in code: a notes.mid with one green note at each step and the four
// Ogg stems, a few seconds long.
#include <string>
#include <utility>
#include <vector>

namespace fbz::test
{

struct SongPlan {
    std::vector<int> guitarDifficulties = {0, 1, 2, 3};
    std::vector<int> bassDifficulties = {};
    int notes = 6;
    double firstNoteSeconds = 1.0;
    double spacingSeconds = 0.5;
    double lengthSeconds = 0.35; // each note is held this long: its tail scores
    double stemSeconds = 4.5;
    // The chart's one tempo. A faster tempo keeps the notes' times and brings the notes down
    // the highway sooner, which narrows the hit window in seconds.
    double beatsPerMinute = 120.0;
    // Section markers of an EVENTS track: where each section starts, and its name.
    std::vector<std::pair<double, std::string>> sections = {};
};

// Seconds from the song's start to note `index`.
double noteSeconds(const SongPlan& plan, int index);

// Writes notes.mid and guitar.ogg, rhythm.ogg, song.ogg, drums.ogg into `directory`, which
// must exist; false when a file could not be written.
bool writeSong(const std::string& directory, const SongPlan& plan = {});

} // namespace fbz::test
