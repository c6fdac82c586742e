#pragma once

#include <irrlicht.h>

namespace fbz
{

// How large things look in one view: where it looks from, the way it looks (unit length)
// and the pixels one unit covers at a depth of one unit in front of the eye.
struct ViewScale {
    irr::core::vector3df eye;
    irr::core::vector3df forward; // zero: no view, everything counts as near
    irr::f32 pixelsAtUnitDepth = 0.0f;
};

// The scale of camera's view drawn into a viewport viewportHeight pixels high: the camera's
// field of view spans the viewport's height.
ViewScale viewScaleOf(const irr::scene::ICameraSceneNode& camera, irr::s32 viewportHeight);

// Pixels that width units across, standing at centre, cover in view. Something at or behind
// the eye counts as endlessly large.
irr::f32 projectedWidth(const ViewScale& view, const irr::core::vector3df& centre, irr::f32 width);

} // namespace fbz
