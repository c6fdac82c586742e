#include "master/master_options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace fbz
{

namespace
{

constexpr std::size_t kLongestHostName = 253;
constexpr unsigned long kHighestPort = 65535;
constexpr unsigned long kMostSeconds = 365UL * 24 * 60 * 60;
constexpr unsigned long kMostEntries = 10000000;
constexpr unsigned long kMostConnections = 100000;
constexpr unsigned long kMostThreads = 64;
constexpr std::int64_t kMsPerSecond = 1000;
const std::string kValuedOptions[] = {"--listen",          "--db",          "--redirect",
                                      "--expiry",          "--per-address", "--max-entries",
                                      "--request-timeout", "--connections", "--per-ip-connections",
                                      "--threads"};

bool readNumber(const std::string& text, unsigned long low, unsigned long high,
                unsigned long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && value >= low && value <= high;
}

bool readListen(const std::string& text, MasterOptions& options)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = text.substr(0, colon);
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) != 1)
        return false;
    unsigned long port = 0;
    if (!readNumber(text.substr(colon + 1), 1, kHighestPort, port))
        return false;
    options.listenAddress = ntohl(address.s_addr);
    options.listenPort = static_cast<std::uint16_t>(port);
    return true;
}

} // namespace

const char* const kMasterUsage =
    "usage: fbzmaster [options]\n"
    "  --listen ADDR:PORT         address and port to serve (default 0.0.0.0:80)\n"
    "  --db PATH                  SQLite file of the list (default fbzmaster.db)\n"
    "  --redirect HOST            root page sends games to http://HOST/\n"
    "  --expiry SECONDS           an entry lives this long after its last add (default 2100)\n"
    "  --per-address N            entries one address may hold (default 16)\n"
    "  --max-entries N            entries in total (default 10000)\n"
    "  --request-timeout SECONDS  time to send a request, and idle limit (default 10)\n"
    "  --connections N            open connections at most (default 1000; the last tenth\n"
    "                             is kept for addresses that hold none)\n"
    "  --per-ip-connections N     open connections of one address at most (default 32)\n"
    "  --threads N                request threads (default 2)\n";

bool isRedirectHost(const std::string& host)
{
    return !host.empty() && host.size() <= kLongestHostName &&
           std::all_of(host.begin(), host.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_';
           });
}

bool parseMasterOptions(const std::vector<std::string>& arguments, MasterOptions& options,
                        std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (std::find(std::begin(kValuedOptions), std::end(kValuedOptions), name) ==
            std::end(kValuedOptions)) {
            error = "unknown argument " + name;
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        unsigned long number = 0;
        bool good = true;
        if (name == "--listen") {
            good = readListen(value, options);
        } else if (name == "--db") {
            good = !value.empty();
            options.databasePath = value;
        } else if (name == "--redirect") {
            good = isRedirectHost(value);
            options.redirectHost = value;
        } else if (name == "--expiry") {
            good = readNumber(value, 1, kMostSeconds, number);
            options.limits.ageMs = static_cast<std::int64_t>(number) * kMsPerSecond;
        } else if (name == "--per-address") {
            good = readNumber(value, 1, kMostEntries, number);
            options.limits.perAddress = number;
        } else if (name == "--max-entries") {
            good = readNumber(value, 1, kMostEntries, number);
            options.limits.total = number;
        } else if (name == "--request-timeout") {
            good = readNumber(value, 1, kMostSeconds, number);
            options.requestTimeoutSeconds = static_cast<unsigned>(number);
        } else if (name == "--connections") {
            good = readNumber(value, 1, kMostConnections, number);
            options.connectionLimit = static_cast<unsigned>(number);
        } else if (name == "--per-ip-connections") {
            good = readNumber(value, 1, kMostConnections, number);
            options.connectionsPerAddress = static_cast<unsigned>(number);
        } else if (name == "--threads") {
            good = readNumber(value, 1, kMostThreads, number);
            options.threads = static_cast<unsigned>(number);
        }
        if (!good) {
            error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    return true;
}

} // namespace fbz
