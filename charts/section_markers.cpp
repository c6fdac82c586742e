/*
 * Reads section names from chart text, divides a song into parts to practise and works out the
 * loop that repeats one part. practiceSections finds the song's end in seconds, converts it to a
 * tick through the tempo map and cuts the song at its markers, or into equal parts without them.
 * practiceLoop then takes one of these sections and adds the lead-in and the speed. Both depend on
 * a tempo map that is already built, and neither changes the chart.
 */
#include "charts/section_markers.h"

#include <algorithm>
#include <cstdlib>

namespace fbz
{
namespace
{

const std::string kMarkerOpening = "[section ";
const std::string kMarkerClosing = "]";
const char* const kFallbackSectionName = "Part ";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimmed(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The end of the song in ticks and seconds: the audio's length, or without one the end of
// the last note built.
double songEndSeconds(const Chart& chart, double songSeconds)
{
    if (songSeconds > 0)
        return songSeconds;
    // Stays 0 when no notes are built, and practiceSections then returns no sections.
    double end = 0;
    for (const std::vector<ChartNote>& notes : chart.notes) {
        for (const ChartNote& note : notes)
            end = std::max(end, std::max(note.start, note.end));
    }
    return end;
}

PracticeSection sectionBetween(const Chart& chart, std::string name, double startTick,
                               double endTick)
{
    PracticeSection section;
    section.name = std::move(name);
    section.startTick = startTick;
    section.endTick = endTick;
    section.start = secondsAtTick(chart.tempoMap, startTick);
    section.end = secondsAtTick(chart.tempoMap, endTick);
    return section;
}

} // namespace

bool parseSectionMarker(const std::string& text, std::string* name)
{
    const std::string marker = trimmed(text);
    // The length is tested first so that the subtractions below cannot wrap around. "[section ]"
    // has exactly the 10 characters of opening and closing and is refused; "[section Solo 1]" has
    // 16 and leaves "Solo 1".
    if (marker.size() <= kMarkerOpening.size() + kMarkerClosing.size() ||
        marker.compare(0, kMarkerOpening.size(), kMarkerOpening) != 0 ||
        marker.compare(marker.size() - kMarkerClosing.size(), kMarkerClosing.size(),
                       kMarkerClosing) != 0)
        return false;
    const std::string inner = trimmed(marker.substr(
        kMarkerOpening.size(), marker.size() - kMarkerOpening.size() - kMarkerClosing.size()));
    // Blanks alone between the brackets pass the length test but are no name. The caller's string
    // is left as it was on every refusal.
    if (inner.empty())
        return false;
    *name = inner.substr(0, kSectionNameLength);
    return true;
}

std::vector<PracticeSection> practiceSections(const Chart& chart, double songSeconds)
{
    std::vector<PracticeSection> sections;
    const double endSeconds = songEndSeconds(chart, songSeconds);
    if (chart.tempoMap.empty() || endSeconds <= 0)
        return sections;
    const double endTick = tickAtSeconds(chart.tempoMap, endSeconds);

    std::vector<SectionMarker> markers = chart.sectionMarkers;
    // A track's events come in tick order. Two markers at one tick name one place; the first names
    // it. A marker at or past the song's end starts nothing that can be played.
    markers.erase(std::unique(markers.begin(), markers.end(),
                              [](const SectionMarker& a, const SectionMarker& b) {
                                  // std::unique compares neighbours only, so this relies on
                                  // markers of one tick standing next to each other.
                                  return a.tick == b.tick;
                              }),
                  markers.end());
    markers.erase(std::remove_if(markers.begin(), markers.end(),
                                 [&](const SectionMarker& m) { return m.tick >= endTick; }),
                  markers.end());

    if (markers.empty()) {
        for (int part = 0; part < kFallbackSectionCount; ++part) {
            // The parts are equal in seconds, not in ticks, so tempo changes do not stretch them:
            // a song of 200 seconds gives 0 to 25, 25 to 50 and so on. One part's end and the next
            // one's start come from the same product, so they meet without a gap.
            const double from = endSeconds * part / kFallbackSectionCount;
            const double to = endSeconds * (part + 1) / kFallbackSectionCount;
            sections.push_back(sectionBetween(
                chart, kFallbackSectionName + std::to_string(part + 1),
                tickAtSeconds(chart.tempoMap, from), tickAtSeconds(chart.tempoMap, to)));
        }
        return sections;
    }
    // Whatever comes before the first marker belongs to no section.
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const double to = i + 1 < markers.size() ? markers[i + 1].tick : endTick;
        sections.push_back(sectionBetween(chart, markers[i].name, markers[i].tick, to));
    }
    return sections;
}

int nearestPracticeSpeed(int percent)
{
    int nearest = kPracticeSpeedPercent[0];
    for (int speed : kPracticeSpeedPercent) {
        // A tie keeps the slower speed, since the table rises and only a strictly closer entry
        // replaces the choice: 55 gives 50, while 70 gives 75.
        if (std::abs(speed - percent) < std::abs(nearest - percent))
            nearest = speed;
    }
    return nearest;
}

PracticeLoop practiceLoop(const Chart& chart, const PracticeSection& section, int speedPercent)
{
    constexpr double kPercent = 100.0;
    PracticeLoop loop;
    // The file's division stands in while ticksPerBeat has not been set.
    const std::int32_t ticksPerBeat = chart.ticksPerBeat > 0 ? chart.ticksPerBeat : chart.division;
    loop.sectionTick = section.startTick;
    // With 480 ticks per beat the loop starts 960 ticks early, so a section at tick 0 starts at
    // -960. It is not clamped to 0, which keeps the count-in at full length.
    loop.startTick = section.startTick - kPracticeLeadBeats * ticksPerBeat;
    loop.endTick = section.endTick;
    loop.startSeconds = secondsAtTick(chart.tempoMap, loop.startTick);
    loop.endSeconds = secondsAtTick(chart.tempoMap, loop.endTick);
    loop.speed = nearestPracticeSpeed(speedPercent) / kPercent;
    return loop;
}

} // namespace fbz
