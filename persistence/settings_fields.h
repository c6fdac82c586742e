#pragma once

#include <cstddef>

namespace fbz
{

// AxisDirection: one byte of GameSettings::joystickAxes, written as "7+" or "7-" (empty
// for none); an element of them all is only written when one of them is bound.
enum class SettingKind { Bool, Int, UInt, Float, Byte, Text, AxisDirection };

// One field of GameSettings: where it lives in the record, its default, and the element and
// attribute that hold it in config.xml.
struct SettingField {
    const char* element;   // nullptr: kept in memory only
    const char* attribute; // nullptr: kept in memory only
    SettingKind kind;
    std::size_t offset; // in GameSettings
    std::size_t width;  // bytes, NUL included for text
    double number;      // default of a numeric field
    const char* text;   // default of a text field
    // The field's element is only written when this text is longer than this many
    // characters (0: always written).
    std::size_t writtenWhenLongerThan;
};

// Every setting, stored ones in file order: elements in the order they are written, and
// within each element its attributes in order.
struct SettingFieldList {
    const SettingField* first;
    const SettingField* last;
    const SettingField* begin() const { return first; }
    const SettingField* end() const { return last; }
};
SettingFieldList settingFields();

} // namespace fbz
