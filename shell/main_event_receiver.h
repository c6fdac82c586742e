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
    bool handJoystickToFocus(const irr::SEvent& event);

    Game& game;
    bool handingOnJoystick = false;
};

} // namespace fbz
