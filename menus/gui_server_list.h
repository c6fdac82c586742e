#pragma once
// The internet server list: one row per game server the master server knows. "Update"
// fetches the list in a background thread; the result reaches the window only on the main
// thread. A double click on a row posts JoinListedServer.
#include "menus/dialog_frame.h"
#include "menus/server_list_retrieval.h"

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

    // A retrieval begins: "Updating..." on the disabled Update button, no rows.
    void showUpdating();
    // A retrieval ended (main thread): its rows and caption, and Update usable again.
    void showOutcome(const ServerListOutcome& outcome);

    irr::gui::IGUITable* table() const { return table_; }
    irr::gui::IGUIButton* updateButton() const { return updateButton_; }
    irr::gui::IGUIButton* advancedButton() const { return advancedButton_; }

  private:
    DialogDrag drag_;
    irr::gui::IGUITable* table_ = nullptr;
    irr::gui::IGUIButton* updateButton_ = nullptr;
    irr::gui::IGUIButton* advancedButton_ = nullptr;
};

} // namespace fbz
