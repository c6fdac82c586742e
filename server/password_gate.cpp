/*
 * Builds and compares fixed-size password fields, and limits guessing by keeping recent wrong
 * tries per address. The caller asks passwordTryAllowedAt before checking a login and reports a
 * failure through noteWrongPassword; both work on the same WrongPasswords.
 */
#include "server/password_gate.h"

#include <algorithm>
#include <cstring>

namespace fbz
{

PasswordField passwordField(std::string_view password)
{
    PasswordField field{};
    std::memcpy(field.data(), password.data(), std::min(password.size(), field.size()));
    return field;
}

bool passwordMatches(const PasswordField& expected, const std::uint8_t* received)
{
    // Every byte is looked at: after the received text's end its bytes count as zero.
    std::uint8_t difference = 0;
    std::uint8_t ended = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Once a zero byte is met, ended stays 1 and the mask ended - 1 turns from all ones to 0,
        // so leftovers behind the terminator can't cause a mismatch.
        ended |= static_cast<std::uint8_t>(received[i] == 0);
        const std::uint8_t byte = static_cast<std::uint8_t>(received[i] & (ended - 1u));
        difference |= static_cast<std::uint8_t>(byte ^ expected[i]);
    }
    return difference == 0;
}

PasswordTime passwordTryAllowedAt(const WrongPasswords& wrong, std::uint32_t address,
                                  PasswordTime now)
{
    const auto found = wrong.tries.find(address);
    if (found == wrong.tries.end() ||
        found->second.size() < static_cast<std::size_t>(kWrongPasswordsPerWindow))
        return now;
    // Tries at 0, 10 and 20 s with a 60 s window: a login at 30 s must wait until 60 s.
    return std::max(now, found->second.front() + wrong.window);
}

void noteWrongPassword(WrongPasswords& wrong, std::uint32_t address, PasswordTime now)
{
    for (auto entry = wrong.tries.begin(); entry != wrong.tries.end();) {
        // back() is valid because a stored list always holds at least the try that created it.
        if (now - entry->second.back() >= wrong.window)
            entry = wrong.tries.erase(entry);
        else
            ++entry;
    }
    std::vector<PasswordTime>& tries = wrong.tries[address];
    tries.push_back(now);
    if (tries.size() > static_cast<std::size_t>(kWrongPasswordsPerWindow))
        tries.erase(tries.begin());
}

} // namespace fbz
