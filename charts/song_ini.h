#pragma once
// song.ini: a song's title, artist and other facts, and its audio delay. Section [song] in
// any case, keys in any case, text in UTF-8 or Latin-1 (kept here as UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>

namespace fbz
{

constexpr const char* kSongIniFile = "song.ini";
constexpr std::size_t kSongInfoTextSize = 128;

struct SongInfo {
    bool read = false; // the folder has a song.ini with a [song] section
    char name[kSongInfoTextSize] = {};
    char artist[kSongInfoTextSize] = {};
    char album[kSongInfoTextSize] = {};
    char year[kSongInfoTextSize] = {};
    char genre[kSongInfoTextSize] = {};
    char charter[kSongInfoTextSize] = {}; // "charter", or "frets" in older files
    std::int32_t songLengthMs = 0;        // 0 when not given
    std::int32_t delayMs = 0;             // positive: the notes play that much later
    std::int32_t previewStartMs = 0;      // where the chooser's preview starts
};

// Reads a song.ini from its bytes; what cannot be read is left at its default.
SongInfo parseSongIni(const std::uint8_t* bytes, std::size_t size);

// "<directory>/song.ini"; a missing file gives a SongInfo that is not read.
SongInfo readSongIni(const std::string& directory);

// UTF-8 text as wide text for the screen; a broken sequence shows as U+FFFD.
std::wstring wideFromUtf8(const char* text);

} // namespace fbz
