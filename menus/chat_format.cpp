#include "menus/chat_format.h"

// Placeholder until the lobby window lands.
namespace fbz
{

bool formatChatLine(const wchar_t* format, std::initializer_list<ChatArg>, std::wstring& line,
                    wchar_t&)
{
    line = format != nullptr ? format : L"";
    return true;
}

} // namespace fbz
