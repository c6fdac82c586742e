#pragma once
// The song.ini facts the song chooser's panel shows above a song's best scores.
#include <string>

namespace fbz
{

struct SongInfo;

// One line each, in this order, for what the song.ini gives: title, artist, album with the
// year in brackets, "Charter: " and the charter, "Length: " and minutes:seconds. Every line
// ends with a line break; empty without any of them.
std::wstring songFacts(const SongInfo& info);

} // namespace fbz
