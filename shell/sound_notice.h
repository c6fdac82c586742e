#pragma once
// What the game says when it found no sound device and plays silently.

#include <string>

namespace fbz
{

constexpr const wchar_t* kNoSoundTitle = L"No sound device";

// The line error.log gets, from the sound system's reason.
std::string noSoundLogLine(const std::string& reason);
// The menu's notice to the player, from the same reason (in the user's code page).
std::wstring noSoundNotice(const std::string& reason);

} // namespace fbz
