#pragma once
// The internet server list: one row per game server the master server knows. "Update"
// fetches the list in a background thread; the result reaches the window only on the main
// thread. A double click on a row posts JoinListedServer.
#include "menus/dialog_frame.h"

#include <irrlicht.h>

#include <string>

namespace fbz
{

class GUIServerList : public irr::gui::IGUIElement
{
  public:
    GUIServerList(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent);
    ~GUIServerList() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    void addServerRow(const char* name, const char* players, const char* maxPlayers,
                      const char* version, const char* address);
    // The "Address" cell of the selected row (host:port), narrow; empty without a selection.
    std::string selectedAddress() const;
};

} // namespace fbz
