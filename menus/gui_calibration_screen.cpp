/*
 * Takes the player through two steps against one click track: timing strums to propose an audio
 * delay, then shifting a flash until it meets the click. step_ decides what input does and what is
 * drawn, and showStep sets the texts and buttons to match it. OnEvent turns button clicks into
 * steps and strum inputs into times on trackClockMs. The end of the track is noticed in draw,
 * through followTrack, so the screen has to be drawn for a measurement to finish or the clicks to
 * loop. The results stay in measurement_ and videoDelayMs_ after close, for the parent to read.
 */
#include "menus/gui_calibration_screen.h"

#include "menus/dialog_frame.h"
#include "menus/menu_command.h"
#include "persistence/action_events.h"
#include "persistence/game_settings.h"
#include "platform/joystick/joystick_events.h"
#include "platform/sound/sound_stream.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace fbz
{
namespace
{

using irr::core::recti;

const wchar_t* const kHudFont = L"data/font.xml";
// The mark stays lit this long from each click, ms.
constexpr double kFlashMs = 100.0;
// The scale's ticks, ms either side of its middle.
constexpr double kScaleTickMs = 50.0;
// Taken off each click's cell, half on either side, so neighbouring marks never touch.
constexpr irr::s32 kClickMarkGap = 4;
constexpr irr::s32 kStrumMarkWidth = 2;
constexpr irr::s32 kMedianMarkWidth = 4;
constexpr irr::s32 kBorder = 2;

// The 16 is written out here while the "too few strums" text takes kMeasuredClicks, so a change of
// that count has to be made in both places.
const wchar_t* const kReadyText =
    L"Strum on every click. The first two bars count you in; how late your strums come on "
    L"the next 16 is proposed as your audio delay. Press Start when you are ready.";
const wchar_t* const kMeasuringText = L"Strum on every click, as you would on the notes of a song.";
const wchar_t* const kNoTrackText =
    L"The click track (data/click.ogg) could not be played, so nothing can be measured.";

// Puts a plus sign before positive delays only: 20 gives "+20 ms", 0 gives "0 ms" and -20 gives
// "-20 ms", whose minus comes from the number itself.
std::wstring signedMs(std::int32_t ms)
{
    return (ms > 0 ? L"+" : L"") + std::to_wstring(ms) + L" ms";
}

// Rounds to the nearest millisecond, halves away from zero: 12.5 becomes 13 and -12.5 becomes -13,
// so early and late offsets are rounded alike.
std::int32_t wholeMs(float ms)
{
    return static_cast<std::int32_t>(std::lround(ms));
}

// A track without a sound, or whose state cannot be read, counts as not playing. followTrack then
// treats it as having ended.
bool isPlaying(const SoundStream& track)
{
    bool playing = false;
    return track.sound != nullptr && track.channel.isPlaying(&playing) == sound::kResultOk &&
           playing;
}

} // namespace

GUICalibrationScreen::GUICalibrationScreen(irr::gui::IGUIEnvironment* environment,
                                           irr::gui::IGUIElement* parent,
                                           sound::System* soundSystem, const char* trackPath,
                                           const CalibrationLook& look)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1,
                  parent != nullptr
                      ? recti(irr::core::position2di(0, 0), parent->getRelativePosition().getSize())
                      : recti(0, 0, 0, 0)),
      soundSystem_(soundSystem), look_(look)
{
    // Loaded whole at start-up, while the working directory still holds data/ (the song
    // chooser moves it later): a play then starts at once, where a stream played again must
    // first be decoded anew.
    if (soundSystem_ != nullptr) {
        track_ = std::make_unique<SoundStream>(*soundSystem_);
        // From here on a null track_ means that there are no clicks to play: showStep disables
        // Start and Next, and startMeasuring and startVideo return at once.
        if (!track_->open(trackPath, false))
            track_.reset();
    }
    // The panel is a child of this screen, whose child list keeps its own reference. The drop
    // gives up the one from new, so the panel lives as long as it stays a child and panel_ does
    // not own it.
    panel_ = new DialogPanel(environment, this, L"Calibration");
    panel_->drop();
    irr::gui::IGUIFont* large = environment->getFont(kHudFont);
    // The 1 by 1 rectangles here and below are placeholders; layOut gives every element its real
    // place at the end of the constructor.
    title_ = addText(recti(0, 0, 1, 1), large);
    title_->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_UPPERLEFT);
    instructions_ = addText(recti(0, 0, 1, 1), nullptr);
    instructions_->setWordWrap(true);
    proposal_ = addText(recti(0, 0, 1, 1), large);
    proposal_->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_UPPERLEFT);
    scaleEarly_ = addText(recti(0, 0, 1, 1), nullptr);
    scaleEarly_->setText(L"early");
    scaleLate_ = addText(recti(0, 0, 1, 1), nullptr);
    scaleLate_->setText(L"late");
    scaleLate_->setTextAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_UPPERLEFT);
    videoValue_ = addText(recti(0, 0, 1, 1), large);
    videoValue_->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_UPPERLEFT);
    startButton_ = addButton(recti(0, 0, 1, 1), kCalibrationStartId, L"Start");
    nextButton_ = addButton(recti(0, 0, 1, 1), kCalibrationNextId, L"Next");
    earlierButton_ = addButton(recti(0, 0, 1, 1), kCalibrationEarlierId, L"Earlier");
    earlierButton_->setToolTipText(L"The flash comes after the click (Left arrow key)");
    laterButton_ = addButton(recti(0, 0, 1, 1), kCalibrationLaterId, L"Later");
    laterButton_->setToolTipText(L"The flash comes before the click (Right arrow key)");
    cancelButton_ = addButton(recti(0, 0, 1, 1), kCalibrationCancelId, L"Cancel");
    applyButton_ = addButton(recti(0, 0, 1, 1), kCalibrationApplyId, L"Apply");
    layOut();
    setVisible(false);
}

// Defined here and not in the header, where SoundStream is only declared: the unique_ptr needs the
// complete type to delete it.
GUICalibrationScreen::~GUICalibrationScreen() = default;

// Makes an empty text on the panel, so its rectangle is relative to the panel. A null font leaves
// the skin's font in use.
irr::gui::IGUIStaticText* GUICalibrationScreen::addText(const recti& rect, irr::gui::IGUIFont* font)
{
    irr::gui::IGUIStaticText* text =
        Environment->addStaticText(L"", rect, false, false, panel_, -1, false);
    // Lets a text run past its rectangle instead of being clipped by it.
    text->setTextRestrainedInside(false);
    if (font != nullptr)
        text->setOverrideFont(font);
    return text;
}

irr::gui::IGUIButton* GUICalibrationScreen::addButton(const recti& rect, irr::s32 id,
                                                      const wchar_t* text)
{
    return Environment->addButton(rect, panel_, id, text);
}

// Works out every rectangle from the screen's current size. The layout is kept because drawClicks,
// drawScale and drawFlash need its parts each frame, and its rectangles inside the panel are
// relative to the panel's corner.
void GUICalibrationScreen::layOut()
{
    const recti screen = getAbsolutePosition();
    layout_ = calibrationLayout(screen.getWidth(), screen.getHeight());
    panel_->setRelativePosition(layout_.panel);
    title_->setRelativePosition(layout_.title);
    instructions_->setRelativePosition(layout_.instructions);
    proposal_->setRelativePosition(layout_.proposal);
    scaleEarly_->setRelativePosition(layout_.scaleEarly);
    scaleLate_->setRelativePosition(layout_.scaleLate);
    videoValue_->setRelativePosition(layout_.videoValue);
    startButton_->setRelativePosition(layout_.startButton);
    nextButton_->setRelativePosition(layout_.nextButton);
    earlierButton_->setRelativePosition(layout_.earlierButton);
    laterButton_->setRelativePosition(layout_.laterButton);
    cancelButton_->setRelativePosition(layout_.cancelButton);
    applyButton_->setRelativePosition(layout_.applyButton);
}

void GUICalibrationScreen::open(const GameSettings& settings)
{
    oldAudioDelayMs_ = settings.audioDelayMs;
    videoDelayMs_ = settings.videoDelayMs;
    // Nothing held over from the last time the screen was open.
    input_ = ActionInput{};
    applyBindings(input_, settings.keys, settings.joystickKeys, settings.joystickAxes);
    strumsMs_.clear();
    // Without a proposal audioDelayMs falls back to oldAudioDelayMs_, so a player who goes
    // straight to Next keeps the delay stored before.
    measurement_ = AudioCalibration{};
    layOut();
    showStep(Step::Ready);
    setVisible(true);
    if (Parent != nullptr)
        Parent->bringToFront(this);
    Environment->setFocus(this);
}

// The one place where step_ changes while the screen is open. It sets visibility and enabled state
// for every step afresh, so no step depends on which one came before.
void GUICalibrationScreen::showStep(Step step)
{
    step_ = step;
    const bool audio = step != Step::Video;
    const bool playable = track_ != nullptr;
    title_->setText(audio ? L"Audio delay" : L"Video delay");
    scaleEarly_->setVisible(audio);
    scaleLate_->setVisible(audio);
    proposal_->setVisible(audio);
    videoValue_->setVisible(!audio);
    earlierButton_->setVisible(!audio);
    laterButton_->setVisible(!audio);
    startButton_->setVisible(audio);
    startButton_->setText(step == Step::Ready ? L"Start" : L"Again");
    // Start and Next are locked while measuring, so the track cannot be restarted or handed to the
    // video step before the strums are evaluated.
    startButton_->setEnabled(playable && step != Step::Measuring);
    nextButton_->setVisible(audio);
    nextButton_->setEnabled(playable && step != Step::Measuring);
    // Apply works in the video step alone, so a measured audio delay is stored only after Next.
    applyButton_->setEnabled(step == Step::Video);
    // Back to the plain colour first, as only a successful measurement sets the highlight; without
    // this it would stay on through the next try.
    proposal_->setOverrideColor(Environment->getSkin()->getColor(irr::gui::EGDC_BUTTON_TEXT));

    switch (step) {
    case Step::Ready:
        instructions_->setText(playable ? kReadyText : kNoTrackText);
        proposal_->setText((L"Audio delay now: " + signedMs(oldAudioDelayMs_)).c_str());
        break;
    case Step::Measuring:
        instructions_->setText(kMeasuringText);
        break;
    case Step::Measured: {
        const HitTimingSummary& timing = measurement_.timing;
        if (measurement_.proposedDelayMs) {
            // The wording follows the rounded median: 0.4 rounds to 0 and reads "on the clicks",
            // 12.3 reads "12 ms after the clicks" and -7.2 reads "7 ms before the clicks".
            const std::int32_t median = wholeMs(timing.medianMs);
            const std::wstring when = median == 0 ? L"on the clicks"
                                      : median > 0
                                          ? std::to_wstring(median) + L" ms after the clicks"
                                          : std::to_wstring(-median) + L" ms before the clicks";
            instructions_->setText((L"Your strums came " + when + L", spread " +
                                    std::to_wstring(wholeMs(timing.spreadMs)) + L" ms over " +
                                    std::to_wstring(timing.hits) +
                                    L" strums. Next sets the video delay; Again measures once "
                                    L"more.")
                                       .c_str());
            proposal_->setText(
                (L"Proposed audio delay: " + signedMs(*measurement_.proposedDelayMs)).c_str());
            proposal_->setOverrideColor(look_.highlight);
        } else {
            instructions_->setText((L"Too few strums on the clicks (" +
                                    std::to_wstring(timing.hits) + L" of " +
                                    std::to_wstring(kMeasuredClicks) +
                                    L"). Press Again and strum on every click, or Next to keep "
                                    L"your audio delay.")
                                       .c_str());
            proposal_->setText((L"Audio delay stays " + signedMs(oldAudioDelayMs_)).c_str());
        }
        break;
    }
    case Step::Video:
        instructions_->setText((L"The mark flashes with every click. When the flash comes before "
                                L"the click, press Later (Right arrow key); when it comes after, "
                                L"Earlier (Left). Apply stores this and the audio delay, " +
                                signedMs(audioDelayMs()) + L".")
                                   .c_str());
        break;
    }
    // A change of 0 moves nothing but writes the value's text, and brings a stored delay outside
    // the allowed range back into it.
    nudgeVideoDelay(0);
}

// Serves both Start and Again. The earlier strums and result are thrown away, and loops_ goes back
// to 0 because the strum times must count from the start of this play, even after a video step has
// looped.
void GUICalibrationScreen::startMeasuring()
{
    if (track_ == nullptr)
        return;
    strumsMs_.clear();
    measurement_ = AudioCalibration{};
    loops_ = 0;
    track_->play();
    showStep(Step::Measuring);
}

// Called by followTrack once the track has stopped, so the strums of the whole play are in. The
// outcome may hold no proposal, which showStep words differently.
void GUICalibrationScreen::finishMeasuring()
{
    measurement_ = measureAudioDelay(measuredClickTimesMs(), strumsMs_);
    if (track_ != nullptr && track_->sound != nullptr)
        track_->channel.stop();
    showStep(Step::Measured);
}

// Starts the track from its beginning with the loop count at 0, so that trackClockMs agrees with
// it. measurement_ is left alone, since Apply still needs its proposal.
void GUICalibrationScreen::startVideo()
{
    if (track_ == nullptr)
        return;
    loops_ = 0;
    track_->play();
    showStep(Step::Video);
}

// Every change of the video delay goes through here, so the value is clamped and its text always
// matches it.
void GUICalibrationScreen::nudgeVideoDelay(std::int32_t changeMs)
{
    videoDelayMs_ = clampTimingDelay(videoDelayMs_ + changeMs);
    videoValue_->setText((L"Video delay: " + signedMs(videoDelayMs_)).c_str());
}

std::int32_t GUICalibrationScreen::audioDelayMs() const
{
    return measurement_.proposedDelayMs ? clampTimingDelay(*measurement_.proposedDelayMs)
                                        : oldAudioDelayMs_;
}

bool GUICalibrationScreen::clicking() const
{
    return isVisible() && (step_ == Step::Measuring || step_ == Step::Video) && track_ != nullptr &&
           isPlaying(*track_);
}

CalibrationPace GUICalibrationScreen::pace() const
{
    if (!isVisible())
        return CalibrationPace::None;
    return step_ == Step::Video ? CalibrationPace::Flash : CalibrationPace::Timing;
}

// The track's position starts again at 0 with each play, so the finished plays are added: with
// loops_ at 2 and a position of 300 the clock reads two track lengths plus 300 ms. Without a sound
// the position counts as 0.
double GUICalibrationScreen::trackClockMs() const
{
    unsigned position = 0;
    if (track_ != nullptr && track_->sound != nullptr)
        track_->channel.getPosition(&position, sound::kTimeUnitMs);
    return loops_ * kClickTrackLengthMs + position;
}

// Takes the clicks to lie on whole multiples of kClickIntervalMs, and the loops keep that beat
// only while the track's length is such a multiple too. With a video delay of 30 the mark lights
// when the clock is still 30 ms short of the click.
bool GUICalibrationScreen::flashLit() const
{
    if (step_ != Step::Video || !clicking())
        return false;
    // Drawn ahead by the video delay, as the notes of a song are.
    const double shown = trackClockMs() + videoDelayMs_;
    // The floor keeps the remainder from going negative. With a delay of -20 and the clock at 10,
    // shown is -10 and the result is the interval less 10, late in the beat before; a plain
    // remainder of -10 would pass the test below and light the mark too soon.
    const double sinceClick = shown - kClickIntervalMs * std::floor(shown / kClickIntervalMs);
    return sinceClick < kFlashMs;
}

// Polled once per drawn frame. A track that is silent in the Ready or Measured step is as it
// should be and nothing happens.
void GUICalibrationScreen::followTrack()
{
    if (track_ == nullptr || isPlaying(*track_))
        return;
    if (step_ == Step::Measuring) {
        finishMeasuring();
    } else if (step_ == Step::Video) {
        // Counted before the new play begins, so the clock goes on from the end of the last loop
        // instead of falling back to 0.
        ++loops_;
        track_->play();
    }
}

void GUICalibrationScreen::close(bool apply)
{
    if (track_ != nullptr && track_->sound != nullptr)
        track_->channel.stop();
    // Leaves the video step, so nothing takes the stopped track for a loop to play again. The
    // measurement and the video delay stay as they are for the parent to read.
    step_ = Step::Ready;
    setVisible(false);
    Environment->removeFocus(this);
    if (!apply || Parent == nullptr)
        return;
    // onButton consumes the real click, so the parent gets this one in its place, after the screen
    // is hidden and with both delays final. Cancel sends nothing.
    Parent->OnEvent(guiEvent(applyButton_, irr::gui::EGET_BUTTON_CLICKED));
}

// Returns true for the screen's own buttons; the click of any other button goes on to the parent.
bool GUICalibrationScreen::onButton(irr::s32 id)
{
    switch (id) {
    case kCalibrationStartId:
        startMeasuring();
        break;
    case kCalibrationNextId:
        startVideo();
        break;
    case kCalibrationEarlierId:
        // Earlier raises the delay because the mark is drawn ahead by it: from 30 to 35 the flash
        // comes 5 ms sooner. Later lowers it by the same step.
        nudgeVideoDelay(kVideoDelayStepMs);
        break;
    case kCalibrationLaterId:
        nudgeVideoDelay(-kVideoDelayStepMs);
        break;
    case kCalibrationCancelId:
        // Returns without reaching setFocus below, which would hand the focus back to a screen
        // that has just been hidden.
        close(false);
        return true;
    case kCalibrationApplyId:
        close(true);
        return true;
    default:
        return false;
    }
    // A button that kept the focus would take the strum key (Return) as its own press.
    Environment->setFocus(this);
    return true;
}

// Returns whether the event was used. The bindings are followed in every step, so input_ knows
// which actions are held, but strum times are kept only while measuring.
bool GUICalibrationScreen::onInput(const irr::SEvent& event)
{
    // The arrows are taken before the bindings are looked at, so in this step their presses nudge
    // the delay even if an action is bound to them.
    if (event.EventType == irr::EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown &&
        step_ == Step::Video) {
        if (event.KeyInput.Key == irr::KEY_LEFT) {
            nudgeVideoDelay(kVideoDelayStepMs);
            return true;
        }
        if (event.KeyInput.Key == irr::KEY_RIGHT) {
            nudgeVideoDelay(-kVideoDelayStepMs);
            return true;
        }
    }
    std::uint8_t heldChanged = 0;
    AxisMotion motion;
    if (readAxisMotion(event, motion)) {
        // A guitar's strum bar on a hat or an axis strums as a strum key does.
        const AxisChanges changes = applyAxisMotion(input_, motion.axis, motion.value, 0);
        if (changes.count == 0)
            return false;
        heldChanged = changes.heldChanged;
    } else {
        ActionChange change;
        if (!applyInputEvent(input_, event, 0, change))
            return false;
        heldChanged = change.heldChanged;
    }
    // A strum input that went down; one that went up while the other is held is none.
    const bool strummed = ((heldChanged & (1u << kStrum1)) != 0 && input_.held[kStrum1]) ||
                          ((heldChanged & (1u << kStrum2)) != 0 && input_.held[kStrum2]);
    // Timed as it is taken, on the clock of the clicks as they are heard.
    if (strummed && step_ == Step::Measuring)
        strumsMs_.push_back(trackClockMs());
    return true;
}

// Hidden, the screen passes everything to its parent. Open, it keeps key, joystick and axis events
// to itself: onInput's answer is returned even when it is false, and the parent is not asked.
bool GUICalibrationScreen::OnEvent(const irr::SEvent& event)
{
    if (!isVisible())
        return Parent != nullptr && Parent->OnEvent(event);
    if (event.EventType == irr::EET_GUI_EVENT &&
        event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED &&
        event.GUIEvent.Caller != nullptr && onButton(event.GUIEvent.Caller->getID()))
        return true;
    AxisMotion motion;
    if (event.EventType == irr::EET_KEY_INPUT_EVENT ||
        event.EventType == irr::EET_JOYSTICK_INPUT_EVENT || readAxisMotion(event, motion))
        return onInput(event);
    return Parent != nullptr && Parent->OnEvent(event);
}

void GUICalibrationScreen::draw()
{
    if (!isVisible())
        return;
    // Comes first because it may change step_, and what is drawn below has to belong to the new
    // step.
    followTrack();
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    drawScreenGround(driver, look_.background, getAbsolutePosition());
    // Draws the panel with its texts and buttons. The marks come after it, as the panel would
    // otherwise cover them.
    IGUIElement::draw();
    if (step_ == Step::Video) {
        drawFlash();
    } else {
        drawClicks();
        drawScale();
    }
}

// A mark per click of the track: the count-in's in the skin's grey, the measured ones dark
// until they pass, then green with a strum on them and red without.
void GUICalibrationScreen::drawClicks()
{
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    irr::gui::IGUISkin* skin = Environment->getSkin();
    recti row = layout_.clicks;
    row += panel_->getAbsolutePosition().UpperLeftCorner;
    // Whole pixels per click. What the division leaves over is split by left, so a row 5 pixels
    // too wide starts 2 pixels in. With a pitch of 24 the square marks are at most 20 wide and
    // begin 2 pixels into their cells.
    const irr::s32 pitch = row.getWidth() / kClickTrackClicks;
    const irr::s32 size = std::min(pitch - kClickMarkGap, row.getHeight());
    const irr::s32 left = row.UpperLeftCorner.X + (row.getWidth() - pitch * kClickTrackClicks) / 2;
    const irr::s32 top = row.UpperLeftCorner.Y + (row.getHeight() - size) / 2;
    // -1 stands for no clock: before the measurement no click counts as passed, and after it step_
    // alone marks them all as passed.
    const double now = step_ == Step::Measuring ? trackClockMs() : -1.0;
    // Worked out again each frame from the strums so far. It has to hold one entry per measured
    // click, since the loop indexes it by the click's number less the count-in.
    const std::vector<std::optional<float>> offsets =
        strumOffsets(measuredClickTimesMs(), strumsMs_);
    for (int click = 0; click < kClickTrackClicks; ++click) {
        const double at = clickTimeMs(click);
        const bool passed = step_ == Step::Measured || (now >= 0.0 && now >= at);
        irr::video::SColor colour = skin->getColor(irr::gui::EGDC_3D_DARK_SHADOW);
        if (click < kCountInClicks) {
            if (passed)
                colour = skin->getColor(irr::gui::EGDC_GRAY_TEXT);
        } else if (passed) {
            const bool answered =
                offsets[static_cast<std::size_t>(click - kCountInClicks)].has_value();
            // A click without a strum is not red at once, as a late strum may still answer it.
            // With a limit of 150 ms it is shown in the highlight text colour until 150 ms after
            // the click, then as missed. A strum that comes early shows only when its click
            // passes.
            const bool over = step_ == Step::Measured || now > at + kCalibrationOutlierMs;
            colour = answered ? look_.answered
                     : over   ? look_.missed
                              : skin->getColor(irr::gui::EGDC_HIGH_LIGHT_TEXT);
        }
        const irr::s32 x = left + click * pitch + kClickMarkGap / 2;
        driver->draw2DRectangle(colour, recti(x, top, x + size, top + size));
    }
}

// The strums' offsets from their clicks on a line from 150 ms early to 150 ms late, on time
// in its middle, with the median's mark once measured.
void GUICalibrationScreen::drawScale()
{
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    irr::gui::IGUISkin* skin = Environment->getSkin();
    recti scale = layout_.scale;
    scale += panel_->getAbsolutePosition().UpperLeftCorner;
    driver->draw2DRectangle(skin->getColor(irr::gui::EGDC_3D_DARK_SHADOW), scale);
    const irr::s32 middle = scale.getCenter().X;
    // Fits the limit into half the scale's width less the border. A scale 304 pixels wide gives
    // 150 / 150, one pixel per ms, so a strum 40 ms early is drawn 40 pixels left of the middle.
    const double pixelsPerMs = (scale.getWidth() / 2 - kBorder) / kCalibrationOutlierMs;
    const auto xOf = [&](double ms) {
        return middle + static_cast<irr::s32>(std::lround(ms * pixelsPerMs));
    };
    const irr::video::SColor tick = skin->getColor(irr::gui::EGDC_GRAY_TEXT);
    for (double ms = -kCalibrationOutlierMs; ms <= kCalibrationOutlierMs; ms += kScaleTickMs) {
        const irr::s32 x = xOf(ms);
        // The tick at 0 is nearly the full height and the others a third of it. The exact
        // comparison holds because steps of 50 from -150 reach 0.0 without rounding.
        const irr::s32 inset = ms == 0.0 ? kBorder : scale.getHeight() / 3;
        driver->draw2DRectangle(tick, recti(x, scale.UpperLeftCorner.Y + inset, x + 1,
                                            scale.LowerRightCorner.Y - inset));
    }
    for (const std::optional<float>& offset : strumOffsets(measuredClickTimesMs(), strumsMs_)) {
        if (!offset)
            continue;
        const irr::s32 x = xOf(*offset);
        driver->draw2DRectangle(look_.answered,
                                recti(x - kStrumMarkWidth / 2, scale.UpperLeftCorner.Y + kBorder,
                                      x + kStrumMarkWidth / 2, scale.LowerRightCorner.Y - kBorder));
    }
    // Asks for hits and not for a proposal, so the median is marked even when there were too few
    // strums to propose a delay. Drawn last and at full height, it stays visible over the strums'
    // marks.
    if (step_ == Step::Measured && measurement_.timing.hits > 0) {
        const irr::s32 x = xOf(measurement_.timing.medianMs);
        driver->draw2DRectangle(look_.highlight,
                                recti(x - kMedianMarkWidth / 2, scale.UpperLeftCorner.Y,
                                      x + kMedianMarkWidth / 2, scale.LowerRightCorner.Y));
    }
}

// The dark ground is drawn whether the mark is lit or not, so its place stays visible between
// flashes. The lit part is smaller by the border on each side, which leaves a dark frame around
// it.
void GUICalibrationScreen::drawFlash()
{
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    irr::gui::IGUISkin* skin = Environment->getSkin();
    recti mark = layout_.flash;
    mark += panel_->getAbsolutePosition().UpperLeftCorner;
    driver->draw2DRectangle(skin->getColor(irr::gui::EGDC_3D_DARK_SHADOW), mark);
    if (flashLit()) {
        mark.UpperLeftCorner += irr::core::position2di(kBorder, kBorder);
        mark.LowerRightCorner -= irr::core::position2di(kBorder, kBorder);
        driver->draw2DRectangle(look_.flash, mark);
    }
}

} // namespace fbz
