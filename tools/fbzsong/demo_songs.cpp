#include "tools/fbzsong/demo_songs.h"

#include <algorithm>

namespace fbz::song
{
namespace
{

// Silence after the last strum has been damped, before the stems end.
constexpr std::uint32_t kTailTicks = kTicksPerBeat / 2;

void findEnd(Song& song)
{
    std::uint32_t end = 0;
    for (const std::vector<PartNote>* part : {&song.guitar, &song.bass})
        for (const PartNote& note : *part)
            end = std::max(end, note.tick + std::max(note.soundTicks, note.chartTicks));
    song.endTick = end + kTailTicks;
}

} // namespace

std::vector<Song> demoSongs()
{
    std::vector<Song> songs = {emberRoad(), lanternHarbor(), copperBoogie()};
    for (Song& song : songs)
        findEnd(song);
    return songs;
}

} // namespace fbz::song
