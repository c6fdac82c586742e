#pragma once

#include "platform/log/log_sink.h"
#include "server/game_server.h"

#include <string>
#include <string_view>

namespace fbz
{

enum class CommandKind { Help, MaxPlayers, Players, Say, Kick, Exit, Unknown, Empty };

struct ConsoleCommand {
    CommandKind kind = CommandKind::Empty;
    int value = 0;    // maxplayers and kick: the number read
    std::string text; // say: the text, at most 500 characters
};

// Recognises a command by the first characters of the line, in the order help, maxplayers,
// players, say, kick, exit. A number is the whole decimal value after the word.
ConsoleCommand parseConsoleCommand(std::string_view line);

// Carries a command out on the server and prints its reply; false for exit.
bool runConsoleCommand(const ConsoleCommand& command, GameServer& server, LogSink& log);

} // namespace fbz
