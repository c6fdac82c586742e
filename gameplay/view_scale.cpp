/*
 * Derives a pixel scale from a camera, then uses it to estimate how wide an object appears on
 * screen.
 */
#include "gameplay/view_scale.h"

#include <cmath>
#include <limits>

namespace fbz
{

using namespace irr;

ViewScale viewScaleOf(const scene::ICameraSceneNode& camera, s32 viewportHeight)
{
    ViewScale view;
    view.eye = camera.getAbsolutePosition();
    view.forward = (camera.getTarget() - view.eye).normalize();
    const f32 halfHeight = std::tan(camera.getFOV() / 2.0f);
    if (halfHeight > 0.0f)
        view.pixelsAtUnitDepth = static_cast<f32>(viewportHeight) / (2.0f * halfHeight);
    return view;
}

f32 projectedWidth(const ViewScale& view, const core::vector3df& centre, f32 width)
{
    // Depth runs along the view direction, not straight to the object; a zero forward gives 0 and
    // so infinity.
    const f32 depth = (centre - view.eye).dotProduct(view.forward);
    if (depth <= 0.0f)
        return std::numeric_limits<f32>::infinity();
    return width * view.pixelsAtUnitDepth / depth;
}

} // namespace fbz
