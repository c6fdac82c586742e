/*
 * Checks that a signal given before any wait is kept for a single wait, and that a signal wakes a
 * thread already blocked in wait().
 */
#include "platform/threads/auto_reset_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

// A waiter that an unset event let through would have run within this time.
constexpr auto kWakeWindow = 20ms;

TEST(AutoResetEvent, SignalBeforeWaitIsKeptForOneWait)
{
    fbz::AutoResetEvent event;
    event.signal();
    event.signal();
    EXPECT_TRUE(event.waitFor(0ms));
    EXPECT_FALSE(event.waitFor(10ms)) << "two signals without a waiter count once";
}

TEST(AutoResetEvent, WakesAWaitingThread)
{
    fbz::AutoResetEvent event;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event.wait();
        woke = true;
    });
    std::this_thread::sleep_for(kWakeWindow);
    EXPECT_FALSE(woke);
    event.signal();
    // join() returns after the waiter has stored woke, so the check below cannot race with it.
    waiter.join();
    EXPECT_TRUE(woke);
}
