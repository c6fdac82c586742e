#include "dedicated/console_commands.h"

#include "net/protocol.h"

#include <cstdlib>

namespace fbz
{

namespace
{

constexpr int kMaxConsolePlayers = 63;
constexpr std::size_t kNumberDigits = 2;

const char* const kHelpLines[] = {
    "",
    "Runtime commands:",
    "help\t\t\t\tthis help",
    "maxplayers x\t\t\tset maximum number of players to x",
    "players\t\t\t\tdisplay list of connected players and their IDs",
    "say x\t\t\t\tsend text x to all players",
    "kick x\t\t\t\tkick player with ID x",
    "exit\t\t\t\tend program",
    "",
    "Start parameters:",
    "-onlylan\t\t\tdon't list server on internet server list",
    "-maxplayers x\t\t\tset maximum number of players to x",
    "-port x\t\t\t\tset server port to x",
    "-name x\t\t\t\tset server name to x",
};

bool startsWith(std::string_view line, std::string_view word)
{
    return line.substr(0, word.size()) == word;
}

int numberAfter(std::string_view line, std::size_t wordLength)
{
    const std::string digits(line.substr(wordLength, kNumberDigits));
    return std::atoi(digits.c_str());
}

void printPlayers(GameServer& server, LogSink& log)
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

} // namespace

ConsoleCommand parseConsoleCommand(std::string_view line)
{
    ConsoleCommand command;
    if (startsWith(line, "help")) {
        command.kind = CommandKind::Help;
    } else if (startsWith(line, "maxplayers ")) {
        command.kind = CommandKind::MaxPlayers;
        command.value = numberAfter(line, 11);
    } else if (startsWith(line, "players")) {
        command.kind = CommandKind::Players;
    } else if (startsWith(line, "say ")) {
        command.kind = CommandKind::Say;
        command.text = std::string(line.substr(4, kTextFieldSize));
    } else if (startsWith(line, "kick ")) {
        command.kind = CommandKind::Kick;
        command.value = numberAfter(line, 5);
    } else if (startsWith(line, "exit")) {
        command.kind = CommandKind::Exit;
    } else if (!line.empty()) {
        command.kind = CommandKind::Unknown;
    }
    return command;
}

bool runConsoleCommand(const ConsoleCommand& command, GameServer& server, LogSink& log)
{
    switch (command.kind) {
    case CommandKind::Help:
        for (const char* line : kHelpLines)
            log.write(LogStream::Output, line);
        break;
    case CommandKind::MaxPlayers:
        if (command.value > 0) {
            const int capacity = std::min(command.value, kMaxConsolePlayers);
            server.setMaxPlayers(static_cast<std::uint8_t>(capacity));
            log.write(LogStream::Output, "Maxplayers set to " + std::to_string(capacity));
        }
        break;
    case CommandKind::Players:
        printPlayers(server, log);
        break;
    case CommandKind::Say:
        if (!command.text.empty()) {
            server.sayToAll(command.text);
            log.write(LogStream::Output, "Server: " + command.text);
        }
        break;
    case CommandKind::Kick:
        if (command.value >= 1 && command.value <= 255 &&
            !server.kick(static_cast<std::uint8_t>(command.value)))
            log.write(LogStream::Output,
                      "Client with ID " + std::to_string(command.value) + " not found");
        break;
    case CommandKind::Exit:
        return false;
    case CommandKind::Unknown:
        log.write(LogStream::Output,
                  "Unknown command, type 'help' to get list of supported commands.");
        break;
    case CommandKind::Empty:
        break;
    }
    return true;
}

} // namespace fbz
