#pragma once

#include "platform/socket/socket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace fbz::test
{

// A flooding thread with every connection open rests this long before it looks again.
constexpr std::chrono::milliseconds kIdlePause{1};

// An attacker from one address that keeps `count` connections open and sends nothing on
// them; each one the server closes is opened again at once, until the flood is stopped.
class SilentFlood
{
  public:
    SilentFlood(std::uint16_t port, std::uint32_t from, int count) : port_(port), from_(from)
    {
        sockets_.resize(static_cast<std::size_t>(count), kInvalidSocket);
        for (SocketHandle& socket : sockets_)
            socket = open();
        thread_ = std::thread([this] { keepOpen(); });
    }
    ~SilentFlood() { stop(); }
    SilentFlood(const SilentFlood&) = delete;
    SilentFlood& operator=(const SilentFlood&) = delete;

    // Every connection tried so far was made.
    bool allOpened() const { return failed_ == 0; }
    void stop()
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        for (SocketHandle socket : sockets_)
            if (socket != kInvalidSocket)
                closeSocket(socket);
        sockets_.clear();
    }
    long connectionsMade() const { return made_; }

  private:
    SocketHandle open()
    {
        const SocketHandle socket = createTcpSocket();
        if (socket == kInvalidSocket || !bindSocket(socket, {from_, 0}) ||
            !connectSocket(socket, {kLoopbackAddress, port_})) {
            ++failed_;
            if (socket != kInvalidSocket)
                closeSocket(socket);
            return kInvalidSocket;
        }
        ++made_;
        return socket;
    }

    // Reads whatever the server sent (nothing before a login) and tells whether the
    // connection has ended.
    static bool closedByServer(SocketHandle socket)
    {
        std::uint8_t bytes[1024];
        while (waitReadable(socket, 0)) {
            if (recvSocket(socket, bytes, sizeof bytes) <= 0)
                return true;
        }
        return false;
    }

    void keepOpen()
    {
        while (!stopping_) {
            bool reopened = false;
            for (SocketHandle& socket : sockets_) {
                if (stopping_)
                    break;
                if (socket != kInvalidSocket && !closedByServer(socket))
                    continue;
                if (socket != kInvalidSocket)
                    closeSocket(socket);
                socket = open();
                reopened = true;
            }
            if (!reopened)
                std::this_thread::sleep_for(kIdlePause);
        }
    }

    const std::uint16_t port_;
    const std::uint32_t from_;
    std::vector<SocketHandle> sockets_;
    std::atomic<bool> stopping_{false};
    std::atomic<long> made_{0};
    std::atomic<int> failed_{0};
    std::thread thread_;
};

} // namespace fbz::test
