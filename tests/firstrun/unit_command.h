#pragma once

// The parts of a systemd unit the package tests run by hand, read the way systemd reads them:
// a setting of the unit, the variables of an EnvironmentFile and the words of an ExecStart
// line, so a test starts a program exactly as its installed unit would.

#include <map>
#include <string>
#include <vector>

namespace fbz::test
{

using UnitEnvironment = std::map<std::string, std::string>;

// The value of the first `key=` line of `unit`, or "" when it has none.
std::string unitSetting(const std::string& unit, const std::string& key);

// The variables of an environment file: `NAME=value` lines, a value in double or single quotes
// taken without them; blank lines and lines starting with # or ; are skipped.
UnitEnvironment readEnvironmentFile(const std::string& text);

// `line` with every %i replaced by `instance`, split into words: `${NAME}` gives one word with
// the variable's value, `$NAME` as a whole word gives the value split at blanks.
std::vector<std::string> commandWords(const std::string& line, const UnitEnvironment& environment,
                                      const std::string& instance = {});

} // namespace fbz::test
