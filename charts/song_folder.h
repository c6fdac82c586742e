#pragma once
// The files of a song folder: its chart (notes.mid, or notes.chart without one), its stems
// (Ogg Vorbis .ogg or Ogg Opus .opus) and why a song cannot be played.
#include <string>

namespace fbz
{

struct Chart;

constexpr const char* kMidiChartFile = "notes.mid";
constexpr const char* kTextChartFile = "notes.chart";

// The stems by name without extension. The bass plays rhythm, or bass when there is no rhythm.
constexpr const char* kSongStem = "song";
constexpr const char* kGuitarStem = "guitar";
constexpr const char* kRhythmStem = "rhythm";
constexpr const char* kBassStem = "bass";
constexpr const char* kDrumsStem = "drums";

// What the song panel and the lobby say about a song that cannot be played.
constexpr const char* kNoGuitarPartText = "No guitar part in this chart";
constexpr const char* kNoAudioText = "No audio files";
constexpr const char* kMidiUnreadableText = "notes.mid could not be read";
constexpr const char* kTextChartUnreadableText = "notes.chart could not be read";

// "<directory>/notes.mid", or "<directory>/notes.chart" when only that exists; empty when the
// folder holds neither: then it is no song.
std::string chartPathOf(const std::string& directory);
bool holdsChart(const std::string& directory);

// "<directory>/<stem>.ogg", or the .opus file when there is no .ogg; empty when neither exists.
std::string stemPathOf(const std::string& directory, const char* stem);

// The bass's stem file: rhythm, or bass without a rhythm stem; empty without either.
std::string bassStemPathOf(const std::string& directory);

// Why the song of `directory`, whose chart has been scanned for availability, cannot be
// played; null when it can.
const char* whySongCannotPlay(const std::string& directory, const Chart& chart);

} // namespace fbz
