/*
 * Turns the bytes of a text chart into a TextChart in one forward pass. parseTextChart cuts the
 * bytes at line feeds and hands the lines to one Parser, which keeps the open section from line to
 * line, so the lines must come in file order. Each line is a header, a brace or an entry; an entry
 * is split at its equals sign and goes to the reader of the open section, which stores into the
 * chart. Text values are views into the caller's bytes, so nothing is copied on the way. Readers
 * return false for a malformed line, and parsing goes on after it.
 */
#include "charts/text_chart.h"

#include <cstring>

namespace fbz
{
namespace
{

const char kByteOrderMark[] = "\xEF\xBB\xBF";
// The array above is 4 bytes long with its terminating zero; only the first 3 are compared and
// skipped.
constexpr std::size_t kByteOrderMarkSize = 3;
constexpr int kFlipFret = 5;
constexpr int kHammerOnFret = 6;

// The part sections: instrument 0 guitar, 1 bass; difficulty 0 "Very Easy" to 3 "Hard".
const char* const kPartSections[kInstrumentCount][kDifficultyCount] = {
    {"EasySingle", "MediumSingle", "HardSingle", "ExpertSingle"},
    {"EasyDoubleBass", "MediumDoubleBass", "HardDoubleBass", "ExpertDoubleBass"}};

// None holds outside braces. Other is an open section with a name not listed here, whose entries
// are passed over without a complaint.
enum class Section { None, Song, SyncTrack, Part, Other };

bool isSpace(char c)
{
    // A carriage return counts as blank, which is how the CR of a CR LF line end disappears. Line
    // feeds never get here, since the lines are cut at them.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A view of [begin, end) with the blanks at both ends dropped.
struct Text {
    const char* begin;
    const char* end;

    void trim()
    {
        while (begin < end && isSpace(*begin))
            ++begin;
        while (end > begin && isSpace(end[-1]))
            --end;
    }
    bool empty() const { return begin == end; }
    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
    bool is(const char* word) const
    {
        return size() == std::strlen(word) && std::memcmp(begin, word, size()) == 0;
    }
    // The next word, separated by blanks; the rest stays in this text.
    Text nextWord()
    {
        // With nothing left the word comes out empty, and readNumber refuses an empty text, so a
        // missing field makes its line malformed.
        trim();
        const char* wordEnd = begin;
        while (wordEnd < end && !isSpace(*wordEnd))
            ++wordEnd;
        Text word{begin, wordEnd};
        begin = wordEnd;
        return word;
    }
};

// A decimal number of at most 32 bits, the whole text.
bool readNumber(const Text& text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    std::uint64_t number = 0;
    for (const char* p = text.begin; p < text.end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        number = number * 10 + static_cast<std::uint64_t>(*p - '0');
        // Tested after each digit, so the number is at most 4294967295 before the next
        // multiplication and the 64-bit sum cannot wrap. "4294967296" is refused at its last
        // digit. The caller's value is written only on success.
        if (number > UINT32_MAX)
            return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

class Parser
{
  public:
    Parser(TextChart& chart, const std::string& path, std::FILE* log)
        : chart_(chart), path_(path), log_(log)
    {
    }

    void line(Text text, std::size_t number)
    {
        text.trim();
        if (text.empty())
            return;
        if (!readLine(text))
            std::fprintf(log_, "Skipped malformed line %zu of %s\n", number, path_.c_str());
    }

  private:
    bool readLine(Text text)
    {
        // Needs a text that is not empty, which line() sees to. A lone "[" fails the second test,
        // so a header has at least its two brackets.
        if (*text.begin == '[' && text.end[-1] == ']') {
            // A header only leaves its name here; the section opens at the "{" that follows. A
            // header between braces is reported as malformed.
            pending_ = Text{text.begin + 1, text.end - 1};
            pending_.trim();
            return !inside_;
        }
        if (text.is("{")) {
            if (inside_)
                return false;
            inside_ = true;
            enter(pending_);
            return true;
        }
        // Closing ends the section even if its name was unknown; a "}" with nothing open is
        // reported.
        if (text.is("}")) {
            const bool wasInside = inside_;
            inside_ = false;
            section_ = Section::None;
            return wasInside;
        }
        if (!inside_)
            return false;
        return readEntry(text);
    }

    void enter(const Text& name)
    {
        // Starts from Other, so a name that matches nothing below opens a section whose entries
        // are ignored.
        section_ = Section::Other;
        if (name.is("Song"))
            section_ = Section::Song;
        else if (name.is("SyncTrack"))
            section_ = Section::SyncTrack;
        for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
            for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
                if (name.is(kPartSections[instrument][difficulty])) {
                    section_ = Section::Part;
                    // Set together with Section::Part, so readPartEntry has a valid part to write
                    // to. A section that appears twice adds to the same part.
                    part_ = &chart_.parts[instrument][difficulty];
                }
            }
        }
    }

    // "key = value ..." in the sections that are read; other sections are not looked at.
    bool readEntry(const Text& text)
    {
        // Comes before the search for "=", so ignored sections may hold lines of any shape.
        if (section_ == Section::Other || section_ == Section::None)
            return true;
        // The first "=" splits the line; later ones stay in the value.
        const char* equals = static_cast<const char*>(std::memchr(text.begin, '=', text.size()));
        if (equals == nullptr)
            return false;
        Text key{text.begin, equals};
        key.trim();
        Text value{equals + 1, text.end};
        value.trim();
        // Song keys are words, so they branch off before the key is read as a tick.
        if (section_ == Section::Song)
            return readSongEntry(key, value);
        std::uint32_t tick = 0;
        if (!readNumber(key, tick))
            return false;
        const Text kind = value.nextWord();
        if (section_ == Section::SyncTrack)
            return readSyncEntry(tick, kind, value);
        return readPartEntry(tick, kind, value);
    }

    bool readSongEntry(const Text& key, const Text& value)
    {
        if (!key.is("Resolution"))
            return true;
        std::uint32_t resolution = 0;
        Text number = value;
        // The upper limit keeps the cast below from turning negative, and 0 would make every tempo
        // run at 0 ticks per second. A refused value leaves the resolution as it was.
        if (!readNumber(number.nextWord(), resolution) || resolution == 0 || resolution > INT32_MAX)
            return false;
        chart_.resolution = static_cast<std::int32_t>(resolution);
        return true;
    }

    // "B value" sets the tempo; time signatures (TS) and anchors (A) do not change it.
    bool readSyncEntry(std::uint32_t tick, const Text& kind, Text rest)
    {
        if (!kind.is("B"))
            return kind.is("TS") || kind.is("A");
        std::uint32_t value = 0;
        if (!readNumber(rest.nextWord(), value) || value == 0)
            return false;
        chart_.tempos.push_back({tick, value});
        return true;
    }

    // "N fret length": frets 0 to 4 are notes, 5 and 6 flags, 7 (open) and other frets are
    // not played; special phrases (S) and events (E) neither.
    bool readPartEntry(std::uint32_t tick, const Text& kind, Text rest)
    {
        if (!kind.is("N"))
            return kind.is("S") || kind.is("E");
        std::uint32_t fret = 0;
        std::uint32_t length = 0;
        // The left side runs first, so the first word is the fret and the second the length: "N 3
        // 96" gives fret 3 and length 96. Words after these are not looked at.
        if (!readNumber(rest.nextWord(), fret) || !readNumber(rest.nextWord(), length))
            return false;
        // Tested at full width before the cast to 8 bits; otherwise 256 would become fret 0.
        if (fret < static_cast<std::uint32_t>(kFretCount))
            part_->notes.push_back({tick, length, static_cast<std::uint8_t>(fret)});
        else if (fret == kFlipFret)
            part_->flipTicks.push_back(tick);
        else if (fret == kHammerOnFret)
            part_->hammerOnTicks.push_back(tick);
        return true;
    }

    TextChart& chart_;
    const std::string& path_;
    std::FILE* log_;
    // The last header's name, a view into the bytes being parsed. Before the first header it is
    // empty, so a "{" there opens Other.
    Text pending_{nullptr, nullptr};
    bool inside_ = false;
    Section section_ = Section::None;
    TextChartPart* part_ = nullptr;
};

} // namespace

TextChart parseTextChart(const std::uint8_t* bytes, std::size_t size, const std::string& path,
                         std::FILE* log)
{
    TextChart chart;
    if (bytes == nullptr || size == 0)
        return chart;
    chart.read = true;
    const char* p = reinterpret_cast<const char*>(bytes);
    const char* end = p + size;
    // Left in place, the mark would stand before the first line's "[" and that header would not be
    // recognised.
    if (size >= kByteOrderMarkSize && std::memcmp(p, kByteOrderMark, kByteOrderMarkSize) == 0)
        p += kByteOrderMarkSize;
    Parser parser(chart, path, log);
    std::size_t number = 1;
    while (p < end) {
        // The last line may lack a line feed; it then runs to the end of the bytes.
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (lineEnd == nullptr)
            lineEnd = end;
        // Blank lines are counted too, so a logged number matches the one a text editor shows.
        parser.line(Text{p, lineEnd}, number++);
        p = lineEnd < end ? lineEnd + 1 : end;
    }
    return chart;
}

} // namespace fbz
