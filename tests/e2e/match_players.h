#pragma once
// What the match tests share: players set up for a match and the waits between their steps.
#include "tests/e2e/player.h"
#include "tests/support/recording_log.h"

#include <functional>
#include <string>

namespace fbz::test
{

// Game settings' network modes.
constexpr int kHostGame = 0;
constexpr int kConnectToServer = 1;

constexpr int kMenuSeconds = 60;
constexpr int kExitSeconds = 30;

// Polls until `done` or the time is up; false then. Looks seldom: each look may read a game's
// files.
bool waitUntil(const std::function<bool()>& done, int timeoutSeconds);
bool contains(const std::string& text, const std::string& part);

// The player's folder gets the song "Green Notes" (guitar and bass) and a config.xml that
// names the player and hosts on, or joins 127.0.0.1 at, the port; the other players'
// highways are shown in picture-in-picture, or in the layout given (show_player2).
constexpr int kSplitscreen = 1;
constexpr int kPictureInPicture = 2;
void configureForMatch(Player& player, const std::string& name, int port, int netMode,
                       int layout = kPictureInPicture);

} // namespace fbz::test
