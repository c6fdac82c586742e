/*
 * Runs the texture and mesh loaders on a null-driver device in a temporary directory, after
 * writing the images or Collada files a case needs. Results are read back by name, from the
 * driver's textures or from the scene manager's mesh cache, because the loaders register what they
 * make there. Fallbacks are told apart by the text on standard output for textures, and by
 * comparing mesh pointers for models. Both caches live as long as the device, so a test that loads
 * twice has to clear up or order its checks with that in mind.
 */
#include "theme_fixture.h"

#include "gameplay/play_assets.h"

#include <cstdlib>

namespace fbz
{
namespace
{

using irr::video::SColor;

// These are compared byte for byte with the captured output, newline included. Two of them name
// btail.png: one announces the step down to the tail texture, the other the last step to plain
// white.
const char* const kTailMissing = "data/tail.png texture not found, using default white texture\n";
const char* const kTailEndMissing = "data/tailend.png texture not found, using tail texture\n";
const char* const kBtailMissing = "data/btail.png texture not found, using tail texture\n";
const char* const kBtailWhite = "data/btail.png texture not found, using default white texture\n";

// The expected text traces the fallback chain. With no files, the tail end falls back to the tail,
// which is missing too, so the tail message comes twice; the two btail textures then go through
// both of their steps. With tail.png alone the chains stop one step earlier. With btail.png as
// well, only the tail end is reported, so the btail end falls back silently.
TEST_F(DataDirTest, TailTexturesFallBackInTheirOrderAndSaySo)
{
    struct Case {
        std::vector<const char*> files;
        std::string messages;
    } cases[] = {
        {{},
         std::string(kTailMissing) + kTailEndMissing + kTailMissing + kBtailMissing + kBtailWhite +
             kBtailMissing + kBtailWhite},
        {{"data/tail.png"}, std::string(kTailEndMissing) + kBtailMissing + kBtailMissing},
        {{"data/tail.png", "data/btail.png"}, kTailEndMissing},
        {{"data/tail.png", "data/tailend.png", "data/btail.png", "data/btailend.png"}, ""},
    };
    for (const Case& c : cases) {
        for (const char* file : c.files)
            writeImage(file, 8, 8, 0xff102030);
        // The capture starts after the images are written, so nothing printed while writing them
        // can get into the comparison.
        testing::internal::CaptureStdout();
        createTailTextures(driver);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.messages) << c.files.size() << " files";
        for (const char* name : {"tailtex", "tailendtex", "btailtex", "btailendtex"})
            EXPECT_NE(driver->findTexture(name), nullptr) << name << " always exists";
        // The driver is shared by the cases. A texture left from one case would satisfy the next
        // case's lookup even if nothing had been created.
        for (const char* name : {"tailtex", "tailendtex", "btailtex", "btailendtex"})
            driver->removeTexture(driver->findTexture(name));
        for (const char* file : c.files)
            std::remove(file);
    }
}

TEST_F(DataDirTest, TheColourTexturesAreNamedForTheFrets)
{
    // The data folder is still empty here, so these textures have to come about without an image
    // file.
    createPlayTextures(driver);
    for (const char* name : {"red", "green", "blue", "yellow", "pink", "lred", "lgreen", "lblue",
                             "lyellow", "lpink", "white"})
        EXPECT_NE(driver->findTexture(name), nullptr) << name;
}

TEST_F(DataDirTest, HitGlowStripIsCutIntoSquareFrames)
{
    // The call without a file comes first, since textures made by the second call would stay in
    // the driver and spoil the check for chip 0. A strip of 960 by 64 gives 960 / 64 = 15 frames,
    // numbered 0 to 14.
    EXPECT_EQ(splitHitGlow(driver), 0) << "no strip, no frames";
    EXPECT_EQ(driver->findTexture("hitglowchip0"), nullptr);
    writeImage("data/hitglowanimation.png", 960, 64, 0x80ff8000);
    EXPECT_EQ(splitHitGlow(driver), 15);
    EXPECT_NE(driver->findTexture("hitglowchip14"), nullptr);
    EXPECT_EQ(driver->findTexture("hitglowchip15"), nullptr);
}

// A Collada file with one geometry per part id, each a single triangle.
std::string colladaWithParts(const std::vector<std::string>& ids)
{
    // The ids within a geometry are derived from the part id: "-a" for the nine floats, "-p" for
    // the source and "-v" for the vertices. Distinct part ids therefore keep the references in the
    // file unambiguous.
    std::string geometries;
    std::string nodes;
    for (const std::string& id : ids) {
        geometries += "<geometry id=\"" + id + "\"><mesh><source id=\"" + id +
                      "-p\"><float_array id=\"" + id +
                      "-a\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array><technique_common>"
                      "<accessor source=\"#" +
                      id +
                      "-a\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
                      "<param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>"
                      "</accessor></technique_common></source><vertices id=\"" +
                      id + "-v\"><input semantic=\"POSITION\" source=\"#" + id +
                      "-p\"/></vertices><triangles count=\"1\"><input semantic=\"VERTEX\" "
                      "source=\"#" +
                      id + "-v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry>";
        nodes += "<node id=\"n" + id + "\"><instance_geometry url=\"#" + id + "\"/></node>";
    }
    return "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_geometries>" + geometries +
           "</library_geometries><library_visual_scenes><visual_scene id=\"s\">" + nodes +
           "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/>"
           "</scene></COLLADA>";
}

std::vector<std::string> cacheNames(irr::scene::ISceneManager* scene)
{
    std::vector<std::string> names;
    irr::scene::IMeshCache* cache = scene->getMeshCache();
    for (irr::u32 i = 0; i < cache->getMeshCount(); ++i)
        names.push_back(cache->getMeshName(i).getPath().c_str());
    return names;
}

// A substring is enough, so a test need not know the whole path. An empty list gives false, which
// is why a check that something is absent needs a check beside it that something else was loaded.
bool anyContains(const std::vector<std::string>& names, const char* part)
{
    for (const std::string& name : names) {
        if (name.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// No hopo.dae is written. Its path must still yield the parts of the note mesh under its own name,
// and looking up either file must return the same mesh object, not a copy.
TEST_F(DataDirTest, WithoutAHammerOnMeshTheNoteMeshStandsInForIt)
{
    writeFile("data/note.dae", colladaWithParts({"head-mesh1", "rim-mesh2"}));
    loadMeshes(device);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    const auto names = cacheNames(scene);
    EXPECT_TRUE(anyContains(names, "data/hopo.dae#head-mesh1"));
    EXPECT_TRUE(anyContains(names, "data/hopo.dae#rim-mesh2"));
    EXPECT_EQ(scene->getMesh("data/hopo.dae"), scene->getMesh("data/note.dae"));
}

TEST_F(DataDirTest, MeshPartsNamedGeometryAreDropped)
{
    writeFile("data/note.dae", colladaWithParts({"head-mesh1", "Cube-geometry"}));
    writeFile("data/hopo.dae", colladaWithParts({"head-mesh1"}));
    // The unwanted parts stand on both sides of the one to keep, so dropping the first must not
    // make the loader skip or lose a later one.
    writeFile("data/key.dae", colladaWithParts({"geometry0", "button-mesh1", "geometry1"}));
    loadMeshes(device);
    const auto names = cacheNames(device->getSceneManager());
    EXPECT_FALSE(anyContains(names, "geometry"));
    EXPECT_TRUE(anyContains(names, "note.dae#head-mesh1"));
    EXPECT_TRUE(anyContains(names, "key.dae#button-mesh1"));
    EXPECT_FALSE(anyContains(names, "hopo.dae#rim")) << "a hammer-on mesh of its own: no alias";
}

} // namespace
} // namespace fbz
