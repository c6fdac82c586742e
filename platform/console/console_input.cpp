/*
 * Merges typed lines and stop signals into one blocking stream of events. Chunks from standard
 * input gather in a buffer, and each call tries to cut a line from it before waiting, so a burst
 * of several lines is handed out one per call without further reads.
 */
#include "platform/console/console_input.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace fbz
{

namespace
{
// A line longer than this is handed on in pieces rather than held without bound.
constexpr std::size_t kMaxLineLength = 64 * 1024;
} // namespace

ConsoleInput::ConsoleInput()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A signalfd delivers only blocked signals; unblocked ones would still take their default
    // action. Threads started later inherit this mask.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signalHandle_ = signalfd(-1, &stopSignals, SFD_CLOEXEC);
}

ConsoleInput::~ConsoleInput()
{
    if (signalHandle_ >= 0)
        ::close(signalHandle_);
}

bool ConsoleInput::takeLine(std::string& line)
{
    const std::size_t end = pending_.find('\n');
    if (end == std::string::npos) {
        // Without a newline, text is released only at 65536 bytes or once input has ended, so a
        // final "quit" lacking its newline still comes out as a line.
        if (pending_.size() < kMaxLineLength && !(inputEnded_ && !pending_.empty()))
            return false;
        line = pending_.substr(0, kMaxLineLength);
        pending_.erase(0, line.size());
    } else {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
    }
    // Lines typed on a terminal that sends CR LF end the same way.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

ConsoleInput::Event ConsoleInput::next(std::string& line)
{
    for (;;) {
        if (takeLine(line))
            return Event::Line;
        pollfd watched[2] = {{signalHandle_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // At end of file standard input stays readable, so polling it further would return at once
        // and spin.
        const nfds_t count = inputEnded_ ? 1 : 2;
        if (::poll(watched, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Event::StopSignal;
        }
        // Checked before standard input, so a stop signal wins over unread typing.
        if (watched[0].revents & POLLIN) {
            signalfd_siginfo info;
            // Reading takes the signal off the queue; left there, it would wake the next wait
            // again.
            [[maybe_unused]] const ssize_t got = ::read(signalHandle_, &info, sizeof info);
            return Event::StopSignal;
        }
        if (inputEnded_ || (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        char chunk[4096];
        const ssize_t received = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (received > 0) {
            pending_.append(chunk, static_cast<std::size_t>(received));
            continue;
        }
        if (received < 0 && errno == EINTR)
            continue;
        // Reached on end of file and on read errors other than EINTR alike.
        inputEnded_ = true;
        if (takeLine(line))
            return Event::Line;
        return Event::EndOfInput;
    }
}

} // namespace fbz
