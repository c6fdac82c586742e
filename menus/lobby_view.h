#pragma once
// What the lobby window shows, as a plain record the match state is turned into: the window
// is rebuilt from it and keeps no match state of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fbz
{

struct LobbyRow {
    std::uint32_t clientId = 0;
    std::wstring name;
    std::int32_t instrument = -1; // 0 "Guitar", 1 "Bass", 2 "Drums"; another shows nothing
    bool ready = false;
    bool hasSong = false;
};

struct LobbyView {
    std::vector<LobbyRow> rows; // in the order they are listed
    std::int32_t gameMode = 0;
    bool modeChoice = false; // the leader picks the mode
    std::wstring leaderName;
    std::optional<std::wstring> songName;  // none: the song text stays as it is
    std::int32_t difficulty = -1;          // one of the four, else the difficulty text stays
    std::vector<std::int32_t> instruments; // offered, in the box's order
    std::int32_t instrument = -1;          // the one the box shows; -1 for none
    bool instrumentChoice = false;
    bool startAllowed = false;
};

} // namespace fbz
