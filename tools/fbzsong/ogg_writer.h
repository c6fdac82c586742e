#pragma once

#include <string>
#include <vector>

namespace fbz::song
{

// Encodes one or two channels of 44.1 kHz samples as Ogg Vorbis with fixed encoder settings
// and a fixed stream serial, so the same samples always give the same file.
bool writeOgg(const std::string& path, const std::vector<std::vector<float>>& channels);

} // namespace fbz::song
