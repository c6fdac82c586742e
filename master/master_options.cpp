/*
 * Turns command line arguments into MasterOptions and builds the usage text, both driven by the
 * table kOptions. The parser looks up each name, takes the next argument as its value and lets the
 * row check and store it. Values are stored as they are read, so a repeated option keeps its last
 * value, and a failed parse leaves the earlier ones in place. The defaults in the usage text are
 * read from a fresh MasterOptions.
 */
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
// One year, 31536000 seconds. It fits an unsigned count, and the expiry in milliseconds,
// 31536000000, fits its 64-bit field.
constexpr unsigned long kMostSeconds = 365UL * 24 * 60 * 60;
constexpr unsigned long kMostEntries = 10000000;
// With the most threads, the HTTP server's total of (100000 + 64) * 64 = 6404096 still fits an
// unsigned.
constexpr unsigned long kMostConnections = 100000;
constexpr unsigned long kMostThreads = 64;
constexpr std::int64_t kMsPerSecond = 1000;
// The usage text's help column starts here; continued lines are indented to it.
constexpr std::size_t kHelpColumn = 29;

// Only digits pass, because strtoul alone would skip leading spaces and accept a sign, turning
// "-1" into a huge number. `value` may be written even when the result is false.
bool readNumber(const std::string& text, unsigned long low, unsigned long high,
                unsigned long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoul reports overflow through errno but does not clear it on success, so an old error
    // would make a good number fail.
    errno = 0;
    value = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && value >= low && value <= high;
}

// Takes a numeric IPv4 address and a port, both required: ":80" fails because the host part is
// empty. The options change only after both parts have passed.
bool readListen(MasterOptions& options, const std::string& text)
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

// The reverse of readListen, so the usage text shows the default in the form the option accepts.
std::string listenText(const MasterOptions& options)
{
    in_addr address{};
    address.s_addr = htonl(options.listenAddress);
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, host, sizeof host);
    return std::string(host) + ":" + std::to_string(options.listenPort);
}

// One option of the command line. A number option (high above 0) takes a decimal value from
// low to high and hands it to setNumber; any other hands its text to setText, which also
// judges it. `shownDefault` reads the default the usage text names from a MasterOptions as
// it starts (null: none is named); `defaultNote` follows it inside the parentheses.
struct OptionRow {
    const char* name;
    const char* valueName;
    unsigned long low;
    unsigned long high;
    // A row sets exactly one of these two pointers. applyOption tries setText first and calls
    // setNumber without a null check, so a row with neither would crash.
    void (*setNumber)(MasterOptions& options, unsigned long value);
    bool (*setText)(MasterOptions& options, const std::string& value);
    const char* help;
    std::string (*shownDefault)(const MasterOptions& defaults);
    const char* defaultNote;
};

// The number targets: a count of the options or of the store's limits.
template <unsigned MasterOptions::*field> void setCount(MasterOptions& options, unsigned long value)
{
    // The cast loses nothing as long as the row's `high` fits an unsigned, because applyOption
    // checks the range before calling this.
    options.*field = static_cast<unsigned>(value);
}
// The field is a template argument, so each use is a plain function whose address fits the row's
// pointer without any captured state.
template <unsigned MasterOptions::*field> std::string countText(const MasterOptions& options)
{
    return std::to_string(options.*field);
}
template <std::size_t StoreLimits::*field>
void setLimit(MasterOptions& options, unsigned long value)
{
    options.limits.*field = value;
}
template <std::size_t StoreLimits::*field> std::string limitText(const MasterOptions& options)
{
    return std::to_string(options.limits.*field);
}

// Both the parser and the usage text walk this table, so a new row is enough to add an option to
// both. The initializers are positional and must follow the field order of OptionRow.
const OptionRow kOptions[] = {
    {"--listen", "ADDR:PORT", 0, 0, nullptr, readListen, "address and port to serve", listenText,
     ""},
    {"--db", "PATH", 0, 0, nullptr,
     [](MasterOptions& o, const std::string& value) {
         // The value is stored before it is judged, so a refused one stays in the options; the
         // failed parse is what keeps it from being used.
         o.databasePath = value;
         return !value.empty();
     },
     "SQLite file of the list", [](const MasterOptions& o) { return o.databasePath; }, ""},
    {"--redirect", "HOST", 0, 0, nullptr,
     [](MasterOptions& o, const std::string& value) {
         o.redirectHost = value;
         return isRedirectHost(value);
     },
     "root page sends games to http://HOST/", nullptr, ""},
    {"--expiry", "SECONDS", 1, kMostSeconds,
     [](MasterOptions& o, unsigned long value) {
         // Seconds come in and milliseconds are kept: 2100 becomes 2100000. The default is divided
         // back the same way, so 35 minutes is shown as 2100.
         o.limits.ageMs = static_cast<std::int64_t>(value) * kMsPerSecond;
     },
     nullptr, "an entry lives this long after its last add",
     [](const MasterOptions& o) { return std::to_string(o.limits.ageMs / kMsPerSecond); }, ""},
    {"--per-address", "N", 1, kMostEntries, setLimit<&StoreLimits::perAddress>, nullptr,
     "entries one address may hold", limitText<&StoreLimits::perAddress>, ""},
    {"--max-entries", "N", 1, kMostEntries, setLimit<&StoreLimits::total>, nullptr,
     "entries in total", limitText<&StoreLimits::total>, ""},
    {"--request-timeout", "SECONDS", 1, kMostSeconds,
     setCount<&MasterOptions::requestTimeoutSeconds>, nullptr,
     "time to send a request, and idle limit", countText<&MasterOptions::requestTimeoutSeconds>,
     ""},
    {"--connections", "N", 1, kMostConnections, setCount<&MasterOptions::connectionLimit>, nullptr,
     "open connections at most", countText<&MasterOptions::connectionLimit>,
     "; the last tenth\nis kept for addresses that hold none"},
    {"--per-ip-connections", "N", 1, kMostConnections,
     setCount<&MasterOptions::connectionsPerAddress>, nullptr,
     "open connections of one address at most", countText<&MasterOptions::connectionsPerAddress>,
     ""},
    {"--threads", "N", 1, kMostThreads, setCount<&MasterOptions::threads>, nullptr,
     "request threads", countText<&MasterOptions::threads>, ""},
};

// Names must match exactly, so "--db=list" is unknown. The pointer refers to the static table and
// is not owned by the caller.
const OptionRow* findOption(const std::string& name)
{
    for (const OptionRow& row : kOptions)
        if (name == row.name)
            return &row;
    return nullptr;
}

bool applyOption(const OptionRow& row, const std::string& value, MasterOptions& options)
{
    if (row.setText != nullptr)
        return row.setText(options, value);
    unsigned long number = 0;
    if (!readNumber(value, row.low, row.high, number))
        return false;
    row.setNumber(options, number);
    return true;
}

// Each line break of a help text continues in the help column.
std::string indented(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n')
            out.append(kHelpColumn, ' ');
    }
    return out;
}

std::string usageText()
{
    const MasterOptions defaults;
    std::string usage = "usage: fbzmaster [options]\n";
    for (const OptionRow& row : kOptions) {
        std::string line = "  " + std::string(row.name) + " " + row.valueName;
        // Pads to the help column but keeps at least one space when the name and value reach it: "
        // --db PATH" grows from 11 characters to 29.
        line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
        line += row.help;
        if (row.shownDefault != nullptr)
            line += " (default " + row.shownDefault(defaults) + row.defaultNote + ")";
        // Indenting runs on the finished line, so a break inside defaultNote is aligned as well.
        usage += indented(line) + "\n";
    }
    return usage;
}

} // namespace

const std::string& masterUsage()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::string usage = usageText();
    return usage;
}

// The characters allowed leave out the colon, slash, space and line breaks. A host with a port or
// a path, such as "example.org:8080", is therefore refused.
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
        // Parsing goes on after a help request, so a bad argument further along still makes the
        // whole call fail.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        const OptionRow* row = findOption(name);
        if (row == nullptr) {
            error = "unknown argument " + name;
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return false;
        }
        // Advancing i here keeps the value from being read as the next name. It is taken whatever
        // it looks like: "--db --help" sets the path to "--help".
        const std::string& value = arguments[++i];
        if (!applyOption(*row, value, options)) {
            error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    return true;
}

} // namespace fbz
