#pragma once

namespace fbz
{

// Fret buttons of an instrument, green to pink; charts, highways and themes share it.
constexpr int kFretCount = 5;

} // namespace fbz
