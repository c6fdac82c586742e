/*
 * Writes the first few refusal lines of a key as they come and counts the rest. Each key has its
 * own window, which starts at its first refusal and not at a full second. A later refusal or
 * sweep() closes it, whichever comes first.
 */
#include "master/refusal_lines.h"

namespace fbz
{

RefusalLines::RefusalLines(LineLog log, std::string what)
    : log_(std::move(log)), what_(std::move(what))
{
}

void RefusalLines::refused(const std::string& key, const std::string& line, std::int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(lock_);
    auto [at, fresh] = windows_.try_emplace(key, Window{nowMs, 0, 0});
    Window& window = at->second;
    // A window begun at 12300 ends at 13300; its count must be told before the reset clears it.
    if (!fresh && nowMs - window.startMs >= kWindowMs) {
        closeWindow(key, window);
        window = Window{nowMs, 0, 0};
    }
    if (window.shown < kShownPerSecond) {
        ++window.shown;
        log_(line);
    } else {
        ++window.held;
    }
}

void RefusalLines::sweep(std::int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(lock_);
    for (auto at = windows_.begin(); at != windows_.end();) {
        if (nowMs - at->second.startMs < kWindowMs) {
            ++at;
            continue;
        }
        closeWindow(at->first, at->second);
        at = windows_.erase(at);
    }
}

void RefusalLines::closeWindow(const std::string& key, const Window& window)
{
    if (window.held > 0)
        log_(key + ": " + std::to_string(window.held) + " more " + what_ + " in one second");
}

} // namespace fbz
