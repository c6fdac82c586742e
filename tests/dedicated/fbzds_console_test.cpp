/*
 * Checks the two parsers of the dedicated server without starting it: one turns the program's
 * arguments and an optional environment password into start parameters, the other turns a console
 * line into a command kind with a number or text. Both are driven by tables whose rows pair an
 * input with the full expected result. The argument parser also writes complaints to a log, which
 * is new for every row so that messages cannot carry over. The console parser is judged by its
 * return value alone.
 */
#include "dedicated/console_commands.h"
#include "dedicated/start_parameters.h"
#include "tests/support/recording_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fbz::test
{
namespace
{

TEST(StartParameters, ArgumentsInAnyOrderWithUnknownOnesReported)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string name;
        int port;
        int maxPlayers;
        bool lanOnly;
        std::vector<std::string> reported;
    };
    // An option that needs a value takes whatever comes next, so "-maxplayers -onlylan" reads the
    // second word as a number, gives 0 and leaves lanOnly false. With nothing after it, the option
    // is reported as unknown. Options are case-sensitive, a repeated one takes the last value, and
    // a name is cut to 63 characters.
    const std::vector<Case> cases = {
        {{}, "FBZ server", 50505, 4, false, {}},
        {{"-onlylan", "-port", "6000"}, "FBZ server", 6000, 4, true, {}},
        {{"-verbose", "-maxplayers", "12"},
         "FBZ server",
         50505,
         12,
         false,
         {"Command -verbose not recognized"}},
        {{"-name", "Friday Night", "-onlylan"}, "Friday Night", 50505, 4, true, {}},
        {{"-name", std::string(80, 'x')}, std::string(63, 'x'), 50505, 4, false, {}},
        {{"-ONLYLAN", "-port"},
         "FBZ server",
         50505,
         4,
         false,
         {"Command -ONLYLAN not recognized", "Command -port not recognized"}},
        {{"-maxplayers", "-onlylan"}, "FBZ server", 50505, 0, false, {}},
        {{"-port", "7000", "-port", "7001"}, "FBZ server", 7001, 4, false, {}},
    };
    for (const Case& c : cases) {
        RecordingLog log;
        const StartParameters parameters = parseStartParameters(c.arguments, log);
        // Labels a failure by the first argument, with a stand-by text because the first row has
        // none to index.
        const std::string what = c.arguments.empty() ? "no arguments" : c.arguments[0];
        EXPECT_EQ(parameters.name, c.name) << what;
        EXPECT_EQ(parameters.port, c.port) << what;
        EXPECT_EQ(parameters.maxPlayers, c.maxPlayers) << what;
        EXPECT_EQ(parameters.lanOnly, c.lanOnly) << what;
        // Compares the whole list, so an unexpected extra message fails as well as a missing one.
        EXPECT_EQ(log.lines(LogStream::Output), c.reported) << what;
    }
}

TEST(StartParameters, PasswordFromTheCommandLineWinsOverTheEnvironment)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* environment;
        std::string password;
        int passwordArgument;
        std::vector<std::string> reported;
    };
    // passwordArgument is the zero-based index of the value itself: in "-onlylan -password given"
    // it is 2. It is -1 when the password came from the environment or there is none. A -password
    // without a value is reported and leaves the environment's password in force.
    const std::vector<Case> cases = {
        {{}, nullptr, "", -1, {}},
        {{}, "from the service", "from the service", -1, {}},
        {{"-onlylan", "-password", "given"}, "from the service", "given", 2, {}},
        {{"-password", "given"}, nullptr, "given", 1, {}},
        {{"-onlylan", "-password"},
         "from the service",
         "from the service",
         -1,
         {"Command -password not recognized"}},
    };
    for (const Case& c : cases) {
        RecordingLog log;
        const StartParameters parameters = parseStartParameters(c.arguments, log, c.environment);
        const std::string what = c.arguments.empty() ? "no arguments" : c.arguments.back();
        EXPECT_EQ(parameters.password, c.password) << what;
        EXPECT_EQ(parameters.passwordArgument, c.passwordArgument) << what;
        EXPECT_EQ(log.lines(LogStream::Output), c.reported) << what;
    }
}

TEST(ConsoleCommands, RecognisedByTheirFirstCharacters)
{
    struct Case {
        const char* line;
        CommandKind kind;
        int value;
        std::string text;
    };
    // Commands match by their opening characters, so "helpful" is help and "exit now" is exit,
    // while a leading space matches nothing. Commands with an argument include the space in the
    // match: "say " is a command with empty text, "say" is unknown. Numbers stop at the first
    // character that is no digit (12abc is 12), give 0 when there is none, and are held at the
    // limits of a 32-bit int.
    const std::vector<Case> cases = {
        {"help", CommandKind::Help, 0, ""},
        {"helpful", CommandKind::Help, 0, ""},
        {"maxplayers 100", CommandKind::MaxPlayers, 100, ""},
        {"maxplayers 120", CommandKind::MaxPlayers, 120, ""},
        {"maxplayers 8", CommandKind::MaxPlayers, 8, ""},
        {"maxplayers -5", CommandKind::MaxPlayers, -5, ""},
        {"maxplayers 12abc", CommandKind::MaxPlayers, 12, ""},
        {"maxplayers 99999999999999999999", CommandKind::MaxPlayers, 2147483647, ""},
        {"maxplayers x", CommandKind::MaxPlayers, 0, ""},
        {"maxplayers", CommandKind::Unknown, 0, ""},
        {"players", CommandKind::Players, 0, ""},
        {"playerslist", CommandKind::Players, 0, ""},
        {"say hello there", CommandKind::Say, 0, "hello there"},
        {"say ", CommandKind::Say, 0, ""},
        {"say", CommandKind::Unknown, 0, ""},
        {"kick 300", CommandKind::Kick, 300, ""},
        {"kick 100", CommandKind::Kick, 100, ""},
        {"kick 255", CommandKind::Kick, 255, ""},
        {"kick 7", CommandKind::Kick, 7, ""},
        {"kick -99999999999999999999", CommandKind::Kick, -2147483648, ""},
        {"exit now", CommandKind::Exit, 0, ""},
        {"exi", CommandKind::Unknown, 0, ""},
        {"", CommandKind::Empty, 0, ""},
        {" help", CommandKind::Unknown, 0, ""},
    };
    for (const Case& c : cases) {
        const ConsoleCommand command = parseConsoleCommand(c.line);
        EXPECT_EQ(command.kind, c.kind) << c.line;
        // Commands without a number must leave value at 0, and those without text must leave text
        // empty; every row checks both.
        EXPECT_EQ(command.value, c.value) << c.line;
        EXPECT_EQ(command.text, c.text) << c.line;
    }
    // The text is limited to 500 characters after "say " has been removed, so the prefix does not
    // count towards the limit.
    const std::string longLine = "say " + std::string(600, 'y');
    EXPECT_EQ(parseConsoleCommand(longLine).text, std::string(500, 'y'));
}

} // namespace
} // namespace fbz::test
