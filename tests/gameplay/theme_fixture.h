#pragma once

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace fbz
{

// A null-driver device working in a fresh temporary directory with a data/ folder, so each
// test lays out exactly the files it needs.
class DataDirTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/fbz-theme-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_EQ(mkdir("data", 0755), 0);
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        driver = device->getVideoDriver();
    }

    void TearDown() override
    {
        if (device)
            device->drop();
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    static void writeFile(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // An ARGB image of the given size filled with color, written as PNG.
    void writeImage(const char* path, irr::u32 width, irr::u32 height, irr::u32 color)
    {
        irr::video::IImage* image = driver->createImage(
            irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(width, height));
        image->fill(irr::video::SColor(color));
        ASSERT_TRUE(driver->writeImageToFile(image, path));
        image->drop();
    }

    std::string dir;
    std::string previous;
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
};

} // namespace fbz
