#include "dedicated/start_parameters.h"

#include <cstdlib>

namespace fbz
{

namespace
{
constexpr std::size_t kMaxServerNameLength = 63;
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
        if (argument == "-onlylan") {
            parameters.lanOnly = true;
        } else if (argument == "-maxplayers" && hasValue) {
            parameters.maxPlayers = std::atoi(arguments[++i].c_str());
        } else if (argument == "-port" && hasValue) {
            parameters.port = std::atoi(arguments[++i].c_str());
        } else if (argument == "-name" && hasValue) {
            parameters.name = arguments[++i].substr(0, kMaxServerNameLength);
        } else if (argument == "-password" && hasValue) {
            parameters.passwordArgument = static_cast<int>(++i);
            parameters.password = arguments[i];
        } else {
            log.write(LogStream::Output, "Command " + argument + " not recognized");
        }
    }
    return parameters;
}

} // namespace fbz
