/*
 * Fills, loads and saves the settings by walking the table from settingFields, whose rows name a
 * value's kind, its place in GameSettings and its XML element and attribute. Loading hands each
 * XML element to the rows with that element name, so a value whose element is absent keeps what it
 * held before. Saving gathers neighbouring rows with the same element name into one element. The
 * kind of a row selects the conversion in both directions, so a new kind needs a case in
 * formatValue, readAttribute and setDefaults.
 */
#include "persistence/game_settings.h"

#include "persistence/code_page_text.h"
#include "persistence/settings_fields.h"
#include "persistence/xml_element_reader.h"
#include "platform/master_host/master_host.h"

#include <irrlicht.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace fbz
{
namespace
{

// Reaches a value through its byte offset. T must be the type actually stored there, since nothing
// checks it: a row with the wrong kind would read or overwrite neighbouring bytes. For text, T is
// char and the result is the first character of the array.
template <class T> T& fieldIn(GameSettings& settings, const SettingField& field)
{
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&settings) + field.offset);
}

template <class T> const T& fieldIn(const GameSettings& settings, const SettingField& field)
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(&settings) +
                                       field.offset);
}

bool sameElement(const SettingField& a, const SettingField& b)
{
    // A row without an element name matches no other row, not even another such row, and strcmp
    // never receives a null pointer.
    return a.element != nullptr && b.element != nullptr && std::strcmp(a.element, b.element) == 0;
}

// "%0.6f" with a point as decimal separator whatever the process locale, because the
// engine's float parser reads only a point.
irr::core::stringw formatFloat(float value)
{
    // The longest float has a sign, 39 digits, a point and 6 decimals, 47 characters in all, so
    // the conversion cannot run out of room. The terminator is added by hand because to_chars
    // writes none.
    char text[64];
    auto result =
        std::to_chars(text, text + sizeof(text) - 1, double(value), std::chars_format::fixed, 6);
    *result.ptr = '\0';
    return irr::core::stringw(text);
}

// "7+" / "7-", empty for none.
irr::core::stringw formatAxisDirection(std::uint8_t direction)
{
    // The empty text has no digits, so parseAxisDirection turns it back into kNoAxisDirection when
    // the file is loaded.
    if (direction == kNoAxisDirection)
        return irr::core::stringw();
    char text[8];
    std::snprintf(text, sizeof(text), "%u%c", boundAxis(direction),
                  boundTowardsPositive(direction) ? '+' : '-');
    return irr::core::stringw(text);
}

// An axis number and a sign, nothing else; anything else binds no axis.
std::uint8_t parseAxisDirection(const wchar_t* text)
{
    if (text == nullptr)
        return kNoAxisDirection;
    unsigned axis = 0;
    std::size_t digits = 0;
    for (; text[digits] >= L'0' && text[digits] <= L'9'; ++digits) {
        axis = axis * 10 + static_cast<unsigned>(text[digits] - L'0');
        // Tested after each digit, so a long run of digits is refused before the number can
        // overflow.
        if (axis > kMaxBoundAxis)
            return kNoAxisDirection;
    }
    const wchar_t sign = text[digits];
    // Refuses "7" for its missing sign, "+" for its missing number and "7+x" for what follows. The
    // character after the sign is read only once a sign was found, so never beyond the terminator.
    if (digits == 0 || (sign != L'+' && sign != L'-') || text[digits + 1] != L'\0')
        return kNoAxisDirection;
    return axisDirection(axis, sign == L'+');
}

irr::core::stringw formatValue(const GameSettings& settings, const SettingField& field)
{
    char text[32];
    switch (field.kind) {
    case SettingKind::Bool:
        return fieldIn<bool>(settings, field) ? L"1" : L"0";
    case SettingKind::Int:
        std::snprintf(text, sizeof(text), "%d", int(fieldIn<std::int32_t>(settings, field)));
        return irr::core::stringw(text);
    case SettingKind::UInt:
        std::snprintf(text, sizeof(text), "%u", unsigned(fieldIn<std::uint32_t>(settings, field)));
        return irr::core::stringw(text);
    case SettingKind::Byte:
        std::snprintf(text, sizeof(text), "%u", unsigned(fieldIn<std::uint8_t>(settings, field)));
        return irr::core::stringw(text);
    case SettingKind::AxisDirection:
        return formatAxisDirection(fieldIn<std::uint8_t>(settings, field));
    case SettingKind::Float:
        return formatFloat(fieldIn<float>(settings, field));
    case SettingKind::Text:
        // The field holds text in the user's code page, which toWide converts for the writer;
        // readAttribute makes the reverse conversion with toMultibyte.
        return irr::core::stringw(toWide(&fieldIn<char>(settings, field)).c_str());
    }
    return irr::core::stringw();
}

void readAttribute(const XmlElement& element, GameSettings& settings, const SettingField& field)
{
    switch (field.kind) {
    case SettingKind::Bool:
        fieldIn<bool>(settings, field) = element.attributeAsInt(field.attribute) != 0;
        return;
    case SettingKind::Int:
        fieldIn<std::int32_t>(settings, field) = element.attributeAsInt(field.attribute);
        return;
    // A negative number wraps around on the cast: -1 is stored as 4294967295.
    case SettingKind::UInt:
        fieldIn<std::uint32_t>(settings, field) =
            static_cast<std::uint32_t>(element.attributeAsInt(field.attribute));
        return;
    case SettingKind::Byte:
        // "254" and "-2" both store 254.
        fieldIn<std::uint8_t>(settings, field) =
            static_cast<std::uint8_t>(element.attributeAsInt(field.attribute) & 0xff);
        return;
    case SettingKind::AxisDirection:
        fieldIn<std::uint8_t>(settings, field) =
            parseAxisDirection(element.attribute(field.attribute));
        return;
    case SettingKind::Float:
        fieldIn<float>(settings, field) = element.attributeAsFloat(field.attribute);
        return;
    case SettingKind::Text:
        // An attribute that is missing leaves the present text alone. A text too long for the
        // field is cut to its width, terminator included.
        if (const wchar_t* value = element.attribute(field.attribute))
            toMultibyte(value, &fieldIn<char>(settings, field), field.width);
        return;
    }
}

void readElement(const XmlElement& element, GameSettings& settings)
{
    // Goes through all rows without stopping at a match, because one element carries the
    // attributes of several rows. If an element occurs twice in the file, the later one is read
    // over the earlier.
    for (const SettingField& field : settingFields()) {
        if (field.element != nullptr && element.name == irr::core::stringw(field.element).c_str())
            readAttribute(element, settings, field);
    }
}

bool elementWanted(const GameSettings& settings, const SettingField* first,
                   const SettingField* last)
{
    bool axisBound = false;
    for (const SettingField* field = first; field != last; ++field) {
        // A limit of 0 sets no condition. Otherwise a text no longer than the limit suppresses the
        // whole element with its other attributes: with a limit of 3, a text of 3 bytes does so
        // and one of 4 does not. The bytes are read as a string, so only a text row may have a
        // limit.
        if (field->writtenWhenLongerThan > 0 &&
            std::strlen(&fieldIn<char>(settings, *field)) <= field->writtenWhenLongerThan)
            return false;
        // One bound direction is enough to write the element; its unbound directions then appear
        // as empty attributes. The first row's kind decides whether this rule applies to the group
        // at all.
        if (field->kind == SettingKind::AxisDirection &&
            fieldIn<std::uint8_t>(settings, *field) != kNoAxisDirection)
            axisBound = true;
    }
    // Without an axis direction bound, the file stays as files before them were.
    return first->kind != SettingKind::AxisDirection || axisBound;
}

void writeElement(irr::io::IXMLWriter& writer, const GameSettings& settings,
                  const SettingField* first, const SettingField* last)
{
    // The two arrays run in parallel: the value at an index belongs to the attribute name at the
    // same index, so they must be filled together.
    irr::core::array<irr::core::stringw> names;
    irr::core::array<irr::core::stringw> values;
    for (const SettingField* field = first; field != last; ++field) {
        names.push_back(irr::core::stringw(field->attribute));
        values.push_back(formatValue(settings, *field));
    }
    writer.writeElement(irr::core::stringw(first->element).c_str(), true, names, values);
    writer.writeLineBreak();
}

} // namespace

void setDefaults(GameSettings& settings)
{
    for (const SettingField& field : settingFields()) {
        switch (field.kind) {
        case SettingKind::Bool:
            fieldIn<bool>(settings, field) = field.number != 0.0;
            break;
        case SettingKind::Int:
            fieldIn<std::int32_t>(settings, field) = static_cast<std::int32_t>(field.number);
            break;
        case SettingKind::UInt:
            fieldIn<std::uint32_t>(settings, field) = static_cast<std::uint32_t>(field.number);
            break;
        case SettingKind::Byte:
        case SettingKind::AxisDirection:
            fieldIn<std::uint8_t>(settings, field) = static_cast<std::uint8_t>(field.number);
            break;
        case SettingKind::Float:
            fieldIn<float>(settings, field) = static_cast<float>(field.number);
            break;
        case SettingKind::Text:
            // Clears the bytes behind the terminator as well, so nothing of a longer earlier text
            // stays in the field.
            std::memset(&fieldIn<char>(settings, field), 0, field.width);
            copyToField(field.text, &fieldIn<char>(settings, field), field.width);
            break;
        }
    }
    // The master server's default comes from defaultMasterHost. It is set after the loop, so a
    // table row for the same field could not overwrite it.
    copyToField(defaultMasterHost().c_str(), settings.masterServer, sizeof(settings.masterServer));
}

std::int32_t clampTimingDelay(std::int32_t delayMs)
{
    return std::clamp(delayMs, kMinTimingDelayMs, kMaxTimingDelayMs);
}

void loadSettings(irr::IrrlichtDevice* device, GameSettings& settings, const char* path)
{
    const bool opened =
        device != nullptr &&
        readXmlElements(device->getFileSystem(), path,
                        [&settings](const XmlElement& element) { readElement(element, settings); });
    // A missing device and a file that could not be read end alike: a line on standard output, and
    // no clamping of the delays the settings already hold.
    if (!opened) {
        std::fputs("Couldn't load settings.\n", stdout);
        return;
    }
    // The file may contain any integer, so the delays are brought into range only after all
    // elements have been read.
    settings.audioDelayMs = clampTimingDelay(settings.audioDelayMs);
    settings.videoDelayMs = clampTimingDelay(settings.videoDelayMs);
}

// Without a device or a writer it returns silently; the caller gets no sign that nothing was
// saved.
void saveSettings(irr::IrrlichtDevice* device, const char* path, const GameSettings& settings)
{
    if (device == nullptr)
        return;
    irr::io::IXMLWriter* writer = device->getFileSystem()->createXMLWriter(path);
    if (writer == nullptr)
        return;
    writer->writeXMLHeader();
    const SettingFieldList fields = settingFields();
    const SettingField* first = fields.begin();
    // Stops at the first row without an element name, so rows that are not stored must stand at
    // the end of the table; a stored row behind one would never be written.
    while (first != fields.end() && first->element != nullptr) {
        const SettingField* last = first + 1;
        // Only adjacent rows are joined: rows named A, A, B give two elements, while A, B, A would
        // write A twice. Rows of one element must therefore stay together in the table.
        while (last != fields.end() && sameElement(*first, *last))
            ++last;
        if (elementWanted(settings, first, last))
            writeElement(*writer, settings, first, last);
        first = last;
    }
    // The writer came from a create function, so this code owns a reference and must release it;
    // letting go of the last one also closes the file.
    writer->drop();
}

} // namespace fbz
