/*
 * Runs the game's own song loop under test control, with scripted keys in place of a player.
 * During a run the device delivers events to a ScriptReceiver; at each sustain tick it calls
 * tick(), which samples the clocks and posts the keys that are due, and those come back through
 * the same receiver to the game's. Stages and stems must be in place before play() or practise(),
 * which reset the run's records, hand raw pointers to the loop and return when it ends.
 * perfectScript() derives a script from a chart's notes.
 */
#include "tests/harness/play_harness.h"

#include "gameplay/play_song.h"
#include "gameplay/song_setup.h"
#include "tests/support/ogg_fixture.h"

#include "charts/chart.h"
#include "gameplay/note.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace fbz::test
{

// Sits in front of the game's receiver: at every sustain tick it posts the script's keys
// that are due, then passes everything on unchanged.
class PlayHarness::ScriptReceiver : public irr::IEventReceiver
{
  public:
    explicit ScriptReceiver(PlayHarness& harness) : harness_(harness) {}
    bool OnEvent(const irr::SEvent& event) override
    {
        // The tick runs before the event is forwarded, so keys due in this frame reach the game
        // ahead of its own handling of the same tick.
        if (event.EventType == irr::EET_USER_EVENT && event.UserEvent.UserData1 == kSustainTick)
            harness_.tick();
        if (event.EventType == irr::EET_USER_EVENT && event.UserEvent.UserData1 == kNetworkTick &&
            harness_.onEveryFrame)
            harness_.onEveryFrame(harness_);
        // Returning false without a game receiver lets the engine offer the event to its other
        // handlers.
        return harness_.receiver ? harness_.receiver->OnEvent(event) : false;
    }

  private:
    PlayHarness& harness_;
};

namespace
{

constexpr irr::EKEY_CODE kFretKeys[] = {irr::KEY_F1, irr::KEY_F2, irr::KEY_F3, irr::KEY_F4,
                                        irr::KEY_F5};
constexpr double kFretLead = 0.04;    // frets change this long before a strum
constexpr double kStrumLength = 0.03; // a strum stays down this long
constexpr double kHoldPast = 0.02;    // sustains are let go this long after their end
constexpr double kReleaseLag = 0.001; // frets go up this long after the others go down

} // namespace

// Walks the list chord by chord and emits key changes, not states. Notes of one chord must be
// adjacent and share a chordIndex.
std::vector<ScriptedKey> perfectScript(const Chart& chart, int instrument)
{
    std::vector<ScriptedKey> keys;
    const std::vector<ChartNote>& notes = chart.notes[instrument];
    // Frets down after the keys emitted so far; setFrets compares against it, so a fret shared by
    // two chords can stay down without a new press.
    bool held[5] = {};
    // Presses come at time and releases 1 ms later. Changing from fret 0 to fret 1 at 2.0 s gives
    // fret 1 down at 2.0 and fret 0 up at 2.001, so there is no moment between them without a
    // fret.
    auto setFrets = [&](double time, const bool wanted[5]) {
        for (int fret = 0; fret < 5; ++fret) {
            if (wanted[fret] && !held[fret])
                keys.push_back({time, kFretKeys[fret], true});
        }
        for (int fret = 0; fret < 5; ++fret) {
            if (!wanted[fret] && held[fret])
                keys.push_back({time + kReleaseLag, kFretKeys[fret], false});
            held[fret] = wanted[fret];
        }
    };
    for (std::size_t first = 0; first < notes.size();) {
        std::size_t last = first;
        bool frets[5] = {};
        double end = notes[first].end;
        while (last < notes.size() && notes[last].chordIndex == notes[first].chordIndex) {
            frets[notes[last].fret] = true;
            // A chord lasts until its longest note ends, so no sustain is cut short by a shorter
            // neighbour.
            end = std::max(end, notes[last].end);
            ++last;
        }
        const double time = notes[first].start;
        // The first chord is strummed even when marked as a hammer-on, as no earlier chord leads
        // into it.
        if (notes[first].hammerOn && first > 0) {
            setFrets(time, frets);
        } else {
            setFrets(time - kFretLead, frets);
            keys.push_back({time, irr::KEY_RETURN, true});
            keys.push_back({time + kStrumLength, irr::KEY_RETURN, false});
        }
        const bool none[5] = {};
        // After the last chord there is nothing to collide with, and end + 1.0 makes the test
        // below pass, so the frets do go up. For a chord ending at 1.0 s the release would finish
        // at 1.021 s: a next chord at 1.5 (frets at 1.46) leaves room for it, one at 1.05 (frets
        // at 1.01) does not, and setFrets then changes over directly.
        const double nextTime = last < notes.size() ? notes[last].start : end + 1.0;
        // The frets are let go only when that is over before the next chord's frets go
        // down; a release sorted after them would lift the next chord's fret.
        if (end + kHoldPast + kReleaseLag < nextTime - kFretLead)
            setFrets(end + kHoldPast, none);
        first = last;
    }
    // Keys are not pushed in time order: a strum at 1.0 s goes up at 1.03, yet the frets of a
    // chord at 1.05 go down at 1.01. tick() stops at the first key not yet due, so it needs sorted
    // times; a stable sort keeps keys of equal time in the order they were pushed.
    std::stable_sort(keys.begin(), keys.end(), [](const ScriptedKey& a, const ScriptedKey& b) {
        return a.songTime < b.songTime;
    });
    return keys;
}

PlayHarness::PlayHarness(irr::video::E_DRIVER_TYPE driverType, irr::u32 width, irr::u32 height)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = driverType;
    parameters.WindowSize = irr::core::dimension2d<irr::u32>(width, height);
    device = irr::createDeviceEx(parameters);
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    // The engine's virtual timer is shared by every device of the process; a test that
    // stopped it must not freeze the song clock here.
    irr::ITimer* timer = device->getTimer();
    // Stops nest in the engine's timer and one start() undoes one stop, hence the loop.
    while (timer->isStopped())
        timer->start();
    setThemeDefaults(theme);
    screen.device = device;
    screen.driver = device->getVideoDriver();
    screen.guiEnvironment = device->getGUIEnvironment();
    screen.sceneManager = device->getSceneManager();
    // Asks the driver for the size it really has, which need not be the size requested.
    const irr::core::dimension2d<irr::u32> size = screen.driver->getCurrentRenderTargetSize();
    screen.screenWidth = static_cast<std::int32_t>(size.Width);
    screen.screenHeight = static_cast<std::int32_t>(size.Height);
    screen.font = screen.guiEnvironment->getBuiltInFont();
    // The screen points at members of this object, as does the script receiver, so the harness has
    // to stay where it is; copying is deleted.
    screen.theme = &theme;
    screen.errorVolume = 0.3f;
    // A failed start does not stop the constructor; tests ask soundReady() before relying on
    // audio.
    soundReady_ =
        soundSystem.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate) == sound::kResultOk;
    screen.soundSystem = &soundSystem;
    scriptReceiver_ = std::make_unique<ScriptReceiver>(*this);
}

PlayHarness::~PlayHarness()
{
    // The device is detached from the receivers first, so nothing can reach them while they go.
    // The streams follow while the sound system, a member, still exists, and the device is dropped
    // last.
    device->setEventReceiver(nullptr);
    receiver.reset();
    songStream.reset();
    playerStem.reset();
    otherStem.reset();
    drumStream.reset();
    device->drop();
}

Stage& PlayHarness::addLocalStage(int instrument, bool lefthanded)
{
    irr::scene::ISceneManager* scene = screen.sceneManager;
    Stage* stage = new Stage(scene->getRootSceneNode(), scene, kLocalStageId, "Ana", screen.font,
                             &theme, instrument, lefthanded);
    // The scene's root holds its own reference, so the returned stage stays valid while it remains
    // in the scene.
    stage->drop();
    screen.localStage = stage;
    return *stage;
}

Stage& PlayHarness::addOtherStage(std::int32_t playerId, int instrument)
{
    irr::scene::ISceneManager* scene = screen.sceneManager;
    Stage* stage = new Stage(scene->getRootSceneNode(), scene, -1, "Other", screen.font, &theme,
                             instrument, false);
    stage->drop();
    // Uses the count before this stage is inserted: the first other stage stands at x = 1000, the
    // second at 2000, clear of one another.
    setStageX(*stage, 1000.0f * (screen.otherStages.size() + 1));
    screen.otherStages[playerId] = stage;
    return *stage;
}

void PlayHarness::makeStems(const StemSet& stems, bool playerIsBass)
{
    std::string rhythmPath, guitarPath;
    // Returns a stream object even for an absent stem, whose file is simply not written, so the
    // four pointers are never null after makeStems().
    auto open = [&](const char* name, bool present, double frequency, std::string& path) {
        auto stream = std::make_unique<SoundStream>(soundSystem);
        path = folder.file(name);
        if (present) {
            OggTone tone;
            tone.seconds = stems.seconds;
            tone.frequency = frequency;
            writeOgg(path, tone);
        }
        stream->open(path.c_str(), true);
        return stream;
    };
    std::unique_ptr<SoundStream> rhythm =
        open("rhythm.ogg", playerIsBass ? stems.player : stems.other, 110, rhythmPath);
    std::unique_ptr<SoundStream> guitar =
        open("guitar.ogg", playerIsBass ? stems.other : stems.player, 330, guitarPath);
    songStream = open("song.ogg", stems.song, 220, songPath);
    drumStream = open("drums.ogg", stems.drums, 60, drumPath);
    playerStem = playerIsBass ? std::move(rhythm) : std::move(guitar);
    otherStem = playerIsBass ? std::move(guitar) : std::move(rhythm);
    playerPath = playerIsBass ? rhythmPath : guitarPath;
    otherPath = playerIsBass ? guitarPath : rhythmPath;
}

// Calls the game's receiver directly, so it needs the one made by prepareRun(), for example from
// within onFrame.
void pressEscape(PlayHarness& harness)
{
    for (const bool down : {true, false}) {
        irr::SEvent event{};
        event.EventType = irr::EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = irr::KEY_ESCAPE;
        event.KeyInput.PressedDown = down;
        harness.receiver->OnEvent(event);
    }
}

bool PlayHarness::clickButton(irr::IEventReceiver& target, irr::s32 id)
{
    // The event carries a pointer to its button, so a real one is made and kept until target has
    // returned.
    irr::gui::IGUIButton* button =
        device->getGUIEnvironment()->addButton(irr::core::recti(0, 0, 10, 10), nullptr, id);
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    event.GUIEvent.Caller = button;
    const bool used = target.OnEvent(event);
    button->remove();
    return used;
}

// Gives every run a new game receiver and starts the script from its first key again. The script
// itself, matchLeaves and what match recorded are kept, so counts add up over several runs.
void PlayHarness::prepareRun()
{
    receiver =
        std::make_unique<InGameEventReceiver>(screen, song, match, [this] { ++matchLeaves; });
    // The device gets the script receiver, which looks up the game's receiver at each event.
    device->setEventReceiver(scriptReceiver_.get());
    nextKey_ = 0;
    frames.clear();
    strumOffsets.clear();
    audioRunning = false;
    audioStarted_ = false;
    audioStartClock = 0.0;
}

SongSetup PlayHarness::setupOf(Chart& chart, double speedMultiplier) const
{
    SongSetup setup;
    setup.chart = &chart;
    setup.song = songStream.get();
    setup.playerStem = playerStem.get();
    setup.otherStem = otherStem.get();
    setup.drums = drumStream.get();
    setup.speedMultiplier = speedMultiplier;
    return setup;
}

ScoreRecord* PlayHarness::play(Chart& chart, double speedMultiplier, bool cooperative,
                               bool connected, bool showPlayer2)
{
    match.isConnected = connected;
    prepareRun();
    SongSetup setup = setupOf(chart, speedMultiplier);
    setup.cooperative = cooperative;
    // Other players are shown only in a connected match, whatever the caller asks for.
    setup.showOthers = showPlayer2 && connected;
    return playSong(screen, song, setup);
}

ScoreRecord* PlayHarness::practise(Chart& chart, const PracticeLoop& loop, double speedMultiplier)
{
    match.isConnected = false;
    const std::pair<SoundStream*, const std::string*> stems[] = {{songStream.get(), &songPath},
                                                                 {playerStem.get(), &playerPath},
                                                                 {otherStem.get(), &otherPath},
                                                                 {drumStream.get(), &drumPath}};
    // Needs makeStems() first, as each stem is dereferenced. The same stream objects are opened
    // again with just the loop's piece, so a later play() of the whole song needs makeStems() once
    // more.
    for (const auto& [stem, path] : stems) {
        if (stem->loaded)
            stem->openStretched(path->c_str(), loop.startSeconds,
                                loop.endSeconds - loop.startSeconds, loop.speed);
    }
    prepareRun();
    return playPractice(screen, song, setupOf(chart, speedMultiplier), loop);
}

void PlayHarness::recordStrumOffset(double lateness)
{
    const Stage& stage = *screen.localStage;
    const Note* nearest = nullptr;
    double nearestDistance = 0.0;
    for (int fret = 0; fret < kFretCount; ++fret) {
        for (std::size_t i = 0; i < stage.noteLists[fret].size(); ++i) {
            const Note* note = stage.noteLists[fret][i];
            const double depth = note->getPosition().Z;
            const double distance = std::fabs(depth - kStrikeDepth);
            // noteLists and the highway's lanes are parallel: index i on a fret means the same
            // note in both. Notes already decided are passed over, or a note just hit could count
            // as the nearest.
            if (stage.highway.lanes[fret][i].status == NoteStatus::Pending &&
                (!nearest || distance < nearestDistance)) {
                nearest = note;
                nearestDistance = distance;
            }
        }
    }
    // With no pending note nothing is recorded, so strumOffsets can hold fewer values than the
    // script has strums.
    if (nearest) {
        const double speed = kStrikeDistance / nearest->travelTime; // highway units per second
        const double depth = nearest->getPosition().Z;
        // The lateness cancels the frame's delay: posted 0.01 s late, a note moving in step is
        // 0.01 s past the line, and -0.01 + 0.01 = 0.
        strumOffsets.push_back((depth - kStrikeDepth) / speed + lateness);
    }
}

// Without a playing player stem no key is posted; keys wait while the audio stands still.
void PlayHarness::tick()
{
    SoundStream* stem = song.playerStem;
    bool playing = false;
    if (stem && stem->sound)
        stem->channel.isPlaying(&playing);
    // The clock of the last frame before the audio is the audio's start on the song clock; a
    // practice's later passes go on counting from the first.
    if (!playing && !audioStarted_)
        audioStartClock = song.songClock;
    audioStarted_ = audioStarted_ || playing;
    audioRunning = playing;
    unsigned position = 0;
    if (playing)
        stem->channel.getPosition(&position, sound::kTimeUnitMs);
    const double songTime = song.songClock - audioStartClock;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Stored before onFrame runs, so the callback finds the current frame in frames.back().
    frames.push_back({song.songClock, playing, songTime, position / 1000.0, wall});
    if (onFrame)
        onFrame(*this);
    // One frame posts every key that has come due, in script order. Times below 0, such as the
    // frets 0.04 s before a chord at 0, go out in the first frame with audio.
    while (playing && nextKey_ < script.size() && script[nextKey_].songTime <= songTime) {
        // The event starts out uninitialised, so Char, Shift and Control are set by hand too.
        irr::SEvent event;
        event.EventType = irr::EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = script[nextKey_].key;
        event.KeyInput.PressedDown = script[nextKey_].down;
        event.KeyInput.Char = 0;
        event.KeyInput.Shift = false;
        event.KeyInput.Control = false;
        // Measured before posting: the engine delivers the key at once, and a hit would change the
        // note's pending status.
        if (event.KeyInput.Key == irr::KEY_RETURN && event.KeyInput.PressedDown)
            recordStrumOffset(songTime - script[nextKey_].songTime);
        device->postEventFromUser(event);
        ++nextKey_;
    }
}

} // namespace fbz::test
