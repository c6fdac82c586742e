#include "menus/gui_controls_dialog.h"

#include "menus/key_names.h"
#include "persistence/action_input.h"
#include "platform/log/log_sink.h"

#include <cstdlib>
#include <cwchar>
#include <string>

namespace fbz
{
namespace
{

using irr::core::recti;

constexpr irr::s32 kDialogId = 0;
constexpr irr::s32 kBuiltWidth = 350;
constexpr irr::s32 kBuiltHeight = 250;
// Rows of label and box, 20 pixels apart, from the first row's top.
constexpr irr::s32 kFirstBoxTop = 30;
constexpr irr::s32 kRowStep = 20;
constexpr irr::s32 kLabelDrop = 2; // a label sits 2 pixels below its box
constexpr irr::s32 kRowHeight = 18;
// The binding's name, right of its box.
constexpr irr::s32 kNameLeft = 162;
constexpr irr::s32 kNameRight = 268;
// The engine reports the state of 32 buttons of a joystick.
constexpr irr::u32 kVisibleJoystickButtons = 32;

const wchar_t* const kLabels[kBindingCount] = {L"Fret 1: ", L"Fret 2: ",  L"Fret 3: ",  L"Fret 4: ",
                                               L"Fret 5: ", L"Strum 1: ", L"Strum 2: ", L"Stop: "};
const wchar_t* const kPressKey = L"<press key>";

std::wstring decimal(irr::u32 value)
{
    return std::to_wstring(value);
}

} // namespace

std::uint8_t bindingFromText(const wchar_t* text)
{
    if (text == nullptr)
        return 0;
    std::size_t at = 0;
    bool negative = false;
    if (text[at] == L'-' || text[at] == L'+') {
        negative = text[at] == L'-';
        ++at;
    }
    std::uint32_t value = 0; // wraps like the byte it becomes
    for (; text[at] >= L'0' && text[at] <= L'9'; ++at)
        value = value * 10u + static_cast<std::uint32_t>(text[at] - L'0');
    if (negative)
        value = 0u - value;
    return static_cast<std::uint8_t>(value);
}

GUIControlsDialog::GUIControlsDialog(irr::gui::IGUIEnvironment* environment,
                                     irr::gui::IGUIElement* parent)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, kDialogId,
                  centredIn(parent, kBuiltWidth, kBuiltHeight))
{
    setText(L"Controls");
    for (std::size_t row = 0; row < kBindingCount; ++row) {
        const irr::s32 top = kFirstBoxTop + static_cast<irr::s32>(row) * kRowStep;
        environment->addStaticText(kLabels[row],
                                   recti(10, top + kLabelDrop, 100, top + kLabelDrop + kRowHeight),
                                   false, true, this, -1);
        irr::gui::IGUIEditBox* box =
            environment->addEditBox(L"", recti(70, top, 155, top + kRowHeight), true, this, -1);
        // The player cannot type into a box; a click still focuses it and starts a capture.
        box->setEnabled(false);
        boxes_[row] = box;
        names_[row] = environment->addStaticText(
            L"", recti(kNameLeft, top + kLabelDrop, kNameRight, top + kLabelDrop + kRowHeight),
            false, false, this, -1);
    }
    setButton_ = environment->addButton(recti(10, 195, 85, 215), this, -1, L"Set");
    setVisible(false);
}

GUIControlsDialog::~GUIControlsDialog() = default;

void GUIControlsDialog::setSettings(GameSettings* settings)
{
    settings_ = settings;
    if (settings_ == nullptr)
        return;
    for (std::size_t i = 0; i < kBindingCount; ++i) {
        boxes_[i]->setText(decimal(settings_->keys[i]).c_str());
        kinds_[i] = Captured::Key;
        showName(i);
    }
}

// A box waiting for its key has no name yet; a box typed into by hand shows the key its
// number stands for.
void GUIControlsDialog::showName(std::size_t row)
{
    const wchar_t* text = boxes_[row]->getText();
    if (captureTarget_ == boxes_[row] && capturing_) {
        names_[row]->setText(L"");
        return;
    }
    const std::uint8_t value = bindingFromText(text);
    const std::uint8_t direction = axisDirections_[row];
    switch (kinds_[row]) {
    case Captured::Key:
        names_[row]->setText(keyName(value).c_str());
        break;
    case Captured::JoystickButton:
        names_[row]->setText(joystickButtonName(value).c_str());
        break;
    case Captured::JoystickAxis:
        names_[row]->setText(
            joystickAxisName(boundAxis(direction), boundTowardsPositive(direction)).c_str());
        break;
    }
}

void GUIControlsDialog::storeBindings()
{
    if (settings_ == nullptr) {
        consoleLog().write(LogStream::Output, "ERROR: game settings struct not initialized");
        return;
    }
    // A joystick button or axis direction is the action's joystick binding: as a key code it
    // would bind some other key and lose the action's own. An action has one joystick binding,
    // so a captured axis direction unbinds its button (or the axis of strum 2) and a captured
    // button its axis direction: a guitar's other axes then strum nothing.
    for (std::size_t i = 0; i < kBindingCount; ++i) {
        const std::uint8_t value = bindingFromText(boxes_[i]->getText());
        switch (kinds_[i]) {
        case Captured::Key:
            settings_->keys[i] = value;
            break;
        case Captured::JoystickButton:
            settings_->joystickKeys[i] = value;
            settings_->joystickAxes[i] = kNoAxisDirection;
            break;
        case Captured::JoystickAxis:
            settings_->joystickKeys[i] = kNoJoystickBinding;
            settings_->joystickAxes[i] = axisDirections_[i];
            break;
        }
    }
}

void GUIControlsDialog::draw()
{
    drawDialogFrame(*this, Environment);
}

bool GUIControlsDialog::OnEvent(const irr::SEvent& event)
{
    switch (event.EventType) {
    case irr::EET_GUI_EVENT:
        onGuiEvent(event.GUIEvent);
        return passOn(event);
    case irr::EET_MOUSE_INPUT_EVENT:
        if (drag_.handleMouse(*this, Environment, event.MouseInput))
            return true;
        return passOn(event);
    case irr::EET_KEY_INPUT_EVENT:
        return onKey(event.KeyInput);
    case irr::EET_JOYSTICK_INPUT_EVENT:
        if (!capturing_)
            return true;
        if (onJoystick(event.JoystickEvent))
            return true;
        return passOn(event);
    default: {
        AxisMotion motion;
        if (readAxisMotion(event, motion)) {
            onAxisMotion(motion);
            return true;
        }
        return passOn(event);
    }
    }
}

bool GUIControlsDialog::onGuiEvent(const irr::SEvent::SGUIEvent& event)
{
    switch (event.EventType) {
    case irr::gui::EGET_ELEMENT_FOCUS_LOST:
        drag_.stop();
        break;
    case irr::gui::EGET_ELEMENT_FOCUSED:
        if (event.Caller != nullptr && event.Caller->getType() == irr::gui::EGUIET_EDIT_BOX)
            capture(static_cast<irr::gui::IGUIEditBox*>(event.Caller));
        break;
    case irr::gui::EGET_BUTTON_CLICKED:
        setVisible(false);
        storeBindings();
        break;
    default:
        break;
    }
    return false;
}

void GUIControlsDialog::capture(irr::gui::IGUIEditBox* box)
{
    captureTarget_ = box;
    capturing_ = true;
    box->setText(kPressKey);
    for (std::size_t row = 0; row < kBindingCount; ++row) {
        if (boxes_[row] == box)
            names_[row]->setText(L"");
    }
}

void GUIControlsDialog::finishCapture(const std::wstring& shown, Captured kind,
                                      std::uint8_t direction)
{
    capturing_ = false;
    if (captureTarget_ == nullptr)
        return;
    captureTarget_->setText(shown.c_str());
    for (std::size_t row = 0; row < kBindingCount; ++row) {
        if (boxes_[row] == captureTarget_) {
            kinds_[row] = kind;
            axisDirections_[row] = direction;
            showName(row);
        }
    }
}

// Axis motions are swallowed like joystick reports; while capturing, an axis that crosses
// half its range towards one end binds that axis and direction (the box shows it the way
// config.xml writes it, "7+" or "7-").
void GUIControlsDialog::onAxisMotion(const AxisMotion& motion)
{
    if (motion.axis >= kJoystickAxisLimit)
        return;
    const int before = axisValues_[motion.axis];
    axisValues_[motion.axis] = motion.value;
    const bool positive = motion.value > 0;
    const int reach = std::abs(int{motion.value});
    const int reachBefore = positive ? before : -before;
    if (capturing_ && reach > kAxisDirectionPress && reachBefore <= kAxisDirectionPress)
        finishCapture(decimal(motion.axis) + (positive ? L"+" : L"-"), Captured::JoystickAxis,
                      axisDirection(motion.axis, positive));
}

bool GUIControlsDialog::onKey(const irr::SEvent::SKeyInput& key)
{
    // The key-down ends the capture, so the key-up that follows changes nothing.
    if (capturing_ && key.PressedDown)
        finishCapture(decimal(static_cast<irr::u32>(key.Key)), Captured::Key);
    return true;
}

bool GUIControlsDialog::onJoystick(const irr::SEvent::SJoystickEvent& joystick)
{
    const irr::u32 count = settings_ != nullptr ? settings_->joystickButtons : 0;
    for (irr::u32 button = 0; button < count && button < kVisibleJoystickButtons; ++button) {
        if (joystick.IsButtonPressed(button)) {
            // "test" marks a captured button in the output, as the main menu marks every
            // joystick event: kept on purpose, it shows the button reached the dialog.
            consoleLog().write(LogStream::Output, "test");
            finishCapture(decimal(button), Captured::JoystickButton);
            return true;
        }
    }
    return false;
}

bool GUIControlsDialog::passOn(const irr::SEvent& event)
{
    return Parent != nullptr && Parent->OnEvent(event);
}

} // namespace fbz
