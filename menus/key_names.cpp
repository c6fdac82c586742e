/*
 * Builds names for key codes, joystick buttons and joystick axes. keyName tries the ranges whose
 * names can be computed first, then two tables, and ends with a numbered name, so no code is left
 * without a text.
 */
#include "menus/key_names.h"

#include <irrlicht.h>

namespace fbz
{
namespace
{

// One table row; the name points to a string literal and needs no freeing.
struct NamedKey {
    irr::EKEY_CODE code;
    const wchar_t* name;
};

// Keys whose name is no single character of their own.
constexpr NamedKey kNamedKeys[] = {
    {irr::KEY_BACK, L"Backspace"},
    {irr::KEY_TAB, L"Tab"},
    {irr::KEY_RETURN, L"Return"},
    {irr::KEY_SHIFT, L"Shift"},
    {irr::KEY_CONTROL, L"Control"},
    {irr::KEY_MENU, L"Alt"},
    {irr::KEY_PAUSE, L"Pause"},
    {irr::KEY_CAPITAL, L"Caps Lock"},
    {irr::KEY_ESCAPE, L"Escape"},
    {irr::KEY_SPACE, L"Space"},
    {irr::KEY_PRIOR, L"Page Up"},
    {irr::KEY_NEXT, L"Page Down"},
    {irr::KEY_END, L"End"},
    {irr::KEY_HOME, L"Home"},
    {irr::KEY_LEFT, L"Left"},
    {irr::KEY_UP, L"Up"},
    {irr::KEY_RIGHT, L"Right"},
    {irr::KEY_DOWN, L"Down"},
    {irr::KEY_PRINT, L"Print"},
    {irr::KEY_SNAPSHOT, L"Print Screen"},
    {irr::KEY_INSERT, L"Insert"},
    {irr::KEY_DELETE, L"Delete"},
    {irr::KEY_LWIN, L"Left Windows"},
    {irr::KEY_RWIN, L"Right Windows"},
    {irr::KEY_APPS, L"Menu"},
    {irr::KEY_MULTIPLY, L"Num *"},
    {irr::KEY_ADD, L"Num +"},
    {irr::KEY_SEPARATOR, L"Num ,"},
    {irr::KEY_SUBTRACT, L"Num -"},
    {irr::KEY_DECIMAL, L"Num ."},
    {irr::KEY_DIVIDE, L"Num /"},
    {irr::KEY_NUMLOCK, L"Num Lock"},
    {irr::KEY_SCROLL, L"Scroll Lock"},
    {irr::KEY_LSHIFT, L"Left Shift"},
    {irr::KEY_RSHIFT, L"Right Shift"},
    {irr::KEY_LCONTROL, L"Left Control"},
    {irr::KEY_RCONTROL, L"Right Control"},
    {irr::KEY_LMENU, L"Left Alt"},
    {irr::KEY_RMENU, L"Right Alt"},
    {irr::KEY_PLUS, L"="},
    {irr::KEY_COMMA, L","},
    {irr::KEY_MINUS, L"-"},
    {irr::KEY_PERIOD, L"."},
};

// The punctuation keys of a US keyboard that the engine has no names for.
constexpr NamedKey kOemKeys[] = {
    {static_cast<irr::EKEY_CODE>(0xBA), L";"},  {static_cast<irr::EKEY_CODE>(0xBF), L"/"},
    {static_cast<irr::EKEY_CODE>(0xC0), L"`"},  {static_cast<irr::EKEY_CODE>(0xDB), L"["},
    {static_cast<irr::EKEY_CODE>(0xDC), L"\\"}, {static_cast<irr::EKEY_CODE>(0xDD), L"]"},
    {static_cast<irr::EKEY_CODE>(0xDE), L"'"},
};

// The function key codes are contiguous, which makes this 24.
constexpr int kFunctionKeys = irr::KEY_F24 - irr::KEY_F1 + 1;

} // namespace

// Code 0 stands for no key and is answered before the lookups.
std::wstring keyName(std::uint8_t code)
{
    if (code == 0)
        return L"none";
    // The engine's codes for these keys equal the characters themselves, 0x41 being 'A', so the
    // code can be used directly as the text.
    if ((code >= irr::KEY_KEY_0 && code <= irr::KEY_KEY_9) ||
        (code >= irr::KEY_KEY_A && code <= irr::KEY_KEY_Z))
        return std::wstring(1, static_cast<wchar_t>(code));
    // The distance from F1 plus one is the number: a code 11 above KEY_F1 gives "F12".
    if (code >= irr::KEY_F1 && code < irr::KEY_F1 + kFunctionKeys)
        return L"F" + std::to_wstring(code - irr::KEY_F1 + 1);
    // The prefix tells the number pad's digits from those of the main row, which were named above.
    if (code >= irr::KEY_NUMPAD0 && code <= irr::KEY_NUMPAD9)
        return L"Num " + std::to_wstring(code - irr::KEY_NUMPAD0);
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code)
            return key.name;
    }
    // Searched by code like the first table, but kept apart because its codes are cast from plain
    // numbers.
    for (const NamedKey& key : kOemKeys) {
        if (key.code == code)
            return key.name;
    }
    // Code 7, found in neither table, becomes "Key 7".
    return L"Key " + std::to_wstring(code);
}

std::wstring joystickButtonName(std::uint32_t button)
{
    // The number is shown as passed in, so button 0 reads "Joystick button 0".
    return L"Joystick button " + std::to_wstring(button);
}

std::wstring joystickAxisName(std::uint32_t axis, bool positive)
{
    // The sign tells the two directions of an axis apart: axis 1 with positive false gives
    // "Joystick axis 1 -".
    return L"Joystick axis " + std::to_wstring(axis) + (positive ? L" +" : L" -");
}

} // namespace fbz
