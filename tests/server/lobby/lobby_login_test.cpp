// Logins on the lobby value: the reply, the welcome in its order, unique names, refusals, and
// what a connection may send before it has logged in.
#include "tests/server/lobby/lobby_fixture.h"

namespace fbz::test
{
namespace
{

// Feeds frames to a Lobby in memory and compares the LobbyEffects that receive returns: the
// replies in order, the log lines per stream, and what becomes of the connection. An id is
// announced with connect before its first frame, and a frame is handed over from its id byte, one
// past the start. Two tests build a fresh Lobby for each case so that logins do not carry over.
// infoFrame builds the PlayerInfo expected from the server, whose frames carry sender 0.
Bytes infoFrame(const std::string& name, std::uint8_t id, bool ready, bool hasSong, bool leader,
                std::int32_t instrument)
{
    Message info;
    makePlayerInfo(info, name, id, ready, hasSong, leader, instrument);
    return frameOf(0, info);
}

TEST_F(LobbyTest, FirstLoginGetsReplyLeadershipAndModeInThatOrder)
{
    const LobbyEffects effects = join(1, "Ann");
    const std::vector<Sent> expected = {
        {1, replyFrame(1, LoginResult::Accepted, "Ann")},
        {1, byteFrame(0, MessageId::LobbyLeader, 1)},
        {1, intFrame(0, MessageId::GameMode, 0)},
    };
    EXPECT_EQ(sentOf(effects), expected);
    EXPECT_EQ(linesOf(effects, LogStream::Output),
              (std::vector<std::string>{"Player \"Ann\" connected."}));
    EXPECT_TRUE(effects.relayTo.empty());
    EXPECT_EQ(effects.after, AfterFrame::Consume);
    EXPECT_EQ(lobby.leaderId(), 1);
    EXPECT_TRUE(lobby.member(1)->isLeader);
    EXPECT_TRUE(lobby.member(1)->loggedIn);
}

// A taken name gets the newcomer's id in brackets, both in its own reply and in what others are
// told. The two PlayerInfo frames cross: Bob(2) goes to client 1 and Bob to client 2, with
// instrument -1 as nothing has been selected.
TEST_F(LobbyTest, SecondBobBecomesBobWithIdInReplyAndEveryPlayerInfo)
{
    join(1, "Bob");
    const LobbyEffects effects = join(2, "Bob");
    const std::vector<Sent> expected = {
        {2, replyFrame(2, LoginResult::Accepted, "Bob(2)")},
        {1, infoFrame("Bob(2)", 2, false, false, false, -1)},
        {2, infoFrame("Bob", 1, false, false, true, -1)},
        {2, intFrame(0, MessageId::GameMode, 0)},
    };
    EXPECT_EQ(sentOf(effects), expected) << "no LobbyLeader: the first Bob leads";
    EXPECT_EQ(lobby.member(2)->nameText(), "Bob(2)");
}

// Each row fills a lobby with earlier logins, then waiting connections, and checks one more login.
// Ids are dealt out in sequence, so a row's own id must lie beyond them: one earlier name and 30
// waiting connections take 1 to 31, and the login uses 32.
TEST_F(LobbyTest, LoginResultsAndTheirReasonLines)
{
    // The longest name that is kept whole, so a suffix fits only if letters go: the row for id 12
    // expects 58 of them plus the four characters of "(12)", 62 in all.
    const std::string name63(63, 'a');
    struct Case {
        const char* what;
        std::vector<std::string> earlier; // logged-in names, ids 1, 2, ...
        int waiting;                      // connections that have not logged in
        std::uint8_t maxPlayers;
        std::uint8_t id;
        std::string name;
        std::uint32_t versionBits;
        std::string password;
        // The checks run in the order version, password, places, and a failure does not stop the
        // later ones. Each failed check adds its reason line, but the last one decides the result.
        LoginResult result;
        std::string replyName;
        std::vector<std::string> reasonLines;
    };
    const Case cases[] = {
        {"accepted",
         {},
         0,
         4,
         1,
         "Ann",
         kProtocolVersionBits,
         "",
         LoginResult::Accepted,
         "Ann",
         {}},
        {"a 63-character name that collides, id 12",
         {name63},
         0,
         20,
         12,
         name63,
         kProtocolVersionBits,
         "",
         LoginResult::Accepted,
         std::string(58, 'a') + "(12)",
         {}},
        {"a 64-character name is cut to 63",
         {},
         0,
         4,
         1,
         std::string(64, 'n'),
         kProtocolVersionBits,
         "",
         LoginResult::Accepted,
         std::string(63, 'n'),
         {}},
        {"0.90000004 is another version",
         {},
         0,
         4,
         1,
         "Eve",
         0x3F666667u,
         "",
         LoginResult::VersionMismatch,
         "Eve",
         {"Client version differs from Server"}},
        {"any password differs from the empty one",
         {},
         0,
         4,
         1,
         "Eve",
         kProtocolVersionBits,
         "secret",
         LoginResult::WrongPassword,
         "Eve",
         {"Wrong password"}},
        {"the later check wins",
         {},
         0,
         4,
         1,
         "Eve",
         0x3F800000u,
         "x",
         LoginResult::WrongPassword,
         "Eve",
         {"Client version differs from Server", "Wrong password"}},
        {"connections waiting for their login take no place",
         {"Ann"},
         30,
         2,
         32,
         "Bob",
         kProtocolVersionBits,
         "",
         LoginResult::Accepted,
         "Bob",
         {}},
        {"four logged-in players fill four places",
         {"Ann", "Bob", "Cy", "Di"},
         3,
         4,
         8,
         "Late",
         kProtocolVersionBits,
         "",
         LoginResult::ServerFull,
         "Late",
         {"Server is full"}},
        {"a full server overrides a wrong password",
         {"Ann", "Bob"},
         1,
         2,
         4,
         "Late",
         kProtocolVersionBits,
         "x",
         LoginResult::ServerFull,
         "Late",
         {"Wrong password", "Server is full"}},
    };
    for (const Case& c : cases) {
        Lobby fresh(c.maxPlayers);
        std::uint8_t id = 1;
        for (const std::string& name : c.earlier) {
            fresh.connect(id);
            fresh.receive(id, versionFrame(name).data() + 1, now);
            ++id;
        }
        for (int i = 0; i < c.waiting; ++i)
            fresh.connect(id++);
        fresh.connect(c.id);
        // The frame is a temporary that lives until the end of this full expression, so the
        // pointer into it is good for this call and no longer.
        const LobbyEffects effects =
            fresh.receive(c.id, versionFrame(c.name, c.versionBits, c.password).data() + 1, now);
        ASSERT_FALSE(effects.replies.empty()) << c.what;
        EXPECT_EQ(sentOf(effects)[0], (Sent{c.id, replyFrame(c.id, c.result, c.replyName)}))
            << c.what;
        const bool accepted = c.result == LoginResult::Accepted;
        std::vector<std::string> lines = c.reasonLines;
        if (accepted)
            lines.push_back("Player \"" + c.replyName + "\" connected.");
        EXPECT_EQ(linesOf(effects, LogStream::Output), lines) << c.what;
        // A refusal must still reach the client, so the connection is flushed before it closes,
        // unlike the plain Close that answers other frames sent before the login.
        EXPECT_EQ(effects.after, accepted ? AfterFrame::Consume : AfterFrame::FlushAndClose)
            << c.what;
        // The lobby still knows a refused connection, merely as not logged in; receive does not
        // remove it.
        EXPECT_EQ(fresh.member(c.id)->loggedIn, accepted) << c.what;
        if (!accepted) {
            EXPECT_EQ(effects.replies.size(), 1u) << c.what << ": the reply alone";
        }
    }
}

// Connection 2 has not sent its Version, so it must be missing from both sides of the
// introductions: no frame goes to it, and Bob gets a single PlayerInfo, Ann's.
TEST_F(LobbyTest, NewcomerIsIntroducedToLoggedInMembersOnly)
{
    join(1, "Ann");
    lobby.connect(2);
    const LobbyEffects effects = join(3, "Bob");
    for (const LobbyReply& reply : effects.replies)
        EXPECT_NE(reply.to, 2) << "a connection waiting for its login hears of nobody";
    const std::vector<Sent> sent = sentOf(effects);
    ASSERT_EQ(sent.size(), 4u) << "reply, Bob to Ann, Ann to Bob, game mode";
    EXPECT_EQ(sent[1].to, 1);
    EXPECT_EQ(readPlayerInfo(sent[2].frame.data() + 1).clientId, 1);
}

// Tries each message id on a new connection. needsLogin and receive must agree: where needsLogin
// says yes, receive asks for a Close, replies nothing and writes one Output line ending in the id.
TEST_F(LobbyTest, OnlyVersionIsTakenBeforeTheLogin)
{
    const std::string unauthenticated =
        "unauthenticated client tried sending something different than the version packet, "
        "packet id: ";
    for (int id = 0; id < kMessageKindCount; ++id) {
        Lobby fresh(8);
        fresh.connect(1);
        Bytes frame(static_cast<std::size_t>(frameSize(static_cast<MessageId>(id))), 0);
        frame[1] = static_cast<std::uint8_t>(id);
        if (id == static_cast<int>(MessageId::Version)) {
            frame = versionFrame("Ann");
            EXPECT_FALSE(Lobby::needsLogin(static_cast<std::uint8_t>(id)));
        } else {
            EXPECT_TRUE(Lobby::needsLogin(static_cast<std::uint8_t>(id))) << id;
        }
        const LobbyEffects effects = fresh.receive(1, frame.data() + 1, now);
        if (id == static_cast<int>(MessageId::Version)) {
            EXPECT_EQ(effects.after, AfterFrame::Consume);
            continue;
        }
        EXPECT_EQ(effects.after, AfterFrame::Close) << id;
        EXPECT_EQ(linesOf(effects, LogStream::Output),
                  (std::vector<std::string>{unauthenticated + std::to_string(id)}));
        EXPECT_TRUE(effects.replies.empty() && effects.relayTo.empty()) << id;
    }
}

// The lobby only returns the verdict and leaves the closing to its caller, so client 2 is still a
// member for the next kind and needs no new login. Here the line goes to the Error stream, not to
// Output.
TEST_F(LobbyTest, ServerKindsFromAMemberCloseItsConnection)
{
    joinThree();
    for (MessageId kind : {MessageId::VersionReply, MessageId::PlayerInfo, MessageId::PlayerLeft,
                           MessageId::LobbyLeader}) {
        Bytes frame(static_cast<std::size_t>(frameSize(kind)), 0);
        frame[1] = static_cast<std::uint8_t>(kind);
        const LobbyEffects effects = send(2, frame);
        EXPECT_EQ(effects.after, AfterFrame::Close) << int(kind);
        EXPECT_EQ(linesOf(effects, LogStream::Error),
                  (std::vector<std::string>{"Error while parsing data"}));
        EXPECT_TRUE(effects.replies.empty() && effects.relayTo.empty()) << int(kind);
    }
    // Sender 2 and id 22 with nothing after them, so the lobby must turn the frame down from its
    // id alone.
    const Bytes unknown = {2, 22};
    EXPECT_EQ(send(2, unknown).after, AfterFrame::Close) << "an id the server does not know";
}

TEST_F(LobbyTest, NewcomerGetsTheSelectionWithInstrumentZeroAndTheMembersState)
{
    joinThree();
    // Selecting the song is enough to mark Ann as having it, as her PlayerInfo below shows; Bob is
    // marked through his FileCheck, and Cy, who sent none, stays without.
    send(1, songSelectedFrame(1, 1234, "Tune", 3, 42, 1));
    send(1, intFrame(1, MessageId::GameMode, 1));
    send(2, byteFrame(2, MessageId::FileCheck, 1));
    send(2, byteFrame(2, MessageId::Ready, 1));

    const LobbyEffects effects = join(4, "Dee");
    // After the reply and the selection come pairs in id order, the newcomer to a member and that
    // member to the newcomer: three members make six frames, nine in all with the closing
    // GameMode. Each PlayerInfo now has instrument 1 instead of -1, while the newcomer's copy of
    // the selection ends in 0, not in the 1 Ann sent.
    const std::vector<Sent> expected = {
        {4, replyFrame(4, LoginResult::Accepted, "Dee")},
        {4, songSelectedFrame(0, 1234, "Tune", 3, 42, 0)},
        {1, infoFrame("Dee", 4, false, false, false, 1)},
        {4, infoFrame("Ann", 1, false, true, true, 1)},
        {2, infoFrame("Dee", 4, false, false, false, 1)},
        {4, infoFrame("Bob", 2, true, true, false, 1)},
        {3, infoFrame("Dee", 4, false, false, false, 1)},
        {4, infoFrame("Cy", 3, false, false, false, 1)},
        {4, intFrame(0, MessageId::GameMode, 1)},
    };
    EXPECT_EQ(sentOf(effects), expected) << "no match runs: no notice";
}

} // namespace
} // namespace fbz::test
