#pragma once

#include "tools/fbzart/picture.h"

namespace fbz::art
{

// The fretboard: dark grained wood with fret wires, strings, binding and inlays. Its width
// spans the highway; it repeats along it.
Picture makeNeck();
// Tail body and end: a soft glowing band, upright (the highway turns it a quarter).
Picture makeTail(bool lit);
Picture makeTailEnd(bool lit);
// A horizontal strip of square frames of a warm burst of light.
Picture makeHitGlow();
// Play screen and menu backgrounds: a dark stage with coloured light.
Picture makeStageBackground();
Picture makeMenuBackground();

} // namespace fbz::art
