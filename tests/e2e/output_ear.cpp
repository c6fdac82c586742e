/*
 * A background thread polls the growing wave file while onsetAfter searches what has been read so
 * far, both taking the mutex for each look and sleeping outside it. listen() has to run first, as
 * its thread makes the only poll() calls here.
 */
#include "tests/e2e/output_ear.h"

#include <algorithm>
#include <cmath>

namespace fbz::test
{
namespace
{

constexpr auto kReadEvery = std::chrono::microseconds(500);
constexpr auto kLookEvery = std::chrono::milliseconds(1);

} // namespace

OutputEar::OutputEar(const std::string& folder)
    : config_(writeWaveOutputConfig(folder, folder + "/output.wav")), heard_(folder + "/output.wav")
{
}

OutputEar::~OutputEar()
{
    // Set before the join, or the reader's loop would never end and the join would hang.
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
}

void OutputEar::listen()
{
    // A second call keeps the running reader; assigning over a joinable std::thread would
    // terminate the program.
    if (reader_.joinable())
        return;
    reader_ = std::thread([this] {
        while (!stop_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                heard_.poll();
            }
            std::this_thread::sleep_for(kReadEvery);
        }
    });
}

std::optional<OutputEar::Clock::time_point> OutputEar::onsetAfter(Clock::time_point after,
                                                                  Clock::time_point until,
                                                                  float threshold, double quietMs)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (heard_.rate() > 0) {
                const double seconds =
                    std::chrono::duration<double>(after - heard_.startTime()).count();
                // At a rate of 48000, an `after` 2 s past the start gives position 96000; one
                // before the start is clamped to 0.
                const auto from = std::max<std::int64_t>(0, std::llround(seconds * heard_.rate()));
                const auto quiet = std::llround(quietMs / 1000.0 * heard_.rate());
                const std::int64_t onset = heard_.nextOnset(from, threshold, quiet);
                if (onset >= 0)
                    return heard_.timeOf(static_cast<double>(onset));
            }
        }
        // Checked after the search, so even a deadline already past gets one look.
        if (Clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(kLookEvery);
    }
}

} // namespace fbz::test
