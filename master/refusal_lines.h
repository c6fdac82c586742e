#pragma once

// Lines about refused requests and connections, limited per address and second, so a flood
// cannot fill the log: the first kShownPerSecond of an address in a second are written as
// they come, the rest are counted and told in one line once that second is over. (The HTTP
// library's own messages name no address; they are limited the same way under one key.)
//
// Safe from any thread: the HTTP threads refuse, the housekeeping sweeps (under lock_).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace fbz
{

class RefusalLines
{
  public:
    using LineLog = std::function<void(const std::string&)>;

    static constexpr std::size_t kShownPerSecond = 5;
    static constexpr std::int64_t kWindowMs = 1000;

    // The count line reads "KEY: N more WHAT in one second"; `what` is a plural ("refusals").
    RefusalLines(LineLog log, std::string what);

    // `line` about `key` (an address, as text) at `nowMs`.
    void refused(const std::string& key, const std::string& line, std::int64_t nowMs);
    // Tells the counts of seconds that are over and forgets their addresses.
    void sweep(std::int64_t nowMs);

  private:
    struct Window {
        std::int64_t startMs;
        std::size_t shown;
        std::size_t held;
    };

    void closeWindow(const std::string& key, const Window& window);

    LineLog log_;
    const std::string what_;
    std::mutex lock_;
    std::unordered_map<std::string, Window> windows_;
};

} // namespace fbz
