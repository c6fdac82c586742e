/*
 * Holds the database's bytes together with an index from id to tag, so that an entry can be read,
 * cut out or appended without parsing the whole text. takeSnapshot first tries a strict scan that
 * either proves the text plain and records every tag's span, or gives up and lets the engine's
 * reader collect the entries. In a plain snapshot, entries are parsed one tag at a time on demand
 * and then kept. Spans are byte offsets into the held bytes, so whatever changes the bytes must
 * shift the spans or clear them.
 */
#include "persistence/song_db_snapshot.h"

#include "persistence/song_db_format.h"

#include <string>
#include <utility>

namespace fbz
{
namespace
{

constexpr std::size_t kBytesPerUnit = 2;

// UTF-16LE code units of a byte range, read in place.
class Units
{
  public:
    // The view does not own the bytes, which must outlive it. The division leaves an odd last byte
    // out of the size.
    Units(const std::uint8_t* bytes, std::size_t byteCount)
        : bytes_(bytes), size_(byteCount / kBytesPerUnit)
    {
    }
    std::size_t size() const { return size_; }
    char16_t operator[](std::size_t i) const
    {
        return static_cast<char16_t>(bytes_[kBytesPerUnit * i] |
                                     (bytes_[kBytesPerUnit * i + 1] << 8));
    }

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
};

// The blanks the engine's reader skips and ends names at.
bool isBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

// A name stops at a '/', and since no '=' follows there, scanAttributes refuses the tag.
bool isAttributeNameUnit(char16_t unit)
{
    return !isBlank(unit) && unit != u'=' && unit != u'"' && unit != u'\'' && unit != u'<' &&
           unit != u'>' && unit != u'/' && unit != u'\0' && unit != kAmpersandStandIn;
}

// The id a tag name stands for, written as entries are: unsigned decimal, no leading zeros.
bool idOfName(const Units& units, std::size_t begin, std::size_t end, std::uint32_t& id)
{
    // The empty name is refused here. A closing tag or a comment fails in the loop below, as its
    // name starts with '/' or '!', and so makes the whole file not plain.
    if (begin == end || (units[begin] == u'0' && end - begin > 1))
        return false;
    std::uint64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (units[i] < u'0' || units[i] > u'9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(units[i] - u'0');
        if (value > UINT32_MAX)
            return false;
    }
    id = static_cast<std::uint32_t>(value);
    return true;
}

// The attributes of a plain entry tag from `at` (just after its name): blanks, name="value"
// or name='value' pairs, an optional '/' right before the '>'. The index of the '>' on
// success.
bool scanAttributes(const Units& units, std::size_t at, std::size_t& close)
{
    // Each round ends the tag, skips one blank or takes one whole name and value pair, so `at` is
    // never inside a value here.
    while (at < units.size()) {
        const char16_t unit = units[at];
        if (unit == u'>') {
            close = at;
            return true;
        }
        if (isBlank(unit)) {
            ++at;
            continue;
        }
        if (unit == u'/') {
            if (at + 1 < units.size() && units[at + 1] == u'>') {
                close = at + 1;
                return true;
            }
            return false;
        }
        const std::size_t nameBegin = at;
        while (at < units.size() && isAttributeNameUnit(units[at]))
            ++at;
        // The size check comes before the two reads it guards. Blanks around the '=' are refused,
        // so `dir = "a"` makes the file not plain.
        if (at == nameBegin || at + 1 >= units.size() || units[at] != u'=' ||
            (units[at + 1] != u'"' && units[at + 1] != u'\''))
            return false;
        const char16_t quote = units[at + 1];
        for (at += 2; at < units.size() && units[at] != quote; ++at) {
            // With '<' and '>' refused in values too, the first '>' after a tag's '<' is its end.
            if (units[at] == u'<' || units[at] == u'>' || units[at] == u'\0' ||
                units[at] == kAmpersandStandIn)
                return false;
        }
        if (at == units.size())
            return false;
        // Steps over the closing quote; the next pair may follow it without a blank.
        ++at;
    }
    // The text ended before the tag's '>'.
    return false;
}

// Offsets count from the first code unit of the text, with `end` one past the '>'; indexPlainTags
// turns them into byte offsets in the file.
struct PlainTag {
    std::uint32_t id = 0;
    std::size_t begin = 0; // code units
    std::size_t end = 0;
};

// The entry tags of a plain text in order; false when the text is not plain.
bool scanPlainTags(const Units& units, std::vector<PlainTag>& tags)
{
    std::size_t i = 0;
    while (i < units.size()) {
        const char16_t unit = units[i];
        // With the stand-in in the text, a value read alone and one read in the whole file
        // could be decoded differently.
        if (unit == u'\0' || unit == u'>' || unit == kAmpersandStandIn)
            return false;
        if (unit != u'<') {
            ++i;
            continue;
        }
        if (i + 1 < units.size() && units[i + 1] == u'?') {
            // The reader skips a declaration up to its first '>'.
            std::size_t end = i + 2;
            while (end < units.size() && units[end] != u'>') {
                if (units[end] == u'<' || units[end] == u'\0' || units[end] == kAmpersandStandIn)
                    return false;
                ++end;
            }
            if (end == units.size())
                return false;
            i = end + 1;
            continue;
        }
        // The reader's name runs to a blank or '>', less a '/' at its end.
        std::size_t nameEnd = i + 1;
        while (nameEnd < units.size() && !isBlank(units[nameEnd]) && units[nameEnd] != u'>')
            ++nameEnd;
        // For "<12/>" with i = 0, nameEnd is 4 and idEnd is 3: the id is 12, and scanAttributes
        // starts right at the '>'.
        const std::size_t idEnd =
            nameEnd > i + 1 && units[nameEnd - 1] == u'/' ? nameEnd - 1 : nameEnd;
        PlainTag tag;
        std::size_t close = 0;
        if (!idOfName(units, i + 1, idEnd, tag.id) || !scanAttributes(units, nameEnd, close))
            return false;
        tag.begin = i;
        tag.end = close + 1;
        tags.push_back(tag);
        i = close + 1;
    }
    return true;
}

// Leaves the snapshot not plain and without tags when the scan fails or an id occurs twice;
// `plain` is set last, once every tag is in the map.
void indexPlainTags(SongDbSnapshot& snapshot)
{
    const Units units(snapshot.bytes.data() + snapshot.textStart,
                      snapshot.bytes.size() - snapshot.textStart);
    std::vector<PlainTag> tags;
    if (!scanPlainTags(units, tags))
        return;
    snapshot.tags.reserve(tags.size());
    for (const PlainTag& tag : tags) {
        // With the text starting at byte 2, a tag over units 10 to 30 covers bytes 22 to 62.
        const TagSpan span{snapshot.textStart + kBytesPerUnit * tag.begin,
                           snapshot.textStart + kBytesPerUnit * tag.end};
        // The map has room for one span per id. With a second tag of the same id, cutting out the
        // first would bring the second to light, so duplicates are left to the engine's reader.
        if (!snapshot.tags.emplace(tag.id, span).second) {
            snapshot.tags.clear();
            return;
        }
    }
    snapshot.plain = true;
}

// Whether `tag` is one plain entry tag of `id` and nothing else.
bool isPlainEntryTag(const std::vector<std::uint8_t>& tag, std::uint32_t id)
{
    std::vector<PlainTag> tags;
    const Units units(tag.data(), tag.size());
    // The size is tested by itself because Units ignores an odd last byte, and appending such a
    // tag would shift every later code unit by one byte.
    return tag.size() % kBytesPerUnit == 0 && scanPlainTags(units, tags) && tags.size() == 1 &&
           tags[0].id == id && tags[0].begin == 0 && tags[0].end == units.size();
}

} // namespace

SongDbSnapshot takeSnapshot(irr::io::IFileSystem* fileSystem, std::vector<std::uint8_t> bytes,
                            const FileIdentity& identity)
{
    SongDbSnapshot snapshot;
    snapshot.identity = identity;
    snapshot.bytes = std::move(bytes);
    const SongDbText text = decodeSongDb(snapshot.bytes);
    snapshot.isSongDatabase = text.isSongDatabase;
    snapshot.textStart = text.textStart;
    if (!text.isSongDatabase)
        return snapshot;
    // Needs the bytes and textStart set above, as the spans are built from them.
    indexPlainTags(snapshot);
    if (snapshot.plain)
        return snapshot;
    for (SongDbElement& element : readSongElements(fileSystem, text)) {
        // emplace keeps the entry already there, so the first element of an id wins, as in
        // findSongEntry.
        if (element.namedById)
            snapshot.entries.emplace(element.entry.id, std::move(element.entry));
    }
    return snapshot;
}

// A hit in `entries` answers at once in either mode. In a snapshot that is not plain a miss there
// is final; in a plain one the id's tag is parsed and the result kept for the next call. `entry`
// is left alone when the answer is false.
bool snapshotEntry(SongDbSnapshot& snapshot, irr::io::IFileSystem* fileSystem, std::uint32_t id,
                   SongEntry& entry)
{
    const auto known = snapshot.entries.find(id);
    if (known != snapshot.entries.end()) {
        entry = known->second;
        return true;
    }
    const auto tag = snapshot.tags.find(id);
    if (!snapshot.plain || tag == snapshot.tags.end())
        return false;
    SongDbText text;
    // The tag alone has no header to be recognised by, and readSongElements returns nothing
    // without this flag.
    text.isSongDatabase = true;
    const Units units(snapshot.bytes.data() + tag->second.begin,
                      tag->second.end - tag->second.begin);
    for (std::size_t i = 0; i < units.size(); ++i)
        text.units.push_back(units[i]);
    std::vector<SongDbElement> elements = readSongElements(fileSystem, text);
    if (elements.empty() || !elements[0].namedById || elements[0].entry.id != id)
        return false;
    // Copied out first, because the next line moves the element's entry away.
    entry = elements[0].entry;
    snapshot.entries.emplace(id, std::move(elements[0].entry));
    return true;
}

bool findEntryTag(const SongDbSnapshot& snapshot, std::uint32_t id, TagSpan& span)
{
    if (snapshot.plain) {
        const auto found = snapshot.tags.find(id);
        if (found == snapshot.tags.end())
            return false;
        span = found->second;
        return true;
    }
    // Without an index the whole text is decoded and searched at each call.
    const SongDbText text = decodeSongDb(snapshot.bytes);
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!findStartTag(text.units, asciiToUtf16(std::to_string(id)), begin, end))
        return false;
    span = {snapshot.textStart + kBytesPerUnit * begin, snapshot.textStart + kBytesPerUnit * end};
    return true;
}

// `removed` must be a span of the bytes as they are now, and for a plain snapshot the tag of `id`
// itself: its span in the map is overwritten at the end, while the others are only shifted.
void replaceEntryTag(SongDbSnapshot& snapshot, const TagSpan* removed, std::uint32_t id,
                     const std::vector<std::uint8_t>& tag)
{
    const std::size_t removedLength = removed != nullptr ? removed->end - removed->begin : 0;
    if (removed != nullptr) {
        snapshot.bytes.erase(snapshot.bytes.begin() + static_cast<std::ptrdiff_t>(removed->begin),
                             snapshot.bytes.begin() + static_cast<std::ptrdiff_t>(removed->end));
    }
    // Taken after the cut, so that it is the new tag's final offset.
    const std::size_t appendedAt = snapshot.bytes.size();
    snapshot.bytes.insert(snapshot.bytes.end(), tag.begin(), tag.end());
    // An entry kept from the old tag would otherwise go on answering for this id.
    snapshot.entries.erase(id);
    if (!snapshot.plain || !isPlainEntryTag(tag, id)) {
        snapshot.plain = false;
        snapshot.entries.clear();
        snapshot.tags.clear();
        return;
    }
    if (removed != nullptr) {
        // Tags do not overlap, so comparing where they begin is enough. After cutting bytes 100 to
        // 160, a tag at 160 to 220 moves to 100 to 160, and one at 40 to 100 stays.
        for (auto& [otherId, span] : snapshot.tags) {
            if (span.begin > removed->begin) {
                span.begin -= removedLength;
                span.end -= removedLength;
            }
        }
    }
    snapshot.tags[id] = {appendedAt, snapshot.bytes.size()};
}

} // namespace fbz
