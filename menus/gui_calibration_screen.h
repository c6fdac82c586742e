#pragma once
// The calibration screen, opened from the Settings page. First the audio: a click track plays
// through the sound system and the player strums on each click; the strums' median offset from
// the clicks is proposed as the audio delay. Then the video: a mark flashes with the clicks,
// drawn ahead by the video delay as notes are, and the player moves it until flash and click
// come together. Apply hands both to the menu, which stores them; Cancel keeps the old ones.
#include "menus/calibration.h"
#include "menus/calibration_layout.h"
#include "persistence/action_input.h"

#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace fbz
{

namespace sound
{
class System;
}
struct GameSettings;
struct SoundStream;

struct CalibrationLook {
    irr::video::SColor flash{0xfff0dc28};     // the flashing mark, the yellow fret's colour
    irr::video::SColor answered{0xff1ed22d};  // a click the player strummed on
    irr::video::SColor missed{0xffe6141e};    // a click that passed without a strum
    irr::video::SColor highlight{0xffd2691e}; // the proposal and the median's mark
    irr::video::ITexture* background = nullptr;
};

// The click track the art tool makes, from the game's folder.
constexpr const char* kClickTrackPath = "data/click.ogg";

// How the menu should run its frames while the screen is open.
enum class CalibrationPace {
    None,   // the screen is closed: the menu's own pace
    Timing, // the audio step: input every millisecond, the screen drawn now and then
    Flash,  // the video step: every frame drawn, without pause
};

// The video delay moves by this much per press of a button or an arrow key, ms.
constexpr std::int32_t kVideoDelayStepMs = 5;

class GUICalibrationScreen : public irr::gui::IGUIElement
{
  public:
    enum class Step {
        Ready,     // the audio step before its clicks
        Measuring, // the click track plays and the strums are timed
        Measured,  // the audio step's outcome is shown
        Video,     // the mark flashes with the looping clicks
    };

    // Covers the whole of `parent`, hidden; loads the click track from `trackPath`. Without a
    // sound system, or without the click track, the screen says so and offers Cancel only.
    GUICalibrationScreen(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                         sound::System* soundSystem, const char* trackPath,
                         const CalibrationLook& look);
    ~GUICalibrationScreen() override;

    // Shows the audio step in front, with the keyboard focus, starting from the player's
    // delays and strum bindings.
    void open(const GameSettings& settings);
    bool OnEvent(const irr::SEvent& event) override;
    // Follows the click track (the end of the measured clicks, the next loop), then draws.
    void draw() override;

    // The click track plays: strums are timed against it, and the mark flashes with it.
    bool clicking() const;
    // A strum (and Start) must be taken as soon as its key comes, so through the audio step
    // input is read far more often than a frame is drawn; the flash needs every frame.
    CalibrationPace pace() const;
    // The click track's position as heard, ms; the loops of the video step added.
    double trackClockMs() const;

    // What Apply stores: the proposed audio delay (the old one without a proposal) and the
    // video delay as set.
    std::int32_t audioDelayMs() const;
    std::int32_t videoDelayMs() const { return videoDelayMs_; }

    Step step() const { return step_; }
    const AudioCalibration& measurement() const { return measurement_; }
    irr::gui::IGUIStaticText* titleText() const { return title_; }
    irr::gui::IGUIStaticText* instructionsText() const { return instructions_; }
    irr::gui::IGUIStaticText* proposalText() const { return proposal_; }
    irr::gui::IGUIStaticText* videoValueText() const { return videoValue_; }
    irr::gui::IGUIButton* startButton() const { return startButton_; }
    irr::gui::IGUIButton* nextButton() const { return nextButton_; }
    irr::gui::IGUIButton* earlierButton() const { return earlierButton_; }
    irr::gui::IGUIButton* laterButton() const { return laterButton_; }
    irr::gui::IGUIButton* cancelButton() const { return cancelButton_; }
    irr::gui::IGUIButton* applyButton() const { return applyButton_; }
    // The mark is lit in the frame drawn now.
    bool flashLit() const;

  private:
    void layOut();
    void showStep(Step step);
    void startMeasuring();
    void finishMeasuring();
    void startVideo();
    void nudgeVideoDelay(std::int32_t changeMs);
    bool onButton(irr::s32 id);
    bool onInput(const irr::SEvent& event);
    void followTrack();
    // Hides the screen and stops the clicks; with `apply` the menu hears Apply's click.
    void close(bool apply);
    irr::gui::IGUIStaticText* addText(const irr::core::recti& rect, irr::gui::IGUIFont* font);
    irr::gui::IGUIButton* addButton(const irr::core::recti& rect, irr::s32 id, const wchar_t* text);
    void drawClicks();
    void drawScale();
    void drawFlash();

    sound::System* soundSystem_;
    std::unique_ptr<SoundStream> track_;
    CalibrationLook look_;
    CalibrationLayout layout_;
    Step step_ = Step::Ready;
    ActionInput input_;
    std::vector<double> strumsMs_;
    AudioCalibration measurement_;
    std::int32_t oldAudioDelayMs_ = 0;
    std::int32_t videoDelayMs_ = 0;
    int loops_ = 0; // plays of the track finished in the video step
    irr::gui::IGUIElement* panel_ = nullptr;
    irr::gui::IGUIStaticText* title_ = nullptr;
    irr::gui::IGUIStaticText* instructions_ = nullptr;
    irr::gui::IGUIStaticText* proposal_ = nullptr;
    irr::gui::IGUIStaticText* scaleEarly_ = nullptr;
    irr::gui::IGUIStaticText* scaleLate_ = nullptr;
    irr::gui::IGUIStaticText* videoValue_ = nullptr;
    irr::gui::IGUIButton* startButton_ = nullptr;
    irr::gui::IGUIButton* nextButton_ = nullptr;
    irr::gui::IGUIButton* earlierButton_ = nullptr;
    irr::gui::IGUIButton* laterButton_ = nullptr;
    irr::gui::IGUIButton* cancelButton_ = nullptr;
    irr::gui::IGUIButton* applyButton_ = nullptr;
};

} // namespace fbz
