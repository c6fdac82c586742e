#pragma once

#include <string>

namespace fbz::art
{

// Writes a short fail sound (a muted, out-of-tune strum, variant 1..6) as Ogg Vorbis.
bool writeFailSound(const std::string& path, int variant);

// Writes the calibration's click track (see menus/calibration.h) as Ogg Vorbis.
bool writeClickTrack(const std::string& path);

} // namespace fbz::art
