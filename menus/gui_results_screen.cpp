/*
 * Shows how a song went, over the whole parent, until the player continues. `show` keeps the
 * address of the results, builds the texts and starts a short grace time. `draw` compares the
 * results' revision with the one last built and calls `rebuild` when they differ, so late scores
 * of other players appear by themselves. `rebuild` removes the old texts and makes new ones, so
 * pointers to them hold only until the next one. Return, a strum and the Continue button all end
 * in `finish`, which hides the screen and sends the parent a click of that button.
 */
#include "menus/gui_results_screen.h"

#include "charts/play_choices.h"
#include "menus/hit_timing.h"
#include "menus/menu_command.h"
#include "persistence/action_input.h"
#include "persistence/code_page_text.h"
#include "persistence/game_settings.h"

#include <algorithm>
#include <string>

namespace fbz
{
namespace
{

using irr::core::recti;

const wchar_t* const kHudFont = L"data/font.xml";
// A strum or Return still held from the song's last notes does not skip the results.
constexpr auto kInputGrace = std::chrono::milliseconds(1000);
// The strip shows the song in columns this many pixels wide, one pixel apart.
constexpr irr::s32 kStripColumnWidth = 5;
constexpr irr::s32 kStripColumnGap = 1;
// Below the full 255, so what lies under the strip shines through.
constexpr irr::u32 kStripGroundAlpha = 200;
constexpr irr::s32 kStripPadding = 3;
constexpr irr::s32 kStripLeastMiss = 4; // pixels
// The same action numbers index the keyboard and the joystick bindings in isContinueInput.
constexpr int kStrumActions[] = {kStrum1, kStrum2};

// An index outside the table, negative ones included, gives an empty text instead of a read beyond
// the array.
const wchar_t* nameOf(const wchar_t* const* names, std::int32_t count, std::int32_t index)
{
    return index >= 0 && index < count ? names[index] : L"";
}

} // namespace

// Without a parent the screen has an empty rectangle. The panel and the buttons start with dummy
// places, because `rebuild` lays them out for the real screen size before they are first shown.
GUIResultsScreen::GUIResultsScreen(irr::gui::IGUIEnvironment* environment,
                                   irr::gui::IGUIElement* parent, const GameSettings* settings,
                                   const ResultsLook& look)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1,
                  parent != nullptr
                      ? recti(irr::core::position2di(0, 0), parent->getRelativePosition().getSize())
                      : recti(0, 0, 0, 0)),
      settings_(settings), look_(look)
{
    panel_ = new DialogPanel(environment, this, L"Results");
    // Gives up the creating reference at once. The panel lives on as a child of this screen, so
    // panel_ stays valid and the destructor has nothing to release.
    panel_->drop();
    continueButton_ =
        environment->addButton(recti(0, 0, 1, 1), panel_, kResultsContinueId, L"Continue");
    adjustButton_ = environment->addButton(recti(0, 0, 1, 1), panel_, kResultsAdjustDelayId, L"");
    adjustButton_->setToolTipText(
        L"Your hits came that much off their notes: the game judges your strums that much "
        L"earlier (later) from the next song on. Kept in your settings");
    setVisible(false);
}

GUIResultsScreen::~GUIResultsScreen() = default;

// `results` is not copied: it must stay alive and in place for as long as this screen may draw it.
void GUIResultsScreen::show(const SongResults& results)
{
    results_ = &results;
    // Must come before `rebuild`, or the note about a delay applied after the previous song would
    // replace this song's suggestion.
    appliedDelayMs_.reset();
    rebuild();
    setVisible(true);
    if (Parent != nullptr)
        Parent->bringToFront(this);
    // With the focus here, key presses reach this screen's OnEvent and not the element used
    // before.
    Environment->setFocus(this);
    shownAt_ = std::chrono::steady_clock::now();
}

// `remove` detaches a text from the panel, which frees it, so the lists and members pointing at
// the texts are emptied too. The two buttons are not in texts_ and survive a rebuild.
void GUIResultsScreen::clearTexts()
{
    for (irr::gui::IGUIElement* text : texts_)
        text->remove();
    texts_.clear();
    figureValues_.clear();
    rankingCells_.clear();
    title_ = subtitle_ = score_ = best_ = timing_ = nullptr;
}

// Texts must be made through here: being listed in texts_ is what gets them removed on the next
// rebuild. `rect` is relative to the panel, and a null font leaves the skin's font.
irr::gui::IGUIStaticText* GUIResultsScreen::addText(const std::wstring& text, const recti& rect,
                                                    irr::gui::IGUIFont* font, bool centred)
{
    irr::gui::IGUIStaticText* label =
        Environment->addStaticText(text.c_str(), rect, false, false, panel_, -1, false);
    label->setTextRestrainedInside(false);
    if (font != nullptr)
        label->setOverrideFont(font);
    if (centred)
        label->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_UPPERLEFT);
    texts_.push_back(label);
    return label;
}

void GUIResultsScreen::rebuild()
{
    clearTexts();
    if (results_ == nullptr)
        return;
    // Noted before building, so `draw` does not rebuild again until the revision changes once
    // more.
    shownRevision_ = results_->revision;
    const SongResults& results = *results_;
    // A song played alone asks the layout for no ranking rows.
    const std::size_t rows = results.inMatch ? results.players.size() : 0;
    const recti screen = getAbsolutePosition();
    layout_ = resultsLayout(screen.getWidth(), screen.getHeight(), rows, results.cooperative);
    panel_->setRelativePosition(layout_.panel);
    continueButton_->setRelativePosition(layout_.continueButton);

    irr::gui::IGUIFont* large = Environment->getFont(kHudFont);
    title_ = addText(results.title, layout_.title, large, true);
    // The escape is a middle dot. The space behind it also ends the hex number; a digit or a
    // letter from a to f in that place would be read as part of it.
    const std::wstring subtitle =
        std::wstring(nameOf(kInstrumentNames, kInstrumentCount, results.instrument)) +
        L"  \x00b7  " + nameOf(kDifficultyNames, kDifficultyCount, results.difficulty);
    subtitle_ = addText(subtitle, layout_.subtitle, nullptr, true);
    subtitle_->setOverrideColor(Environment->getSkin()->getColor(irr::gui::EGDC_GRAY_TEXT));
    buildOwnFigures(layout_);
    addText(L"Your song: hits and misses", layout_.stripLabel);
    addText(songTimeText(0.0), layout_.stripStart);
    irr::gui::IGUIStaticText* end = addText(songTimeText(results.songSeconds), layout_.stripEnd);
    end->setTextAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_UPPERLEFT);
    buildHitTiming(layout_);
    if (results.inMatch)
        buildRanking(layout_);
}

// The hit timing's figure and, while the rule suggests one, the button that changes the audio
// delay by the median.
void GUIResultsScreen::buildHitTiming(const ResultsLayout& at)
{
    // Caption and figure share one rectangle: the caption keeps to the left and the figure is
    // aligned to the right.
    const HitTimingSummary& timing = results_->hitTiming;
    addText(L"Hit timing", at.timing)
        ->setOverrideColor(Environment->getSkin()->getColor(irr::gui::EGDC_GRAY_TEXT));
    const std::wstring figure = hitTimingFigure(timing);
    timing_ = addText(figure.empty() ? L"no hits" : figure, at.timing);
    timing_->setTextAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_UPPERLEFT);
    adjustButton_->setRelativePosition(at.adjustButton);
    const std::string suggestion = audioDelaySuggestionText(timing);
    adjustButton_->setText(toWide(suggestion.c_str()).c_str());
    // Once a delay was applied the button stays hidden for this song, so the same median cannot be
    // added twice. The note below takes its place.
    adjustButton_->setVisible(!suggestion.empty() && !appliedDelayMs_);
    if (appliedDelayMs_) {
        const std::int32_t delay = *appliedDelayMs_;
        // to_wstring writes a minus but no plus, so the plus is added by hand: 12 gives "+12", -8
        // gives "-8" and 0 stays "0".
        addText(L"Audio delay is now " + std::wstring(delay > 0 ? L"+" : L"") +
                    std::to_wstring(delay) + L" ms",
                at.adjustButton)
            ->setOverrideColor(look_.highlight);
    }
}

// The button's visibility stands for both conditions set in buildHitTiming: there is a suggestion,
// and it has not been applied yet.
std::optional<std::int32_t> GUIResultsScreen::suggestedDelayChange() const
{
    if (results_ == nullptr || !adjustButton_->isVisible())
        return std::nullopt;
    return suggestedAudioDelayChange(results_->hitTiming);
}

// `delayMs` is the new delay as a whole, not the change. It is stored first because `rebuild`
// reads it to swap the button for the note.
void GUIResultsScreen::showDelayApplied(std::int32_t delayMs)
{
    appliedDelayMs_ = delayMs;
    rebuild();
    // The hidden button would keep the focus, and with it the keys that continue.
    Environment->setFocus(this);
}

void GUIResultsScreen::buildOwnFigures(const ResultsLayout& at)
{
    const SongResults& results = *results_;
    const ScoreRecord* own = ownRecord(results);
    // Stands in when the player has no record, so the figures still appear, with a new record's
    // values. It is a named local because `record` may refer to it until the end of the method.
    const ScoreRecord none;
    const ScoreRecord& record = own != nullptr ? *own : none;
    irr::gui::IGUIFont* large = Environment->getFont(kHudFont);
    addText(L"Score", at.scoreLabel)
        ->setOverrideColor(Environment->getSkin()->getColor(irr::gui::EGDC_GRAY_TEXT));
    score_ = addText(fbz::scoreText(record.score), at.score, large);
    if (isNewBest(results)) {
        best_ = addText(L"New best!", at.bestNote, large);
        best_->setOverrideColor(look_.highlight);
    } else {
        // Without an earlier score the text is empty, yet best_ still points to an element.
        best_ = addText(results.previousBest > 0
                            ? L"Best to beat: " + std::to_wstring(results.previousBest)
                            : std::wstring(),
                        at.bestNote);
    }

    const std::wstring previous =
        results.previousBest > 0 ? std::to_wstring(results.previousBest) : L"none";
    // The order here is the order of the rows and of figureValues_, so code that picks a figure by
    // its index depends on it.
    const std::pair<const wchar_t*, std::wstring> figures[] = {
        {L"Accuracy", accuracyText(record.hits, record.judged)},
        {L"Notes hit", std::to_wstring(record.hits) + L" of " + std::to_wstring(record.judged)},
        {L"Best streak", std::to_wstring(record.bestStreak)},
        {L"Multiplier reached", L"x" + std::to_wstring(results.highestLevel)},
        {L"Previous best", previous},
    };
    irr::s32 top = at.figures.UpperLeftCorner.Y;
    for (const auto& [label, value] : figures) {
        const recti row(at.figures.UpperLeftCorner.X, top, at.figures.LowerRightCorner.X,
                        top + at.figureRowHeight);
        addText(label, row)
            ->setOverrideColor(Environment->getSkin()->getColor(irr::gui::EGDC_GRAY_TEXT));
        irr::gui::IGUIStaticText* text = addText(value, row);
        text->setTextAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_UPPERLEFT);
        figureValues_.push_back(text);
        top += at.figureRowHeight;
    }
}

void GUIResultsScreen::buildRanking(const ResultsLayout& at)
{
    const SongResults& results = *results_;
    const irr::s32 left = at.ranking.UpperLeftCorner.X;
    const irr::s32 right = at.ranking.LowerRightCorner.X;
    // Columns are offsets from the left edge, and a cell ends 4 pixels before the next column; the
    // last one runs to the right edge. With left 10 and offsets 40 and 200 for columns 1 and 2,
    // column 1 spans 50 to 206.
    const auto cell = [&](std::size_t column, irr::s32 top) {
        const irr::s32 x = left + at.rankingColumns[column];
        const irr::s32 end =
            column + 1 < kRankingColumnCount ? left + at.rankingColumns[column + 1] - 4 : right;
        return recti(x, top, end, top + kRankingRowHeight);
    };
    irr::s32 top = at.ranking.UpperLeftCorner.Y;
    for (std::size_t column = 0; column < kRankingColumnCount; ++column) {
        addText(kRankingCaptions[column], cell(column, top))
            ->setOverrideColor(Environment->getSkin()->getColor(irr::gui::EGDC_GRAY_TEXT));
    }
    top += kRankingRowHeight;
    int place = 0;
    // The ranking yields indices into `players`, whose own order stays as it is.
    for (const std::size_t index : rankedPlayers(results)) {
        const PlayerResult& player = results.players[index];
        ++place;
        std::wstring mark;
        // Tested before the winner, so a player still playing is not marked as one. Places count
        // rows: after a single winner in the first row, the next reported player shows "2.".
        if (!player.reported)
            mark = L"...";
        else if (isWinner(results, index))
            mark = L"Winner";
        else
            mark = std::to_wstring(place) + L".";
        // The cells must follow the order of kRankingCaptions. The band total below also relies on
        // it, using column 1 for its caption and column 3 for the score.
        const std::wstring cells[kRankingColumnCount] = {
            mark,
            player.name,
            nameOf(kInstrumentNames, kInstrumentCount, player.instrument),
            player.reported ? fbz::scoreText(player.record.score) : L"playing",
            player.reported ? accuracyText(player.record.hits, player.record.judged) : L"",
            player.reported
                ? std::to_wstring(player.record.hits) + L"/" + std::to_wstring(player.record.judged)
                : L"",
        };
        std::vector<irr::gui::IGUIStaticText*> row;
        for (std::size_t column = 0; column < kRankingColumnCount; ++column) {
            irr::gui::IGUIStaticText* text = addText(cells[column], cell(column, top));
            if (isWinner(results, index))
                text->setOverrideColor(look_.highlight);
            row.push_back(text);
        }
        rankingCells_.push_back(row);
        top += kRankingRowHeight;
    }
    if (results.cooperative) {
        addText(L"Band total", cell(1, top))->setOverrideColor(look_.highlight);
        irr::gui::IGUIStaticText* total =
            addText(std::to_wstring(bandTotal(results)), cell(3, top));
        total->setOverrideColor(look_.highlight);
        // This row of rankingCells_ holds one cell, not one per column, so readers of the last row
        // in a cooperative match must not index it like a player's.
        rankingCells_.push_back({total});
    }
}

void GUIResultsScreen::draw()
{
    if (!isVisible())
        return;
    // The results may change in place while shown; a change without a new revision does not reach
    // the texts.
    if (results_ != nullptr && results_->revision != shownRevision_)
        rebuild();
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    const recti screen = getAbsolutePosition();
    // The stage behind the results, darkened.
    drawScreenGround(driver, look_.background, screen);
    IGUIElement::draw();
    // Comes after the children, as the panel's ground would otherwise cover the strip.
    drawStrip();
}

// Columns of the song from left to right, each a stretch of it: green for the share of its
// notes that were hit, red above for the share that was missed; empty where no note was.
void GUIResultsScreen::drawStrip()
{
    if (results_ == nullptr)
        return;
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    recti strip = layout_.strip;
    // The layout is relative to the panel, but the driver draws in screen coordinates.
    strip += panel_->getAbsolutePosition().UpperLeftCorner;
    irr::video::SColor ground = Environment->getSkin()->getColor(irr::gui::EGDC_3D_DARK_SHADOW);
    ground.setAlpha(kStripGroundAlpha);
    driver->draw2DRectangle(ground, strip);
    const irr::s32 step = kStripColumnWidth + kStripColumnGap;
    // A strip 604 pixels wide holds 604 / 6 = 100 columns. At least one is asked for, even when
    // the strip is narrower than a column.
    const int count = std::max(1, strip.getWidth() / step);
    const std::vector<StripBucket> buckets =
        stripBuckets(results_->moments, results_->songSeconds, count);
    const irr::s32 top = strip.UpperLeftCorner.Y + kStripPadding;
    const irr::s32 bottom = strip.LowerRightCorner.Y - kStripPadding;
    const irr::s32 height = bottom - top;
    // Centres the columns. The last one needs no gap behind it, so one gap is added back: at 604
    // pixels, (604 - 600 + 1) / 2 leaves 2 pixels on the left and 3 on the right.
    irr::s32 x = strip.UpperLeftCorner.X + (strip.getWidth() - count * step + kStripColumnGap) / 2;
    for (const StripBucket& bucket : buckets) {
        const int notes = bucket.hits + bucket.misses;
        if (notes > 0) {
            // A single miss among many hits still shows.
            irr::s32 missHeight = height * bucket.misses / notes;
            if (bucket.misses > 0)
                missHeight = std::max(missHeight, kStripLeastMiss);
            // Misses fill from the top down to here and hits from here to the bottom. When all
            // notes were missed, the split lies at the bottom and no hit part is drawn.
            const irr::s32 split = top + missHeight;
            if (split < bottom)
                driver->draw2DRectangle(look_.hit, recti(x, split, x + kStripColumnWidth, bottom));
            if (missHeight > 0)
                driver->draw2DRectangle(look_.miss, recti(x, top, x + kStripColumnWidth, split));
        }
        // Moves on for empty stretches too, so a column's place keeps matching its time in the
        // song.
        x += step;
    }
}

bool GUIResultsScreen::isContinueInput(const irr::SEvent& event) const
{
    if (std::chrono::steady_clock::now() - shownAt_ < kInputGrace)
        return false;
    if (event.EventType == irr::EET_KEY_INPUT_EVENT) {
        // Letting go of a key does not count, such as the release of a strum held since the song.
        if (!event.KeyInput.PressedDown)
            return false;
        const irr::EKEY_CODE key = event.KeyInput.Key;
        if (key == irr::KEY_RETURN)
            return true;
        for (const int action : kStrumActions) {
            if (settings_ == nullptr)
                break;
            const std::uint8_t bound = settings_->keys[action];
            // A binding may hold the general Shift code while the event names the left or the
            // right key; either one matches it.
            const bool shift =
                bound == irr::KEY_SHIFT && (key == irr::KEY_LSHIFT || key == irr::KEY_RSHIFT);
            if (bound == key || shift)
                return true;
        }
        return false;
    }
    if (event.EventType == irr::EET_JOYSTICK_INPUT_EVENT && settings_ != nullptr) {
        for (const int action : kStrumActions) {
            const std::uint8_t button = settings_->joystickKeys[action];
            // A stored number outside the joystick's buttons is skipped before it can be used to
            // test a button bit.
            if (button < kJoystickButtonCount && event.JoystickEvent.IsButtonPressed(button))
                return true;
        }
    }
    return false;
}

// Hides the screen and gives up the focus before telling the parent, so whatever the parent opens
// in response can take the focus and keep it.
void GUIResultsScreen::finish()
{
    setVisible(false);
    Environment->removeFocus(this);
    if (Parent == nullptr)
        return;
    // Goes straight to the parent and not through this OnEvent, which would call `finish` again
    // for a visible screen.
    Parent->OnEvent(guiEvent(continueButton_, irr::gui::EGET_BUTTON_CLICKED));
}

bool GUIResultsScreen::OnEvent(const irr::SEvent& event)
{
    if (!isVisible())
        return Parent != nullptr && Parent->OnEvent(event);
    if (event.EventType == irr::EET_GUI_EVENT &&
        event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED &&
        event.GUIEvent.Caller == continueButton_) {
        finish();
        return true;
    }
    if (event.EventType == irr::EET_KEY_INPUT_EVENT ||
        event.EventType == irr::EET_JOYSTICK_INPUT_EVENT) {
        if (isContinueInput(event))
            finish();
        // Keys and joystick input are used up even when they do not continue, so the menu
        // underneath does not react to them.
        return true;
    }
    // Other events go to the parent, among them the click on the adjust button: this screen only
    // suggests a delay and does not change the settings itself.
    return Parent != nullptr && Parent->OnEvent(event);
}

} // namespace fbz
