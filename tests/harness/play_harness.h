#pragma once

#include "charts/section_markers.h"
#include "gameplay/in_game_event_receiver.h"
#include "gameplay/match_hooks.h"
#include "gameplay/play_screen.h"
#include "gameplay/song_setup.h"
#include "gameplay/song_state.h"
#include "gameplay/stage.h"
#include "persistence/theme.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/sound_system.h"
#include "tests/support/temp_dir.h"

#include <irrlicht.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fbz::test
{

// Records what a song queues for the match instead of sending it.
class RecordingMatchHooks : public MatchHooks
{
  public:
    bool connected() const override { return isConnected; }
    void handleReceivedMessages() override { ++messageHandlings; }
    void queueScoreReport(const ScoreRecord& record) override { scoreReports.push_back(record); }
    void queueCoopResult(std::uint8_t value) override { coopResults.push_back(value); }
    void queueFretEvent(std::uint8_t value) override { fretEvents.push_back(value); }

    bool isConnected = false;
    int messageHandlings = 0;
    std::vector<ScoreRecord> scoreReports;
    std::vector<std::uint8_t> coopResults;
    std::vector<std::uint8_t> fretEvents;
};

// A key going down or up at a time of the song (seconds of audio from its start).
struct ScriptedKey {
    double songTime;
    irr::EKEY_CODE key;
    bool down;
};

// Per frame of the song: the song clock, the time since the audio started as the game
// sees it, and the player stem's position straight from the sound system.
struct FrameSample {
    double songClock;
    bool audioRunning;
    double songTime;     // songClock minus the clock at the start of the audio
    double stemPosition; // seconds, read by the harness at the same frame
    double wallTime;     // seconds on the steady clock
};

// The stems of one song, written as short Ogg files into a temporary folder.
struct StemSet {
    double seconds = 2.0;
    bool player = true;
    bool song = true;
    bool other = true;
    bool drums = true;
};

// Key presses of a player who plays every chord of one instrument's list on time: frets
// change shortly before a strummed chord and the strum goes down at its time; a hammer-on
// after the first chord is played by the fret alone; sustains are held to their end.
std::vector<ScriptedKey> perfectScript(const Chart& chart, int instrument);

class PlayHarness;

// Escape going down and up, straight to the harness's in-game receiver.
void pressEscape(PlayHarness& harness);

// Plays songs as a player would, on the engine's null driver (or a real window under a
// virtual display) and OpenAL's null device: a real InGameEventReceiver gets scripted key
// events through the engine's event posting, at chosen song times.
class PlayHarness
{
  public:
    explicit PlayHarness(irr::video::E_DRIVER_TYPE driverType = irr::video::EDT_NULL,
                         irr::u32 width = 640, irr::u32 height = 480);
    ~PlayHarness();
    PlayHarness(const PlayHarness&) = delete;
    PlayHarness& operator=(const PlayHarness&) = delete;

    bool soundReady() const { return soundReady_; }

    Stage& addLocalStage(int instrument, bool lefthanded = false);
    Stage& addOtherStage(std::int32_t playerId, int instrument);

    // Writes the stems and opens them as the play phase would (missing ones stay unloaded).
    void makeStems(const StemSet& stems, bool playerIsBass = false);

    // Runs the song play loop with the script; the receiver is installed first.
    ScoreRecord* play(Chart& chart, double speedMultiplier = 1.0, bool cooperative = false,
                      bool connected = false, bool showPlayer2 = false);
    // Runs a practice of `loop` with the script: the stems of makeStems are opened again as
    // the loop's pieces at its speed, as the play phase does. The script's times are seconds
    // of the timer from the first pass's audio start; onFrame stops it (stopSong).
    ScoreRecord* practise(Chart& chart, const PracticeLoop& loop, double speedMultiplier = 1.0);

    // A click of a button with `id` as it reaches `target` from the GUI root; true when
    // `target` used it.
    bool clickButton(irr::IEventReceiver& target, irr::s32 id);

    std::vector<ScriptedKey> script;
    // Runs at every sustain tick of the song, before the scripted keys of that frame.
    std::function<void(PlayHarness&)> onFrame;
    // Runs at every frame's network tick, also while the song stands still under its menu.
    std::function<void(PlayHarness&)> onEveryFrame;

    irr::IrrlichtDevice* device = nullptr;
    Theme theme;
    PlayScreen screen;
    SongState song;
    RecordingMatchHooks match;
    std::unique_ptr<InGameEventReceiver> receiver;
    sound::System soundSystem;
    TempDir folder;
    std::unique_ptr<SoundStream> songStream, playerStem, otherStem, drumStream;
    std::string songPath, playerPath, otherPath, drumPath; // the stems' files
    std::vector<FrameSample> frames;
    // Per strum of the script: how far, in seconds, the nearest pending note was from the
    // strike line when the strum was posted, less how late the frame posted it (0 when the
    // highway and the song clock agree; positive when the note had not arrived yet).
    std::vector<double> strumOffsets;
    int matchLeaves = 0;          // "Leave match" chosen in the song's menu
    double audioStartClock = 0.0; // songClock when the audio started
    bool audioRunning = false;

  private:
    class ScriptReceiver;
    void prepareRun();
    SongSetup setupOf(Chart& chart, double speedMultiplier) const;
    void tick();
    void recordStrumOffset(double lateness);
    std::unique_ptr<ScriptReceiver> scriptReceiver_;
    std::size_t nextKey_ = 0;
    bool audioStarted_ = false; // the first audio of the run has started
    bool soundReady_ = false;
};

} // namespace fbz::test
