// The menu's controls filled from the settings read from config.xml, and copied back: what
// was loaded comes back unchanged, and stored values outside a control's range leave a
// usable menu.
#include "menu_fixture.h"

#include "menus/gui_controls_dialog.h"
#include "menus/menu_ids.h"

#include <cstring>
#include <ostream>

namespace fbz::test
{
namespace
{

// A test loads known values through loadIntoMenu, overwrites settings with scramble, and calls
// applyToSettings. The controls then hold the only copy of the loaded values, so a match
// afterwards proves that they were both shown and copied back.
class MenuSettings : public MainMenuTest
{
  protected:
    // config.xml written from `stored`, read back as the game reads it at start-up, then
    // shown in a menu over a 1280x1024 root.
    void loadIntoMenu(const GameSettings& stored,
                      const std::vector<DisplayMode>& modes = {
                          {640, 480, 24}, {800, 600, 24}, {1280, 1024, 24}})
    {
        // This null device only lends its file system to the save and the load. It is dropped
        // before build creates the device that the menu lives on.
        irr::IrrlichtDevice* files = irr::createDevice(irr::video::EDT_NULL);
        const std::string path = workingDirectory.file("config.xml");
        saveSettings(files, path.c_str(), stored);
        // The load fills the fixture's settings, the same object whose address build gives to the
        // menu, so applyToSettings later writes into it as well.
        loadSettings(files, settings, path.c_str());
        files->drop();
        build(1280, 1024, modes);
        menu->loadSettingsIntoMenu();
    }
    irr::gui::IGUIComboBox* combo(irr::s32 id)
    {
        // The cast is unchecked: the id must belong to a combo box. An unknown id gives null,
        // which the callers dereference without a test.
        return static_cast<irr::gui::IGUIComboBox*>(findById(menu, id));
    }
    // Every field the menu shows, scrambled, so that applyToSettings has to write each one.
    void scramble()
    {
        // Flags are inverted rather than set, so they differ from the loaded value whichever it
        // was.
        settings.fullscreen = !settings.fullscreen;
        settings.leftHanded = !settings.leftHanded;
        settings.lanOnly = !settings.lanOnly;
        // 99 lies past the end of the short lists used here, so no selected item can produce it by
        // chance.
        settings.videoMode = 99;
        settings.showPlayer2 = 99;
        settings.netMode = 99;
        settings.volume = 0.5f;
        settings.speedMultiplier = 50.0f;
        settings.audioDelayMs = 299;
        settings.videoDelayMs = 299;
        // Here the values are within range but differ from what the round-trip tests store: 50
        // against 17 and 4 players, and port 1 against 6001 and 50505.
        settings.maxPlayers = 50;
        settings.port = 1;
        std::strcpy(settings.playerName, "x");
        std::strcpy(settings.serverName, "x");
        std::strcpy(settings.serverAddress, "x");
        std::memset(settings.keys, 0, sizeof(settings.keys));
    }
};

TEST_F(MenuSettings, WhatIsLoadedComesBackForEveryField)
{
    GameSettings stored = {};
    // Defaults come first, so that fields this test does not name still hold sensible values when
    // the file is written.
    setDefaults(stored);
    stored.fullscreen = true;
    stored.leftHanded = true;
    // The default is true, as the next test shows, so only a value that really came from the file
    // can be false.
    stored.lanOnly = false;
    stored.videoMode = 2;
    // The middle one of items 0 to 2: clamping to either end could not yield it.
    stored.showPlayer2 = 1;
    stored.netMode = 1;
    stored.volume = 0.25f;
    stored.speedMultiplier = 2.5f;
    // One delay is negative and the other positive, so a lost sign or two swapped controls would
    // show.
    stored.audioDelayMs = -120;
    stored.videoDelayMs = 45;
    stored.maxPlayers = 17;
    stored.port = 6001;
    std::strcpy(stored.playerName, "Axel Strummer");
    std::strcpy(stored.serverName, "Friday Night Jam");
    // Fifteen characters is the longest a dotted IPv4 address can be, so a field that cuts it
    // short fails the comparison.
    std::strcpy(stored.serverAddress, "192.168.100.200");
    // The values are all different, so that two swapped bindings cannot go unnoticed. The first,
    // 65, is the text expected in box 0 below.
    const std::uint8_t keys[kBindingCount] = {65, 83, 68, 70, 71, 32, 13, 27};
    std::memcpy(stored.keys, keys, sizeof(keys));
    loadIntoMenu(stored);

    // Index 2 is the third mode of the default list, written as width, height and colour depth.
    // These checks look at the controls before anything is copied back.
    EXPECT_EQ(std::wstring(combo(menu_id::kResolution)->getText()), L"1280x1024:24");
    EXPECT_EQ(std::wstring(menu->playerNameEdit()->getText()), L"Axel Strummer");
    EXPECT_EQ(std::wstring(menu->controlsDialog()->box(0)->getText()), L"65");

    scramble();
    menu->applyToSettings();
    EXPECT_EQ(settings.fullscreen, stored.fullscreen);
    EXPECT_EQ(settings.leftHanded, stored.leftHanded);
    EXPECT_EQ(settings.lanOnly, stored.lanOnly);
    EXPECT_EQ(settings.videoMode, stored.videoMode);
    EXPECT_EQ(settings.showPlayer2, stored.showPlayer2);
    EXPECT_EQ(settings.netMode, stored.netMode);
    // The float comparison tolerates a few units in the last place, so a detour through text or a
    // control does not fail the test.
    EXPECT_FLOAT_EQ(settings.volume, stored.volume);
    EXPECT_FLOAT_EQ(settings.speedMultiplier, stored.speedMultiplier);
    EXPECT_EQ(settings.audioDelayMs, -120);
    EXPECT_EQ(settings.videoDelayMs, 45);
    EXPECT_EQ(settings.maxPlayers, stored.maxPlayers);
    EXPECT_EQ(settings.port, stored.port);
    EXPECT_STREQ(settings.playerName, stored.playerName);
    EXPECT_STREQ(settings.serverName, stored.serverName);
    EXPECT_STREQ(settings.serverAddress, stored.serverAddress);
    EXPECT_EQ(0, std::memcmp(settings.keys, stored.keys, sizeof(keys)));
}

TEST_F(MenuSettings, TheDefaultsComeBackToo)
{
    GameSettings stored = {};
    setDefaults(stored);
    loadIntoMenu(stored);
    scramble();
    menu->applyToSettings();
    GameSettings expected = stored;
    std::memcpy(expected.masterServer, settings.masterServer, sizeof(expected.masterServer));
    // The literals pin the defaults themselves as well as the round trip: changing one in
    // setDefaults means changing it here too.
    EXPECT_EQ(settings.videoMode, 0);
    EXPECT_EQ(settings.showPlayer2, 2);
    EXPECT_EQ(settings.netMode, 0);
    EXPECT_EQ(settings.maxPlayers, 4);
    EXPECT_EQ(settings.port, 50505u);
    EXPECT_EQ(settings.audioDelayMs, 0);
    EXPECT_EQ(settings.videoDelayMs, 0);
    EXPECT_TRUE(settings.lanOnly);
    EXPECT_STREQ(settings.playerName, "New_Player");
    EXPECT_STREQ(settings.serverName, "FBZ Server");
    EXPECT_STREQ(settings.serverAddress, "127.0.0.1");
    EXPECT_EQ(0, std::memcmp(settings.keys, stored.keys, sizeof(stored.keys)));
}

// What a stored value outside a control's range shows, and what is saved again.
struct OutOfRange {
    // Becomes the last part of the test's name, so it must be unique among the rows and use only
    // letters, digits and underscores.
    const char* name;
    // A plain function pointer: the lambdas in the table convert to it only because they capture
    // nothing.
    void (*store)(GameSettings&);
    bool (*saved)(const GameSettings&);
};

// GoogleTest finds this through the namespace of OutOfRange, so it must stay beside the struct.
// Without it a failure would print the raw bytes of the row.
void PrintTo(const OutOfRange& row, std::ostream* out)
{
    *out << row.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one inherited from the fixture.
class MenuSettingsOutOfRange : public MenuSettings, public ::testing::WithParamInterface<OutOfRange>
{
};

TEST_P(MenuSettingsOutOfRange, LeavesAUsableMenuAndSavesWhatItShows)
{
    GameSettings stored = {};
    setDefaults(stored);
    // Applied on top of the defaults, so a single field is out of range in each run.
    GetParam().store(stored);
    loadIntoMenu(stored);
    for (irr::s32 id : {menu_id::kResolution, menu_id::kShowPlayer2, menu_id::kMode}) {
        irr::gui::IGUIComboBox* box = combo(id);
        // The count is unsigned. Without the cast a selection of -1 would be compared as
        // 4294967295 and fail, although it is Irrlicht's value for nothing selected.
        EXPECT_LT(box->getSelected(), static_cast<irr::s32>(box->getItemCount())) << id;
        EXPECT_GE(box->getSelected(), -1) << id;
    }
    // There is no scramble before this call: with nothing selected the stored mode index is left
    // alone, and the row could not check it after being overwritten.
    menu->applyToSettings();
    EXPECT_TRUE(GetParam().saved(settings));

    // The menu stays usable: the Settings page opens and a mode can be chosen.
    input->click(findById(menu, menu_id::kSettings));
    EXPECT_TRUE(menu->settingsWindow()->isVisible());
    environment->setFocus(combo(menu_id::kResolution));
    // Home selects the first item of the focused box, which must replace even a stored index of 3
    // or -1 by 0.
    input->keyStroke(irr::KEY_HOME);
    closeMessages(environment, *input);
    menu->applyToSettings();
    EXPECT_EQ(settings.videoMode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, MenuSettingsOutOfRange,
    ::testing::Values(
        // A mode the display does not have: the box selects nothing and the stored index
        // stands, so the next start opens the same 640x480 window as this one.
        OutOfRange{"VideoModeBeyondTheList", [](GameSettings& s) { s.videoMode = 3; },
                   [](const GameSettings& s) { return s.videoMode == 3; }},
        OutOfRange{"VideoModeNegative", [](GameSettings& s) { s.videoMode = -1; },
                   [](const GameSettings& s) { return s.videoMode == -1; }},
        // Lists take their nearest item.
        OutOfRange{"ShowPlayer2Seven", [](GameSettings& s) { s.showPlayer2 = 7; },
                   [](const GameSettings& s) { return s.showPlayer2 == 2; }},
        OutOfRange{"ShowPlayer2Negative", [](GameSettings& s) { s.showPlayer2 = -4; },
                   [](const GameSettings& s) { return s.showPlayer2 == 0; }},
        OutOfRange{"NetModeThree", [](GameSettings& s) { s.netMode = 3; },
                   [](const GameSettings& s) { return s.netMode == 1; }},
        // Spin boxes keep their ranges.
        OutOfRange{"MaxPlayersZero", [](GameSettings& s) { s.maxPlayers = 0; },
                   [](const GameSettings& s) { return s.maxPlayers == 1; }},
        OutOfRange{"MaxPlayersTwoHundred", [](GameSettings& s) { s.maxPlayers = 200; },
                   [](const GameSettings& s) { return s.maxPlayers == 63; }},
        OutOfRange{"VolumeAboveOne", [](GameSettings& s) { s.volume = 1.7f; },
                   [](const GameSettings& s) { return s.volume == 1.0f; }},
        OutOfRange{"VolumeNegative", [](GameSettings& s) { s.volume = -0.5f; },
                   [](const GameSettings& s) { return s.volume == 0.0f; }},
        OutOfRange{"NeckSpeedBelowOne", [](GameSettings& s) { s.speedMultiplier = 0.25f; },
                   [](const GameSettings& s) { return s.speedMultiplier == 1.0f; }},
        OutOfRange{"AudioDelayBeyondItsRange", [](GameSettings& s) { s.audioDelayMs = 900; },
                   [](const GameSettings& s) { return s.audioDelayMs == 300; }},
        OutOfRange{"VideoDelayBelowItsRange", [](GameSettings& s) { s.videoDelayMs = -900; },
                   [](const GameSettings& s) { return s.videoDelayMs == -300; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuSettings, ADisplayWithoutAWideEnoughModeGivesAnEmptyResolutionBox)
{
    GameSettings stored = {};
    setDefaults(stored);
    // Both widths, 320 and 600, are under 640, so the filter leaves no mode at all.
    loadIntoMenu(stored, {{320, 240, 16}, {600, 400, 24}});
    irr::gui::IGUIComboBox* box = combo(menu_id::kResolution);
    EXPECT_EQ(box->getItemCount(), 0u);
    EXPECT_EQ(box->getSelected(), -1);
    EXPECT_TRUE(box->getText() == nullptr || box->getText()[0] == 0);
    settings.videoMode = 0;
    menu->applyToSettings();
    EXPECT_EQ(settings.videoMode, 0) << "nothing chosen, the stored index stands";
}

TEST_F(MenuSettings, NarrowModesDoNotShiftTheIndex)
{
    GameSettings stored = {};
    setDefaults(stored);
    stored.videoMode = 1;
    // The index counts the modes that are kept. 320 and 512 are dropped, leaving 640x480 at 0 and
    // 1024x768 at 1; in the unfiltered list, index 1 would be 640x480.
    loadIntoMenu(stored, {{320, 240, 16}, {640, 480, 16}, {512, 384, 16}, {1024, 768, 24}});
    irr::gui::IGUIComboBox* box = combo(menu_id::kResolution);
    ASSERT_EQ(box->getItemCount(), 2u);
    EXPECT_EQ(std::wstring(box->getText()), L"1024x768:24");
}

} // namespace
} // namespace fbz::test
