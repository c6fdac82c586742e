#pragma once
// The parts of a song a player can practise, and the loop that plays one of them.
#include "charts/chart.h"

#include <cstddef>
#include <string>
#include <vector>

namespace fbz
{

// The longest section name kept from a marker; longer names are cut.
constexpr std::size_t kSectionNameLength = 64;
// A chart without section markers is practised in this many parts of equal length.
constexpr int kFallbackSectionCount = 8;
// A practice loop starts this many beats before its section, to give the player the count-in.
constexpr double kPracticeLeadBeats = 2.0;
// The speeds a section can be practised at, in percent of the song's own.
constexpr int kPracticeSpeedCount = 5;
constexpr int kPracticeSpeedPercent[kPracticeSpeedCount] = {50, 60, 75, 90, 100};

struct PracticeSection {
    std::string name;
    double startTick = 0; // chart ticks
    double endTick = 0;
    double start = 0; // seconds from the song start
    double end = 0;
};

// The timeline of a practice loop of one section at one speed. The clock and the ticks run
// from the start (before the section) to the section's end, then begin again at the start.
struct PracticeLoop {
    double startTick = 0;    // kPracticeLeadBeats before the section; may be negative
    double startSeconds = 0; // of the song at startTick; negative before the song's start
    double sectionTick = 0;  // notes from this tick on are played
    double endTick = 0;      // and before this one
    double endSeconds = 0;   // the loop begins again when the song reaches it
    double speed = 1.0;      // 0.5 plays the song at half its speed
};

// What the player chose to practise: a section of the song's practiceSections, at one of
// kPracticeSpeedPercent. Inactive for a song played for its score.
struct PracticeChoice {
    bool active = false;
    PracticeSection section;
    int speedPercent = 100;
};

// The name of a "[section NAME]" text event, cut to kSectionNameLength bytes; false for any
// other text and for a marker without a name.
bool parseSectionMarker(const std::string& text, std::string* name);

// The sections of a chart whose tempo map is built (buildNotes): one per section marker,
// each up to the next marker or the song's end (`songSeconds`, the length of its audio); a
// chart without markers before the song's end gets kFallbackSectionCount equal parts named
// "Part 1" to "Part 8". Empty when the song has no length.
std::vector<PracticeSection> practiceSections(const Chart& chart, double songSeconds);

// The loop that plays `section` at `speedPercent` (one of kPracticeSpeedPercent; others are
// taken as the nearest one).
PracticeLoop practiceLoop(const Chart& chart, const PracticeSection& section, int speedPercent);

// The speed of kPracticeSpeedPercent nearest to `percent`.
int nearestPracticeSpeed(int percent);

} // namespace fbz
