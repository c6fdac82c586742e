#pragma once

namespace fbz
{

// Lengths along a highway, in highway units in the Stage's own frame: notes are released at
// depth 0 and travel towards negative depth. The scene and the judgement share them; they are
// floats like the engine's coordinates, and exact in the judgement's double arithmetic.

// From the note release point to the strike line.
constexpr float kStrikeDistance = 300.0f;
// Depth of the strike line, where the fret buttons stand and notes are judged.
constexpr float kStrikeDepth = -kStrikeDistance;
// A note leaves its highway once its tail's end is this far past the strike line.
constexpr float kRemovalMargin = 50.0f;

} // namespace fbz
