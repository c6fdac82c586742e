#pragma once

#include <irrlicht.h>

namespace fbz
{

struct Game;

// The receiver installed while menus are shown: it carries out the commands the menu
// windows post as user events.
class MainEventReceiver : public irr::IEventReceiver
{
  public:
    explicit MainEventReceiver(Game& game);
    bool OnEvent(const irr::SEvent& event) override;

  private:
    Game& game;
};

// Command codes of the menu windows, carried as the first user datum of a user event.
enum MenuCommand : irr::s32 {
    Quit = 5,
    SaveSettings = 13,
};

} // namespace fbz
