#pragma once

#include "persistence/theme.h"

#include <irrlicht.h>

#include <vector>

namespace fbz
{

// The colour of a mesh part: set 0's colour for the fret, replaced by the colour of every set
// whose name occurs in the part's cache name (later sets win).
irr::video::SColor partColor(const std::vector<ColorSet>& sets, int fret, const char* cacheName);

// One mesh child of parent for every mesh-cache entry whose name contains part and not
// excluded (when given): scaled 18, turned 180 degrees about x, lit and fogged, its first
// material's emissive colour from the colour sets.
std::vector<irr::scene::IMeshSceneNode*> addMeshParts(irr::scene::ISceneNode* parent,
                                                      irr::scene::ISceneManager* sceneManager,
                                                      const char* part, const char* excluded,
                                                      const std::vector<ColorSet>& sets, int fret,
                                                      const irr::core::vector3df& position);

// The material a part draws mesh buffer `index` with: the buffer's own for a part with
// read-only materials.
irr::video::SMaterial& partMaterial(irr::scene::IMeshSceneNode& part,
                                    irr::scene::IMeshBuffer& buffer, irr::u32 index);

// True when a highway's NoteHeads draws this head part in its batches: every mesh buffer of
// its mesh has standard vertices, 16-bit indices and an opaque material.
bool gathersPart(irr::video::IVideoDriver& driver, irr::scene::IMeshSceneNode& part);

} // namespace fbz
