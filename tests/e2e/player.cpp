#include "tests/e2e/player.h"

#include "tests/support/free_port.h"
#include "tests/support/recording_log.h"

#include "menus/results_layout.h"

#include <chrono>
#include <cstdlib>
#include <functional>

namespace fbz::test
{
namespace
{

constexpr int kStartSeconds = 120;
// A strum every quarter second always falls into a note's hit window (a third of a second
// wide at this tempo) and leaves most of the note's tail to be held for points.
constexpr auto kStrumDown = std::chrono::milliseconds(30);
constexpr auto kStrumUp = std::chrono::milliseconds(220);
constexpr auto kSettle = std::chrono::milliseconds(400);
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr int kStepSeconds = 20;

} // namespace

Player::Player() = default;

Player::~Player()
{
    stopStrumming();
    hands.reset();
    if (game)
        game->waitForExit(0);
}

bool Player::startWithSong(const SongPlan& plan)
{
    folder.addSong("Green Notes", plan);
    const int port = freePort();
    folder.writeConfig(
        [port](GameSettings& settings) { settings.port = static_cast<std::uint32_t>(port); });
    return start();
}

bool Player::start()
{
    if (!screen.running())
        return false;
    std::vector<std::pair<std::string, std::string>> environment{{"ALSOFT_DRIVERS", soundDrivers}};
    if (!soundConfig.empty())
        environment.emplace_back("ALSOFT_CONF", soundConfig);
    game = std::make_unique<GameProcess>(folder, screen.display(), environment);
    hands = std::make_unique<XInput>(screen.display());
    if (!hands->attach("Fretblaze", kStartSeconds) ||
        !hands->waitForDrawn(kPanelBackground.x, kPanelBackground.y, kStartSeconds))
        return false;
    std::this_thread::sleep_for(kSettle);
    panelColor_ = hands->pixel(kPanelBackground.x, kPanelBackground.y);
    backgroundAtChooser_ = hands->pixel(kChooserCaption.x, kChooserCaption.y);
    return true;
}

bool Player::menuShown()
{
    return hands->pixel(kPanelBackground.x, kPanelBackground.y) == panelColor_;
}

bool Player::chooserShown()
{
    return hands->pixel(kChooserCaption.x, kChooserCaption.y) != backgroundAtChooser_;
}

bool Player::lobbyShown()
{
    return hands->pixel(kLobbyGamePanel.x, kLobbyGamePanel.y) == kLobbyPanelColor;
}

namespace
{

bool waitFor(const std::function<bool()>& shown, int timeoutSeconds)
{
    return waitUntil(shown, std::chrono::seconds(timeoutSeconds), kPoll);
}

} // namespace

// The results panel's title bar, near its left end, in the theme's caption colour.
bool Player::resultsShown(std::size_t rankingRows, bool bandTotal)
{
    const ResultsLayout at = resultsLayout(kScreenWidth, kScreenHeight, rankingRows, bandTotal);
    const irr::core::recti& panel = at.panel;
    return hands->pixel(panel.UpperLeftCorner.X + kResultsCaptionProbe.x,
                        panel.UpperLeftCorner.Y + kResultsCaptionProbe.y) == kResultsCaptionColor;
}

bool Player::waitForResults(int timeoutSeconds, std::size_t rankingRows, bool bandTotal)
{
    return waitFor([&] { return resultsShown(rankingRows, bandTotal); }, timeoutSeconds);
}

std::vector<unsigned long> Player::rankingPixels(std::size_t rankingRows, bool bandTotal)
{
    const ResultsLayout at = resultsLayout(kScreenWidth, kScreenHeight, rankingRows, bandTotal);
    const irr::core::recti ranking = at.ranking + at.panel.UpperLeftCorner;
    return hands->region(ranking.UpperLeftCorner.X, ranking.UpperLeftCorner.Y, ranking.getWidth(),
                         ranking.getHeight());
}

bool Player::waitForMenu(int timeoutSeconds)
{
    return waitFor([this] { return menuShown(); }, timeoutSeconds);
}

bool Player::waitForLobby(int timeoutSeconds)
{
    return waitFor([this] { return lobbyShown(); }, timeoutSeconds);
}

bool Player::clickAndSee(Place place, Place watch)
{
    const unsigned long before = hands->pixel(watch.x, watch.y);
    click(place);
    if (!waitFor([&] { return hands->pixel(watch.x, watch.y) != before; }, kStepSeconds))
        return false;
    std::this_thread::sleep_for(kSettle);
    return true;
}

// The list shows ".." and the song below it.
void Player::chooseSong(int downs)
{
    clickAndSee(kChooserSongEntry, kChooserSongEntryMargin);
    if (downs > 0)
        chooseNextItem(kChooserLevelBox, downs);
    click(kChooserOkButton);
}

// The open list of a combo box lies right under it, one row per item.
void Player::chooseNextItem(Place box, int items)
{
    const Place below{box.x, box.y + kComboRowHeight * (items + 1)};
    clickAndSee(box, below);
    click(below);
    std::this_thread::sleep_for(kSettle);
}

void Player::startMultiplayer()
{
    clickAndSee(kMultiplayerButton, kServerListCaption);
    clickAndSee(kAdvancedButton, kMultiplayerCaption);
    click(kStartButton);
}

// The fret goes down once the highway shows (the menu and the lobby are gone), as a player takes
// the guitar when the song appears; the strums go on until stopped.
void Player::startStrumming()
{
    strumming_ = true;
    strummer_ = std::thread([this] {
        XInput strummer(screen.display());
        if (!strummer.attach("Fretblaze", kStepSeconds))
            return;
        // Keys pressed before the song's own receiver is installed are lost to it.
        const auto behindMenus = [&] {
            return strummer.pixel(kPanelBackground.x, kPanelBackground.y) == panelColor_ ||
                   strummer.pixel(kLobbyGamePanel.x, kLobbyGamePanel.y) == kLobbyPanelColor;
        };
        while (strumming_ && behindMenus())
            std::this_thread::sleep_for(kPoll);
        strummer.key("F1", true);
        while (strumming_) {
            if (strumsHeld_) {
                std::this_thread::sleep_for(kPoll);
                continue;
            }
            strummer.key("Return", true);
            std::this_thread::sleep_for(kStrumDown);
            strummer.key("Return", false);
            std::this_thread::sleep_for(kStrumUp);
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
