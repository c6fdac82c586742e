#include "menus/chat_format.h"

#include <algorithm>
#include <cstdio>

namespace fbz
{
namespace
{

// Room for any double printed in fixed notation (DBL_MAX has 309 integer digits).
constexpr std::size_t kRealTextSize = 512;
constexpr wchar_t kReplacementCharacter = 0xFFFD;
constexpr std::int32_t kLastCodePoint = 0x10FFFF;
constexpr std::int32_t kFirstSurrogate = 0xD800;
constexpr std::int32_t kLastSurrogate = 0xDFFF;

// The argument list as handed over; each conversion takes the next one.
class ArgumentCursor
{
  public:
    // The list's array outlives the cursor: both live for one formatChatLine call.
    ArgumentCursor(const ChatArg* begin, const ChatArg* end) : next_(begin), end_(end) {}
    // The next argument, or null when the caller passed no more.
    const ChatArg* take() { return next_ != end_ ? next_++ : nullptr; }

  private:
    const ChatArg* next_;
    const ChatArg* end_;
};

// Appends as much of a piece as the line has room for; a piece never holds more than a line.
void appendPiece(std::wstring& line, const std::wstring& piece)
{
    const std::size_t room = kChatPieceLimit - std::min(line.size(), kChatPieceLimit);
    line.append(piece, 0, room);
}

// A code point the log can show; NUL, surrogates and values beyond Unicode show as U+FFFD.
wchar_t shownCharacter(std::int32_t value)
{
    const bool valid =
        value > 0 && value <= kLastCodePoint && (value < kFirstSurrogate || value > kLastSurrogate);
    return valid ? static_cast<wchar_t>(value) : kReplacementCharacter;
}

std::wstring realText(double value)
{
    char text[kRealTextSize];
    std::snprintf(text, sizeof(text), "%f", value);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The text of one conversion with its argument. A missing argument, or one of another kind
// than the conversion wants, shows the conversion as written, so a caller's mistake is
// visible in the log and never reads memory it did not pass.
std::wstring convert(wchar_t letter, bool wideString, const ChatArg* arg,
                     const std::wstring& written)
{
    switch (letter) {
    case L'c':
        if (arg != nullptr && arg->kind == ChatArg::Kind::Integer)
            return std::wstring(1, shownCharacter(arg->integer));
        break;
    case L'd':
        if (arg != nullptr && arg->kind == ChatArg::Kind::Integer)
            return std::to_wstring(arg->integer);
        break;
    case L'f':
        if (arg != nullptr && arg->kind == ChatArg::Kind::Real)
            return realText(arg->real);
        break;
    case L'l':
        if (wideString && arg != nullptr && arg->kind == ChatArg::Kind::Text)
            return arg->text != nullptr ? std::wstring(arg->text) : std::wstring();
        if (!wideString && arg != nullptr && arg->kind == ChatArg::Kind::Integer)
            return std::to_wstring(arg->integer);
        break;
    case L's':
        if (arg != nullptr && arg->kind == ChatArg::Kind::Text)
            return arg->text != nullptr ? std::wstring(arg->text) : std::wstring();
        break;
    default:
        break;
    }
    return written;
}

// The log is the engine's edit box, which turns every CR LF it is given into a lone CR, so a
// line holding one (or ending in CR before the next line's break) would not stay as added.
// A line feed shows the same break and is kept as it is.
void unifyLineBreaks(std::wstring& line)
{
    std::size_t kept = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != L'\r') {
            line[kept++] = line[at];
            continue;
        }
        line[kept++] = L'\n';
        if (at + 1 < line.size() && line[at + 1] == L'\n')
            ++at;
    }
    line.resize(kept);
}

bool isConversionLetter(wchar_t letter)
{
    return letter == L'c' || letter == L'd' || letter == L'f' || letter == L'l' || letter == L's';
}

} // namespace

bool formatChatLine(const wchar_t* format, std::initializer_list<ChatArg> args, std::wstring& line,
                    wchar_t& illegalLetter)
{
    line.clear();
    if (format == nullptr)
        return true;
    ArgumentCursor cursor(args.begin(), args.end());
    std::wstring plain;
    for (const wchar_t* at = format; *at != 0; ++at) {
        if (*at == L'\\') {
            // A backslash at the very end has nothing to protect and stays as it is.
            plain += at[1] != 0 ? *++at : *at;
            continue;
        }
        if (*at != L'%' || at[1] == 0) {
            plain += *at;
            continue;
        }
        const wchar_t letter = *++at;
        if (!isConversionLetter(letter)) {
            illegalLetter = letter;
            line.clear();
            return false;
        }
        std::wstring written = {L'%', letter};
        // "%ls" is a wide text; "%ld" a number written the usual way; after any other "%l"
        // the next character is plain text.
        const bool wideString = letter == L'l' && at[1] == L's';
        if (letter == L'l' && (at[1] == L's' || at[1] == L'd'))
            written += *++at;
        appendPiece(line, plain);
        plain.clear();
        appendPiece(line, convert(letter, wideString, cursor.take(), written));
    }
    appendPiece(line, plain);
    unifyLineBreaks(line);
    return true;
}

} // namespace fbz
