#pragma once

#include "persistence/action_input.h"

#include <irrlicht.h>

#include <functional>

namespace fbz
{

class MatchHooks;
struct GameSettings;
struct PlayScreen;
struct SongState;

// User event codes the song play loop posts every frame, as the first user datum.
constexpr irr::s32 kSustainTick = 11;
constexpr irr::s32 kNetworkTick = 12;
// Seconds of song time between two periodic score reports.
constexpr double kScoreReportInterval = 0.05;

// The event receiver while a song plays: keyboard and joystick become the eight actions,
// which start the judgements; the play loop's two per-frame events run the sustain pass and
// the network. Main thread only (events come from the engine's message pump and from the
// play loop's own posts).
class InGameEventReceiver : public irr::IEventReceiver
{
  public:
    // The quit action going up opens the song's pause menu (song.pause), and again
    // resumes; leaveMatch runs when the player leaves the match from that menu.
    InGameEventReceiver(PlayScreen& screen, SongState& song, MatchHooks& match,
                        std::function<void()> leaveMatch);

    // Copies the key and joystick bindings of the settings.
    void applyBindings(const GameSettings& settings);

    // True when the event was used: both per-frame events, the pause menu's buttons, and every
    // key or joystick event (an axis motion of the joystick reader too) that changed a bound
    // action. While the pause menu is open, and through the count-in after it, the bound keys
    // keep their held state but play nothing, and only the quit action is used: the menu's
    // buttons get the other keys.
    bool OnEvent(const irr::SEvent& event) override;

    ActionInput input;
    double lastReportClock = 0.0; // song clock of the last periodic score report

  private:
    bool onUserEvent(irr::s32 code);
    bool onPauseButton(irr::s32 id);
    void togglePauseMenu();
    bool onAxisMotion(int axis, int value);
    bool songStandsStill() const;
    std::uint8_t sustainedFrets() const;
    void showPressedFrets(std::uint8_t heldChanged);
    bool actOn(int action);
    void actOnFret(int fret);
    void actOnStrum(int action);

    PlayScreen& screen_;
    SongState& song_;
    MatchHooks& match_;
    std::function<void()> leaveMatch_;
};

} // namespace fbz
