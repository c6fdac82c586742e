#include "master/refusal_lines.h"

#include "master/entry_store.h"

namespace fbz
{

RefusalLines::RefusalLines(LineLog log) : log_(std::move(log)) {}

void RefusalLines::refused(std::uint32_t address, const std::string& line, std::int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(lock_);
    auto [at, fresh] = windows_.try_emplace(address, Window{nowMs, 0, 0});
    Window& window = at->second;
    if (!fresh && nowMs - window.startMs >= kWindowMs) {
        closeWindow(address, window);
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

void RefusalLines::closeWindow(std::uint32_t address, const Window& window)
{
    if (window.held > 0)
        log_(addressText(address) + ": " + std::to_string(window.held) +
             " more refusals in one second");
}

} // namespace fbz
