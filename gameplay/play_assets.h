#pragma once

namespace irr
{
class IrrlichtDevice;
namespace video
{
class IVideoDriver;
}
} // namespace irr

namespace fbz
{

// The play screen's shared resources, made once at start-up before the theme: the scene
// and texture settings, the named textures, the meshes and the hit-glow frames.
void preparePlayScreen(irr::IrrlichtDevice* device);

// The eleven 1x1 colour textures the highway looks up by name ("red", "lred", "white", ...).
void createPlayTextures(irr::video::IVideoDriver* driver);

// The tail textures "tailtex", "tailendtex", "btailtex" and "btailendtex" from data/, each
// falling back to another image or to plain white, with a notice on standard output. Every
// name exists afterwards.
void createTailTextures(irr::video::IVideoDriver* driver);

// The play screen's fog: black, linear from 200 to 300 units, per pixel, so notes come out
// of the dark as they approach.
void setPlayFog(irr::video::IVideoDriver* driver);

// Loads data/key.dae, data/hopo.dae and data/note.dae into the mesh cache; without
// hopo.dae the note mesh also stands under the hammer-on name. Parts whose cache name
// contains "geometry" are dropped.
void loadMeshes(irr::IrrlichtDevice* device);

// Cuts data/hitglowanimation.png, a strip of square frames, into "hitglowchip0", ... Returns
// the number of frames.
int splitHitGlow(irr::video::IVideoDriver* driver);

} // namespace fbz
