#include "tests/e2e/match_players.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace fbz::test
{

bool waitUntil(const std::function<bool()>& done, int timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

void configureForMatch(Player& player, const std::string& name, int port, int netMode)
{
    SongPlan plan;
    plan.bassDifficulties = {0, 1, 2, 3};
    player.folder.addSong("Green Notes", plan);
    player.folder.writeConfig([&](GameSettings& settings) {
        settings.port = static_cast<std::uint32_t>(port);
        settings.netMode = netMode;
        settings.showPlayer2 = 2;
        std::snprintf(settings.playerName, sizeof(settings.playerName), "%s", name.c_str());
        std::snprintf(settings.serverAddress, sizeof(settings.serverAddress), "127.0.0.1");
    });
}

} // namespace fbz::test
