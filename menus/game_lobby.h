#pragma once
// The lobby window of a network match: the players table, the chat log and input, the game
// mode and leader, the selected song with its difficulty and instrument choice. It holds no
// match logic: its buttons post menu commands, and it is rebuilt from the match state.
#include "menus/chat_format.h"
#include "menus/dialog_frame.h"
#include "menus/lobby_view.h"

#include <irrlicht.h>

#include <cstdint>
#include <vector>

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
    // Shows the players, the mode, the leader, the song and its instruments as `view` has
    // them; the chat log and what is typed stay.
    void show(const LobbyView& view);
    // What the player picked in the instrument box (-1 for nothing) and in the mode box.
    std::int32_t chosenInstrument() const;
    std::int32_t chosenMode() const;
    // Appends one line built by the lobby's format engine; an illegal conversion writes the
    // error line to standard output and adds nothing.
    void addChatLine(const wchar_t* format, std::initializer_list<ChatArg> args = {});

    // Elements the menu commands read input from, and tests look at.
    irr::gui::IGUIStaticText* leaderNameText() const { return leaderName_; }
    irr::gui::IGUIComboBox* modeBox() const { return modeBox_; }
    irr::gui::IGUIComboBox* instrumentBox() const { return instrumentBox_; }
    irr::gui::IGUIButton* startButton() const { return startButton_; }
    irr::gui::IGUIEditBox* chatInput() const { return chatInput_; }
    irr::gui::IGUIEditBox* chatLog() const { return chatLog_; }
    irr::gui::IGUITable* playersTable() const { return playersTable_; }
    irr::gui::IGUIStaticText* songNameText() const { return songName_; }
    irr::gui::IGUIStaticText* difficultyText() const { return difficultyText_; }

  private:
    void sizePlayerColumns();
    bool handleGuiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::s32 callerId);
    void showRows(const std::vector<LobbyRow>& rows);
    void showInstruments(const LobbyView& view);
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
    // The instruments the instrument box lists, in its order.
    std::vector<std::int32_t> listedInstruments_;
};

} // namespace fbz
