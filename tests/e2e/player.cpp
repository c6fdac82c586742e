#include "tests/e2e/player.h"

#include <chrono>
#include <cstdlib>

namespace fbz::test
{
namespace
{

constexpr int kStartSeconds = 120;
constexpr auto kStrumHalfPeriod = std::chrono::milliseconds(30);
constexpr auto kSettle = std::chrono::milliseconds(400);
constexpr auto kPoll = std::chrono::milliseconds(100);

} // namespace

Player::Player() = default;

Player::~Player()
{
    stopStrumming();
    hands.reset();
    if (game)
        game->waitForExit(0);
}

bool Player::start()
{
    if (!screen.running())
        return false;
    game = std::make_unique<GameProcess>(
        folder, screen.display(),
        std::vector<std::pair<std::string, std::string>>{{"ALSOFT_DRIVERS", "null"}});
    hands = std::make_unique<XInput>(screen.display());
    if (!hands->attach("Fretblaze", kStartSeconds) ||
        !hands->waitForDrawn(kPanelBackground.x, kPanelBackground.y, kStartSeconds))
        return false;
    std::this_thread::sleep_for(kSettle);
    panelColor_ = hands->pixel(kPanelBackground.x, kPanelBackground.y);
    return true;
}

bool Player::menuShown()
{
    return hands->pixel(kPanelBackground.x, kPanelBackground.y) == panelColor_;
}

bool Player::waitForMenu(int timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (menuShown())
            return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

// The list shows ".", ".." and the song: the first entry is selected with a click and the
// last with End.
void Player::chooseSong(int downs)
{
    click(kChooserFirstEntry);
    hands->tap("End");
    std::this_thread::sleep_for(kSettle);
    for (int i = 0; i < downs; ++i)
        chooseNextItem(kChooserLevelBox);
    click(kChooserOkButton);
}

void Player::chooseNextItem(Place box)
{
    click(box);
    hands->tap("Down");
    std::this_thread::sleep_for(kSettle);
}

void Player::startMultiplayer()
{
    click(kMultiplayerButton);
    click(kAdvancedButton);
    click(kStartButton);
}

void Player::startStrumming()
{
    strumming_ = true;
    strummer_ = std::thread([this] {
        XInput strummer(screen.display());
        strummer.key("F1", true);
        while (strumming_) {
            strummer.key("Return", true);
            std::this_thread::sleep_for(kStrumHalfPeriod);
            strummer.key("Return", false);
            std::this_thread::sleep_for(kStrumHalfPeriod);
        }
        strummer.key("F1", false);
    });
}

void Player::stopStrumming()
{
    strumming_ = false;
    if (strummer_.joinable())
        strummer_.join();
}

int Player::close(int timeoutSeconds)
{
    WindowInfo window;
    if (!waitForWindow(screen.display(), "Fretblaze", 1, window))
        return -1;
    requestClose(screen.display(), window.id);
    return game->waitForExit(timeoutSeconds);
}

bool Player::picture(const std::string& name)
{
    const char* binary = std::getenv("FBZ_BINARY_DIR");
    return hands->picture(std::string(binary != nullptr ? binary : ".") + "/" + name);
}

} // namespace fbz::test
