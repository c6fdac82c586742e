/*
 * Appends chat lines and single-value messages to a MatchEffects, so that frame handlers only
 * collect what carryOut later shows or sends.
 */
#include "shell/match_effects.h"

namespace fbz
{

void addChat(MatchEffects& effects, const wchar_t* format, std::initializer_list<ChatArg> args)
{
    std::wstring line;
    wchar_t illegal = 0;
    // A line that fails to format is dropped, and the caller is not told.
    if (formatChatLine(format, args, line, illegal))
        effects.chat.push_back(std::move(line));
}

void addByteReply(MatchEffects& effects, MessageId id, std::uint8_t value)
{
    Message message;
    makeByteMessage(message, id, value);
    effects.replies.push_back(message);
}

void addIntReply(MatchEffects& effects, MessageId id, std::int32_t value)
{
    Message message;
    makeIntMessage(message, id, value);
    effects.replies.push_back(message);
}

} // namespace fbz
