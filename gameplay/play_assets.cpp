/*
 * Fills the driver and the mesh cache with the play screen's resources under fixed names, by which
 * other code finds them; hardly any pointers are handed out. preparePlayScreen sets the scene and
 * texture options first and then makes the colours, tails, meshes and glow frames, since texture
 * options affect only textures created later. Missing images and a missing hammer-on mesh are
 * replaced under the same name, while a missing glow strip yields no frames. The fog is set
 * separately.
 */
#include "gameplay/play_assets.h"

#include "platform/log/log_sink.h"

#include <irrlicht.h>

#include <cstdio>
#include <string>

namespace fbz
{

using namespace irr;

namespace
{

video::ITexture* addColorTexture(video::IVideoDriver* driver, const char* name, u32 argb)
{
    video::ITexture* texture =
        driver->addTexture(core::dimension2d<u32>(1, 1), name, video::ECF_A8R8G8B8);
    if (!texture)
        return nullptr;
    // The single pixel is written as one 32-bit ARGB value, matching the format asked for. If the
    // lock fails, the texture still exists under its name but its colour is not set.
    if (void* pixels = texture->lock()) {
        *static_cast<u32*>(pixels) = argb;
        texture->unlock();
    }
    return texture;
}

// The image of path added under name, or null when the file is missing.
video::ITexture* addImageTexture(video::IVideoDriver* driver, const char* name, const char* path)
{
    video::IImage* image = driver->createImageFromFile(path);
    if (!image)
        return nullptr;
    video::ITexture* texture = driver->addTexture(name, image);
    // The image came with a reference owned by this function; the texture no longer needs it once
    // created.
    image->drop();
    return texture;
}

void addWhite(video::IVideoDriver* driver, const char* name)
{
    addColorTexture(driver, name, 0xffffffff);
}

} // namespace

void createPlayTextures(video::IVideoDriver* driver)
{
    // Values are 0xAARRGGBB, all opaque. The names starting with "l" are paler forms of the base
    // colours, with the zero channels raised to 0x96: red ffff0000 becomes lred ffff9696.
    static const struct {
        const char* name;
        u32 argb;
    } kColors[] = {{"red", 0xffff0000},    {"green", 0xff00ff00}, {"blue", 0xff0000ff},
                   {"yellow", 0xffffff00}, {"pink", 0xffff00ff},  {"lred", 0xffff9696},
                   {"lgreen", 0xff96ff96}, {"lblue", 0xff9696ff}, {"lyellow", 0xffffff96},
                   {"lpink", 0xffff96ff},  {"white", 0xffffffff}};
    for (const auto& color : kColors)
        addColorTexture(driver, color.name, color.argb);
}

// Each name is tried with one image after another until a texture is made, so a later attempt runs
// only if nothing has been added yet. A substitute image is loaded again under the missing name,
// because users look up the name and not the file.
void createTailTextures(video::IVideoDriver* driver)
{
    if (!addImageTexture(driver, "tailtex", "data/tail.png")) {
        consoleLog().write(LogStream::Output,
                           "data/tail.png texture not found, using default white texture");
        addWhite(driver, "tailtex");
    }
    if (!addImageTexture(driver, "tailendtex", "data/tailend.png")) {
        consoleLog().write(LogStream::Output,
                           "data/tailend.png texture not found, using tail texture");
        if (!addImageTexture(driver, "tailendtex", "data/tail.png")) {
            consoleLog().write(LogStream::Output,
                               "data/tail.png texture not found, using default white texture");
            addWhite(driver, "tailendtex");
        }
    }
    if (!addImageTexture(driver, "btailtex", "data/btail.png")) {
        consoleLog().write(LogStream::Output,
                           "data/btail.png texture not found, using tail texture");
        if (!addImageTexture(driver, "btailtex", "data/tail.png")) {
            consoleLog().write(LogStream::Output,
                               "data/btail.png texture not found, using default white texture");
            addWhite(driver, "btailtex");
        }
    }
    // The second image is tried only when the first gave no texture, so the full chain is
    // btailend.png, btail.png, tail.png, white.
    if (!addImageTexture(driver, "btailendtex", "data/btailend.png") &&
        !addImageTexture(driver, "btailendtex", "data/btail.png")) {
        consoleLog().write(LogStream::Output,
                           "data/btail.png texture not found, using tail texture");
        if (!addImageTexture(driver, "btailendtex", "data/tail.png")) {
            consoleLog().write(LogStream::Output,
                               "data/btail.png texture not found, using default white texture");
            addWhite(driver, "btailendtex");
        }
    }
}

void setPlayFog(video::IVideoDriver* driver)
{
    // Linear fog uses only the start and end, so something at 250 is half faded and the density of
    // 0.01 has no effect. Range fog is off: depth counts, not distance from the eye.
    driver->setFog(video::SColor(0), video::EFT_FOG_LINEAR, 200.0f, 300.0f, 0.01f, true, false);
}

void loadMeshes(IrrlichtDevice* device)
{
    scene::ISceneManager* sceneManager = device->getSceneManager();
    // The returned mesh is ignored, as loading is wanted for its side effect: the mesh stays in
    // the cache under its file name.
    sceneManager->getMesh("data/key.dae");
    const bool hopoLoaded = sceneManager->getMesh("data/hopo.dae") != nullptr;
    sceneManager->getMesh("data/note.dae");
    // Drawn instead where gems are small on screen; without them gems are always drawn in full.
    sceneManager->getMesh("data/notecoarse.dae");
    sceneManager->getMesh("data/hopocoarse.dae");
    scene::IMeshCache* cache = sceneManager->getMeshCache();
    if (!hopoLoaded) {
        // Read once, before aliases are added, so the loop does not chase its own additions.
        const u32 count = cache->getMeshCount();
        for (u32 i = 0; i < count; ++i) {
            const std::string name = cache->getMeshName(i).getPath().c_str();
            // A search rather than an equality test, since cache names may carry a longer path in
            // front or a part name behind. Either kind of separator is accepted.
            const bool forward = name.find("data/note.dae") != std::string::npos;
            if (!forward && name.find("data\\note.dae") == std::string::npos)
                continue;
            // "note" after the last separator becomes "hopo".
            const std::size_t separator = name.find_last_of(forward ? '/' : '\\');
            // Adding 5 skips the separator and the four letters of "note": in "data/note.dae" the
            // separator is at 4, so "data/" + "hopo" + ".dae" results.
            const std::string alias =
                name.substr(0, separator + 1) + "hopo" + name.substr(separator + 5);
            // Both names lead to the same mesh object, so a change made through one shows through
            // the other.
            cache->addMesh(alias.c_str(), cache->getMeshByIndex(i));
        }
    }
    // Removal closes the gap, so i stays put to look at the entry that moved in, and the count is
    // read anew each time. This find returns -1 when nothing matches, unlike std::string's npos.
    // Running after the aliasing, it also drops aliases whose names contain "geometry".
    for (u32 i = 0; i < cache->getMeshCount();) {
        if (cache->getMeshName(i).getPath().find("geometry") >= 0)
            cache->removeMesh(cache->getMeshByIndex(i));
        else
            ++i;
    }
}

void preparePlayScreen(IrrlichtDevice* device)
{
    device->getSceneManager()->getParameters()->setAttribute(scene::ALLOW_ZWRITE_ON_TRANSPARENT,
                                                             true);
    video::IVideoDriver* driver = device->getVideoDriver();
    // Must come before any texture is made: addColorTexture writes 32-bit pixels.
    driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    createPlayTextures(driver);
    createTailTextures(driver);
    loadMeshes(device);
    splitHitGlow(driver);
}

int splitHitGlow(video::IVideoDriver* driver)
{
    video::IImage* strip = driver->createImageFromFile("data/hitglowanimation.png");
    if (!strip)
        return 0;
    const core::dimension2d<u32> size = strip->getDimension();
    const u32 side = size.Height;
    // Frames are as wide as the strip is high, and a leftover narrower than a frame is ignored:
    // 650x64 gives 10. The height check avoids a division by zero.
    const int frames = side > 0 ? static_cast<int>(size.Width / side) : 0;
    char name[32];
    for (int i = 0; i < frames; ++i) {
        video::IImage* chip =
            driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(side, side));
        // Frame i covers x from i * side up to, but not including, (i + 1) * side: with side 64,
        // frame 2 is 128 to 192.
        strip->copyTo(chip, core::position2d<s32>(0, 0),
                      core::rect<s32>(static_cast<s32>(i * side), 0,
                                      static_cast<s32>((i + 1) * side), static_cast<s32>(side)));
        std::snprintf(name, sizeof name, "hitglowchip%d", i);
        driver->addTexture(name, chip);
        chip->drop();
    }
    strip->drop();
    return frames;
}

} // namespace fbz
