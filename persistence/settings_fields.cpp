/*
 * Describes the settings record as one compile-time table, so that code walking it can default,
 * load and save a field without naming it. Small constexpr helpers build the rows, each giving a
 * member's offset and width, its kind, its default and its place in config.xml. A static_assert
 * checks the finished table against the record, and settingFields hands it out as a pointer range.
 * The order of the rows is the order of the file.
 */
#include "persistence/settings_fields.h"

#include "persistence/game_settings.h"

#include "net/protocol.h"

#include <cstdint>
#include <iterator>
#include <type_traits>

namespace fbz
{
namespace
{

// offsetof is only guaranteed for standard-layout types; a virtual function or a member of class
// type with its own constraints, such as a std::string, could end that guarantee.
static_assert(std::is_standard_layout_v<GameSettings>, "fields are found by offset");

constexpr std::size_t kJoystickKeys = offsetof(GameSettings, joystickKeys);
constexpr std::size_t kJoystickAxes = offsetof(GameSettings, joystickAxes);

// Expands to two arguments, offset and width, taken from the same member so that they cannot
// disagree. A function could not take a bare member name.
#define FBZ_AT(member) offsetof(GameSettings, member), sizeof(GameSettings::member)

constexpr SettingField flag(const char* element, const char* attribute, std::size_t offset,
                            std::size_t width, bool value)
{
    return {element, attribute, SettingKind::Bool, offset, width, value ? 1.0 : 0.0, nullptr, 0};
}
// A double holds every 32-bit integer exactly, so one default member serves the integer kinds as
// well as Float.
constexpr SettingField number(const char* element, const char* attribute, SettingKind kind,
                              std::size_t offset, std::size_t width, double value)
{
    return {element, attribute, kind, offset, width, value, nullptr, 0};
}
// The row keeps the pointer, so value must outlive the table, as a string literal does. With
// writtenAbove 3, the default "." of one character leaves its element unwritten.
constexpr SettingField text(const char* element, const char* attribute, std::size_t offset,
                            std::size_t width, const char* value, std::size_t writtenAbove = 0)
{
    return {element, attribute, SettingKind::Text, offset, width, 0.0, value, writtenAbove};
}
// The bindings are single bytes, so the index is added straight to the array's offset: strum1,
// index 5, lands at offset + 5. The same index picks the default, and one outside the array does
// not compile in a constant expression.
constexpr SettingField binding(const char* element, const char* attribute, std::size_t offset,
                               const std::uint8_t (&defaults)[kBindingCount], std::size_t index)
{
    return {element, attribute, SettingKind::Byte, offset + index, 1, double(defaults[index]),
            nullptr, 0};
}

constexpr SettingField axisBinding(const char* attribute, std::size_t index)
{
    return {"j_axes",
            attribute,
            SettingKind::AxisDirection,
            kJoystickAxes + index,
            1,
            double(kDefaultJoystickAxes[index]),
            nullptr,
            0};
}

constexpr std::size_t kKeys = offsetof(GameSettings, keys);
using K = SettingKind;

// Rows of one element must stay together and in attribute order. The binding indexes follow the
// order of GameSettings::keys, fret1 at 0 to quit at 7, and must agree across the three groups.
constexpr SettingField kFields[] = {
    flag("display", "vsync", FBZ_AT(vsync), false),
    flag("display", "fullscreen", FBZ_AT(fullscreen), false),
    number("display", "widthxheight", K::Int, FBZ_AT(videoMode), 0),
    number("display", "show_player2", K::Int, FBZ_AT(showPlayer2), 2),
    flag("settings", "stream", FBZ_AT(stream), true),
    flag("settings", "lefthanded", FBZ_AT(leftHanded), false),
    number("settings", "volume", K::Float, FBZ_AT(volume), 1.0),
    number("settings", "error_volume", K::Float, FBZ_AT(errorVolume), 0.1),
    text("settings", "name", FBZ_AT(playerName), "New_Player"),
    number("settings", "speed_multiplier", K::Float, FBZ_AT(speedMultiplier), 1.0),
    number("settings", "audio_delay", K::Int, FBZ_AT(audioDelayMs), 0),
    number("settings", "video_delay", K::Int, FBZ_AT(videoDelayMs), 0),
    text("net", "IP", FBZ_AT(serverAddress), "127.0.0.1"),
    // Its default is defaultMasterHost(), which setDefaults fills in.
    text("net", "masterserver", FBZ_AT(masterServer), ""),
    number("net", "mode", K::Int, FBZ_AT(netMode), 0),
    flag("server", "onlylan", FBZ_AT(lanOnly), true),
    number("server", "port", K::UInt, FBZ_AT(port), kDefaultPort),
    text("server", "servername", FBZ_AT(serverName), "FBZ Server"),
    number("server", "maxplayers", K::Int, FBZ_AT(maxPlayers), 4),
    binding("keys", "fret1", kKeys, kDefaultKeys, 0),
    binding("keys", "fret2", kKeys, kDefaultKeys, 1),
    binding("keys", "fret3", kKeys, kDefaultKeys, 2),
    binding("keys", "fret4", kKeys, kDefaultKeys, 3),
    binding("keys", "fret5", kKeys, kDefaultKeys, 4),
    binding("keys", "strum1", kKeys, kDefaultKeys, 5),
    binding("keys", "strum2", kKeys, kDefaultKeys, 6),
    binding("keys", "quit", kKeys, kDefaultKeys, 7),
    binding("j_keys", "fret1", kJoystickKeys, kDefaultJoystickKeys, 0),
    binding("j_keys", "fret2", kJoystickKeys, kDefaultJoystickKeys, 1),
    binding("j_keys", "fret3", kJoystickKeys, kDefaultJoystickKeys, 2),
    binding("j_keys", "fret4", kJoystickKeys, kDefaultJoystickKeys, 3),
    binding("j_keys", "fret5", kJoystickKeys, kDefaultJoystickKeys, 4),
    binding("j_keys", "strum1", kJoystickKeys, kDefaultJoystickKeys, 5),
    binding("j_keys", "strum2", kJoystickKeys, kDefaultJoystickKeys, 6),
    binding("j_keys", "quit", kJoystickKeys, kDefaultJoystickKeys, 7),
    // Files from before axis directions could be bound have no j_axes: none is bound then.
    axisBinding("fret1", 0), axisBinding("fret2", 1), axisBinding("fret3", 2),
    axisBinding("fret4", 3), axisBinding("fret5", 4), axisBinding("strum1", 5),
    axisBinding("strum2", 6), axisBinding("quit", 7),
    // A bare drive or other path of three characters or fewer is never written back.
    text("music", "dir", FBZ_AT(songsDirectory), ".", 3),
    text(nullptr, nullptr, FBZ_AT(songDirectory), "."),
    number(nullptr, nullptr, K::Int, FBZ_AT(difficulty), 0),
    number(nullptr, nullptr, K::Int, FBZ_AT(instrument), 0),
    // joystickButtons is no setting: start-up finds it, and defaults keep it.
};

#undef FBZ_AT

constexpr std::size_t widthOf(SettingKind kind)
{
    switch (kind) {
    case K::Bool:
        return sizeof(bool);
    case K::Int:
        return sizeof(std::int32_t);
    case K::UInt:
        return sizeof(std::uint32_t);
    case K::Float:
        return sizeof(float);
    case K::Byte:
    case K::AxisDirection:
        return 1;
    case K::Text:
        return 0;
    }
    // Reached only by a kind without a case above. Width 0 then fails the check below for any row
    // using it.
    return 0;
}

// Runs at compile time over the whole table. It compares sizes, so the choice between Int, UInt
// and Float for a four-byte member rests on the row itself. Text is exempt because its width is
// that of its own array.
constexpr bool fieldsMatchRecord()
{
    for (const SettingField& field : kFields) {
        if (field.kind != K::Text && field.width != widthOf(field.kind))
            return false;
        if (field.offset + field.width > sizeof(GameSettings))
            return false;
    }
    return true;
}
static_assert(fieldsMatchRecord(), "a field's kind does not match its member");

} // namespace

// The range points into static storage: it stays valid for the whole run and nobody has to free
// it.
SettingFieldList settingFields()
{
    return {std::begin(kFields), std::end(kFields)};
}

} // namespace fbz
