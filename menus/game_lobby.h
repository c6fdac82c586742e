#pragma once
// The lobby window of a network match: the players table, the chat log and input, the game
// mode and leader, the selected song with its difficulty and instrument choice. It holds no
// match logic: its buttons post menu commands, and the match state and the menu commands
// change what it shows through the operations below.
#include "charts/play_choices.h"
#include "menus/chat_format.h"
#include "menus/dialog_frame.h"

#include <irrlicht.h>

#include <cstdint>

namespace fbz
{

class GameLobby : public irr::gui::IGUIElement
{
  public:
    // Covers the whole of `parent`; hidden until a game is hosted or joined.
    GameLobby(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent);
    ~GameLobby() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // No rows, no chat, nothing typed: how a lobby begins ("Quit" leaves it so too).
    void empty();
    void addPlayerRow(std::uint32_t clientId, const wchar_t* name);
    void removePlayerRow(std::uint32_t clientId);
    // 0 "Guitar", 1 "Bass", 2 "Drums"; another number changes nothing.
    void setPlayerInstrument(std::uint32_t clientId, std::int32_t instrument);
    void setAllInstruments(std::int32_t instrument);
    // False when the change was refused: no such row, or ready without the lobby song
    // (with the refusal line in the chat log).
    bool setPlayerReady(std::uint32_t clientId, bool ready);
    void setFilecheck(std::uint32_t clientId, bool hasSong);
    void clearReadyMarks();
    bool allReady() const;
    bool hasDuplicateInstruments() const;
    // 0 guitar, 1 bass, -1 when nothing is selected.
    std::int32_t selectedInstrument() const;
    // Selects the instrument in the instrument box when the box offers it (no event).
    void showInstrument(std::int32_t instrument);
    // Fills the instrument box from a chart's availability flags [instrument][difficulty].
    void setSongInstruments(std::int32_t difficulty,
                            const bool (&available)[kInstrumentCount][kDifficultyCount]);
    void showLobbySong(const wchar_t* songName, std::int32_t difficulty);
    // Appends one line built by the lobby's format engine; an illegal conversion writes the
    // error line to standard output and adds nothing.
    void addChatLine(const wchar_t* format, std::initializer_list<ChatArg> args = {});

    // Elements the match state and the menu commands set or read directly.
    irr::gui::IGUIStaticText* leaderNameText() const { return leaderName_; }
    irr::gui::IGUIComboBox* modeBox() const { return modeBox_; }
    irr::gui::IGUIComboBox* instrumentBox() const { return instrumentBox_; }
    irr::gui::IGUIButton* startButton() const { return startButton_; }
    irr::gui::IGUIEditBox* chatInput() const { return chatInput_; }
    irr::gui::IGUIEditBox* chatLog() const { return chatLog_; }
    irr::gui::IGUITable* playersTable() const { return playersTable_; }
    irr::gui::IGUIStaticText* songNameText() const { return songName_; }
    irr::gui::IGUIStaticText* difficultyText() const { return difficultyText_; }

    bool localIsLeader = false;

  private:
    void sizePlayerColumns();
    bool handleGuiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::s32 callerId);
    // The first row whose "ID" cell is the id, or -1.
    irr::s32 findRow(std::uint32_t clientId) const;
    // "X" in green for yes, "-" in red for no.
    void setMark(irr::u32 row, irr::u32 column, bool yes);

    irr::gui::IGUITable* playersTable_ = nullptr;
    irr::gui::IGUIEditBox* chatLog_ = nullptr;
    irr::gui::IGUIEditBox* chatInput_ = nullptr;
    irr::gui::IGUIButton* readyButton_ = nullptr;
    irr::gui::IGUIButton* quitButton_ = nullptr;
    irr::gui::IGUIButton* selectSongButton_ = nullptr;
    irr::gui::IGUIButton* startButton_ = nullptr;
    irr::gui::IGUIStaticText* songName_ = nullptr;
    irr::gui::IGUIStaticText* difficultyText_ = nullptr;
    irr::gui::IGUIStaticText* leaderName_ = nullptr;
    irr::gui::IGUIComboBox* instrumentBox_ = nullptr;
    irr::gui::IGUIComboBox* modeBox_ = nullptr;
};

} // namespace fbz
