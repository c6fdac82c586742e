#pragma once
// The question the game asks when a server from the server list refused its password: a
// modal window over the menu with the server's address, a password box shown as stars, and
// "Join" and "Cancel". The main menu answers the buttons (menu_id::kPasswordJoin and
// kPasswordCancel, and Enter in the box).
#include <irrlicht.h>

#include <string>

namespace fbz
{

// Opens the question centred in `menu`; the returned window is the prompt (its modal screen
// is its parent).
irr::gui::IGUIWindow* openPasswordPrompt(irr::gui::IGUIEnvironment* environment,
                                         irr::gui::IGUIElement* menu, const std::wstring& server);

// The prompt's password box.
irr::gui::IGUIEditBox* promptPasswordBox(irr::gui::IGUIWindow& prompt);

} // namespace fbz
