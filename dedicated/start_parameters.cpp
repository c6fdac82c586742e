#include "dedicated/start_parameters.h"

#include <cstdlib>

namespace fbz
{

namespace
{

constexpr std::size_t kMaxServerNameLength = 63;

// One start parameter: the argument that names it, whether the next argument is its value,
// what it sets (numbers are read as atoi reads them; a name keeps its first 63 characters)
// and its line in the console's help. `at` is the index of the value in the arguments.
struct StartParameterRow {
    std::string_view word;
    bool takesValue;
    void (*set)(StartParameters& parameters, const std::string& value, int at);
    const char* help;
};

const StartParameterRow kStartParameters[] = {
    {"-onlylan", false, [](StartParameters& p, const std::string&, int) { p.lanOnly = true; },
     "-onlylan\t\t\tdon't list server on internet server list"},
    {"-maxplayers", true,
     [](StartParameters& p, const std::string& value, int) {
         p.maxPlayers = std::atoi(value.c_str());
     },
     "-maxplayers x\t\t\tset maximum number of players to x"},
    {"-port", true,
     [](StartParameters& p, const std::string& value, int) { p.port = std::atoi(value.c_str()); },
     "-port x\t\t\t\tset server port to x"},
    {"-name", true,
     [](StartParameters& p, const std::string& value, int) {
         p.name = value.substr(0, kMaxServerNameLength);
     },
     "-name x\t\t\t\tset server name to x"},
    {"-password", true,
     [](StartParameters& p, const std::string& value, int at) {
         p.passwordArgument = at;
         p.password = value;
     },
     "-password x\t\t\tlet only players with password x join"},
};

} // namespace

StartParameters parseStartParameters(const std::vector<std::string>& arguments, LogSink& log,
                                     const char* environmentPassword)
{
    StartParameters parameters;
    if (environmentPassword != nullptr)
        parameters.password = environmentPassword;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        const StartParameterRow* found = nullptr;
        for (const StartParameterRow& row : kStartParameters) {
            if (argument == row.word && (hasValue || !row.takesValue)) {
                found = &row;
                break;
            }
        }
        if (found == nullptr) {
            log.write(LogStream::Output, "Command " + argument + " not recognized");
            continue;
        }
        if (found->takesValue)
            ++i;
        found->set(parameters, arguments[i], static_cast<int>(i));
    }
    return parameters;
}

std::vector<const char*> startParameterHelp()
{
    std::vector<const char*> lines;
    for (const StartParameterRow& row : kStartParameters)
        lines.push_back(row.help);
    return lines;
}

} // namespace fbz
