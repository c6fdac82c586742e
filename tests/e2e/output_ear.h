#pragma once
// A test's ear on a game whose sound goes to OpenAL Soft's wave backend: a thread reads the
// growing output file every half millisecond from the game's start, so the moment each sound
// was heard is known on the test's own clock.
#include "tests/support/heard_output.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace fbz::test
{

class OutputEar
{
  public:
    using Clock = HeardOutput::Clock;

    // Writes the configuration that sends the wave backend's output to "output.wav" in
    // `folder`; the game is started with ALSOFT_DRIVERS=wave and ALSOFT_CONF=config().
    explicit OutputEar(const std::string& folder);
    ~OutputEar();
    OutputEar(const OutputEar&) = delete;
    OutputEar& operator=(const OutputEar&) = delete;

    const std::string& config() const { return config_; }
    // Starts listening; call once the game has started.
    void listen();
    // When the first sound heard after `after` began (its level rising past `threshold`
    // after at least `quietMs` below it), once the output shows it; waits until `until`.
    std::optional<Clock::time_point> onsetAfter(Clock::time_point after, Clock::time_point until,
                                                float threshold = 0.05f, double quietMs = 100.0);

  private:
    std::string config_;
    HeardOutput heard_;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

} // namespace fbz::test
