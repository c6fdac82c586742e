// The song id: only the file's size and its text-mode first line count, bit for bit.
#include "persistence/song_id.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace fbz
{
namespace
{

std::uint32_t idOf(const std::string& content)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), file);
    std::rewind(file);
    const std::uint32_t id = computeSongId(file);
    std::fclose(file);
    return id;
}

TEST(SongId, EmptyFileIsZero)
{
    EXPECT_EQ(idOf(""), 0u);
}

TEST(SongId, ByteOneActsAsAOneBitAndEveryOtherByteAsItsInverse)
{
    // "\x01\n": one byte is stored (size - 1), then a zero. 0x01 differs from the top bit 0,
    // so h = 0x04C11DB7; then 0 equals the top bit 0, so h only shifts.
    EXPECT_EQ(idOf(std::string("\x01\n", 2)), 0x09823B6Eu);
    // 0x02 is never equal to a bit either.
    EXPECT_EQ(idOf(std::string("\x02\n", 2)), 0x09823B6Eu);
    EXPECT_EQ(idOf(std::string("\x00\n", 2)), 0u);
    // The read goes on past NUL bytes: the 1 after them still counts.
    EXPECT_EQ(idOf(std::string("\0\0\x01\n", 4)), 0x09823B6Eu);
}

TEST(SongId, OnlySizeAndFirstLineCount)
{
    const struct {
        const char* name;
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {"same first line and size", "MThd line\nabc", "MThd line\nxyz", true},
        {"other size", "MThd line\nabc", "MThd line\nabcd", false},
        {"bytes other than 0 and 1 all count alike", "MThd line\nabc", "MThd lime\nabc", true},
        {"a byte 0 counts apart", "MThd\nab", std::string("\0Thd\nab", 7), false},
        {"first line length", "MThd line\nabc", "MThd lin\nabcd", false},
        {"CR LF counts as LF", "ab\r\ncd", "ab\nxyz", true},
        {"lone CR is kept", "a\rb\ncd", "a\nb\ncd", false},
        {"0x1A ends the read",
         std::string("ab\x1A"
                     "cd\n",
                     6),
         std::string("ab\0\0\0\0", 6), true},
        {"first byte a line feed", "\nxyz", std::string("\n\0\0\0", 4), true},
        {"at most size - 1 bytes", "abc", std::string("ab\0", 3), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idOf(c.a) == idOf(c.b), c.same) << c.name;
}

TEST(SongId, DirectoryWithoutNotesHasNoId)
{
    std::uint32_t id = 7;
    EXPECT_FALSE(songIdOfDirectory("/nonexistent-fbz-directory", id));
    EXPECT_EQ(id, 7u);
}

} // namespace
} // namespace fbz
