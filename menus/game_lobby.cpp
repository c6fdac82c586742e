/*
 * Builds the lobby's elements once, then copies match state into them and turns the player's input
 * into menu commands. State flows in through show, which overwrites rows, boxes and labels from a
 * LobbyView, and through addChatLine, which appends to the log. Input flows out through OnEvent
 * and handleGuiEvent, which post a command without the chosen value; the value is read afterwards
 * with chosenInstrument, chosenMode or the chat input's accessor. The list of instruments last put
 * in the box is kept beside it, because box positions and instrument numbers differ.
 */
#include "menus/game_lobby.h"

#include "charts/play_choices.h"
#include "menus/lobby_layout.h"
#include "menus/menu_command.h"
#include "menus/readable_text.h"
#include "platform/log/log_sink.h"

#include <climits>
#include <cwchar>
#include <string>

namespace fbz
{
namespace
{

using irr::core::recti;

constexpr irr::s32 kPanelTextInset = 10;
constexpr irr::u32 kChatInputLimit = 499;
// The chat log shows lines; one typed character at most keeps it from being an input.
constexpr irr::u32 kChatLogTypingLimit = 1;

constexpr irr::u32 kOpaque = 255;

// The letter of an illegal conversion in the code page, for the error line on standard output;
// '?' when the code page has no such character.
std::string narrowLetter(wchar_t letter)
{
    // MB_LEN_MAX is the largest number of bytes one wide character can take in any supported
    // locale, so the conversion fits.
    char bytes[MB_LEN_MAX];
    std::mbstate_t state = {};
    const std::size_t length = std::wcrtomb(bytes, letter, &state);
    // wcrtomb reports failure as -1 cast to size_t and adds no terminating zero, so the string is
    // built from the returned length.
    return length == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, length);
}

// An instrument number that is none shows nothing.
const wchar_t* instrumentName(std::int32_t instrument)
{
    return instrument >= 0 && instrument < kNamedInstrumentCount ? kInstrumentNames[instrument]
                                                                 : L"";
}

irr::gui::IGUIStaticText* addLabel(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                   const recti& rect, irr::gui::IGUIElement* parent)
{
    return environment->addStaticText(text, tallEnoughForFont(environment, rect), false, true,
                                      parent, -1, false);
}

// The light grey panels want dark text; the skin's text colour is meant for its dark windows.
irr::gui::IGUIStaticText* addPanelLabel(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                        const recti& rect, irr::gui::IGUIElement* panel)
{
    // The colour is read from the skin once, when the label is made, so a skin has to be set by
    // then and a later colour change does not reach the label.
    irr::gui::IGUIStaticText* label = addLabel(environment, text, rect, panel);
    label->setOverrideColor(environment->getSkin()->getColor(irr::gui::EGDC_3D_DARK_SHADOW));
    return label;
}

irr::gui::IGUIStaticText* addHeading(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                     const recti& rect, irr::gui::IGUIElement* parent)
{
    irr::gui::IGUIStaticText* heading = addLabel(environment, text, rect, parent);
    heading->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_UPPERLEFT);
    return heading;
}

irr::gui::IGUITab* addPanel(irr::gui::IGUIEnvironment* environment, const recti& rect,
                            irr::gui::IGUIElement* parent)
{
    // A tab made without a tab control serves as a plain coloured panel; the labels and boxes put
    // in it use coordinates from its own corner.
    irr::gui::IGUITab* panel = environment->addTab(rect, parent, -1);
    panel->setDrawBackground(true);
    panel->setBackgroundColor(kLobbyPanelColor);
    return panel;
}

} // namespace

// The rectangle starts at 0, 0 because it is relative to the parent, of which only the size is
// taken. Without a parent it is empty, and so is the area the layout is computed from.
GameLobby::GameLobby(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent)
    : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, 0,
                            parent != nullptr ? recti(irr::core::position2di(0, 0),
                                                      parent->getRelativePosition().getSize())
                                              : recti(0, 0, 0, 0))
{
    // This text is the caption that drawDialogFrame puts in the title bar.
    setText(L"Game Lobby");
    const LobbyLayout at = lobbyLayout(RelativeRect.getWidth(), RelativeRect.getHeight());

    // The layout is worked out from the size the lobby has at this moment.
    playersTable_ = environment->addTable(at.playersTable, this, -1, false);
    // Rows keep the order the players joined in: a click on a caption sorts nothing.
    for (std::size_t column = 0; column < kPlayerColumnCount; ++column) {
        playersTable_->addColumn(kPlayerColumnCaptions[column]);
        playersTable_->setColumnOrdering(static_cast<irr::u32>(column), irr::gui::EGCO_NONE);
    }
    // Has to follow the loop above, since it compares against the widths the columns got from
    // their captions.
    sizePlayerColumns();

    chatLog_ = environment->addEditBox(L"", at.chatLog, true, this, -1);
    chatLog_->setMultiLine(true);
    // Aligned to the bottom, so the newest chat line sits at the lower edge and older ones move
    // up.
    chatLog_->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_LOWERRIGHT);
    chatLog_->setWordWrap(true);
    chatLog_->setAutoScroll(true);
    chatLog_->setMax(kChatLogTypingLimit);

    chatInput_ = environment->addEditBox(L"", at.chatInput, true, this, kLobbyChatInputId);
    chatInput_->setMax(kChatInputLimit);

    addHeading(environment, L"GAME", at.gameHeading, this);
    irr::gui::IGUITab* gamePanel = addPanel(environment, at.gamePanel, this);
    const irr::s32 p = at.panelWidth;
    addPanelLabel(environment, L"Mode: ", recti(10, 15, p - kPanelTextInset, 30), gamePanel);
    modeBox_ = environment->addComboBox(recti(55, 10, p - kPanelTextInset, 30), gamePanel,
                                        kLobbyModeBoxId);
    // Items are added in the order of the names, so an item's position is the mode's number; show
    // and chosenMode rely on that.
    for (const wchar_t* mode : kGameModeNames)
        modeBox_->addItem(mode);
    // Stays locked until a view passed to show allows the choice; the instrument box and the start
    // button begin the same way.
    modeBox_->setEnabled(false);
    addPanelLabel(environment, L"Lobby Leader: ", recti(10, 40, p - kPanelTextInset, 50),
                  gamePanel);
    leaderName_ = addPanelLabel(environment, L"-", recti(105, 40, 1024, 52), gamePanel);

    addHeading(environment, L"SONG", at.songHeading, this);
    irr::gui::IGUITab* songPanel = addPanel(environment, at.songPanel, this);
    const irr::s32 w = at.width;
    addPanelLabel(environment, L"Song: ", recti(10, 10, w - kPanelTextInset, 25), songPanel);
    songName_ = addPanelLabel(environment, L"-", recti(85, 10, p - kPanelTextInset, 35), songPanel);
    addPanelLabel(environment, L"Difficulty: ", recti(10, 45, w - kPanelTextInset, 70), songPanel);
    difficultyText_ =
        addPanelLabel(environment, L"-", recti(85, 45, p - kPanelTextInset, 70), songPanel);
    addPanelLabel(environment, L"Instrument: ", recti(10, 80, w - kPanelTextInset, 95), songPanel);
    instrumentBox_ = environment->addComboBox(recti(85, 75, p - kPanelTextInset, 95), songPanel,
                                              kLobbyInstrumentBoxId);
    instrumentBox_->setEnabled(false);
    selectSongButton_ = environment->addButton(recti(10, 110, p - kPanelTextInset, 130), songPanel,
                                               kLobbySelectSongButtonId, L"Select Song");

    startButton_ = environment->addButton(at.startButton, this, kLobbyStartButtonId, L"Start");
    startButton_->setEnabled(false);
    readyButton_ = environment->addButton(at.readyButton, this, kLobbyReadyButtonId, L"Ready");
    quitButton_ = environment->addButton(at.quitButton, this, kLobbyQuitButtonId, L"Quit");
    setVisible(false);
}

// The element pointers need no release here: they were created under this lobby or its panels, and
// Irrlicht's element tree drops children together with their parent.
GameLobby::~GameLobby() = default;

// The captions' own widths leave names and instruments cut off; the columns share the table's
// width instead, each at least as wide as its caption needs.
void GameLobby::sizePlayerColumns()
{
    const irr::s32 tableWidth = playersTable_->getRelativePosition().getWidth();
    for (std::size_t column = 0; column < kPlayerColumnCount; ++column) {
        // Multiplied before dividing so the integer division loses less than a pixel: a share of 2
        // in a sum of 10 gives 120 pixels of a 600 pixel table, while dividing 2 by 10 first would
        // give 0.
        const irr::u32 shared =
            static_cast<irr::u32>(tableWidth * kPlayerColumnShare[column] / kPlayerColumnShareSum);
        if (shared > playersTable_->getColumnWidth(static_cast<irr::u32>(column)))
            playersTable_->setColumnWidth(static_cast<irr::u32>(column), shared);
    }
}

bool GameLobby::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT &&
        event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN) {
        // A press that reaches the lobby itself takes the focus, for example away from the chat
        // input, and ends here. No drag is started, so the window stays in place.
        Environment->setFocus(this);
        return true;
    }
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.Caller != nullptr &&
        handleGuiEvent(event.GUIEvent.EventType, event.GUIEvent.Caller->getID()))
        return true;
    // What the lobby does not handle, including clicks from unknown element ids, goes on to the
    // parent.
    return Parent != nullptr && Parent->OnEvent(event);
}

// True means a command was posted and the event is used up; false lets OnEvent pass it on.
bool GameLobby::handleGuiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::s32 callerId)
{
    switch (type) {
    case irr::gui::EGET_BUTTON_CLICKED:
        switch (callerId) {
        case kLobbyQuitButtonId:
            // Cleared before the command goes out, so whatever handles it finds no rows, chat or
            // typed text left.
            empty();
            postMenuCommand(*this, MenuCommand::LeaveLobby);
            return true;
        case kLobbyReadyButtonId:
            postMenuCommand(*this, MenuCommand::ToggleReady);
            return true;
        case kLobbySelectSongButtonId:
            postMenuCommand(*this, MenuCommand::ShowSongChooser);
            return true;
        case kLobbyStartButtonId:
            postMenuCommand(*this, MenuCommand::StartMatch);
            return true;
        default:
            return false;
        }
    case irr::gui::EGET_EDITBOX_ENTER:
        if (callerId != kLobbyChatInputId)
            return false;
        // The typed line is left in the input, where the command's handler can still read it.
        postMenuCommand(*this, MenuCommand::SendChat);
        return true;
    // Raised by the player's pick only. Irrlicht's setSelected sends no such event, so show can
    // set both boxes without posting commands back.
    case irr::gui::EGET_COMBO_BOX_CHANGED:
        if (callerId == kLobbyInstrumentBoxId) {
            postMenuCommand(*this, MenuCommand::InstrumentChanged);
            return true;
        }
        if (callerId == kLobbyModeBoxId) {
            postMenuCommand(*this, MenuCommand::ModeChanged);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The lobby covers the whole screen: under its window (whose skin colours may be translucent)
// lies an opaque ground, so the menu's buttons behind it do not show through.
void GameLobby::draw()
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    // drawDialogFrame checks visibility for itself, but the ground is painted before it is called,
    // so a hidden lobby has to be caught here too.
    if (isVisible() && skin != nullptr) {
        irr::video::SColor ground = skin->getColor(irr::gui::EGDC_3D_DARK_SHADOW);
        ground.setAlpha(kOpaque);
        Environment->getVideoDriver()->draw2DRectangle(ground, AbsoluteRect, &AbsoluteClippingRect);
    }
    drawDialogFrame(*this, Environment);
}

void GameLobby::setMark(irr::u32 row, irr::u32 column, bool yes)
{
    playersTable_->setCellText(row, column, yes ? L"X" : L"-", yes ? kMarkYesColor : kMarkNoColor);
}

// Rows are added and removed at the end only, so the table keeps its scroll position.
void GameLobby::showRows(const std::vector<LobbyRow>& rows)
{
    // Signed, to compare with the table's row count. Going from 4 rows to 2 removes rows 3 and 2;
    // an empty list removes them all.
    const irr::s32 count = static_cast<irr::s32>(rows.size());
    while (playersTable_->getRowCount() > count)
        playersTable_->removeRow(static_cast<irr::u32>(playersTable_->getRowCount() - 1));
    while (playersTable_->getRowCount() < count)
        playersTable_->addRow(static_cast<irr::u32>(playersTable_->getRowCount()));
    // Every cell is rewritten, which is what makes trimming at the end correct: when the first of
    // three players leaves, the last row goes and the other two players' data moves into rows 0
    // and 1.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const LobbyRow& shown = rows[index];
        const irr::u32 row = static_cast<irr::u32>(index);
        playersTable_->setCellText(row, kIdColumn, std::to_wstring(shown.clientId).c_str());
        playersTable_->setCellText(row, kNameColumn, shown.name.c_str());
        playersTable_->setCellText(row, kInstrumentColumn, instrumentName(shown.instrument));
        setMark(row, kReadyColumn, shown.ready);
        setMark(row, kFilecheckColumn, shown.hasSong);
    }
}

// The box is refilled only when the offer changed: refilling it would close its list while
// the player picks from it.
void GameLobby::showInstruments(const LobbyView& view)
{
    // The comparison includes the order, so the same instruments in another order also refill the
    // box.
    if (view.instruments != listedInstruments_) {
        instrumentBox_->clear();
        for (const std::int32_t instrument : view.instruments)
            instrumentBox_->addItem(instrumentName(instrument));
        // Must be updated together with the box, as chosenInstrument translates a position through
        // this list.
        listedInstruments_ = view.instruments;
    }
    // Finds the position of the instrument number: with 0 and 2 listed, instrument 2 selects item
    // 1. If the number is not listed, nothing is selected here and the box keeps what it shows.
    for (std::size_t item = 0; item < listedInstruments_.size(); ++item)
        if (listedInstruments_[item] == view.instrument)
            instrumentBox_->setSelected(static_cast<irr::s32>(item));
    instrumentBox_->setEnabled(view.instrumentChoice);
}

// Can be called repeatedly. A mode or difficulty out of range and an absent song name leave the
// text or selection from before, while rows, leader and the enabled states are replaced each time.
void GameLobby::show(const LobbyView& view)
{
    showRows(view.rows);
    if (view.gameMode >= 0 && view.gameMode < kGameModeCount)
        modeBox_->setSelected(view.gameMode);
    modeBox_->setEnabled(view.modeChoice);
    leaderName_->setText(view.leaderName.c_str());
    if (view.songName) {
        irr::gui::IGUISkin* skin = Environment->getSkin();
        // The name goes through drawableText with the skin's default font, or with null when there
        // is no skin.
        const std::wstring shown =
            drawableText(skin != nullptr ? skin->getFont() : nullptr, *view.songName);
        songName_->setText(shown.c_str());
    }
    if (view.difficulty >= 0 && view.difficulty < kDifficultyCount)
        difficultyText_->setText(kDifficultyNames[view.difficulty]);
    showInstruments(view);
    startButton_->setEnabled(view.startAllowed);
}

std::int32_t GameLobby::chosenInstrument() const
{
    // The box gives a position, not an instrument: with 0 and 2 listed, position 1 yields 2.
    // Nothing selected gives -1, as does a position past the list.
    const irr::s32 selected = instrumentBox_->getSelected();
    if (selected < 0 || static_cast<std::size_t>(selected) >= listedInstruments_.size())
        return -1;
    return listedInstruments_[static_cast<std::size_t>(selected)];
}

std::int32_t GameLobby::chosenMode() const
{
    // No translation is needed, since positions and mode numbers agree; -1 means nothing is
    // selected.
    return modeBox_->getSelected();
}

// Song, difficulty, leader and both boxes keep their contents, and the table keeps its columns.
void GameLobby::empty()
{
    playersTable_->clearRows();
    chatLog_->setText(L"");
    chatInput_->setText(L"");
}

void GameLobby::addChatLine(const wchar_t* format, std::initializer_list<ChatArg> args)
{
    std::wstring line;
    wchar_t illegal = 0;
    // The line is formatted in full before the log is touched, so a failed format leaves no
    // partial text behind.
    if (!formatChatLine(format, args, line, illegal)) {
        consoleLog().write(LogStream::Output,
                           "ERROR: illegal character in add_text: %" + narrowLetter(illegal));
        return;
    }
    const wchar_t* old = chatLog_->getText();
    // Copied first because the pointer refers to the edit box's own text, which setText replaces
    // below.
    std::wstring text = old != nullptr ? old : L"";
    // The break goes in front of the new line, so a log that was empty begins with a blank line
    // and the text never ends in an open break of its own.
    text += L'\n';
    text += line;
    chatLog_->setText(text.c_str());
}

} // namespace fbz
