/*
 * Reads unit files and environment files as plain text and works out the words of the command a
 * unit starts. A caller takes the command line from the unit, builds a map of values from the
 * environment file and hands both to commandWords. The functions share no state, and a missing key
 * or variable gives empty text or no word, not an error.
 */
#include "unit_command.h"

#include <sstream>

namespace fbz::test
{

namespace
{

// Takes off one pair of equal quotes. The size test keeps a lone quote from counting as both ends.
std::string unquoted(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::vector<std::string> blankSeparated(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Every ${NAME} inside `word` replaced by its value.
std::string substituted(std::string word, const UnitEnvironment& environment)
{
    for (std::size_t open = word.find("${"); open != std::string::npos;
         open = word.find("${", open)) {
        const std::size_t close = word.find('}', open);
        if (close == std::string::npos)
            break;
        const auto found = environment.find(word.substr(open + 2, close - open - 2));
        const std::string value = found == environment.end() ? std::string() : found->second;
        word.replace(open, close - open + 1, value);
        // Steps over the inserted value, so a "${" inside it is not replaced in turn.
        open += value.size();
    }
    return word;
}

} // namespace

std::string unitSetting(const std::string& unit, const std::string& key)
{
    // The '=' belongs to the match, so "ExecStart" does not find "ExecStartPre=". The first
    // matching line wins.
    std::istringstream lines(unit);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    return {};
}

UnitEnvironment readEnvironmentFile(const std::string& text)
{
    UnitEnvironment environment;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        // Splits at the first '=', so a value may contain more of them.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            environment[line.substr(0, equals)] = unquoted(line.substr(equals + 1));
    }
    return environment;
}

std::vector<std::string> commandWords(const std::string& line, const UnitEnvironment& environment,
                                      const std::string& instance)
{
    std::string text = line;
    for (std::size_t at = text.find("%i"); at != std::string::npos; at = text.find("%i", at)) {
        text.replace(at, 2, instance);
        at += instance.size();
    }
    std::vector<std::string> words;
    for (const std::string& word : blankSeparated(text)) {
        // A whole word $NAME is split at blanks: the value "-a -b" gives two words, an empty or
        // unknown one none. ${NAME} stays inside its word, so "Friday night" remains one argument.
        if (word.size() > 1 && word[0] == '$' && word[1] != '{') {
            const auto found = environment.find(word.substr(1));
            if (found != environment.end())
                for (const std::string& part : blankSeparated(found->second))
                    words.push_back(part);
            continue;
        }
        words.push_back(substituted(word, environment));
    }
    return words;
}

} // namespace fbz::test
