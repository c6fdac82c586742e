/*
 * Fills the menu screen's chooser and lobby with made-up content so that they can be pictured. The
 * two chooser pages first write a music folder of small MIDI charts into the scratch folder, then
 * point the chooser at it, store results for one song and select that song. The lobby page touches
 * no files: it fills a LobbyView, shows it and adds chat lines. Each page ends by making its
 * window visible and bringing it to the front; drawing is left to the caller.
 */
#include "tools/fbzshot/lobby_shots.h"

#include "menus/game_lobby.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "menus/lobby_view.h"
#include "persistence/song_database.h"

#include <irrlicht.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fbz::shot
{
namespace
{

namespace fs = std::filesystem;

constexpr std::uint8_t kDifficultyBase[] = {60, 72, 84, 96};
// The bytes of a tempo track of 120 beats per minute.
const std::vector<std::uint8_t> kTempoEvents = {0x00, 0xff, 0x51, 0x03, 0x07, 0xa1,
                                                0x20, 0x00, 0xff, 0x2f, 0x00};

void appendTrack(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& events)
{
    // MIDI chunk lengths are four bytes with the highest first, so 300 bytes of events are written
    // as 0, 0, 1, 44.
    const auto size = static_cast<std::uint32_t>(events.size());
    file.insert(file.end(),
                {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(size >> 24),
                 static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 8),
                 static_cast<std::uint8_t>(size)});
    file.insert(file.end(), events.begin(), events.end());
}

// A chart with `notes` notes on every difficulty of the guitar, and of the bass when asked.
void writeChart(const fs::path& path, int notes, bool bass)
{
    // Format 1, three tracks, 0x01e0 = 480 ticks per beat. The three are the tempo track and the
    // two parts appended below.
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0xe0};
    appendTrack(file, kTempoEvents);
    for (int part = 0; part < 2; ++part) {
        std::vector<std::uint8_t> events;
        // Without bass the second track has no notes but is still written, so that the header's
        // count holds.
        for (int i = 0; i < notes && (part == 0 || bass); ++i) {
            for (std::uint8_t base : kDifficultyBase) {
                const auto note = static_cast<std::uint8_t>(base + i % 5);
                // Each note sounds for 0x60 = 96 ticks and the next starts as it ends, so the four
                // difficulties take turns instead of sounding together.
                events.insert(events.end(), {0x00, 0x90, note, 0x64, 0x60, 0x80, note, 0x40});
            }
        }
        events.insert(events.end(), {0x00, 0xff, 0x2f, 0x00});
        appendTrack(file, events);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
}

// Selects the row with this exact text. If no row matches, the selection stays as it was, but the
// change event is still sent.
void selectRow(GUIDirOpenDialog& chooser, const wchar_t* name)
{
    irr::gui::IGUIListBox* list = chooser.directoryList();
    for (irr::u32 row = 0; row < list->getItemCount(); ++row) {
        if (std::wstring(list->getListItem(row)) == name)
            list->setSelected(static_cast<irr::s32>(row));
    }
    // setSelected sends no event itself, so the chooser is handed the one a click would cause;
    // without it, it would not learn of the new selection.
    irr::SEvent click;
    click.EventType = irr::EET_GUI_EVENT;
    click.GUIEvent.Caller = list;
    click.GUIEvent.Element = nullptr;
    click.GUIEvent.EventType = irr::gui::EGET_LISTBOX_CHANGED;
    chooser.OnEvent(click);
}

} // namespace

void openChooserPage(GUIMainMenu& menu, const std::string& scratch)
{
    const fs::path music = fs::path(scratch) / "My Songs";
    const char* const songs[] = {"Aurora Drive",   "Basement Tapes", "Copper Skyline",
                                 "Midnight Relay", "Neon Harbour",   "Paper Lanterns",
                                 "Static Bloom",   "Thunder Alley"};
    // Counts up before each chart: 9 notes for the first song, 16 for the last, with bass on the
    // even counts.
    int notes = 8;
    for (const char* song : songs) {
        fs::create_directories(music / song);
        ++notes;
        writeChart(music / song / "notes.mid", notes, notes % 2 == 0);
    }
    fs::create_directories(music / "More Songs");

    GUIDirOpenDialog& chooser = *menu.songChooser();
    // The folders must exist by now, since the chooser starts in this one.
    chooser.startIn(music.c_str());
    const std::string chosen = (music / "Neon Harbour").string();
    chooser.songDatabase().registerSong(chosen);
    const int values[][2] = {{0, 48210}, {1, 91544}, {3, 152380}, {4, 61207}, {8, 8}, {9, 7}};
    for (const auto& value : values)
        chooser.songDatabase().updateEntry(chosen, value[0], value[1]);
    chooser.setVisible(true);
    menu.bringToFront(&chooser);
    selectRow(chooser, L"Neon Harbour");
}

void writeText(const fs::path& path, const std::string& text)
{
    // Binary mode writes the line ends as they are. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << text;
}

void openSongIniPage(GUIMainMenu& menu, const std::string& scratch)
{
    const fs::path music = fs::path(scratch) / "Downloaded";
    // The entries run from a full set of facts down to a name alone, so the list covers songs with
    // missing fields.
    const struct {
        const char* folder;
        const char* ini;
    } songs[] = {
        {"amber-static", "[song]\nname = Amber Static\nartist = The Night Shift\n"},
        {"glass-cathedral",
         "[song]\nname = Glass Cathedral\nartist = Velvet Engine\nalbum = Northern Lights\n"
         "year = 2009\ncharter = Mira K.\nsong_length = 214000\n"},
        {"iron-meridian", "[song]\nname = Iron Meridian\nartist = Ashfall\n"},
        {"quiet-harbour", "[song]\nname = Quiet Harbour\n"},
    };
    int notes = 20;
    for (const auto& song : songs) {
        fs::create_directories(music / song.folder);
        writeChart(music / song.folder / "notes.mid", ++notes, true);
        writeText(music / song.folder / "song.ini", song.ini);
        // An empty file: it gives the folder a song stem by name, without any sound in it.
        writeText(music / song.folder / "song.ogg", "");
    }
    fs::create_directories(music / "unfinished");
    // This text lacks the MIDI header, so the folder has a chart file by name that cannot be read
    // as a chart.
    writeText(music / "unfinished" / "notes.mid", "not yet");

    GUIDirOpenDialog& chooser = *menu.songChooser();
    chooser.startIn(music.c_str());
    const std::string chosen = (music / "glass-cathedral").string();
    chooser.songDatabase().registerSong(chosen);
    const int values[][2] = {{2, 73110}, {3, 118452}, {8, 9}, {9, 8}};
    for (const auto& value : values)
        chooser.songDatabase().updateEntry(chosen, value[0], value[1]);
    chooser.setVisible(true);
    menu.bringToFront(&chooser);
    // The row is looked up by folder name, not by the name in song.ini.
    selectRow(chooser, L"glass-cathedral");
}

void openLobbyPage(GUIMainMenu& menu)
{
    GameLobby& lobby = *menu.lobby();
    LobbyView view;
    view.gameMode = 1;
    view.modeChoice = true;
    view.leaderName = L"Ann";
    view.songName = L"Neon Harbour";
    view.difficulty = 3;
    view.instruments = {0, 1};
    // One of the values offered in instruments above, and the same as in Ann's own row.
    view.instrument = 0;
    view.instrumentChoice = true;
    view.rows = {{1, L"Ann", 0, true, true},
                 {2, L"Bob the Bassist", 1, true, true},
                 {4, L"Cid", 0, false, false}};
    // The whole view is handed over at once, so it must be complete before this call.
    lobby.show(view);
    const wchar_t* const notices[] = {L">Connecting...", L">Ann is the Lobby Leader",
                                      L">Bob the Bassist connected", L">Cid connected"};
    for (const wchar_t* notice : notices)
        lobby.addChatLine(notice);
    const wchar_t* const chat[][2] = {{L"Ann", L"Neon Harbour on hard, anyone?"},
                                      {L"Bob the Bassist", L"I'll take bass. Ready!"},
                                      {L"Cid", L"Downloading it now, one minute."}};
    // These lines go through a format that puts the speaker before the text, while the notices
    // above are passed as finished text.
    for (const auto& line : chat)
        lobby.addChatLine(L"%ls: %ls", {line[0], line[1]});
    lobby.chatInput()->setText(L"No rush, Cid");
    lobby.setVisible(true);
    menu.bringToFront(&lobby);
}

} // namespace fbz::shot
