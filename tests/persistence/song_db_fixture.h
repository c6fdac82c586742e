/*
 * Gives a test its own directory, database path and Irrlicht device without a window. Free
 * functions build the expected text of entries and its UTF-16LE bytes, while the fixture makes
 * songs, computes their ids and reads or replaces the raw file. Tests usually write through
 * SongDatabase and compare with fileBytes() or entriesText(), so the expected value does not pass
 * through the database's own writer.
 */
#pragma once
// A song database in a temporary directory, with helpers that write entries by hand and read
// the file back.
#include "persistence/song_database.h"
#include "persistence/song_id.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

namespace fbz
{
namespace test
{

namespace fs = std::filesystem;

// Low byte first, so "<" becomes 3C 00. No byte order mark is added; tests that need one prepend
// it.
inline std::vector<std::uint8_t> utf16le(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// Widens char by char, so it is right only for 7-bit text: bytes from 80 up are not decoded.
inline std::u16string ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The directory is inserted as it is; a test with markup characters must pass it already escaped.
inline std::string entryText(std::uint32_t id, const std::string& dir, const std::string& numbers)
{
    return "<" + std::to_string(id) + " dir=\"" + dir + "\" " + numbers + ">";
}

// A shorter list is filled up with zeros, so numbers({0, 0, 99}) sets index 2 and leaves the other
// nine at 0.
inline std::string numbers(const std::array<int, 10>& values)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += std::string(i > 0 ? " " : "") + kSongValueNames[i] + "=\"" +
                std::to_string(values[i]) + "\"";
    return text;
}

inline const std::string kZeros = numbers({});

class SongDatabaseFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root = directory.path();
        dbPath = root + "/song_db.xml";
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override
    {
        device->drop();
        std::error_code ignored;
        // A test may have taken the rights away; the directory goes with its object.
        fs::permissions(root, fs::perms::owner_all, ignored);
    }

    // Borrowed from the device, so it must not be used after TearDown drops it.
    irr::io::IFileSystem* fileSystem() { return device->getFileSystem(); }

    // A song directory whose notes.mid holds `content` (only its size and first line count).
    std::string song(const std::string& name, const std::string& content)
    {
        const std::string dir = root + "/" + name;
        fs::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // an id is computed from it.
        std::ofstream(dir + "/notes.mid", std::ios::binary) << content;
        return dir;
    }

    std::uint32_t idOf(const std::string& dir)
    {
        std::uint32_t id = 0;
        EXPECT_TRUE(songIdOfDirectory(dir, id));
        return id;
    }

    std::vector<std::uint8_t> fileBytes()
    {
        // A missing file gives an empty vector, not a failure.
        std::ifstream in(dbPath, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
    }

    void writeFile(const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(dbPath, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // The file's entries as text, after the header of a file this database created.
    std::string entriesText()
    {
        const std::vector<std::uint8_t> bytes = fileBytes();
        const std::vector<std::uint8_t> header = songDbHeader();
        EXPECT_GE(bytes.size(), header.size());
        EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
        std::string text;
        // Takes the low byte of each 16-bit unit; the high byte must be 0 for that to lose
        // nothing.
        for (std::size_t i = header.size(); i + 1 < bytes.size(); i += 2) {
            EXPECT_EQ(bytes[i + 1], 0) << "non-ASCII unit in " << i;
            text.push_back(static_cast<char>(bytes[i]));
        }
        return text;
    }

    std::string directoryOf(SongDatabase& db, std::uint32_t id)
    {
        // Prefilled so that a lookup reporting success without writing a directory shows up as
        // "unchanged".
        char directory[kPathSize] = "unchanged";
        if (!db.findSongDirectory(id, directory))
            return "<none>";
        return directory;
    }

    test::TempDir directory;
    std::string root;
    std::string dbPath;
    irr::IrrlichtDevice* device = nullptr;
};

} // namespace test
} // namespace fbz
