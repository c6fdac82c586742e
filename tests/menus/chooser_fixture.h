#pragma once
// A song chooser on the null driver over a music folder made in code, with the sound system
// on OpenAL's null device. The chooser opens its song database in a start folder of its own
// and then browses the music folder, as the game does at start-up.
#include "menus/gui_dir_open_dialog.h"
#include "menus/menu_command.h"
#include "midi_fixture.h"
#include "platform/sound/sound_system.h"
#include "tests/support/ogg_fixture.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fbz::test
{

// Which difficulties (0 to 3) a song's guitar and bass parts have notes in.
struct SongParts {
    std::vector<int> guitar;
    std::vector<int> bass;
};

// Records what climbs from the chooser: GUI events and menu commands, in order.
class ChooserParent : public irr::gui::IGUIElement
{
  public:
    ChooserParent(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1,
                      irr::core::recti(0, 0, 800, 600))
    {
    }
    bool OnEvent(const irr::SEvent& event) override
    {
        // Taking a focus event would refuse the change of focus.
        if (event.EventType == irr::EET_GUI_EVENT &&
            (event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUSED ||
             event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST))
            return false;
        MenuCommand command;
        if (readMenuCommand(event, command))
            received.push_back("command " + std::to_string(static_cast<int>(command)));
        else if (event.EventType == irr::EET_GUI_EVENT &&
                 event.GUIEvent.EventType == irr::gui::EGET_FILE_SELECTED)
            received.push_back("file selected");
        return true;
    }
    std::vector<std::string> received;
};

class Chooser : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // A song folder below the music folder with a chart of the given parts; each song gets
    // its own note count, so no two charts share a song id.
    std::string addSong(const std::string& relative, const SongParts& parts);
    void addStems(const std::string& relative, const std::vector<std::string>& stems);
    // Builds the chooser in the start folder, then lists the music folder.
    void openChooser();
    // Selects the list entry named `name` and raises the list's event for one or two clicks.
    void click(const std::string& name, bool twice = false);
    // Raises the button's click at `receiver`, the chooser unless given.
    void pressButton(irr::gui::IGUIButton* button, irr::gui::IGUIElement* receiver = nullptr);
    void pickFromBox(irr::gui::IGUIComboBox* box, const wchar_t* item);
    std::vector<std::wstring> items(irr::gui::IGUIComboBox* box) const;
    std::vector<std::wstring> listed() const;
    std::wstring selectedText(irr::gui::IGUIComboBox* box) const;
    std::string workingDirectory() const;

    TempDir start;
    TempDir music;
    std::filesystem::path originalDirectory;
    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* environment = nullptr;
    sound::System soundSystem;
    ChooserParent* parent = nullptr;
    GUIDirOpenDialog* chooser = nullptr;
    int songsMade = 0;
};

} // namespace fbz::test
