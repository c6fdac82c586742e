// The names the controls dialog shows for keys, joystick buttons and axis directions.
#include "menus/key_names.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

namespace fbz
{
namespace
{

TEST(KeyNames, KeysAreNamedByTheirLabels)
{
    // Code 0 stands for no key and reads "none". A code without a label falls back to "Key" and
    // its decimal number, so 0xFF becomes "Key 255" and 0x07 "Key 7".
    const struct {
        std::uint8_t code;
        const wchar_t* name;
    } cases[] = {
        {irr::KEY_F1, L"F1"},
        {irr::KEY_F5, L"F5"},
        {irr::KEY_F24, L"F24"},
        {irr::KEY_RETURN, L"Return"},
        {irr::KEY_SHIFT, L"Shift"},
        {irr::KEY_ESCAPE, L"Escape"},
        {irr::KEY_KEY_A, L"A"},
        {irr::KEY_KEY_Z, L"Z"},
        {irr::KEY_KEY_0, L"0"},
        {irr::KEY_SPACE, L"Space"},
        {irr::KEY_LSHIFT, L"Left Shift"},
        {irr::KEY_RMENU, L"Right Alt"},
        {irr::KEY_NUMPAD5, L"Num 5"},
        {irr::KEY_UP, L"Up"},
        {irr::KEY_MINUS, L"-"},
        {0xBA, L";"},
        {0, L"none"},
        {0xFF, L"Key 255"},
        {0x07, L"Key 7"},
    };
    // The cast makes a failure print the code as a number; a std::uint8_t would be printed as a
    // character.
    for (const auto& c : cases)
        EXPECT_EQ(keyName(c.code), c.name) << int{c.code};
}

TEST(KeyNames, JoystickButtonsAndAxesAreNamedByTheirNumbers)
{
    EXPECT_EQ(joystickButtonName(3), L"Joystick button 3");
    // True gives the plus sign and false the minus sign, the same signs the dialog shows in its
    // boxes.
    EXPECT_EQ(joystickAxisName(7, true), L"Joystick axis 7 +");
    EXPECT_EQ(joystickAxisName(7, false), L"Joystick axis 7 -");
}

} // namespace
} // namespace fbz
