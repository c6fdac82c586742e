#include "dedicated/console_commands.h"
#include "dedicated/start_parameters.h"
#include "platform/console/console_input.h"
#include "platform/log/log_sink.h"
#include "server/game_server.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// fbzds: the dedicated game server. Runs one server from its command line and takes operator
// commands from standard input until "exit" or SIGINT/SIGTERM; when standard input ends
// (a service manager, or `fbzds ... </dev/null &`) it keeps serving until a stop signal.
int main(int argc, char** argv)
{
    // Before any thread starts, so the stop signals reach the console only.
    fbz::ConsoleInput input;
    // A console that went away must not end the server in the middle of a line.
    std::signal(SIGPIPE, SIG_IGN);
    fbz::LogSink& log = fbz::consoleLog();

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const fbz::StartParameters parameters =
        fbz::parseStartParameters(arguments, log, std::getenv(fbz::kPasswordVariable));
    // The password given on the command line leaves the process list as soon as it is read.
    if (parameters.passwordArgument >= 0) {
        char* value = argv[parameters.passwordArgument + 1];
        std::memset(value, 0, std::strlen(value));
    }
    fbz::GameServer server(parameters.name, parameters.port, parameters.maxPlayers,
                           parameters.lanOnly, log);
    server.setPassword(parameters.password);
    if (!parameters.password.empty())
        log.write(fbz::LogStream::Output, "Players need the server's password to join.");
    log.write(fbz::LogStream::Output,
              "Enter 'exit' to end the server, 'help' for a list of supported commands.");
    log.write(fbz::LogStream::Output, "");
    server.start(parameters.lanOnly);

    std::string line;
    for (;;) {
        const fbz::ConsoleInput::Event event = input.next(line);
        if (event == fbz::ConsoleInput::Event::StopSignal)
            break;
        if (event == fbz::ConsoleInput::Event::EndOfInput)
            continue;
        if (!fbz::runConsoleCommand(fbz::parseConsoleCommand(line), server, log))
            break;
    }
    server.stop();
    return 0;
}
