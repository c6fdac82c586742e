/*
 * Renames a newcomer whose name is taken by appending its client id, keeping the result within the
 * name limit.
 */
#include "server/unique_name.h"

namespace fbz
{

namespace
{
// 63 minus the five characters of the longest suffix, as in "(255)".
constexpr std::size_t kCutNameLength = 58;
} // namespace

std::string uniqueName(std::string_view name, std::uint8_t clientId,
                       const std::vector<std::string_view>& otherNames)
{
    std::string current(name.substr(0, kMaxPlayerNameLength));
    const std::string suffix = "(" + std::to_string(clientId) + ")";
    for (std::string_view other : otherNames) {
        if (other != current)
            continue;
        // "Bob" with id 7 against "Bob", "Bob(7)" becomes "Bob(7)", then "Bob(7)(7)".
        std::string renamed = current + suffix;
        if (renamed.size() > kMaxPlayerNameLength)
            renamed = current.substr(0, kCutNameLength) + suffix;
        current = renamed;
    }
    return current;
}

} // namespace fbz
