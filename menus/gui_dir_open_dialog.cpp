#include "menus/gui_dir_open_dialog.h"

#include "charts/chart.h"
#include "charts/song_folder.h"
#include "charts/song_ini.h"
#include "gameplay/sound_stream.h"
#include "menus/chooser_folder.h"
#include "menus/chooser_layout.h"
#include "menus/menu_command.h"
#include "menus/readable_text.h"
#include "persistence/code_page_text.h"
#include "persistence/song_database.h"

#include <algorithm>
#include <cwchar>

namespace fbz
{
namespace
{

using irr::core::recti;

const wchar_t* const kIdleCaption = L"Choose a song";
const wchar_t* const kSelectedCaption = L"Selected ";
const wchar_t* const kPlayingCaption = L"Playing ";
const wchar_t* const kDifficultyNames[kDifficultyCount] = {L"Very Easy", L"Easy", L"Medium",
                                                           L"Hard"};
const wchar_t* const kInstrumentNames[kInstrumentCount] = {L"Guitar", L"Bass"};
constexpr irr::s32 kGuitar = 0;
constexpr irr::s32 kBass = 1;
constexpr irr::s32 kNoRating = 0;
// The stems a preview plays, in the order they start.
const char* const kPreviewStems[] = {kSongStem, kGuitarStem, kBassStem, kDrumsStem};
constexpr int kSecondsPerMinute = 60;
// Typed letters: the control characters and DEL are keys of their own.
constexpr wchar_t kFirstPrintableLetter = 0x20;
constexpr wchar_t kDeleteLetter = 0x7F;
constexpr int kMillisecondsPerSecond = 1000;

bool holdsChart(const irr::io::path& directory)
{
    return fbz::holdsChart(directory.c_str());
}

// The song.ini lines of the song panel: title, artist, album and year, charter, length.
std::wstring songFacts(const SongInfo& info)
{
    std::wstring facts;
    const auto addLine = [&facts](const std::wstring& line) {
        if (!line.empty())
            facts += line + L"\n";
    };
    addLine(wideFromUtf8(info.name));
    addLine(wideFromUtf8(info.artist));
    std::wstring album = wideFromUtf8(info.album);
    if (info.year[0] != '\0')
        album += (album.empty() ? L"" : L" ") + (L"(" + wideFromUtf8(info.year) + L")");
    addLine(album);
    if (info.charter[0] != '\0')
        addLine(L"Charter: " + wideFromUtf8(info.charter));
    if (info.songLengthMs > 0) {
        const int seconds = info.songLengthMs / kMillisecondsPerSecond;
        wchar_t length[32] = {};
        std::swprintf(length, sizeof(length) / sizeof(length[0]), L"Length: %d:%02d",
                      seconds / kSecondsPerMinute, seconds % kSecondsPerMinute);
        addLine(length);
    }
    return facts;
}

// 0 "Very Easy" ... 3 "Hard" for a level text, -1 for another text.
std::int32_t difficultyOf(const wchar_t* text)
{
    for (std::int32_t difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
        if (text != nullptr && std::wcscmp(text, kDifficultyNames[difficulty]) == 0)
            return difficulty;
    }
    return -1;
}

void addRatingItems(irr::gui::IGUIComboBox* box)
{
    box->addItem(L"no rating");
    for (int rating = 1; rating <= kHighestRating; ++rating)
        box->addItem(std::to_wstring(rating).c_str());
    box->setToolTipText(L"1=bad, 10=good");
}

// The right-hand column keeps its width and its distance to the dialog's right edge.
void keepToTheRight(irr::gui::IGUIElement* element)
{
    element->setAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT,
                          irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
}

void addLabel(irr::gui::IGUIEnvironment* environment, const wchar_t* text, const recti& rect,
              irr::gui::IGUIElement* parent, bool wordWrap = false)
{
    keepToTheRight(environment->addStaticText(text, tallEnoughForFont(environment, rect), false,
                                              wordWrap, parent, -1, false));
}

irr::gui::IGUIComboBox* addColumnBox(irr::gui::IGUIEnvironment* environment, const recti& rect,
                                     irr::gui::IGUIElement* parent, irr::s32 id)
{
    irr::gui::IGUIComboBox* box = environment->addComboBox(rect, parent, id);
    keepToTheRight(box);
    return box;
}

} // namespace

GUIDirOpenDialog::GUIDirOpenDialog(irr::gui::IGUIEnvironment* environment,
                                   irr::gui::IGUIElement* parent, sound::System* soundSystem)
    : irr::gui::IGUIFileOpenDialog(environment, parent, 0,
                                   centredIn(parent, kChooserWidth, kChooserHeight)),
      songDatabase_(std::make_unique<SongDatabase>(environment->getFileSystem())),
      soundSystem_(soundSystem), fileSystem_(environment->getFileSystem())
{
    fileSystem_->grab();
    setText(kIdleCaption);
    setTabGroup(true);
    buildControls();
    fillDirectoryList();
    setVisible(false);
}

GUIDirOpenDialog::~GUIDirOpenDialog()
{
    stopPreview();
    fileSystem_->drop();
}

void GUIDirOpenDialog::buildControls()
{
    irr::gui::IGUIEnvironment* environment = Environment;
    irr::gui::IGUISkin* skin = environment->getSkin();

    const irr::s32 buttonWidth = skin != nullptr ? skin->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH)
                                                 : kFallbackWindowButtonWidth;
    const irr::s32 closeLeft = kChooserWidth - buttonWidth - kCloseButtonMargin;
    closeButton_ = environment->addButton(
        recti(closeLeft, kCloseButtonTop, closeLeft + buttonWidth, kCloseButtonTop + buttonWidth),
        this, -1, L"",
        skin != nullptr ? skin->getDefaultText(irr::gui::EGDT_WINDOW_CLOSE) : L"Close");
    closeButton_->setSubElement(true);
    closeButton_->setTabStop(false);
    if (skin != nullptr && skin->getSpriteBank() != nullptr) {
        const irr::video::SColor symbol = skin->getColor(irr::gui::EGDC_WINDOW_SYMBOL);
        const irr::u32 icon = skin->getIcon(irr::gui::EGDI_WINDOW_CLOSE);
        closeButton_->setSpriteBank(skin->getSpriteBank());
        closeButton_->setSprite(irr::gui::EGBS_BUTTON_UP, static_cast<irr::s32>(icon), symbol);
        closeButton_->setSprite(irr::gui::EGBS_BUTTON_DOWN, static_cast<irr::s32>(icon), symbol);
    }
    keepToTheRight(closeButton_);

    okButton_ = environment->addButton(recti(270, 30, 340, 50), this, -1, L"OK");
    okButton_->setSubElement(true);
    keepToTheRight(okButton_);

    addLabel(environment, L"Level: ", kLevelRow.label, this, true);
    levelBox_ = addColumnBox(environment, kLevelRow.box, this, kLevelBoxId);
    for (const wchar_t* name : kDifficultyNames)
        levelBox_->addItem(name);

    addLabel(environment, L"Instrument: ", kInstrumentRow.label, this);
    instrumentBox_ = addColumnBox(environment, kInstrumentRow.box, this, -1);
    for (const wchar_t* name : kInstrumentNames)
        instrumentBox_->addItem(name);

    addLabel(environment, L"Rate Song: ", kSongRatingRow.label, this);
    songRatingBox_ = addColumnBox(environment, kSongRatingRow.box, this, kSongRatingBoxId);
    addRatingItems(songRatingBox_);

    addLabel(environment, L"Gameplay: ", kGamePlayRatingRow.label, this);
    gamePlayRatingBox_ =
        addColumnBox(environment, kGamePlayRatingRow.box, this, kGamePlayRatingBoxId);
    addRatingItems(gamePlayRatingBox_);

    infoText_ = environment->addStaticText(L"", kInfoText, false, true, this, -1);
    keepToTheRight(infoText_);

    directoryList_ = environment->addListBox(kDirectoryList, this, kDirectoryListId, true);
    directoryList_->setSubElement(true);
    directoryList_->setAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_LOWERRIGHT,
                                 irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_LOWERRIGHT);

    pathText_ = environment->addStaticText(L"", recti(10, 30, 260, 50), true, false, this, -1);
    pathText_->setSubElement(true);
    pathText_->setAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_LOWERRIGHT,
                            irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);

    muteButton_ = environment->addButton(recti(270, 210, 340, 230), this, -1, L"Mute");
    muteButton_->setSubElement(true);
    muteButton_->setAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT,
                              irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT);
    muteButton_->setEnabled(false);
    fitInfoText();
}

void GUIDirOpenDialog::updateAbsolutePosition()
{
    IGUIFileOpenDialog::updateAbsolutePosition();
    fitInfoText();
}

// The high scores take the column from below the rating boxes down to the Mute button, so a
// taller dialog shows more of them.
void GUIDirOpenDialog::fitInfoText()
{
    if (infoText_ == nullptr || muteButton_ == nullptr)
        return;
    irr::core::recti rect = infoText_->getRelativePosition();
    rect.LowerRightCorner.Y =
        std::max(rect.UpperLeftCorner.Y,
                 muteButton_->getRelativePosition().UpperLeftCorner.Y - kInfoTextGap);
    if (rect != infoText_->getRelativePosition())
        infoText_->setRelativePosition(rect);
}

void GUIDirOpenDialog::draw()
{
    drawDialogFrame(*this, Environment);
}

const wchar_t* GUIDirOpenDialog::getFileName() const
{
    return fileName_.c_str();
}

const irr::io::path& GUIDirOpenDialog::getDirectoryName()
{
    return chosenDirectory_;
}

bool GUIDirOpenDialog::hasChosenDirectory() const
{
    return !chosenDirectory_.empty();
}

std::int32_t GUIDirOpenDialog::chosenDifficulty() const
{
    const irr::s32 selected = levelBox_->getSelected();
    return selected < 0 ? -1 : difficultyOf(levelBox_->getItem(static_cast<irr::u32>(selected)));
}

std::int32_t GUIDirOpenDialog::chosenInstrument() const
{
    return instrumentBox_->getSelected();
}

void GUIDirOpenDialog::fillDirectoryList()
{
    showFolder(fileSystem_->getWorkingDirectory().c_str());
}

void GUIDirOpenDialog::showFolder(const std::string& folder)
{
    if (Environment->getSkin() == nullptr)
        return;
    folder_ = folder;
    directoryList_->clear();
    listRows_ = listFolders(folder_);
    rowNames_.clear();
    rowTitles_.clear();
    rowTitlesRead_ = false;
    irr::gui::IGUISkin* skin = Environment->getSkin();
    const irr::s32 icon = static_cast<irr::s32>(skin->getIcon(irr::gui::EGDI_DIRECTORY));
    const irr::video::SColor text = listTextColor(*skin);
    for (const std::string& name : listRows_) {
        rowNames_.push_back(toWide(name.c_str()));
        const irr::u32 row = directoryList_->addItem(drawable(name).c_str(), icon);
        directoryList_->setItemOverrideColor(row, irr::gui::EGUI_LBC_TEXT, text);
        directoryList_->setItemOverrideColor(row, irr::gui::EGUI_LBC_ICON, text);
    }
    pathText_->setText(drawable(folder_).c_str());
    // A path longer than its box shows its end, where the folder's own name is.
    const bool tooLong = pathText_->getTextWidth() > pathText_->getAbsolutePosition().getWidth();
    pathText_->setTextAlignment(tooLong ? irr::gui::EGUIA_LOWERRIGHT : irr::gui::EGUIA_UPPERLEFT,
                                irr::gui::EGUIA_UPPERLEFT);
}

// Titles are read at the first letter typed into a listing, not at every listing.
void GUIDirOpenDialog::readRowTitles()
{
    rowTitles_.clear();
    for (const std::string& name : listRows_)
        rowTitles_.push_back(wideFromUtf8(readSongIni(walkedPath(folder_, name)).name));
    rowTitlesRead_ = true;
}

bool GUIDirOpenDialog::typeIntoList(wchar_t letter, std::uint32_t nowMs)
{
    if (Environment->getFocus() != directoryList_ || letter < kFirstPrintableLetter ||
        letter == kDeleteLetter)
        return false;
    if (!rowTitlesRead_)
        readRowTitles();
    const int row = findTypedRow(rowNames_, rowTitles_, typeLetter(typed_, letter, nowMs));
    if (row >= 0 && row != directoryList_->getSelected()) {
        directoryList_->setSelected(row);
        selectEntry(Click::Single);
    }
    return true;
}

void GUIDirOpenDialog::startIn(const char* folder)
{
    const std::string walked = walkedPath(folder_, folder);
    showFolder(fileSystem_->changeWorkingDirectoryTo(walked.c_str()) ? walked : folder_);
}

std::wstring GUIDirOpenDialog::drawable(const std::string& name) const
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    return drawableText(skin != nullptr ? skin->getFont() : nullptr, toWide(name.c_str()));
}

std::string GUIDirOpenDialog::selectedPath() const
{
    const irr::s32 row = directoryList_->getSelected();
    if (row < 0 || static_cast<std::size_t>(row) >= listRows_.size())
        return "";
    return walkedPath(folder_, listRows_[static_cast<std::size_t>(row)]);
}

bool GUIDirOpenDialog::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        if (event.MouseInput.Event == irr::EMIE_MOUSE_WHEEL)
            return directoryList_->OnEvent(event);
        if (drag_.handleMouse(*this, Environment, event.MouseInput))
            return true;
    }
    if (event.EventType == irr::EET_GUI_EVENT && handleGuiEvent(event.GUIEvent))
        return true;
    return Parent != nullptr && Parent->OnEvent(event);
}

bool GUIDirOpenDialog::handleGuiEvent(const irr::SEvent::SGUIEvent& event)
{
    switch (event.EventType) {
    case irr::gui::EGET_ELEMENT_FOCUS_LOST:
        drag_.stop();
        return false;
    case irr::gui::EGET_BUTTON_CLICKED:
        if (event.Caller == closeButton_) {
            setVisible(false);
            return true;
        }
        if (event.Caller == okButton_) {
            confirmChoice();
            return true;
        }
        if (event.Caller == muteButton_)
            stopPreview();
        return false;
    case irr::gui::EGET_LISTBOX_CHANGED:
    case irr::gui::EGET_LISTBOX_SELECTED_AGAIN:
        if (event.Caller == directoryList_)
            selectEntry(event.EventType == irr::gui::EGET_LISTBOX_CHANGED ? Click::Single
                                                                          : Click::Double);
        return false;
    case irr::gui::EGET_COMBO_BOX_CHANGED:
        if (event.Caller == levelBox_) {
            const irr::s32 selected = levelBox_->getSelected();
            const std::int32_t difficulty =
                selected < 0 ? -1
                             : difficultyOf(levelBox_->getItem(static_cast<irr::u32>(selected)));
            if (difficulty >= 0)
                wantedDifficulty_ = difficulty;
        } else if (event.Caller == instrumentBox_) {
            // The level box offers the chosen instrument's difficulties, so OK plays what
            // both boxes show.
            if (chart_ != nullptr)
                fillLevelBox(std::max(instrumentBox_->getSelected(), kGuitar));
        } else if (event.Caller == songRatingBox_) {
            storeRating(kSongRatingIndex, songRatingBox_);
        } else if (event.Caller == gamePlayRatingBox_) {
            storeRating(kGamePlayRatingIndex, gamePlayRatingBox_);
        }
        return false;
    default:
        return false;
    }
}

// OK confirms a song: the working directory becomes the song's, the preview stops and the
// menus hear of the choice. Without a chosen song nothing happens.
void GUIDirOpenDialog::confirmChoice()
{
    if (chosenDirectory_.empty())
        return;
    fileSystem_->changeWorkingDirectoryTo(chosenDirectory_);
    // A song that cannot be played has said why in its panel.
    if (!holdsChart(chosenDirectory_) || cannotPlay_)
        return;
    stopPreview();
    if (Parent != nullptr) {
        irr::SEvent selected;
        selected.EventType = irr::EET_GUI_EVENT;
        selected.GUIEvent.Caller = this;
        selected.GUIEvent.Element = nullptr;
        selected.GUIEvent.EventType = irr::gui::EGET_FILE_SELECTED;
        Parent->OnEvent(selected);
    }
    postMenuCommand(*this, MenuCommand::SongChosen);
}

void GUIDirOpenDialog::forgetChoice()
{
    setText(kIdleCaption);
    chosenDirectory_ = "";
    fileName_.clear();
}

// Every directory the player selects becomes the working directory. A directory with a
// notes.mid is a song; a double click on any other directory opens it.
void GUIDirOpenDialog::selectEntry(Click click)
{
    const std::string directory = selectedPath();
    if (directory.empty())
        return;
    const bool entered = fileSystem_->changeWorkingDirectoryTo(directory.c_str());
    if (holdsChart(directory)) {
        chooseSong(directory.c_str(), click);
        return;
    }
    if (click == Click::Double && entered)
        showFolder(directory);
    forgetChoice();
}

void GUIDirOpenDialog::chooseSong(const irr::io::path& directory, Click click)
{
    chosenDirectory_ = directory;
    fileName_ = toWide(directory.c_str());
    const std::wstring caption =
        std::wstring(click == Click::Single ? kSelectedCaption : kPlayingCaption) +
        drawable(lastPathComponent(directory).c_str());
    setText(caption.c_str());
    const std::string narrow = directory.c_str();
    showRatings(narrow);
    inspectChart(narrow);
    showSongPanel(narrow);
    if (click == Click::Double)
        startPreview();
}

void GUIDirOpenDialog::refreshSongInfo()
{
    if (!chosenDirectory_.empty())
        showRatings(chosenDirectory_.c_str());
}

void GUIDirOpenDialog::showRatings(const std::string& directory)
{
    if (songDatabase_->registerSong(directory) == 0) {
        songDatabase_->showSongInfo(gamePlayRatingBox_, infoText_, directory, songRatingBox_);
        return;
    }
    songRatingBox_->setSelected(kNoRating);
    gamePlayRatingBox_->setSelected(kNoRating);
    infoText_->setText(L"");
}

// The instrument box offers bass only when the chart has bass notes, and keeps the player's
// instrument when it can; the level box offers the difficulties the chart has for it.
void GUIDirOpenDialog::inspectChart(const std::string& directory)
{
    chart_ = std::make_unique<Chart>(chartPathOf(directory));
    scanAvailability(*chart_);
    irr::s32 instrument = std::max(instrumentBox_->getSelected(), kGuitar);
    instrumentBox_->clear();
    instrumentBox_->addItem(kInstrumentNames[kGuitar]);
    bool hasBass = false;
    for (bool available : chart_->available[kBass])
        hasBass = hasBass || available;
    if (hasBass)
        instrumentBox_->addItem(kInstrumentNames[kBass]);
    else
        instrument = kGuitar;
    instrumentBox_->setSelected(instrument);
    fillLevelBox(instrument);
}

// Above the best scores the panel shows why the song cannot be played, or its song.ini facts.
void GUIDirOpenDialog::showSongPanel(const std::string& directory)
{
    const char* reason = whySongCannotPlay(directory, *chart_);
    cannotPlay_ = reason != nullptr;
    const std::wstring highscores = infoText_->getText();
    std::wstring panel = reason != nullptr ? toWide(reason) : std::wstring();
    const std::wstring facts = songFacts(readSongIni(directory));
    for (const std::wstring& part : {facts, highscores}) {
        if (!part.empty())
            panel += (panel.empty() ? L"" : L"\n") + part;
    }
    infoText_->setText(panel.c_str());
}

// The lowest difficulty the chart has, or the one the player last picked when it has that.
void GUIDirOpenDialog::fillLevelBox(std::int32_t instrument)
{
    levelBox_->clear();
    for (std::int32_t difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
        if (chart_->available[instrument][difficulty])
            levelBox_->addItem(kDifficultyNames[difficulty]);
    }
    if (levelBox_->getItemCount() == 0)
        return;
    levelBox_->setSelected(0);
    for (irr::u32 item = 0; item < levelBox_->getItemCount(); ++item) {
        if (difficultyOf(levelBox_->getItem(item)) == wantedDifficulty_)
            levelBox_->setSelected(static_cast<irr::s32>(item));
    }
}

void GUIDirOpenDialog::storeHighscore(const std::string& directory, int slot, std::int32_t score)
{
    songDatabase_->updateEntry(directory, slot, score);
    if (directory == chosenDirectory_.c_str())
        songDatabase_->showSongInfo(gamePlayRatingBox_, infoText_, directory, songRatingBox_);
}

// A rating belongs to the song highlighted in the list; the database refuses a directory
// without a notes.mid.
void GUIDirOpenDialog::storeRating(irr::s32 valueIndex, irr::gui::IGUIComboBox* box)
{
    const std::string entry = selectedPath();
    if (entry.empty())
        return;
    songDatabase_->updateEntry(entry, valueIndex, box->getSelected());
}

void GUIDirOpenDialog::startPreview()
{
    stopPreview();
    if (soundSystem_ == nullptr || chosenDirectory_.empty())
        return;
    for (std::size_t stem = 0; stem < kPreviewStemCount; ++stem) {
        auto stream = std::make_unique<SoundStream>(*soundSystem_);
        const std::string path = stemPathOf(chosenDirectory_.c_str(), kPreviewStems[stem]);
        if (!path.empty() && stream->open(path.c_str(), true))
            preview_[stem] = std::move(stream);
    }
    for (const std::unique_ptr<SoundStream>& stream : preview_) {
        if (stream != nullptr)
            stream->play();
    }
    muteButton_->setEnabled(true);
}

// Stopping is what Mute does: the streams are released, not silenced.
void GUIDirOpenDialog::stopPreview()
{
    for (std::unique_ptr<SoundStream>& stream : preview_)
        stream.reset();
    muteButton_->setEnabled(false);
}

std::size_t GUIDirOpenDialog::previewStreamCount() const
{
    std::size_t count = 0;
    for (const std::unique_ptr<SoundStream>& stream : preview_)
        count += stream != nullptr && stream->sound != nullptr ? 1 : 0;
    return count;
}

} // namespace fbz
