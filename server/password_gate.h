#pragma once

#include "net/protocol.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fbz
{

// A server's join password as the Version message carries it: the text cut to the field, the
// rest of the field zero. All zero when the server has none.
using PasswordField = std::array<std::uint8_t, kPasswordFieldSize>;

PasswordField passwordField(std::string_view password);

// Whether the password field of a received Version (kPasswordFieldSize bytes, a text ending at
// its first zero byte or at the field end) holds `expected`. It takes the same time whatever
// the two hold, so the answer's timing tells nothing about how much of a guess was right.
bool passwordMatches(const PasswordField& expected, const std::uint8_t* received);

// Wrong passwords a server with a password takes from one address: at most this many within
// kWrongPasswordWindow; a further login from that address waits until the oldest of them is
// older than the window. Three leave room for typing mistakes and make guessing take years.
constexpr int kWrongPasswordsPerWindow = 3;
constexpr std::chrono::seconds kWrongPasswordWindow{60};

using PasswordTime = std::chrono::steady_clock::time_point;

// The times of the latest wrong passwords (at most kWrongPasswordsPerWindow, oldest first)
// by address (IPv4, host byte order); addresses whose tries are all older than the window
// are dropped as tries come.
struct WrongPasswords {
    std::chrono::milliseconds window = kWrongPasswordWindow;
    std::unordered_map<std::uint32_t, std::vector<PasswordTime>> tries;
};

// When a login from `address` may be checked: `now`, or later while the address has used up
// its wrong passwords of the window.
PasswordTime passwordTryAllowedAt(const WrongPasswords& wrong, std::uint32_t address,
                                  PasswordTime now);

void noteWrongPassword(WrongPasswords& wrong, std::uint32_t address, PasswordTime now);

} // namespace fbz
