// fbzds as a process, announcing itself to the fake master server named by FBZ_MASTER_HOST.
#include "tests/support/fake_master_server.h"
#include "tests/support/free_port.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using fbz::testing::FakeMasterServer;
using namespace std::chrono_literals;
using fbz::test::freePort;

// fbzds is looked at this often, so many times, while a test waits for it: half a minute.
constexpr auto kProcessPoll = 10ms;
constexpr int kProcessPolls = 3000;
// An fbzds that announces itself does so within this time after it listens.
constexpr auto kAnnounceWindow = 700ms;

namespace
{

bool acceptsConnections(int port)
{
    int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected =
        ::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(connection);
    return connected;
}

// fbzds with the given arguments, its standard input a pipe and its output discarded.
class DedicatedServer
{
  public:
    // Starts fbzds at once. The checks are EXPECT because gtest's ASSERT macros cannot be used in
    // a constructor.
    DedicatedServer(const std::vector<std::string>& arguments, const std::string& master)
    {
        const char* binaryDir = std::getenv("FBZ_BINARY_DIR");
        std::string program = std::string(binaryDir ? binaryDir : ".") + "/dedicated/fbzds";
        EXPECT_EQ(::access(program.c_str(), X_OK), 0) << program << " is not built";
        // Everything the child needs is made before the fork: it only redirects and execs.
        std::vector<std::string> texts{program};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        // argv points into the strings of texts, so texts must be complete by now: a later
        // insertion could move them and leave argv dangling.
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        std::string masterHost = "FBZ_MASTER_HOST=" + master;
        // The test's own FBZ_MASTER_HOST goes in first and the loop leaves out an inherited one,
        // so the child sees a single value whatever the caller's environment holds.
        std::vector<char*> envp{masterHost.data()};
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::string(*variable).rfind("FBZ_MASTER_HOST=", 0) != 0)
                envp.push_back(*variable);
        envp.push_back(nullptr);
        int input[2];
        // Close-on-exec keeps the pipe's write end out of fbzds, which would otherwise hold its
        // own input open. Copies made by dup2 do not inherit the flag, so the standard streams
        // survive the exec.
        EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If the exec fails, the child ends with 127 through _exit, which skips the exit handlers
        // copied from the test process.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(nowhere, STDOUT_FILENO);
            ::dup2(nowhere, STDERR_FILENO);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(nowhere);
        ::close(input[0]);
        input_ = input[1];
    }
    ~DedicatedServer()
    {
        // Once waitForExit has reaped the process, its pid may belong to another one and must not
        // be signalled. After a failed fork pid_ is -1, which kill would take as every process it
        // may signal.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0)
            ::close(input_);
    }

    void type(const std::string& line)
    {
        ASSERT_EQ(::write(input_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    void signal(int number) { ::kill(pid_, number); }
    // The exit code, or -1 when it did not end within a generous time.
    int waitForExit()
    {
        for (int i = 0; i < kProcessPolls; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // An end by an uncaught signal also gives -1, so the 0 expected after SIGTERM
                // means that fbzds handled the signal and exited by itself.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(kProcessPoll);
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool exited_ = false;
};

class DedicatedServerAnnounce : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!master.listening())
            GTEST_SKIP() << master.skipReason();
    }

    bool waitForRequest(const std::string& request)
    {
        // Compares the whole request text, so a different parameter order or header is no match.
        return master.waitFor([&](const std::string& r) { return r == request; });
    }
    std::string addRequest() const
    {
        // The tests pass the name with a plain space and give no player limit, so this also pins
        // the %20 and the default of 4 places.
        return "GET /add.php?name=Jam%20Room&port=" + std::to_string(port) +
               "&players=0&maxplayers=4&version=0.900000 HTTP/1.1\r\nHost: " + master.host() +
               "\r\n\r\n";
    }

    FakeMasterServer master;
    int port = freePort();
    // Must stay below master, whose host() it uses: members are initialised in order of
    // declaration.
    const std::string deleteRequest =
        "GET /delete.php HTTP/1.1\r\nHost: " + master.host() + "\r\n\r\n";
};

TEST_F(DedicatedServerAnnounce, RegistersAfterStartAndDeletesOnExit)
{
    DedicatedServer fbzds({"-name", "Jam Room", "-port", std::to_string(port)}, master.host());
    ASSERT_TRUE(waitForRequest(addRequest()));
    fbzds.type("exit\n");
    EXPECT_EQ(fbzds.waitForExit(), 0);
    EXPECT_TRUE(waitForRequest(deleteRequest));
    EXPECT_EQ(master.requests().back(), deleteRequest);
}

TEST_F(DedicatedServerAnnounce, DeletesOnTerminationSignal)
{
    DedicatedServer fbzds({"-port", std::to_string(port), "-name", "Jam Room"}, master.host());
    ASSERT_TRUE(waitForRequest(addRequest()));
    fbzds.signal(SIGTERM);
    EXPECT_EQ(fbzds.waitForExit(), 0);
    EXPECT_TRUE(waitForRequest(deleteRequest));
}

TEST_F(DedicatedServerAnnounce, LanOnlyServerSendsNothing)
{
    DedicatedServer fbzds({"-onlylan", "-port", std::to_string(port)}, master.host());
    for (int i = 0; i < kProcessPolls && !acceptsConnections(port); ++i)
        std::this_thread::sleep_for(kProcessPoll);
    // The window starts once the port accepts connections, so silence cannot just mean a server
    // that is still starting. The requests are checked after the exit, which covers a deletion
    // too.
    std::this_thread::sleep_for(kAnnounceWindow);
    fbzds.type("exit\n");
    EXPECT_EQ(fbzds.waitForExit(), 0);
    EXPECT_TRUE(master.requests().empty());
}

} // namespace
