#pragma once
// The menu over a running song: "Resume", "Restart" and "Quit song" when playing alone (the
// song stands still meanwhile), "Resume" and "Leave match" in a match (the song runs on).
// After Resume it shows the count-in over the still highway.
#include "gameplay/song_pause.h"

#include <irrlicht.h>

namespace fbz
{

// Element ids of the menu's buttons; their clicks reach the in-game receiver.
constexpr irr::s32 kPauseResumeId = 81;
constexpr irr::s32 kPauseRestartId = 82;
constexpr irr::s32 kPauseQuitId = 83; // "Quit song" alone, "Leave match" in a match

class PauseMenu : public irr::gui::IGUIElement
{
  public:
    // Over the whole of `parent`, hidden. `countInFont` draws the count-in's numbers, which
    // follow the timer's real time.
    PauseMenu(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent, bool alone,
              const SongPause& pause, irr::gui::IGUIFont* countInFont, irr::ITimer* timer);

    // The window while the menu is open, the count-in while it runs.
    void draw() override;

    // Follows the pause, once a frame before the GUI is drawn: shown while the menu is open
    // or the count-in runs; the Resume button takes the focus when the menu opens.
    void follow();

    irr::gui::IGUIButton* resumeButton() const { return resume_; }
    irr::gui::IGUIButton* restartButton() const { return restart_; }
    irr::gui::IGUIButton* quitButton() const { return quit_; }
    irr::gui::IGUIElement* window() const { return window_; }

  private:
    const SongPause& pause_;
    irr::gui::IGUIFont* countInFont_;
    irr::ITimer* timer_;
    irr::gui::IGUIElement* window_ = nullptr;
    irr::gui::IGUIButton* resume_ = nullptr;
    irr::gui::IGUIButton* restart_ = nullptr; // alone only
    irr::gui::IGUIButton* quit_ = nullptr;
    bool wasOpen_ = false;
};

} // namespace fbz
