// Who receives a member's frame as it came, and which lobby flags the frame changes.
#include "tests/server/lobby/lobby_fixture.h"

namespace fbz::test
{
namespace
{

// Ann (1) leads; Bob (2) watches the play, Cy (3) does not; connection 4 has not logged in
// and hears nothing of it all.
class LobbyRelayTest : public LobbyTest
{
  protected:
    void SetUp() override
    {
        joinThree();
        lobby.connect(4);
        // Makes Bob the only watcher, so a frame sent to watchers reaches just him while one sent
        // to all others also reaches the member who is neither sender nor watcher.
        send(2, byteFrame(2, MessageId::WatchPlay, 1));
    }
};

TEST_F(LobbyRelayTest, EachKindReachesItsTargets)
{
    struct Case {
        const char* what;
        std::uint8_t from;
        Bytes frame;
        Ids targets;
    };
    // The cases run in order on one lobby, so the flags that one frame changes are still there for
    // the next. A new case that alters who watches, leads or has the song can change the targets
    // of those after it. In the frames spelled out as bytes, the sender's id comes first and the
    // message kind second; {3, 8} has no payload at all.
    const Case cases[] = {
        {"ScoreReport to watchers", 1, scoreFrame(1, MessageId::ScoreReport, 5.0, 1, 1), {2}},
        {"CoopResult to watchers", 1, byteFrame(1, MessageId::CoopResult, 1), {2}},
        {"FretEvent to watchers", 1, byteFrame(1, MessageId::FretEvent, 7), {2}},
        {"FretEvent never back to a watching sender", 2, byteFrame(2, MessageId::FretEvent, 7), {}},
        {"TextMessage to all others", 3, textFrame(3, "hello"), {1, 2}},
        {"reserved 4 to all others", 3, byteFrame(3, MessageId::Reserved4, 9), {1, 2}},
        {"reserved 6 to all others", 3, {3, 6, 1, 2, 3, 4}, {1, 2}},
        {"reserved 7 to all others", 3, {3, 7, 1, 2, 3, 4, 5}, {1, 2}},
        {"reserved 8 to all others", 3, {3, 8}, {1, 2}},
        {"FileCheck to all others", 2, byteFrame(2, MessageId::FileCheck, 1), {1, 3}},
        {"Instrument to all others", 2, intFrame(2, MessageId::Instrument, 1), {1, 3}},
        {"EndOfSongReport to all others",
         3,
         scoreFrame(3, MessageId::EndOfSongReport, 10.0, 1, 2),
         {1, 2}},
        {"WatchPlay is never relayed", 3, byteFrame(3, MessageId::WatchPlay, 0), {}},
        {"Ready without the song has no effect", 3, byteFrame(3, MessageId::Ready, 1), {}},
        {"SongSelected from a non-leader has no effect",
         2,
         songSelectedFrame(2, 5, "Song", 1, 0, 0),
         {}},
        {"GameMode from a non-leader has no effect", 2, intFrame(2, MessageId::GameMode, 1), {}},
        {"StartGame from a non-leader has no effect", 2, emptyFrame(2, MessageId::StartGame), {}},
        {"GameMode from the leader to all others", 1, intFrame(1, MessageId::GameMode, 1), {2, 3}},
        {"SongSelected from the leader to all others",
         1,
         songSelectedFrame(1, 0xC0FFEE, "My Song", 2, 5, 1),
         {2, 3}},
        {"StartGame from the leader to everybody",
         1,
         emptyFrame(1, MessageId::StartGame),
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // A refused frame is dropped quietly: the sender gets no answer and the connection goes on
        // as after an accepted one, so the empty relay list is the only sign of the refusal.
        const LobbyEffects effects = send(c.from, c.frame);
        EXPECT_EQ(effects.relayTo, c.targets) << c.what;
        EXPECT_TRUE(effects.replies.empty()) << c.what;
        EXPECT_EQ(effects.after, AfterFrame::Consume) << c.what;
    }
}

TEST_F(LobbyRelayTest, RefusedLeaderKindsLeaveTheLobbyAsItWas)
{
    send(2, songSelectedFrame(2, 5, "Song", 1, 0, 0));
    send(2, intFrame(2, MessageId::GameMode, 1));
    // These are the values of a lobby in which nothing was selected: song id 0, mode 0 and
    // instrument -1. Checking them shows that the refused frames were not stored, which an empty
    // relay list alone would not prove.
    EXPECT_EQ(lobby.songId(), 0u);
    EXPECT_EQ(lobby.gameMode(), 0);
    EXPECT_EQ(lobby.member(2)->hasSong, 0);
    EXPECT_EQ(lobby.member(2)->instrument, -1);
}

TEST_F(LobbyRelayTest, ReadyIsTakenOnlyFromAMemberWhoseLastFileCheckWasOne)
{
    struct Step {
        const char* what;
        std::uint8_t from;
        Bytes frame;
        Ids targets;
        bool bobReady;
    };
    // Having the song and being ready are separate flags. FileCheck 0 takes away the right to send
    // Ready but leaves the mark itself, so Bob stays ready and even his Ready 0 is refused.
    // FileCheck is passed on whatever its value, while only the value 1 grants the right.
    const Step steps[] = {
        {"without the song", 2, byteFrame(2, MessageId::Ready, 1), {}, false},
        {"FileCheck 1", 2, byteFrame(2, MessageId::FileCheck, 1), {1, 3}, false},
        {"with the song", 2, byteFrame(2, MessageId::Ready, 1), {1, 3}, true},
        {"FileCheck 0 takes the right away",
         2,
         byteFrame(2, MessageId::FileCheck, 0),
         {1, 3},
         true},
        {"refused again", 2, byteFrame(2, MessageId::Ready, 0), {}, true},
        {"FileCheck 2 is not 1", 2, byteFrame(2, MessageId::FileCheck, 2), {1, 3}, true},
        {"still refused", 2, byteFrame(2, MessageId::Ready, 0), {}, true},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(send(step.from, step.frame).relayTo, step.targets) << step.what;
        EXPECT_EQ(lobby.member(2)->ready, step.bobReady) << step.what;
    }
}

TEST_F(LobbyRelayTest, WatchersAreThoseWhoseLastWatchPlayWasOne)
{
    const Bytes fret = byteFrame(1, MessageId::FretEvent, 2);
    // Bob stops watching before Cy starts, so the fret event then goes to Cy alone. The flag
    // follows the last frame received and counts only when its value is 1: with 2, Cy is no longer
    // a watcher and nobody is left.
    send(2, byteFrame(2, MessageId::WatchPlay, 0));
    send(3, byteFrame(3, MessageId::WatchPlay, 1));
    EXPECT_EQ(send(1, fret).relayTo, Ids{3});
    send(3, byteFrame(3, MessageId::WatchPlay, 2));
    EXPECT_EQ(send(1, fret).relayTo, Ids{});
}

TEST_F(LobbyRelayTest, LeaderSelectionSetsSongInstrumentsAndItsOwnRightToBeReady)
{
    const LobbyEffects effects = send(1, songSelectedFrame(1, 0xC0FFEE, "My Song", 2, 5, 1));
    EXPECT_EQ(linesOf(effects, LogStream::Output),
              (std::vector<std::string>{"song set to My Song"}));
    EXPECT_EQ(lobby.songId(), 0xC0FFEEu);
    EXPECT_EQ(lobby.songName(), "My Song");
    // Of the three numbers after the title, 2, 5 and 1, the last is expected as the instrument of
    // each member, not just of the leader who sent the frame.
    for (const LobbyMember& member : lobby.members())
        EXPECT_EQ(member.instrument, 1) << int(member.clientId);
    // Ann has sent no FileCheck, yet her Ready is passed on: selecting a song counts as having it.
    // Without that the leader would be refused until she reported her own file.
    EXPECT_EQ(send(1, byteFrame(1, MessageId::Ready, 1)).relayTo, (Ids{2, 3}));
}

TEST_F(LobbyRelayTest, ANewSongClearsEveryReadyMark)
{
    // The selection has to come before the Ready frames. It gives Ann the right to be ready, and
    // sent later it would clear the marks it is meant to prepare.
    send(1, songSelectedFrame(1, 0xC0FFEE, "My Song", 2, 5, 0));
    send(1, byteFrame(1, MessageId::Ready, 1));
    send(2, byteFrame(2, MessageId::FileCheck, 1));
    send(2, byteFrame(2, MessageId::Ready, 1));
    // Both marks must be set at this point, or the loop at the end would pass without the new song
    // having cleared anything.
    ASSERT_TRUE(lobby.member(1)->ready && lobby.member(2)->ready);
    send(1, songSelectedFrame(1, 0xBEEF, "Next Song", 1, 0, 0));
    for (const LobbyMember& member : lobby.members())
        EXPECT_FALSE(member.ready) << int(member.clientId);
}

TEST_F(LobbyRelayTest, ChatIsLoggedWithTheSendersNameAndAllItsCharacters)
{
    // The text fills its field to the last byte and leaves no room for a terminator, so the reader
    // has to stop at the field size. The name is not part of the frame; the lobby finds it by the
    // sender's id.
    const std::string text(kTextFieldSize, 't');
    const LobbyEffects effects = send(2, textFrame(2, text));
    EXPECT_EQ(linesOf(effects, LogStream::Output), (std::vector<std::string>{"Bob: " + text}));
}

} // namespace
} // namespace fbz::test
