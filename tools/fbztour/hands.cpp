#include "tools/fbztour/hands.h"

#include <thread>

namespace fbz::tour
{
namespace
{

// The game's default keys: F1 to F5 for the frets, Return to strum.
constexpr const char* kFretKeys[] = {"F1", "F2", "F3", "F4", "F5"};
constexpr const char* kStrumKey = "Return";
constexpr int kFretCount = sizeof(kFretKeys) / sizeof(kFretKeys[0]);
// How long the strum key stays down: a frame or two of the game.
constexpr auto kStrumDown = std::chrono::milliseconds(30);

void setFrets(xdriver::XInput& keyboard, unsigned held, unsigned wanted)
{
    for (int fret = 0; fret < kFretCount; ++fret) {
        const unsigned bit = 1u << fret;
        if ((held & bit) != (wanted & bit))
            keyboard.key(kFretKeys[fret], (wanted & bit) != 0);
    }
}

} // namespace

void playActions(xdriver::XInput& keyboard, const std::vector<HandAction>& actions,
                 std::chrono::steady_clock::time_point songStart)
{
    unsigned held = 0;
    for (const HandAction& action : actions) {
        std::this_thread::sleep_until(
            songStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(action.seconds)));
        setFrets(keyboard, held, action.frets);
        held = action.frets;
        if (action.strum) {
            keyboard.key(kStrumKey, true);
            std::this_thread::sleep_for(kStrumDown);
            keyboard.key(kStrumKey, false);
        }
    }
    setFrets(keyboard, held, 0);
}

} // namespace fbz::tour
