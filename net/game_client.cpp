/*
 * Runs a connection to a game server on two threads beside the caller's. Outgoing messages pass
 * from send through outQueue_ to the writer; incoming bytes pass from the socket through
 * recvBuffer_ and extractFrames to inQueue_, where takeReceived finds them together with locally
 * made notices. To end on request, a flag is set, sendEvent_ wakes the writer and a socket
 * shutdown wakes the reader. The reader joins the writer, closes the socket and calls
 * finishReader; it is itself joined by a later start or by the destructor.
 */
#include "net/game_client.h"

#include "net/frame_extraction.h"
#include "platform/socket/close_gracefully.h"
#include "platform/socket/socket_error.h"
#include "platform/socket/socket_error_text.h"

#include <chrono>
#include <cstring>

namespace fbz
{

namespace
{

using std::chrono::milliseconds;

constexpr milliseconds kBeforeStartOrStop{1};
constexpr milliseconds kCrashCheckWait{3000};
constexpr milliseconds kStopWait{500};
// A writer waiting for room in the socket looks at the stop flags this often (ms), so a
// peer that stops reading cannot hold the connection's end.
constexpr int kWriterWaitSlice = 200;

constexpr int kExitConnected = 0;
constexpr int kExitNoConnection = 3;

void sleepFor(milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

} // namespace

GameClient::GameClient(std::string_view host, std::string_view playerName, int port, LogSink& log)
    : log_(log), playerName_(playerName.substr(0, kNameFieldSize)), host_(host),
      hostTooLong_(host.size() > kMaxHostLength), port_(port)
{
}

// password_ has no lock, unlike playerName_: the reader thread reads it at login, so a change
// after start would race with that.
void GameClient::setPassword(std::string_view password)
{
    password_ = std::string(password.substr(0, kPasswordFieldSize));
}

// A std::thread destroyed while still joinable terminates the program, so the reader is joined
// here; it has joined the writer by then.
GameClient::~GameClient()
{
    if (readerRunning_)
        requestStop();
    std::lock_guard<std::mutex> lock(threadLock_);
    if (readerThread_.joinable())
        readerThread_.join();
}

std::string GameClient::playerName() const
{
    std::lock_guard<std::mutex> lock(nameLock_);
    return playerName_;
}

void GameClient::joinFinishedReader()
{
    std::lock_guard<std::mutex> lock(threadLock_);
    if (readerThread_.joinable() && !readerRunning_)
        readerThread_.join();
}

void GameClient::start()
{
    sleepFor(kBeforeStartOrStop);
    joinFinishedReader();
    if (stopRequested_) {
        log_.write(LogStream::Output, "Client has not shut down yet, waiting 3 seconds");
        sleepFor(kCrashCheckWait);
        joinFinishedReader();
        if (stopRequested_) {
            log_.write(LogStream::Output, "Client seems to have crashed, giving up.");
            return;
        }
    }
    std::lock_guard<std::mutex> lock(threadLock_);
    // One connection per object: a second start while it runs changes nothing.
    if (readerThread_.joinable())
        return;
    // The menu never gives a longer address; cutting one would silently reach another host.
    if (hostTooLong_) {
        log_.write(LogStream::Output, "Server address longer than 15 characters");
        queueNotice("Server address longer than 15 characters");
        return;
    }
    log_.write(LogStream::Output, "Starting client...");
    // Set before the thread exists: a lookup that fails at once clears it in finishReader, and
    // setting it afterwards would leave it true for good.
    readerRunning_ = true;
    readerThread_ = std::thread(&GameClient::readerMain, this);
}

void GameClient::requestStop()
{
    // The flag goes first, so that a thread woken by the signal or the shutdown finds it set and
    // leaves its loop.
    stopRequested_ = true;
    sendEvent_.signal();
    // Shutting the socket down (not closing it) ends the reader's wait and a blocked send;
    // the reader closes the socket once both threads are done with it.
    std::lock_guard<std::mutex> lock(handleLock_);
    if (socket_ != kInvalidSocket)
        shutdownBoth(socket_);
}

// Does not join: the pause gives the reader time to finish, and one that needs longer goes on in
// the background until finishReader.
void GameClient::stop()
{
    sleepFor(kBeforeStartOrStop);
    connected_ = false;
    log_.write(LogStream::Output, "Stopping client...");
    requestStop();
    sleepFor(kStopWait);
}

void GameClient::send(const Message& message)
{
    if (message.bytes[0] >= kMessageKindCount)
        return;
    Frame frame = frameOf(clientId_, message);
    {
        std::lock_guard<std::mutex> lock(outLock_);
        outQueue_.push_back(std::move(frame));
    }
    sendEvent_.signal();
}

std::optional<Frame> GameClient::takeReceived()
{
    std::lock_guard<std::mutex> lock(inLock_);
    if (inQueue_.empty())
        return std::nullopt;
    Frame frame = std::move(inQueue_.front());
    inQueue_.pop_front();
    return frame;
}

// The frame points into recvBuffer_, which consumeFront may overwrite once the handler returns, so
// its bytes are copied. The copy is made before locking to keep takeReceived from waiting on it.
void GameClient::queueReceived(const std::uint8_t* frame, int length)
{
    Frame copy(frame, frame + length);
    std::lock_guard<std::mutex> lock(inLock_);
    inQueue_.push_back(std::move(copy));
}

void GameClient::queueNotice(std::string_view text)
{
    Message message;
    makeText(message, text);
    Frame frame = frameOf(0, message);
    std::lock_guard<std::mutex> lock(inLock_);
    inQueue_.push_back(std::move(frame));
}

// Reader thread: looks the host up, connects, logs in, receives until the connection ends,
// then shuts it down and queues "Disconnected"; a lookup or connect that fails queues "failed
// to connect". Owns the socket and the writer thread.
void GameClient::readerMain()
{
    log_.write(LogStream::Output, "Looking up address...");
    std::uint32_t address = 0;
    if (!lookupHost(host_, address)) {
        log_.write(LogStream::Error, "");
        log_.write(LogStream::Error, socketErrorText("lookup address", 0));
        // Without a word the lobby would show "Connecting..." for ever.
        queueNotice("failed to connect");
        finishReader(kExitNoConnection);
        return;
    }
    log_.write(LogStream::Output, dottedAddress(address) + ":" + std::to_string(port_));
    log_.write(LogStream::Output, "Connecting to remote host...");
    if (!connectToServer(address)) {
        log_.write(LogStream::Error, "");
        log_.write(LogStream::Error, socketErrorText("connect to server", 0));
        queueNotice("failed to connect");
        {
            // Closing and clearing under one lock keeps requestStop from shutting down a number
            // that is already closed.
            std::lock_guard<std::mutex> lock(handleLock_);
            closeSocket(socket_);
            socket_ = kInvalidSocket;
        }
        finishReader(kExitNoConnection);
        return;
    }
    log_.write(LogStream::Output, "connected, socket " + std::to_string(socket_) + ".");
    connected_ = true;
    writerThread_ = std::thread(&GameClient::writerMain, this);
    Message version;
    makeVersion(version, playerName(), password_);
    send(version);

    receiveLoop();
    shutDownConnection();
    queueNotice("Disconnected");
    finishReader(kExitConnected);
}

bool GameClient::connectToServer(std::uint32_t address)
{
    SocketHandle socket = createTcpSocket();
    if (socket == kInvalidSocket)
        return false;
    {
        std::lock_guard<std::mutex> lock(handleLock_);
        socket_ = socket;
    }
    // Checked after socket_ is published: a stop before that point is seen here, a later one finds
    // the socket and shuts it down. Checking first would leave a gap in which both miss it.
    if (stopRequested_) {
        setLastSocketError(kSockInterrupted);
        return false;
    }
    Ipv4Endpoint remote;
    remote.address = address;
    remote.port = static_cast<std::uint16_t>(port_);
    // A frame that waited for the previous one's acknowledgement would reach the other
    // players a round trip late.
    setNoDelay(socket);
    return connectSocket(socket, remote);
}

void GameClient::receiveLoop()
{
    SocketPoller poller;
    // No pause before the wait: a frame is taken from the socket the moment it arrives.
    while (!stopRequested_) {
        poller.clear();
        const int entry = poller.add(socket_, true, false);
        if (poller.wait(-1) < 0)
            continue;
        if (poller.failed(entry)) {
            const int error = socketPendingError(socket_);
            log_.write(LogStream::Error, socketErrorText("Exception on socket", error));
            if (!stopRequested_)
                requestStop();
        }
        int received;
        {
            std::lock_guard<std::mutex> lock(socketLock_);
            received = recvSocket(socket_, recvBuffer_ + recvCount_, kRecvBufferSize - recvCount_);
        }
        // Zero is how recv reports the end of the stream, whether the peer closed it or
        // requestStop shut it down. A negative result goes back to the loop condition, where a
        // requested stop takes effect.
        if (received == 0)
            break;
        if (received < 0)
            continue;
        // New bytes go behind an unfinished frame: with 30 kept and 50 received, extractFrames
        // sees 80 and leaves an incomplete rest at the front.
        recvCount_ += received;
        const ExtractionEnd end = extractFrames(recvBuffer_, recvCount_, kClientHighestMessageId,
                                                [this](const std::uint8_t* frame, int length) {
                                                    handleFrame(frame, length);
                                                    return true;
                                                });
        if (end == ExtractionEnd::UnknownId) {
            // The stream cannot be split into frames any more.
            log_.write(LogStream::Output, "ERROR: wrong packet ID");
            // If the bytes were kept, the same id would stop extractFrames again after each
            // receive while the buffer filled up.
            recvCount_ = 0;
        }
    }
}

// The version reply is applied before it is queued, so clientId() and playerName() are up to date
// when takeReceived hands it out. A refusal notice therefore comes before the reply itself.
void GameClient::handleFrame(const std::uint8_t* frame, int length)
{
    if (frame[kSenderByteSize] == static_cast<std::uint8_t>(MessageId::VersionReply))
        handleVersionReply(frame);
    queueReceived(frame, length);
}

void GameClient::handleVersionReply(const std::uint8_t* frame)
{
    const VersionReplyFields reply = readVersionReply(frame + kSenderByteSize);
    const char* refusal = nullptr;
    switch (reply.result) {
    case static_cast<std::uint8_t>(LoginResult::VersionMismatch):
        // With a server on 2.0, a client on 1.5 is told it is older and one on 2.5 that it is
        // newer; a mismatch with equal numbers gives no notice.
        if (version_ < reply.version)
            refusal = "Client version older than server version";
        else if (version_ > reply.version)
            refusal = "Client version newer than server version";
        break;
    case static_cast<std::uint8_t>(LoginResult::WrongPassword):
        refusal = "Wrong password";
        break;
    case static_cast<std::uint8_t>(LoginResult::ServerFull):
        refusal = "Server full";
        break;
    default:
        break;
    }
    if (refusal != nullptr) {
        log_.write(LogStream::Output, refusal);
        queueNotice(refusal);
    }
    log_.write(LogStream::Output, "Client ID: " + std::to_string(reply.clientId));
    clientId_ = reply.clientId;
    std::lock_guard<std::mutex> lock(nameLock_);
    playerName_ = reply.name;
}

void GameClient::shutDownConnection()
{
    log_.write(LogStream::Output, "Shutting connection down...");
    // This flag ends the writer when the server closed the connection and no stop was requested.
    // It is set before the signal, or the writer could wake, miss it and wait again. The join has
    // to precede the close because sendAll uses socket_ without handleLock_.
    writerQuit_ = true;
    sendEvent_.signal();
    if (writerThread_.joinable())
        writerThread_.join();
    bool down;
    {
        std::lock_guard<std::mutex> lock(handleLock_);
        down = closeGracefully(socket_, log_);
        socket_ = kInvalidSocket;
    }
    if (down) {
        log_.write(LogStream::Output, "Connection is down.");
    } else {
        log_.write(LogStream::Output, "");
        log_.write(LogStream::Output, socketErrorText("Shutdown connection", 0));
    }
    log_.write(LogStream::Output, "All done!");
}

// The order matters: readerRunning_ falls last, so whoever then sees it false finds the exit code
// stored and the stop flag cleared.
void GameClient::finishReader(int exitCode)
{
    readerExitCode_ = exitCode;
    stopRequested_ = false;
    readerRunning_ = false;
}

// Writer thread: sends every queued frame each time sendEvent_ wakes it, holding socketLock_
// and then outLock_ for the batch. Ends on stop or when the reader ends the connection.
void GameClient::writerMain()
{
    while (!stopRequested_ && !writerQuit_) {
        sendEvent_.wait();
        if (stopRequested_ || writerQuit_)
            break;
        std::lock_guard<std::mutex> socketLock(socketLock_);
        std::lock_guard<std::mutex> outLock(outLock_);
        // One wake-up sends everything queued, so signals that arrive close together lose no
        // frame. A caller of send waits at outLock_ until the batch is out.
        while (!outQueue_.empty()) {
            const Frame frame = std::move(outQueue_.front());
            outQueue_.pop_front();
            if (!sendAll(frame)) {
                requestStop();
                return;
            }
        }
    }
}

// False means a stop while waiting for room or a send error. Part of the frame may be out by then,
// so another frame must not follow on this stream; the writer ends the connection instead.
bool GameClient::sendAll(const Frame& frame)
{
    std::size_t sent = 0;
    while (sent < frame.size()) {
        while (!waitWritable(socket_, kWriterWaitSlice)) {
            if (stopRequested_ || writerQuit_)
                return false;
        }
        // A stream socket may take only part of the data: if it accepts 60 of 100 bytes, the next
        // round sends the other 40 from offset 60.
        const int result =
            sendSocket(socket_, frame.data() + sent, static_cast<int>(frame.size() - sent));
        if (result < 0) {
            if (sent == 0)
                log_.write(LogStream::Output, "send error " + std::to_string(lastSocketError()));
            else
                log_.write(LogStream::Error, "Send error");
            return false;
        }
        sent += static_cast<std::size_t>(result);
    }
    return true;
}

} // namespace fbz
