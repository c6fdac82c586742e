// fbzlobbyshot: pictures of the song chooser and the lobby window as a player sees them, with
// the menus' skin, colours and font from a data folder. Needs an X display with OpenGL
// (xvfb-run works).
//   fbzlobbyshot GAME_DIR OUTPUT_DIR [WIDTH HEIGHT]
// GAME_DIR is the folder that holds data/; OUTPUT_DIR receives chooser.png and lobby.png.
// The chooser browses a music folder made for the picture, with a song database of its own.

#include "gameplay/theme.h"
#include "menus/game_lobby.h"
#include "menus/gui_dir_open_dialog.h"
#include "persistence/song_database.h"

#include <GL/gl.h>
#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace irr;
namespace fs = std::filesystem;

// The frame just drawn, read from the back buffer before it is shown (a virtual display keeps
// no front buffer to read).
video::IImage* readBackBuffer(video::IVideoDriver* driver, u32 width, u32 height)
{
    // Widened before multiplying, so the pixel count is not computed in 32 bits.
    std::vector<u32> pixels(static_cast<std::size_t>(width) * height);
    glReadBuffer(GL_BACK);
    // Blue, green, red, alpha bytes read as a little-endian u32 give 0xAARRGGBB, the layout SColor
    // takes. Four-byte pixels also fit OpenGL's default row alignment, so rows follow each other
    // without padding.
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                 GL_UNSIGNED_BYTE, pixels.data());
    video::IImage* image =
        driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(width, height));
    // OpenGL delivers the bottom row first, so rows are flipped: at height 768, row 0 of the
    // buffer becomes row 767 of the image. The OR forces full alpha, since the window's own alpha
    // means nothing in a picture.
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x)
            image->setPixel(
                x, height - 1 - y,
                video::SColor(pixels[static_cast<std::size_t>(y) * width + x] | 0xff000000));
    }
    // The caller owns the image and must drop it, as shoot does.
    return image;
}

// The menus' look: the metallic skin in the theme's menu colours, with the menus' font.
void installMenuSkin(gui::IGUIEnvironment* environment, const fbz::Theme& theme)
{
    gui::IGUISkin* skin = environment->createSkin(gui::EGST_WINDOWS_METALLIC);
    // The index into menuColors is used directly as the engine's colour number, so both must keep
    // the same order. Colours the theme leaves unset keep the skin's default.
    for (int i = 0; i < fbz::kMenuColorCount; ++i) {
        if (theme.menuColors[i])
            skin->setColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i), *theme.menuColors[i]);
    }
    // The fields of edit boxes follow the theme's window colours, as in the main menu.
    const auto& colors = theme.menuColors;
    if (colors[gui::EGDC_WINDOW]) {
        skin->setColor(gui::EGDC_EDITABLE, *colors[gui::EGDC_WINDOW]);
        skin->setColor(gui::EGDC_GRAY_EDITABLE, *colors[gui::EGDC_WINDOW]);
    }
    if (colors[gui::EGDC_3D_LIGHT])
        skin->setColor(gui::EGDC_FOCUSED_EDITABLE, *colors[gui::EGDC_3D_LIGHT]);
    environment->setSkin(skin);
    // setSkin took its own reference, so the one from createSkin is released here. The pointer
    // stays usable below because the environment holds the skin.
    skin->drop();
    // The path is relative, so this must run while the working directory is still GAME_DIR. If the
    // font does not load, the skin keeps the one it has.
    if (gui::IGUIFont* font = environment->getFont("data/guifont.xml"))
        skin->setFont(font, gui::EGDF_DEFAULT);
}

// Draws three frames and captures the last. The read sits between drawAll and endScene because the
// back buffer's content is no longer defined once it has been shown. If the device stops running
// early, no image is taken and the result is false.
bool shoot(IrrlichtDevice* device, u32 width, u32 height, const std::string& path)
{
    video::IVideoDriver* driver = device->getVideoDriver();
    video::IImage* shot = nullptr;
    for (int frame = 0; frame < 3 && device->run(); ++frame) {
        driver->beginScene(true, true, video::SColor(0xff000000));
        device->getGUIEnvironment()->drawAll();
        if (frame == 2)
            shot = readBackBuffer(driver, width, height);
        driver->endScene();
    }
    const bool written = shot != nullptr && driver->writeImageToFile(shot, path.c_str());
    if (shot != nullptr)
        shot->drop();
    std::cout << (written ? "wrote " : "could not write ") << path << "\n";
    return written;
}

// A small chart: tempo track, then guitar and bass with a few notes on every difficulty.
void writeChart(const fs::path& path, int notes, bool bass)
{
    std::vector<unsigned char> track;
    // Appends one MIDI track chunk: the tag, the length as four bytes with the highest first, then
    // the events. The 11 bytes of the tempo track get the length 0, 0, 0, 11.
    const auto addTrack = [&track](const std::vector<unsigned char>& events) {
        const auto size = static_cast<unsigned>(events.size());
        track.insert(track.end(),
                     {'M', 'T', 'r', 'k', static_cast<unsigned char>(size >> 24),
                      static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 8),
                      static_cast<unsigned char>(size)});
        track.insert(track.end(), events.begin(), events.end());
    };
    // A header of 6 data bytes: format 1, three tracks, and 0x01e0 = 480 ticks per beat. The track
    // count must match the number of addTrack calls below.
    std::vector<unsigned char> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0xe0};
    // The tempo event holds 0x07a120 = 500000 microseconds per beat, which is 120 beats per
    // minute. The last four bytes are the end-of-track event.
    addTrack({0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x2f, 0x00});
    // Both parts get a track even without bass; the second then holds only its end marker, which
    // keeps the header's count of three true.
    for (int part = 0; part < 2; ++part) {
        std::vector<unsigned char> events;
        for (int i = 0; i < notes && (part == 0 || bass); ++i) {
            // Each difficulty has its own octave, and i % 5 walks over five neighbouring notes:
            // for i = 7 the notes are 62, 74, 86 and 98.
            for (unsigned char base : {60, 72, 84, 96}) {
                const auto note = static_cast<unsigned char>(base + i % 5);
                // Note on with no delay, then note off 0x60 = 96 ticks later. The notes therefore
                // follow one another, and each pass of the outer loop takes 4 * 96 = 384 ticks.
                events.insert(events.end(), {0x00, 0x90, note, 0x64, 0x60, 0x80, note, 0x40});
            }
        }
        events.insert(events.end(), {0x00, 0xff, 0x2f, 0x00});
        addTrack(events);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()),
              static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(track.data()),
              static_cast<std::streamsize>(track.size()));
}

void chooserPicture(IrrlichtDevice* device, const fs::path& work, u32 width, u32 height,
                    const std::string& output)
{
    gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    const fs::path music = work / "My Songs";
    const char* const songs[] = {"Aurora Drive",   "Basement Tapes", "Copper Skyline",
                                 "Midnight Relay", "Neon Harbour",   "Paper Lanterns",
                                 "Static Bloom",   "Thunder Alley"};
    // Raised before use, so the eight songs get 9 to 16 notes and every second one, starting with
    // Basement Tapes, has a bass part.
    int notes = 8;
    for (const char* song : songs) {
        fs::create_directories(music / song);
        ++notes;
        writeChart(music / song / "notes.mid", notes, notes % 2 == 0);
    }
    // A folder without a chart, so the list also has an entry that is not a song.
    fs::create_directories(music / "More Songs");

    // Added before the chooser, so it is drawn beneath it.
    gui::IGUIImage* background =
        environment->addImage(core::recti(0, 0, static_cast<s32>(width), static_cast<s32>(height)));
    background->setImage(device->getVideoDriver()->getTexture("data/menu.jpg"));
    background->setScaleImage(true);

    // The chooser is created while the scratch folder is the working directory, which puts its
    // song database there. Only then does the directory move on to the music folder, which
    // fillDirectoryList lists. Swapping these steps would change where the database goes or what
    // is listed.
    environment->getFileSystem()->changeWorkingDirectoryTo(work.c_str());
    auto* chooser =
        new fbz::GUIDirOpenDialog(environment, environment->getRootGUIElement(), nullptr);
    const s32 w = static_cast<s32>(width);
    const s32 h = static_cast<s32>(height);
    // A panel 330 wide along the right edge: at 1024 by 768 it spans 684 to 1014 across and 10 to
    // 748 down.
    chooser->setRelativePosition(core::recti(w - 340, 10, w - 10, h - 20));
    environment->getFileSystem()->changeWorkingDirectoryTo(music.c_str());
    chooser->fillDirectoryList();
    chooser->setVisible(true);

    const std::string chosen = (music / "Neon Harbour").string();
    fbz::SongDatabase& database = chooser->songDatabase();
    // The song is registered before its entries are updated, under the same full path that the
    // updates use.
    database.registerSong(chosen);
    const int scores[][2] = {{0, 48210}, {1, 91544}, {3, 152380}, {4, 61207}, {8, 8}, {9, 7}};
    for (const auto& score : scores)
        database.updateEntry(chosen, score[0], score[1]);
    for (u32 row = 0; row < chooser->directoryList()->getItemCount(); ++row) {
        if (std::wstring(chooser->directoryList()->getListItem(row)) == L"Neon Harbour")
            chooser->directoryList()->setSelected(static_cast<s32>(row));
    }
    // Selecting a row from code sends no event, so the list box's change event is made by hand to
    // let the chooser react as it would to a player's click.
    SEvent click;
    click.EventType = EET_GUI_EVENT;
    click.GUIEvent.Caller = chooser->directoryList();
    click.GUIEvent.Element = nullptr;
    click.GUIEvent.EventType = gui::EGET_LISTBOX_CHANGED;
    chooser->OnEvent(click);

    shoot(device, width, height, output);
    // remove detaches the chooser from its parent and drop gives up the reference held since new.
    // The background came from addImage, which leaves no reference with the caller, so it is only
    // removed.
    chooser->remove();
    chooser->drop();
    background->remove();
}

void lobbyPicture(IrrlichtDevice* device, u32 width, u32 height, const std::string& output)
{
    gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    auto* lobby = new fbz::GameLobby(environment, environment->getRootGUIElement());
    lobby->localIsLeader = true;
    lobby->leaderNameText()->setText(L"Ann");
    lobby->modeBox()->setSelected(1);
    lobby->modeBox()->setEnabled(true);
    lobby->showLobbySong(L"Neon Harbour", 3);
    const bool available[2][4] = {{true, true, true, true}, {true, false, true, true}};
    // The difficulty passed here is the same 3 that showLobbySong was given above.
    lobby->setSongInstruments(3, available);
    // The ids skip 3, as they would after a player has left; the calls below address rows by id,
    // not by position.
    const struct {
        std::uint32_t id;
        const wchar_t* name;
        std::int32_t instrument;
        bool hasSong;
        bool ready;
    } players[] = {{1, L"Ann", 0, true, true},
                   {2, L"Bob the Bassist", 1, true, true},
                   {4, L"Cid", 0, false, false}};
    for (const auto& player : players) {
        lobby->addPlayerRow(player.id, player.name);
        lobby->setPlayerInstrument(player.id, player.instrument);
        lobby->setFilecheck(player.id, player.hasSong);
    }
    // Clearing comes after the rows exist and before the ready marks are set; a later call would
    // wipe the marks meant for the picture.
    lobby->clearReadyMarks();
    for (const auto& player : players)
        lobby->setPlayerReady(player.id, player.ready);
    lobby->addChatLine(L"%ls: %ls", {L"Server", L"Ann joined the game."});
    lobby->addChatLine(L"%ls: %ls", {L"Server", L"Bob the Bassist joined the game."});
    lobby->addChatLine(L"%ls: %ls", {L"Ann", L"Neon Harbour on hard, anyone?"});
    lobby->addChatLine(L"%ls: %ls", {L"Server", L"Cid joined the game."});
    lobby->addChatLine(L"%ls: %ls", {L"Bob the Bassist", L"I'll take bass. Ready!"});
    lobby->addChatLine(L"%ls: %ls", {L"Cid", L"Downloading it now, one minute."});
    // Text still in the input field, as if being typed, not a line of the chat.
    lobby->chatInput()->setText(L"No rush, Cid");
    lobby->setVisible(true);
    shoot(device, width, height, output);
    lobby->remove();
    lobby->drop();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::cerr << "usage: fbzlobbyshot GAME_DIR OUTPUT_DIR [WIDTH HEIGHT]\n";
        return 2;
    }
    // Made absolute before the working directory changes here and again in chooserPicture; a
    // relative OUTPUT_DIR would otherwise end up inside GAME_DIR or the scratch folder.
    const fs::path outputs = fs::absolute(argv[2]);
    fs::current_path(argv[1]);
    const u32 width = argc == 5 ? static_cast<u32>(std::atoi(argv[3])) : 1024;
    const u32 height = argc == 5 ? static_cast<u32>(std::atoi(argv[4])) : 768;
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_OPENGL;
    params.WindowSize = core::dimension2d<u32>(width, height);
    params.Bits = 32;
    params.Stencilbuffer = false;
    IrrlichtDevice* device = createDeviceEx(params);
    if (device == nullptr) {
        std::cerr << "fbzlobbyshot: no OpenGL window\n";
        return 1;
    }
    device->getLogger()->setLogLevel(ELL_ERROR);
    fbz::Theme theme;
    fbz::loadMenuTheme(theme, device->getFileSystem());
    installMenuSkin(device->getGUIEnvironment(), theme);
    // Textures and fonts come from data/ before the chooser moves the working directory.
    device->getVideoDriver()->getTexture("data/menu.jpg");

    // The process id keeps runs at the same time from sharing a scratch folder.
    const fs::path work =
        fs::temp_directory_path() / ("fbzlobbyshot-" + std::to_string(::getpid()));
    fs::create_directories(work);
    // The chooser leaves the working directory inside the scratch folder, so from here on nothing
    // can be loaded by a path relative to data/.
    chooserPicture(device, work, width, height, (outputs / "chooser.png").string());
    lobbyPicture(device, width, height, (outputs / "lobby.png").string());
    device->drop();
    // Removed after the device is gone, so the chooser and its database no longer use the folder.
    fs::remove_all(work);
    return 0;
}
