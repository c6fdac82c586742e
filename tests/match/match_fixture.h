#pragma once
// A match state with a real lobby window and real highways on the engine's null driver, a
// song database in a temporary folder, and, on request, a real connection to a real server
// on loopback with a protocol client standing in for the other player.
#include "shell/match_messages.h"
#include "shell/match_state.h"

#include "gameplay/play_screen.h"
#include "gameplay/song_state.h"
#include "menus/game_lobby.h"
#include "menus/song_results.h"
#include "net/messages.h"
#include "persistence/song_database.h"
#include "server/game_server.h"
#include "tests/harness/play_harness.h"
#include "tests/support/test_client.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fbz::test
{

class MatchFixture : public ::testing::Test
{
  protected:
    MatchFixture();
    ~MatchFixture() override;

    // One frame from `sender` holding `message`, handled as the game handles it.
    void deliver(std::uint8_t sender, const Message& message);
    void deliverBytes(const Frame& frame);

    // Messages of the join of a lobby.
    void versionReply(std::uint8_t id, const std::string& name);
    void playerInfo(std::uint8_t id, const std::string& name, bool leader, std::int32_t instrument,
                    bool ready = false, bool hasSong = false);
    void byteMessage(std::uint8_t sender, MessageId id, std::uint8_t value);
    void intMessage(std::uint8_t sender, MessageId id, std::int32_t value);

    // The lobby as a player sees it.
    std::vector<std::wstring> chatLines() const;
    std::wstring lastChatLine() const;
    std::vector<std::wstring> column(irr::u32 column) const;
    std::wstring cellOf(std::uint8_t id, irr::u32 column) const;

    // A song folder registered in the song database; its id.
    std::uint32_t registerSong(bool bass = false);

    // A server on loopback: first a protocol client (the other player, who leads), then the
    // match state's own connection; waits for the own login.
    void connectToServer();

    PlayHarness harness;
    GameLobby* lobby = nullptr;
    TempDir folder;
    std::unique_ptr<SongDatabase> songs;
    MatchState state;
    bool waitingForStart = false;
    bool menuActive = true;
    SongResults results;
    MatchView view;

    std::unique_ptr<GameServer> server;
    std::unique_ptr<TestClient> other;
};

// Columns of the lobby's players table.
constexpr irr::u32 kIdColumn = 0;
constexpr irr::u32 kNameColumn = 1;
constexpr irr::u32 kInstrumentColumn = 2;
constexpr irr::u32 kReadyColumn = 3;
constexpr irr::u32 kFilecheckColumn = 4;

} // namespace fbz::test
