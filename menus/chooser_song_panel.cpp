/*
 * Fills the chooser's right-hand column for a song and writes ratings and scores to the song
 * database. Showing a song runs in a fixed order: ratings and scores, then the chart's instruments
 * and difficulties, then the facts, which build on the results of both earlier steps. The chart
 * stays loaded afterwards, so a change of instrument can refill the level box without reading it
 * again. The player's last picked difficulty is kept apart from the box and outlives songs that
 * lack it.
 */
#include "menus/chooser_song_panel.h"

#include "charts/chart.h"
#include "charts/song_folder.h"
#include "charts/song_ini.h"
#include "menus/chooser_layout.h"
#include "menus/readable_text.h"
#include "menus/song_facts.h"
#include "persistence/code_page_text.h"
#include "persistence/song_database.h"

#include <algorithm>
#include <cwchar>

namespace fbz
{
namespace
{

using irr::core::recti;

// The item index of "no rating" in both rating boxes.
constexpr irr::s32 kNoRating = 0;

// 0 "Very Easy" ... 3 "Hard" for a level text, -1 for another text.
std::int32_t difficultyOf(const wchar_t* text)
{
    // The level box leaves out difficulties the chart lacks, so an item's index does not tell its
    // difficulty and the text has to.
    for (std::int32_t difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
        if (text != nullptr && std::wcscmp(text, kDifficultyNames[difficulty]) == 0)
            return difficulty;
    }
    return -1;
}

void addRatingItems(irr::gui::IGUIComboBox* box)
{
    // "no rating" comes first so that an item's index equals its rating: "7" is item 7.
    // storeRating relies on this and stores the index as it is.
    box->addItem(L"no rating");
    for (int rating = 1; rating <= kHighestRating; ++rating)
        box->addItem(std::to_wstring(rating).c_str());
    box->setToolTipText(L"1=bad, 10=good");
}

// The column keeps its width and its distance to the dialog's right edge.
void keepToTheRight(irr::gui::IGUIElement* element)
{
    element->setAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT,
                          irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
}

irr::gui::IGUIComboBox* addColumnRow(irr::gui::IGUIEnvironment* environment,
                                     irr::gui::IGUIElement* dialog, const ChooserColumnRow& row,
                                     const wchar_t* label, irr::s32 id, bool wordWrap = false)
{
    keepToTheRight(environment->addStaticText(label, tallEnoughForFont(environment, row.label),
                                              false, wordWrap, dialog, -1, false));
    irr::gui::IGUIComboBox* box = environment->addComboBox(row.box, dialog, id);
    keepToTheRight(box);
    return box;
}

} // namespace

ChooserSongPanel::ChooserSongPanel(irr::io::IFileSystem* fileSystem)
    : songDatabase_(std::make_unique<SongDatabase>(fileSystem))
{
}

ChooserSongPanel::~ChooserSongPanel() = default;

void ChooserSongPanel::build(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* dialog)
{
    levelBox_ = addColumnRow(environment, dialog, kLevelRow, L"Level: ", kLevelBoxId, true);
    for (const wchar_t* name : kDifficultyNames)
        levelBox_->addItem(name);
    instrumentBox_ = addColumnRow(environment, dialog, kInstrumentRow, L"Instrument: ", -1);
    for (std::int32_t instrument = 0; instrument < kInstrumentCount; ++instrument)
        instrumentBox_->addItem(kInstrumentNames[instrument]);
    songRatingBox_ =
        addColumnRow(environment, dialog, kSongRatingRow, L"Rate Song: ", kSongRatingBoxId);
    addRatingItems(songRatingBox_);
    gamePlayRatingBox_ =
        addColumnRow(environment, dialog, kGamePlayRatingRow, L"Gameplay: ", kGamePlayRatingBoxId);
    addRatingItems(gamePlayRatingBox_);
    infoText_ = environment->addStaticText(L"", kInfoText, false, true, dialog, -1);
    keepToTheRight(infoText_);
}

// A taller dialog shows more of the high scores.
void ChooserSongPanel::fitInfoText(irr::s32 bottom)
{
    // Nothing to fit until build has made the text.
    if (infoText_ == nullptr)
        return;
    recti rect = infoText_->getRelativePosition();
    // A bottom above the text's top gives a height of zero instead of an inverted rectangle.
    rect.LowerRightCorner.Y = std::max(rect.UpperLeftCorner.Y, bottom);
    if (rect != infoText_->getRelativePosition())
        infoText_->setRelativePosition(rect);
}

std::int32_t ChooserSongPanel::chosenDifficulty() const
{
    const irr::s32 selected = levelBox_->getSelected();
    // Gives -1 without a selection, which is also the state after a chart offers no difficulty for
    // the instrument.
    return selected < 0 ? -1 : difficultyOf(levelBox_->getItem(static_cast<irr::u32>(selected)));
}

std::int32_t ChooserSongPanel::chosenInstrument() const
{
    // The item index serves as the instrument number, so the box's items must stay in the order of
    // those numbers.
    return instrumentBox_->getSelected();
}

void ChooserSongPanel::show(const std::string& directory)
{
    // The order matters: showFacts reads back the text that showRatings leaves in infoText_ and
    // needs the chart that inspectChart loads.
    showRatings(directory);
    inspectChart(directory);
    showFacts(directory);
}

void ChooserSongPanel::showRatings(const std::string& directory)
{
    if (songDatabase_->registerSong(directory) == 0) {
        songDatabase_->showSongInfo(gamePlayRatingBox_, infoText_, directory, songRatingBox_);
        return;
    }
    // A song that could not be registered must not keep the last song's ratings and scores on
    // show.
    songRatingBox_->setSelected(kNoRating);
    gamePlayRatingBox_->setSelected(kNoRating);
    infoText_->setText(L"");
}

// The instrument box offers bass only when the chart has bass notes, and keeps the player's
// instrument when it can; the level box offers the difficulties the chart has for it.
void ChooserSongPanel::inspectChart(const std::string& directory)
{
    chart_ = std::make_unique<Chart>(chartPathOf(directory));
    scanAvailability(*chart_);
    // Read before the box is cleared, which would lose the selection; no selection (-1) counts as
    // guitar.
    irr::s32 instrument = std::max(instrumentBox_->getSelected(), kGuitar);
    instrumentBox_->clear();
    instrumentBox_->addItem(kInstrumentNames[kGuitar]);
    const bool* bass = chart_->available[kBass];
    // One bass difficulty is enough to offer the instrument.
    if (std::any_of(bass, bass + kDifficultyCount, [](bool available) { return available; }))
        instrumentBox_->addItem(kInstrumentNames[kBass]);
    else
        instrument = kGuitar;
    instrumentBox_->setSelected(instrument);
    fillLevelBox(instrument);
}

// Above the best scores the panel shows why the song cannot be played, or its song.ini facts.
void ChooserSongPanel::showFacts(const std::string& directory)
{
    const char* reason = whySongCannotPlay(directory, *chart_);
    cannotPlay_ = reason != nullptr;
    // The scores must be taken before the text is replaced below. Running this twice without
    // showRatings in between would take the earlier facts for scores and repeat them.
    const std::wstring highscores = infoText_->getText();
    std::wstring panel = reason != nullptr ? toWide(reason) : std::wstring();
    const std::wstring facts = songFacts(readSongIni(directory));
    // Line breaks go only between parts that have text: with no reason, the facts start the panel,
    // and with no facts either, the scores do.
    for (const std::wstring& part : {facts, highscores}) {
        if (!part.empty())
            panel += (panel.empty() ? L"" : L"\n") + part;
    }
    infoText_->setText(panel.c_str());
}

// The lowest difficulty the chart has, or the one the player last picked when it has that.
void ChooserSongPanel::fillLevelBox(std::int32_t instrument)
{
    levelBox_->clear();
    for (std::int32_t difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
        if (chart_->available[instrument][difficulty])
            levelBox_->addItem(kDifficultyNames[difficulty]);
    }
    // With no difficulty to offer, the box stays empty and chosenDifficulty gives -1.
    if (levelBox_->getItemCount() == 0)
        return;
    levelBox_->setSelected(0);
    // With difficulties 1 and 3 in the chart and 3 wanted, the items are 0 and 1, and item 1 is
    // selected. If the wanted one is missing, item 0 stays selected and wantedDifficulty_ is left
    // alone for the next song.
    for (irr::u32 item = 0; item < levelBox_->getItemCount(); ++item) {
        if (difficultyOf(levelBox_->getItem(item)) == wantedDifficulty_)
            levelBox_->setSelected(static_cast<irr::s32>(item));
    }
}

void ChooserSongPanel::boxChanged(const irr::gui::IGUIElement* box, const std::string& highlighted)
{
    if (box == levelBox_) {
        const std::int32_t difficulty = chosenDifficulty();
        // An empty selection does not overwrite the player's earlier pick.
        if (difficulty >= 0)
            wantedDifficulty_ = difficulty;
    } else if (box == instrumentBox_) {
        // The level box offers the chosen instrument's difficulties, so OK plays what both
        // boxes show.
        if (chart_ != nullptr)
            fillLevelBox(std::max(instrumentBox_->getSelected(), kGuitar));
    } else if (box == songRatingBox_) {
        storeRating(kSongRatingIndex, songRatingBox_, highlighted);
    } else if (box == gamePlayRatingBox_) {
        storeRating(kGamePlayRatingIndex, gamePlayRatingBox_, highlighted);
    }
}

// The database refuses a directory without a chart.
void ChooserSongPanel::storeRating(irr::s32 valueIndex, const irr::gui::IGUIComboBox* box,
                                   const std::string& highlighted)
{
    // Without a highlighted song there is no entry to store the rating under.
    if (!highlighted.empty())
        songDatabase_->updateEntry(highlighted, valueIndex, box->getSelected());
}

void ChooserSongPanel::storeHighscore(const std::string& directory, int slot, std::int32_t score,
                                      bool shown)
{
    // Scores take the same way into the database as ratings, with the slot as the value's index.
    songDatabase_->updateEntry(directory, slot, score);
    // Pass shown only when the directory is the song on display, because this refills the rating
    // boxes and the text.
    if (shown)
        songDatabase_->showSongInfo(gamePlayRatingBox_, infoText_, directory, songRatingBox_);
}

} // namespace fbz
