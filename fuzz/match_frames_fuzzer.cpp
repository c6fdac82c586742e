// Frame sequences received by a client, handled by the match state with a real lobby window
// and real highways on the engine's null driver. Input: chunks of a sender byte, a kind byte
// and a body. A kind byte below 0xF0 names a kind the client knows (its value modulo 21) and
// the chunk is one whole frame of it, its body taken from the input (zeros past its end); from
// 0xF0 on the chunk is a frame cut to (kind byte & 0x0F) bytes.
#include "shell/match_messages.h"
#include "shell/match_state.h"

#include "gameplay/play_screen.h"
#include "gameplay/song_state.h"
#include "gameplay/stage.h"
#include "menus/game_lobby.h"
#include "menus/song_results.h"
#include "persistence/song_database.h"
#include "persistence/theme.h"

#include <irrlicht.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using namespace fbz;

constexpr std::uint8_t kCutFrameMark = 0xF0;
constexpr std::uint8_t kCutLengthMask = 0x0F;
constexpr int kOtherPlayers = 3;

void removeFolder();

struct Scene {
    Scene()
    {
        device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(800, 600));
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        setThemeDefaults(theme);
        play.device = device;
        play.driver = device->getVideoDriver();
        play.guiEnvironment = device->getGUIEnvironment();
        play.sceneManager = device->getSceneManager();
        play.font = play.guiEnvironment->getBuiltInFont();
        play.theme = &theme;
        play.screenWidth = 800;
        play.screenHeight = 600;
        lobby = new GameLobby(play.guiEnvironment, play.guiEnvironment->getRootGUIElement());
        char folder[] = "/tmp/fbz_match_fuzz_XXXXXX";
        if (mkdtemp(folder) != nullptr) {
            directory = folder;
            std::atexit(removeFolder);
        } else {
            directory = "/tmp";
        }
        songs = new SongDatabase(device->getFileSystem(), directory + "/song_db.xml");
        for (int id = 1; id <= kOtherPlayers; ++id) {
            auto* stage = new Stage(play.sceneManager->getRootSceneNode(), play.sceneManager, -1,
                                    "Other", play.font, &theme, kGuitar, false);
            stage->drop();
            play.otherStages[id] = stage;
        }
    }

    // Every input starts from a fresh lobby, fresh records and visible highways.
    void reset()
    {
        state = MatchState();
        lobby->empty();
        showLobby(state, *lobby);
        for (auto& entry : play.otherStages)
            entry.second->setVisible(true);
        waitingForStart = false;
        menuActive = true;
    }

    irr::IrrlichtDevice* device = nullptr;
    Theme theme;
    PlayScreen play;
    SongState song;
    GameLobby* lobby = nullptr;
    std::string directory;
    SongDatabase* songs = nullptr;
    MatchState state;
    bool waitingForStart = false;
    bool menuActive = true;
};

Scene& scene()
{
    static Scene* instance = new Scene;
    return *instance;
}

// The scene lives as long as the fuzzing run; its song database folder goes when the run ends.
void removeFolder()
{
    std::filesystem::remove_all(scene().directory);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Scene& s = scene();
    s.reset();
    SongResults results;
    MatchView view{*s.lobby, s.play, s.song, *s.songs, s.waitingForStart, s.menuActive, results};
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t sender = data[at];
        const std::uint8_t kind = data[at + 1];
        at += 2;
        Frame frame;
        if (kind >= kCutFrameMark) {
            const std::size_t length = kind & kCutLengthMask;
            frame.assign(data + at - 2, data + std::min(size, at - 2 + length));
            at += length > 2 ? length - 2 : 0;
        } else {
            const int id = kind % (kClientHighestMessageId + 1);
            frame.assign(static_cast<std::size_t>(kSenderByteSize + messageSize(id)), 0);
            frame[0] = sender;
            frame[1] = static_cast<std::uint8_t>(id);
            const std::size_t body = frame.size() - 2;
            const std::size_t taken = std::min(body, size - at);
            std::copy(data + at, data + at + taken, frame.begin() + 2);
            at += taken;
        }
        handleMessage(frame, s.state, view);
    }
    return 0;
}
