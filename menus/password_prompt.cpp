/*
 * Builds the modal password question and finds its edit box again by id. No pointer to the box is
 * kept: whoever holds the returned window asks promptPasswordBox for it when the text is needed.
 */
#include "menus/password_prompt.h"

#include "menus/dialog_frame.h"
#include "menus/menu_ids.h"
#include "net/protocol.h"

namespace fbz
{

namespace
{

using irr::core::recti;

constexpr irr::s32 kWidth = 300;
constexpr irr::s32 kHeight = 125;
const recti kQuestion{10, 28, kWidth - 10, 58};
const recti kBox{10, 62, kWidth - 10, 82};
// Both buttons are 75 wide and placed from the right edge: Join spans 130 to 205 and Cancel 215 to
// 290.
const recti kJoinButton{kWidth - 170, 92, kWidth - 95, 115};
const recti kCancelButton{kWidth - 85, 92, kWidth - 10, 115};

} // namespace

irr::gui::IGUIWindow* openPasswordPrompt(irr::gui::IGUIEnvironment* environment,
                                         irr::gui::IGUIElement* menu, const std::wstring& server)
{
    irr::gui::IGUIWindow* prompt = environment->addWindow(
        centredIn(menu, kWidth, kHeight), true, L"Password", menu, menu_id::kPasswordPrompt);
    // Irrlicht's close button would remove the window without a Join or Cancel click for the menu
    // to answer.
    prompt->getCloseButton()->setVisible(false);
    const std::wstring question = L"The server " + server + L" needs a password to join:";
    environment->addStaticText(question.c_str(), kQuestion, false, true, prompt);
    irr::gui::IGUIEditBox* box =
        environment->addEditBox(L"", kBox, true, prompt, menu_id::kPasswordPromptBox);
    box->setMax(kPasswordFieldSize);
    box->setPasswordBox(true);
    environment->addButton(kJoinButton, prompt, menu_id::kPasswordJoin, L"Join");
    environment->addButton(kCancelButton, prompt, menu_id::kPasswordCancel, L"Cancel");
    // Typing goes straight into the box without a click first.
    environment->setFocus(box);
    return prompt;
}

irr::gui::IGUIEditBox* promptPasswordBox(irr::gui::IGUIWindow& prompt)
{
    return static_cast<irr::gui::IGUIEditBox*>(
        prompt.getElementFromId(menu_id::kPasswordPromptBox));
}

} // namespace fbz
