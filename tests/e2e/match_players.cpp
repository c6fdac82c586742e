/*
 * Helpers for tests with two games: polling with a timeout in whole seconds, a substring check for
 * game output, and a setup that must run before the player starts.
 */
#include "tests/e2e/match_players.h"

#include <chrono>
#include <cstdio>

namespace fbz::test
{

bool waitUntil(const std::function<bool()>& done, int timeoutSeconds)
{
    constexpr std::chrono::milliseconds kLookInterval{200};
    // Three arguments select the other overload, so this does not call itself.
    return waitUntil(done, std::chrono::seconds(timeoutSeconds), kLookInterval);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

void configureForMatch(Player& player, const std::string& name, int port, int netMode, int layout)
{
    SongPlan plan;
    plan.bassDifficulties = {0, 1, 2, 3};
    player.folder.addSong("Green Notes", plan);
    player.folder.writeConfig([&](GameSettings& settings) {
        settings.port = static_cast<std::uint32_t>(port);
        settings.netMode = netMode;
        settings.showPlayer2 = layout;
        // A name longer than the field is cut and still ends in a null.
        std::snprintf(settings.playerName, sizeof(settings.playerName), "%s", name.c_str());
        std::snprintf(settings.serverAddress, sizeof(settings.serverAddress), "127.0.0.1");
    });
}

} // namespace fbz::test
