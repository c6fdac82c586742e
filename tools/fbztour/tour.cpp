#include "tools/fbztour/tour.h"

#include "tools/fbztour/fret_script.h"
#include "tools/fbztour/hands.h"
#include "tools/xdriver/menu_places.h"
#include "tools/xdriver/x_input.h"

#include "charts/chart.h"
#include "gameplay/song_timing.h"
#include "menus/results_layout.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace fbz::tour
{
namespace
{

using xdriver::Place;
using xdriver::XInput;
using Clock = std::chrono::steady_clock;

// The screen make-tour-pictures gives the display; the game's first config.xml opens a window
// of the display's size.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
// The results screen takes no strum or Return in its first second.
constexpr auto kResultsGrace = std::chrono::milliseconds(1500);
// The song and the part played: the chooser lists "..", then the demo songs by name.
constexpr const char* kSong = "ember-road";
constexpr int kSongRow = 2;
constexpr int kInstrument = 0; // the guitar, the chart's first part
constexpr int kDifficulty = 2; // "Medium", two below "Very Easy" in the Level box
// Pictures of the song: each at the first strum after its song time (seconds), a moment
// later, when the chord's glow shows.
struct SongPicture {
    double seconds;
    const char* name;
};
constexpr SongPicture kSongPictures[] = {{30.0, "tour-playing.png"}, {52.0, "tour-title.png"}};
constexpr double kAfterStrumSeconds = 0.06;
// The song's server reports the share of notes hit in percent on a line of its own. A busy
// machine can make the game late against the hands' clock; the pictures of a song played
// worse than this are not kept.
constexpr const char* kAccuracyLine = "Accuracy: ";
constexpr double kMinAccuracy = 95.0;
// The first frame of the song is drawn this long after its lead-in starts (seconds).
constexpr double kFirstFrameDelay = 0.03;
constexpr int kStartSeconds = 120;
constexpr int kStepSeconds = 20;
constexpr int kSongEndSeconds = 180;
constexpr int kExitSeconds = 30;
constexpr auto kSettle = std::chrono::milliseconds(1500);
constexpr auto kPoll = std::chrono::milliseconds(10);

bool fail(const std::string& step)
{
    std::fprintf(stderr, "fbztour: %s\n", step.c_str());
    return false;
}

// The song time of a picture: just after the first strum at or after `seconds`.
double pictureTime(const std::vector<HandAction>& actions, double seconds)
{
    for (const HandAction& action : actions) {
        if (action.strum && action.seconds >= seconds)
            return action.seconds + kAfterStrumSeconds;
    }
    return actions.back().seconds;
}

// The accuracy the game reported last, or -1 without a report.
double reportedAccuracy(const std::string& output)
{
    const std::size_t line = output.rfind(kAccuracyLine);
    if (line == std::string::npos)
        return -1;
    return std::strtod(output.c_str() + line + std::strlen(kAccuracyLine), nullptr);
}

bool waitFor(const std::function<bool()>& shown, int timeoutSeconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!shown()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// Clicks, then waits until the pixel at `watch` changes: the window the click opened, or the
// selection it made, is on the screen.
bool clickAndSee(XInput& hands, Place place, Place watch)
{
    const unsigned long before = hands.pixel(watch.x, watch.y);
    hands.click(place.x, place.y);
    const bool seen =
        waitFor([&] { return hands.pixel(watch.x, watch.y) != before; }, kStepSeconds);
    std::this_thread::sleep_for(kSettle);
    return seen;
}

// Opens the combo box and takes the item `items` rows below the selected one.
void chooseItemBelow(XInput& hands, Place box, int items)
{
    const Place item{box.x, box.y + xdriver::kComboRowHeight * (items + 1)};
    clickAndSee(hands, box, item);
    hands.click(item.x, item.y);
}

class Tour
{
  public:
    Tour(const GameFiles& files, const std::string& display, const std::string& outputDir)
        : files_(files), display_(display), outputDir_(outputDir), hands_(display)
    {
    }

    bool run();

  private:
    bool picture(const char* name) { return hands_.picture(outputDir_ + "/" + name); }
    bool menuShown() { return hands_.pixel(panel_.x, panel_.y) == panelColor_; }
    bool resultsShown()
    {
        const irr::core::recti panel = resultsLayout(kWindowWidth, kWindowHeight, 0, false).panel;
        return hands_.pixel(panel.UpperLeftCorner.X + xdriver::kResultsCaptionProbe.x,
                            panel.UpperLeftCorner.Y + xdriver::kResultsCaptionProbe.y) ==
               xdriver::kResultsCaptionColor;
    }
    bool startGame();
    bool chooseSong();
    bool playSong();
    bool showResults();

    GameFiles files_;
    std::string display_;
    std::string outputDir_;
    TourGame game_;
    XInput hands_;
    const xdriver::ChooserPlaces chooser_ = xdriver::chooserPlaces(kWindowWidth);
    const Place panel_ = xdriver::kPanelBackground;
    unsigned long panelColor_ = 0;
};

bool Tour::startGame()
{
    if (!hands_.open())
        return fail("cannot open the X display");
    if (!game_.start(files_, display_))
        return fail("cannot start the launcher");
    if (!hands_.attach("Fretblaze", kStartSeconds) ||
        !hands_.waitForDrawn(panel_.x, panel_.y, kStartSeconds))
        return fail("the game's menu did not show");
    std::this_thread::sleep_for(kSettle);
    panelColor_ = hands_.pixel(panel_.x, panel_.y);
    return picture("tour-menu.png") || fail("cannot write tour-menu.png");
}

bool Tour::chooseSong()
{
    if (!clickAndSee(hands_, xdriver::kSingleplayerButton, chooser_.caption))
        return fail("the song chooser did not open");
    if (!clickAndSee(hands_, chooser_.entry(kSongRow), chooser_.entryMargin(kSongRow)))
        return fail("the song was not selected");
    chooseItemBelow(hands_, chooser_.levelBox, kDifficulty);
    std::this_thread::sleep_for(kSettle);
    return picture("tour-chooser.png") || fail("cannot write tour-chooser.png");
}

// The hands play from their own X connection while this one takes the picture.
bool Tour::playSong()
{
    Chart chart(files_.sourceDir + "/songs/" + kSong + "/notes.mid");
    buildNotes(chart, kDifficulty);
    const std::vector<HandAction> actions = playChart(chart.notes[kInstrument]);
    if (actions.empty() || chart.tempoMap.empty())
        return fail("the song's chart has no notes to play");
    const double leadIn =
        startTiming(chart.tempoMap, 1.0, chart.ticksPerBeat).travelTime - kFirstFrameDelay;

    hands_.click(chooser_.okButton.x, chooser_.okButton.y);
    if (!waitFor([this] { return !menuShown(); }, kStepSeconds))
        return fail("the song did not start");
    const Clock::time_point songStart = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(leadIn));
    std::thread player([&] {
        XInput keyboard(display_);
        if (keyboard.attach("Fretblaze", kStepSeconds))
            playActions(keyboard, actions, songStart);
    });

    bool taken = true;
    for (const SongPicture& songPicture : kSongPictures) {
        const double seconds = pictureTime(actions, songPicture.seconds);
        std::this_thread::sleep_until(songStart + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(seconds)));
        taken = picture(songPicture.name) && taken;
    }
    player.join();
    return taken || fail("cannot write the pictures of the song");
}

// The results screen, then Continue (Return): the chooser again, the song still selected,
// with its new best score.
bool Tour::showResults()
{
    if (!waitFor([this] { return resultsShown(); }, kSongEndSeconds))
        return fail("the results did not show after the song");
    std::this_thread::sleep_for(kResultsGrace);
    if (!picture("tour-results-screen.png"))
        return fail("cannot write tour-results-screen.png");
    hands_.tap("Return");
    if (!waitFor([this] { return menuShown(); }, kStepSeconds))
        return fail("Continue did not bring the song chooser back");
    std::this_thread::sleep_for(kSettle);
    return picture("tour-results.png") || fail("cannot write tour-results.png");
}

bool Tour::run()
{
    bool done = startGame() && chooseSong() && playSong() && showResults();
    if (done) {
        hands_.click(xdriver::kQuitButton.x, xdriver::kQuitButton.y);
        done = game_.waitForExit(kExitSeconds) == 0 || fail("the game did not quit cleanly");
    }
    const std::string output = game_.output();
    if (!done) {
        std::fputs(output.c_str(), stderr);
        return false;
    }
    const double accuracy = reportedAccuracy(output);
    if (accuracy < kMinAccuracy)
        return fail("the song was played with " + std::to_string(accuracy) +
                    " % of the notes hit: the machine was too busy to keep time");
    return true;
}

} // namespace

bool takeTour(const GameFiles& files, const std::string& display, const std::string& outputDir)
{
    Tour tour(files, display, outputDir);
    return tour.run();
}

} // namespace fbz::tour
