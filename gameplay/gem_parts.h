#pragma once

#include <irrlicht.h>

#include <vector>

namespace fbz
{

// A gem is drawn coarse while it is narrower on screen than this many pixels. On a highway
// 768 pixels high a gem grows from about 19 pixels where it appears to about 107 at the
// strike line, so its far third is coarse; on the small highways of a picture-in-picture
// layout gems stay under about 27 pixels and are coarse nearly all the way. Below this width
// the coarse gem's eight-sided outline strays less than a pixel from the full one's, and
// pictures of both side by side look the same.
constexpr irr::f32 kCoarseGemPixels = 26.0f;

// One mesh part of a gem's head with its meshes at both levels of detail.
struct GemPart {
    irr::scene::IMeshSceneNode* node;
    irr::scene::IMesh* full;
    irr::scene::IMesh* coarse;
};

// The coarse mesh of every part: the mesh of the same part name in the cache under
// coarseFile instead of fullFile (e.g. "notecoarse.dae#" for "note.dae#"). Empty when a part
// has none, so a gem is either coarse as a whole or always drawn in full.
std::vector<GemPart> pairCoarseMeshes(const std::vector<irr::scene::IMeshSceneNode*>& nodes,
                                      irr::scene::IMeshCache& cache, const char* fullFile,
                                      const char* coarseFile);

// Gives every part its mesh at that level, keeping the part's own materials (its colour,
// light and fog).
void showGemLevel(const std::vector<GemPart>& parts, bool coarse);

// The width across the x axis of the parts' full meshes as placed on their parent (highway
// units).
irr::f32 gemWidth(const std::vector<irr::scene::IMeshSceneNode*>& nodes);

} // namespace fbz
