#pragma once

#include <string>

namespace fbz::art
{

// Writes a short fail sound (a muted, out-of-tune strum, variant 1..6) as Ogg Vorbis.
bool writeFailSound(const std::string& path, int variant);

} // namespace fbz::art
