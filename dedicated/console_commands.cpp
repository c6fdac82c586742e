#include "dedicated/console_commands.h"

#include "dedicated/start_parameters.h"

#include "net/protocol.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace fbz
{

namespace
{

constexpr int kMaxConsolePlayers = 63;
constexpr int kHighestClientId = 255;

// What follows a command's word on its line.
enum class Argument {
    None,
    Number, // the decimal value of the rest of the line
    Text,   // the rest of the line, at most a chat line's width
};

void printHelp(const ConsoleCommand&, GameServer&, LogSink& log);
void setMaxPlayers(const ConsoleCommand& command, GameServer& server, LogSink& log);
void printPlayers(const ConsoleCommand&, GameServer& server, LogSink& log);
void say(const ConsoleCommand& command, GameServer& server, LogSink& log);
void kick(const ConsoleCommand& command, GameServer& server, LogSink& log);

// The runtime commands, in the order a line is tested against them; the help text lists them
// in the same order. Exit has no action: it ends the command loop.
struct CommandRow {
    std::string_view word; // recognised when the line starts with it
    CommandKind kind;
    Argument argument;
    const char* help; // its line in the help text
    void (*run)(const ConsoleCommand& command, GameServer& server, LogSink& log);
};

constexpr CommandRow kCommands[] = {
    {"help", CommandKind::Help, Argument::None, "help\t\t\t\tthis help", &printHelp},
    {"maxplayers ", CommandKind::MaxPlayers, Argument::Number,
     "maxplayers x\t\t\tset maximum number of players to x", &setMaxPlayers},
    {"players", CommandKind::Players, Argument::None,
     "players\t\t\t\tdisplay list of connected players and their IDs", &printPlayers},
    {"say ", CommandKind::Say, Argument::Text, "say x\t\t\t\tsend text x to all players", &say},
    {"kick ", CommandKind::Kick, Argument::Number, "kick x\t\t\t\tkick player with ID x", &kick},
    {"exit", CommandKind::Exit, Argument::None, "exit\t\t\t\tend program", nullptr},
};

bool startsWith(std::string_view line, std::string_view word)
{
    return line.substr(0, word.size()) == word;
}

// Read as atoi reads (leading blanks, a sign, the digits up to the first other character),
// but a number beyond the range of int is held at its end rather than wrapped, so "kick
// 99999999999" stays out of range instead of naming some player.
int numberAfter(std::string_view line, std::size_t wordLength)
{
    const std::string rest(line.substr(wordLength));
    const long value = std::strtol(rest.c_str(), nullptr, 10);
    return static_cast<int>(
        std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const CommandRow* rowOf(CommandKind kind)
{
    for (const CommandRow& row : kCommands)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

void printHelp(const ConsoleCommand&, GameServer&, LogSink& log)
{
    log.write(LogStream::Output, "");
    log.write(LogStream::Output, "Runtime commands:");
    for (const CommandRow& row : kCommands)
        log.write(LogStream::Output, row.help);
    log.write(LogStream::Output, "");
    log.write(LogStream::Output, "Start parameters:");
    for (const char* line : startParameterHelp())
        log.write(LogStream::Output, line);
}

void setMaxPlayers(const ConsoleCommand& command, GameServer& server, LogSink& log)
{
    if (command.value <= 0)
        return;
    const int capacity = std::min(command.value, kMaxConsolePlayers);
    server.setMaxPlayers(static_cast<std::uint8_t>(capacity));
    log.write(LogStream::Output, "Maxplayers set to " + std::to_string(capacity));
}

void printPlayers(const ConsoleCommand&, GameServer& server, LogSink& log)
{
    const std::vector<PlayerListEntry> players = server.players();
    if (players.empty()) {
        log.write(LogStream::Output, "No players connected");
        return;
    }
    log.write(LogStream::Output, "");
    log.write(LogStream::Output, "ID\tName");
    log.write(LogStream::Output, "-------------------------------");
    for (const PlayerListEntry& player : players)
        log.write(LogStream::Output, std::to_string(player.clientId) + "\t" + player.name);
}

void say(const ConsoleCommand& command, GameServer& server, LogSink& log)
{
    if (command.text.empty())
        return;
    server.sayToAll(command.text);
    log.write(LogStream::Output, "Server: " + command.text);
}

// Ids outside 1 to 255 are ignored without a word.
void kick(const ConsoleCommand& command, GameServer& server, LogSink& log)
{
    if (command.value < 1 || command.value > kHighestClientId)
        return;
    if (!server.kick(static_cast<std::uint8_t>(command.value)))
        log.write(LogStream::Output,
                  "Client with ID " + std::to_string(command.value) + " not found");
}

} // namespace

ConsoleCommand parseConsoleCommand(std::string_view line)
{
    ConsoleCommand command;
    for (const CommandRow& row : kCommands) {
        if (!startsWith(line, row.word))
            continue;
        command.kind = row.kind;
        if (row.argument == Argument::Number)
            command.value = numberAfter(line, row.word.size());
        else if (row.argument == Argument::Text)
            command.text = std::string(line.substr(row.word.size(), kTextFieldSize));
        return command;
    }
    if (!line.empty())
        command.kind = CommandKind::Unknown;
    return command;
}

bool runConsoleCommand(const ConsoleCommand& command, GameServer& server, LogSink& log)
{
    if (command.kind == CommandKind::Exit)
        return false;
    if (command.kind == CommandKind::Unknown) {
        log.write(LogStream::Output,
                  "Unknown command, type 'help' to get list of supported commands.");
        return true;
    }
    const CommandRow* row = rowOf(command.kind);
    if (row != nullptr && row->run != nullptr)
        row->run(command, server, log);
    return true;
}

} // namespace fbz
