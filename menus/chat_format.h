#pragma once
// The lobby's own format engine for chat and notice lines. Arguments are typed values, so a
// format can never read more or other than what the caller passed, and a text from a peer
// or the player is only ever an argument.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace fbz
{

// One argument of a chat format: a 32-bit number (%c, %d, %l), a double (%f) or a wide
// text (%s, %ls).
struct ChatArg {
    enum class Kind { Integer, Real, Text };
    ChatArg(std::int32_t value) : kind(Kind::Integer), integer(value) {}
    ChatArg(double value) : kind(Kind::Real), real(value) {}
    ChatArg(const wchar_t* value) : kind(Kind::Text), text(value) {}

    Kind kind;
    std::int32_t integer = 0;
    double real = 0;
    const wchar_t* text = nullptr;
};

// Characters a formatted piece, and the whole line, hold at the most.
constexpr std::size_t kChatPieceLimit = 1023;

// Builds one line; false on an illegal conversion letter, which is then stored in
// `illegalLetter` (the line is not to be added). Every CR LF and CR of the line becomes a
// line feed.
bool formatChatLine(const wchar_t* format, std::initializer_list<ChatArg> args, std::wstring& line,
                    wchar_t& illegalLetter);

} // namespace fbz
