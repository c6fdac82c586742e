/*
 * Runs frames through the game's own message handler and reads the result back from the lobby
 * window. The sending helpers build a message, put the sender's id in front and hand it to
 * handleMessage() with the shared state and view, through which the window, the highways and the
 * flags are reached. The reading helpers take their text from the chat log and the players table.
 * Tests start unconnected; connectToServer() adds a live server and has the other player log in
 * before the own client.
 */
#include "tests/match/match_fixture.h"

#include "persistence/song_id.h"
#include "tests/harness/song_files.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace fbz::test
{
namespace
{

// One budget for both waits in connectToServer(), not ten seconds for each.
constexpr auto kLoginWait = std::chrono::seconds(10);

} // namespace

// Members are built in declaration order, which this relies on: the device before the window, the
// folder before the database, and the view last because it is made from the others.
MatchFixture::MatchFixture()
    : lobby(new GameLobby(harness.device->getGUIEnvironment(),
                          harness.device->getGUIEnvironment()->getRootGUIElement())),
      songs(std::make_unique<SongDatabase>(harness.device->getFileSystem(),
                                           folder.file("song_db.xml"))),
      view{*lobby, harness.screen, harness.song, *songs, waitingForStart, menuActive, results}
{
}

MatchFixture::~MatchFixture()
{
    // Clients stop before the server, and both before the window is let go. Either may be null in
    // a test that never connected.
    if (state.client)
        state.client->stop();
    if (server)
        server->stop();
    lobby->drop();
}

void MatchFixture::deliver(std::uint8_t sender, const Message& message)
{
    Frame frame(message.data(), message.data() + message.size());
    // A frame is the sender's id, then the kind, then the value: fret event 4 from player 3
    // becomes {3, FretEvent, 4}.
    frame.insert(frame.begin(), sender);
    deliverBytes(frame);
}

void MatchFixture::deliverBytes(const Frame& frame)
{
    handleMessage(frame, state, view);
}

void MatchFixture::versionReply(std::uint8_t id, const std::string& name)
{
    Message message;
    makeVersionReply(message, id, LoginResult::Accepted, name);
    deliver(kServerId, message);
}

void MatchFixture::playerInfo(std::uint8_t id, const std::string& name, bool leader,
                              std::int32_t instrument, bool ready, bool hasSong)
{
    Message message;
    // The order differs from this helper's own: ready and hasSong come before leader.
    makePlayerInfo(message, name, id, ready, hasSong, leader, instrument);
    deliver(kServerId, message);
}

void MatchFixture::byteMessage(std::uint8_t sender, MessageId id, std::uint8_t value)
{
    Message message;
    makeByteMessage(message, id, value);
    deliver(sender, message);
}

void MatchFixture::intMessage(std::uint8_t sender, MessageId id, std::int32_t value)
{
    Message message;
    makeIntMessage(message, id, value);
    deliver(sender, message);
}

std::vector<std::wstring> MatchFixture::chatLines() const
{
    std::vector<std::wstring> lines;
    const std::wstring log = lobby->chatLog()->getText();
    std::size_t start = 0;
    while (start <= log.size()) {
        const std::size_t end = log.find(L'\n', start);
        // Without a further newline `end` is npos and the length is huge; substr() cuts it at the
        // end of the log. Empty pieces are skipped.
        const std::wstring line = log.substr(start, end - start);
        if (!line.empty())
            lines.push_back(line);
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::wstring MatchFixture::lastChatLine() const
{
    const auto lines = chatLines();
    return lines.empty() ? L"" : lines.back();
}

std::vector<std::wstring> MatchFixture::column(irr::u32 index) const
{
    std::vector<std::wstring> cells;
    irr::gui::IGUITable* table = lobby->playersTable();
    for (irr::s32 row = 0; row < table->getRowCount(); ++row)
        cells.push_back(table->getCellText(static_cast<irr::u32>(row), index));
    return cells;
}

std::wstring MatchFixture::cellOf(std::uint8_t id, irr::u32 index) const
{
    irr::gui::IGUITable* table = lobby->playersTable();
    const std::wstring wanted = std::to_wstring(id);
    for (irr::s32 row = 0; row < table->getRowCount(); ++row)
        if (wanted == table->getCellText(static_cast<irr::u32>(row), kIdColumn))
            return table->getCellText(static_cast<irr::u32>(row), index);
    // Differs from an empty cell, so a test can tell a missing row from a blank one.
    return L"(no row)";
}

std::uint32_t MatchFixture::registerSong(bool bass)
{
    const std::string directory = folder.file(bass ? "Bass Song" : "Guitar Song");
    mkdir(directory.c_str(), 0755);
    SongPlan plan;
    if (bass)
        plan.bassDifficulties = {0, 1, 2, 3};
    // EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(writeSong(directory, plan));
    EXPECT_GE(songs->registerSong(directory), 0);
    char stored[kPathSize] = {};
    std::uint32_t id = 0;
    EXPECT_TRUE(songIdOfDirectory(directory, id));
    EXPECT_TRUE(songs->findSongDirectory(id, stored));
    return id;
}

void MatchFixture::connectToServer()
{
    server = std::make_unique<GameServer>("test", 0, 8, true);
    server->start(true);
    const auto deadline = std::chrono::steady_clock::now() + kLoginWait;
    while (server->listeningPort() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(server->listeningPort(), 0);
    other = std::make_unique<TestClient>(server->listeningPort());
    // The other client must be logged in before the own one connects, or it would not be the
    // leader.
    ASSERT_TRUE(other->send(versionFrame("Lead")));
    ASSERT_FALSE(other->readUntil(MessageId::GameMode).empty());
    state.client = std::make_unique<GameClient>("127.0.0.1", "Me", server->listeningPort());
    state.client->start();
    state.connected = 1;
    while (state.client->clientId() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A failed ASSERT leaves this function alone; the calling test still goes on.
    ASSERT_NE(state.client->clientId(), 0);
    ASSERT_FALSE(other->readUntil(MessageId::PlayerInfo).empty());
}

} // namespace fbz::test
