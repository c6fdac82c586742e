/*
 * Turns the song.ini facts into the lines of the chooser's panel, leaving out those without a
 * value so that no blank lines appear.
 */
#include "menus/song_facts.h"

#include "charts/song_ini.h"
#include "persistence/code_page_text.h"

#include <cwchar>

namespace fbz
{
namespace
{

constexpr int kSecondsPerMinute = 60;
constexpr int kMillisecondsPerSecond = 1000;

} // namespace

std::wstring songFacts(const SongInfo& info)
{
    std::wstring facts;
    const auto addLine = [&facts](const std::wstring& line) {
        if (!line.empty())
            facts += line + L"\n";
    };
    addLine(wideFromUtf8(info.name));
    addLine(wideFromUtf8(info.artist));
    std::wstring album = wideFromUtf8(info.album);
    // The space is added only after an album name: "Album (1999)", or "(1999)" alone.
    if (info.year[0] != '\0')
        album += (album.empty() ? L"" : L" ") + (L"(" + wideFromUtf8(info.year) + L")");
    addLine(album);
    if (info.charter[0] != '\0')
        addLine(L"Charter: " + wideFromUtf8(info.charter));
    if (info.songLengthMs > 0) {
        // Whole seconds, rounded down: 215900 ms gives 215 and shows as "Length: 3:35".
        const int seconds = info.songLengthMs / kMillisecondsPerSecond;
        wchar_t length[32] = {};
        std::swprintf(length, sizeof(length) / sizeof(length[0]), L"Length: %d:%02d",
                      seconds / kSecondsPerMinute, seconds % kSecondsPerMinute);
        addLine(length);
    }
    return facts;
}

} // namespace fbz
