#include "menus/gui_dir_open_dialog.h"

#include "charts/song_folder.h"
#include "menus/chooser_folder.h"
#include "menus/chooser_layout.h"
#include "menus/gui_practice_panel.h"
#include "menus/menu_command.h"
#include "persistence/code_page_text.h"

#include <algorithm>

namespace fbz
{
namespace
{

const wchar_t* const kIdleCaption = L"Choose a song";
const wchar_t* const kSelectedCaption = L"Selected ";
const wchar_t* const kPlayingCaption = L"Playing ";
// Typed letters: the control characters and DEL are keys of their own.
constexpr wchar_t kFirstPrintableLetter = 0x20;
constexpr wchar_t kDeleteLetter = 0x7F;

} // namespace

GUIDirOpenDialog::GUIDirOpenDialog(irr::gui::IGUIEnvironment* environment,
                                   irr::gui::IGUIElement* parent, sound::System* soundSystem)
    : irr::gui::IGUIFileOpenDialog(environment, parent, 0,
                                   centredIn(parent, kChooserWidth, kChooserHeight)),
      fileSystem_(environment->getFileSystem()), panel_(fileSystem_), preview_(soundSystem)
{
    fileSystem_->grab();
    setText(kIdleCaption);
    setTabGroup(true);
    // The order of creation is the order of drawing and of the tab stops.
    buildButtons();
    panel_.build(environment, this);
    browser_.build(environment, this);
    preview_.build(environment, this);
    // Last, so that it is drawn over the folder list.
    practicePanel_ = new GUIPracticePanel(environment, this, [this](const PracticeChoice& choice) {
        practiceChoice_ = choice;
        confirmChoice();
    });
    practicePanel_->drop();
    fitInfoText();
    fillDirectoryList();
    setVisible(false);
}

GUIDirOpenDialog::~GUIDirOpenDialog()
{
    stopPreview();
    fileSystem_->drop();
}

void GUIDirOpenDialog::buildButtons()
{
    closeButton_ = addCloseButton(Environment, this, chooserCloseButton(Environment->getSkin()));
    okButton_ = Environment->addButton(kOkButton, this, -1, L"OK");
    practiceButton_ = Environment->addButton(kPracticeButton, this, -1, L"Practice");
    // The column's buttons keep their distance to the dialog's right edge.
    for (irr::gui::IGUIButton* button : {okButton_, practiceButton_}) {
        button->setSubElement(true);
        button->setAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT,
                             irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
    }
}

void GUIDirOpenDialog::updateAbsolutePosition()
{
    IGUIFileOpenDialog::updateAbsolutePosition();
    fitInfoText();
}

// The high scores take the column from below the rating boxes down to the Mute button.
void GUIDirOpenDialog::fitInfoText()
{
    if (muteButton() != nullptr)
        panel_.fitInfoText(muteButton()->getRelativePosition().UpperLeftCorner.Y - kInfoTextGap);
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

void GUIDirOpenDialog::fillDirectoryList()
{
    browser_.show(fileSystem_->getWorkingDirectory().c_str());
}

bool GUIDirOpenDialog::typeIntoList(wchar_t letter, std::uint32_t nowMs)
{
    if (Environment->getFocus() != directoryList() || letter < kFirstPrintableLetter ||
        letter == kDeleteLetter)
        return false;
    const int row = browser_.rowForTypedLetter(letter, nowMs);
    if (row >= 0 && row != directoryList()->getSelected()) {
        directoryList()->setSelected(row);
        selectEntry(Click::Single);
    }
    return true;
}

void GUIDirOpenDialog::startIn(const char* folder)
{
    const std::string walked = walkedPath(browser_.folder(), folder);
    browser_.show(fileSystem_->changeWorkingDirectoryTo(walked.c_str()) ? walked
                                                                        : browser_.folder());
}

bool GUIDirOpenDialog::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        if (event.MouseInput.Event == irr::EMIE_MOUSE_WHEEL)
            return directoryList()->OnEvent(event);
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
            practiceChoice_ = PracticeChoice();
            confirmChoice();
            return true;
        }
        if (event.Caller == practiceButton_) {
            openPracticePanel();
            return true;
        }
        if (event.Caller == muteButton())
            stopPreview();
        return false;
    case irr::gui::EGET_LISTBOX_CHANGED:
    case irr::gui::EGET_LISTBOX_SELECTED_AGAIN:
        if (event.Caller == directoryList())
            selectEntry(event.EventType == irr::gui::EGET_LISTBOX_CHANGED ? Click::Single
                                                                          : Click::Double);
        return false;
    case irr::gui::EGET_COMBO_BOX_CHANGED:
        panel_.boxChanged(event.Caller, browser_.selectedPath());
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
    if (!holdsChart(chosenDirectory_.c_str()) || panel_.cannotPlay())
        return;
    stopPreview();
    if (Parent != nullptr)
        Parent->OnEvent(guiEvent(this, irr::gui::EGET_FILE_SELECTED));
    postMenuCommand(*this, MenuCommand::SongChosen);
}

// Practice offers the sections of the song OK would play, at the level chosen.
void GUIDirOpenDialog::openPracticePanel()
{
    if (chosenDirectory_.empty() || !holdsChart(chosenDirectory_.c_str()) || panel_.cannotPlay())
        return;
    practicePanel_->open(chosenDirectory_.c_str(), chosenDifficulty());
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
    const std::string directory = browser_.selectedPath();
    if (directory.empty())
        return;
    const bool entered = fileSystem_->changeWorkingDirectoryTo(directory.c_str());
    if (holdsChart(directory)) {
        chooseSong(directory.c_str(), click);
        return;
    }
    if (click == Click::Double && entered)
        browser_.show(directory);
    forgetChoice();
}

void GUIDirOpenDialog::chooseSong(const irr::io::path& directory, Click click)
{
    chosenDirectory_ = directory;
    fileName_ = toWide(directory.c_str());
    const std::wstring caption =
        std::wstring(click == Click::Single ? kSelectedCaption : kPlayingCaption) +
        drawableName(Environment, lastPathComponent(directory).c_str());
    setText(caption.c_str());
    panel_.show(directory.c_str());
    if (click == Click::Double)
        startPreview();
}

void GUIDirOpenDialog::refreshSongInfo()
{
    if (!chosenDirectory_.empty())
        panel_.showRatings(chosenDirectory_.c_str());
}

void GUIDirOpenDialog::storeHighscore(const std::string& directory, int slot, std::int32_t score)
{
    panel_.storeHighscore(directory, slot, score, directory == chosenDirectory_.c_str());
}

} // namespace fbz
