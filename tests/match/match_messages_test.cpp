// What received frames do to the lobby window, the highways and the match flags, on the
// null driver with a real lobby window, real highways and, where a reply goes out, a real
// server on loopback.
#include "tests/match/match_fixture.h"

#include "shell/lobby_choices.h"

#include "gameplay/key.h"
#include "gameplay/stage.h"
#include "platform/sound/sound_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <string>

namespace fbz::test
{
namespace
{

using MatchMessages = MatchFixture;

TEST_F(MatchMessages, ATextFromTheServerIsALineFromServer)
{
    Message text;
    makeText(text, "failed to connect");
    // No login comes first: the server's record exists in a fresh state, which is where the name
    // in front of the text comes from.
    deliver(kServerId, text);
    EXPECT_EQ(lastChatLine(), L"Server: failed to connect");
}

TEST_F(MatchMessages, JoiningShowsTheOwnRowFirstThenEachMemberWithTheLeader)
{
    versionReply(2, "Me");
    playerInfo(1, "Lead", true, kGuitar);
    playerInfo(3, "Other", false, kGuitar);
    EXPECT_EQ(column(kIdColumn), (std::vector<std::wstring>{L"2", L"1", L"3"}));
    EXPECT_EQ(column(kNameColumn), (std::vector<std::wstring>{L"Me", L"Lead", L"Other"}));
    // The own login adds a row but no line, so the chat begins with the first member. The leader
    // gets two lines, connected and then leader.
    EXPECT_EQ(chatLines(),
              (std::vector<std::wstring>{L">Lead connected", L">Lead is the Lobby Leader",
                                         L">Other connected"}));
    EXPECT_EQ(state.leaderId, 1);
    EXPECT_STREQ(lobby->leaderNameText()->getText(), L"Lead");
    EXPECT_EQ(cellOf(2, kReadyColumn), L"-");
}

TEST_F(MatchMessages, AMemberIntroducedTwiceHasOneRow)
{
    versionReply(2, "Me");
    playerInfo(3, "Other", false, kGuitar);
    // The same id arrives again with another instrument. It has to update the existing row, since
    // rows are looked up by id and a second one would leave the first stale.
    playerInfo(3, "Other", false, kBass);
    EXPECT_EQ(column(kIdColumn), (std::vector<std::wstring>{L"2", L"3"}));
}

TEST_F(MatchMessages, InCompetitiveModeEveryoneShowsTheLeadersInstrument)
{
    versionReply(2, "Me");
    playerInfo(1, "Lead", true, kGuitar);
    playerInfo(3, "Other", false, kGuitar);
    intMessage(3, MessageId::Instrument, kBass);
    EXPECT_EQ(column(kInstrumentColumn),
              (std::vector<std::wstring>{L"Guitar", L"Guitar", L"Guitar"}));
    // The record is checked as well as the table: a member's choice in competition is not merely
    // hidden, it is not stored. The leader's message below then changes all three players at once.
    EXPECT_EQ(state.players.at(3).instrument, kGuitar);
    intMessage(1, MessageId::Instrument, kBass);
    EXPECT_EQ(column(kInstrumentColumn), (std::vector<std::wstring>{L"Bass", L"Bass", L"Bass"}));
    EXPECT_EQ(state.players.at(2).instrument, kBass);
}

TEST_F(MatchMessages, GameModeCooperativeFreesTheInstrumentsAndCompetitiveTakesThemBack)
{
    versionReply(2, "Me");
    playerInfo(1, "Lead", true, kGuitar);
    intMessage(1, MessageId::GameMode, kCooperative);
    EXPECT_EQ(lastChatLine(), L">Game mode changed to Cooperative");
    EXPECT_TRUE(lobby->instrumentBox()->isEnabled());
    // The own player's instrument arrives as a frame with its own id. Cooperative mode accepts it,
    // so this player is on bass when the return to competitive puts it back on the leader's
    // guitar.
    intMessage(2, MessageId::Instrument, kBass);
    EXPECT_EQ(cellOf(2, kInstrumentColumn), L"Bass");
    intMessage(1, MessageId::GameMode, kCompetitive);
    EXPECT_EQ(lastChatLine(), L">Game mode changed to Competitive");
    EXPECT_FALSE(lobby->instrumentBox()->isEnabled());
    EXPECT_EQ(column(kInstrumentColumn), (std::vector<std::wstring>{L"Guitar", L"Guitar"}));
}

TEST_F(MatchMessages, AGameModeThatIsNoModeChangesNothing)
{
    intMessage(1, MessageId::GameMode, 7);
    intMessage(1, MessageId::GameMode, -1);
    EXPECT_TRUE(chatLines().empty());
    // The box's selected index is compared with the mode directly, so its entries have to stay in
    // the order of the mode values.
    EXPECT_EQ(lobby->modeBox()->getSelected(), kCompetitive);
}

TEST_F(MatchMessages, TheLastReadyEnablesStartOnlyForTheLeader)
{
    for (const bool leading : {true, false}) {
        SCOPED_TRACE(leading ? "leader" : "member");
        // The fixture lives through both rounds, so each starts with a fresh match state before it
        // connects again.
        state = MatchState();
        connectToServer();
        const std::uint8_t own = ownId(state);
        // In the member round the leader is id 200, who has no row. Start must then stay disabled
        // although both listed players are ready.
        const std::uint8_t leader = leading ? own : 200;
        state.leaderId = leader;
        versionReply(own, "Me");
        playerInfo(201, "Other", false, kGuitar, false, true);
        // The song mark has to come first, because markReady() refuses a player without the song
        // and the ASSERT would end the test.
        state.players.at(own).hasSong = true;
        ASSERT_TRUE(markReady(state.players.at(own), true));
        byteMessage(201, MessageId::Ready, 1);
        EXPECT_EQ(lobby->startButton()->isEnabled(), leading);
        byteMessage(201, MessageId::Ready, 0);
        EXPECT_FALSE(lobby->startButton()->isEnabled());
        // The client goes before the server it talks to. The window is not rebuilt between rounds,
        // so its rows are cleared by hand or the first round's players would still be listed in
        // the second.
        state.client->stop();
        server->stop();
        lobby->playersTable()->clearRows();
    }
}

// A leader who was the last to go ready may not start over a newcomer who is not.
TEST_F(MatchMessages, APlayerWhoJoinsUnreadyClosesStartAndItsLeavingOpensIt)
{
    versionReply(2, "Me");
    byteMessage(kServerId, MessageId::LobbyLeader, 2);
    state.players.at(2).hasSong = true;
    // toggleReady() changes the match state and returns what should follow; carryOut() brings that
    // to the window. Without the second call the Start button would not move.
    carryOut(toggleReady(state), state, view);
    EXPECT_TRUE(lobby->startButton()->isEnabled());
    playerInfo(3, "Late", false, kGuitar);
    EXPECT_FALSE(lobby->startButton()->isEnabled());
    // Nobody presses ready again: removing the unready row is enough to enable the button, so the
    // handler for a leaving player has to update it.
    byteMessage(kServerId, MessageId::PlayerLeft, 3);
    EXPECT_TRUE(lobby->startButton()->isEnabled());
}

TEST_F(MatchMessages, ASongThatIsNotHereSendsFileCheckZero)
{
    connectToServer();
    Message selected;
    makeSongSelected(selected, 0x12345678u, "Missing Song", 2, 0, kGuitar);
    deliver(1, selected);
    EXPECT_EQ(lastChatLine(), L">Song not found. If you have the song, open it manually.");
    EXPECT_EQ(state.songId, 0x12345678u);
    EXPECT_EQ(state.difficulty, 2);
    EXPECT_STREQ(lobby->songNameText()->getText(), L"Missing Song");
    // The answer is read at the other player's end, after a trip through the server. Its three
    // bytes are the sender's id, the kind and the value, which is why the checks look at positions
    // 0 and 2.
    const Bytes fileCheck = other->readUntil(MessageId::FileCheck);
    ASSERT_EQ(fileCheck.size(), 3u);
    EXPECT_EQ(fileCheck[0], ownId(state));
    EXPECT_EQ(fileCheck[2], 0);
}

TEST_F(MatchMessages, ASongThatIsHereSendsFileCheckOneAndOffersItsInstruments)
{
    const std::uint32_t songId = registerSong(true);
    connectToServer();
    // The own row has to exist before the song is selected, or there would be no cell to show the
    // file check mark in.
    versionReply(ownId(state), "Me");
    Message selected;
    makeSongSelected(selected, songId, "Bass Song", 1, 0, kGuitar);
    deliver(1, selected);
    EXPECT_EQ(cellOf(ownId(state), kFilecheckColumn), L"X");
    EXPECT_EQ(lobby->instrumentBox()->getItemCount(), 2u);
    const Bytes fileCheck = other->readUntil(MessageId::FileCheck);
    ASSERT_EQ(fileCheck.size(), 3u);
    EXPECT_EQ(fileCheck[2], 1);
}

// What the lobby's instrument box shows is what the player plays.
TEST_F(MatchMessages, ACooperativeMemberPlaysTheInstrumentTheBoxOffersForANewSong)
{
    const std::uint32_t songId = registerSong(false);
    connectToServer();
    const std::uint8_t own = ownId(state);
    versionReply(own, "Me");
    intMessage(kServerId, MessageId::GameMode, kCooperative);
    // Bass is written into the record although the coming song has guitar alone. Keeping it would
    // leave the player on an instrument the box cannot show, so the selection must move both to
    // guitar.
    state.players.at(own).instrument = kBass;
    Message selected;
    makeSongSelected(selected, songId, "Guitar Song", 1, 0, kGuitar);
    deliver(1, selected);
    EXPECT_EQ(lobby->chosenInstrument(), kGuitar);
    EXPECT_EQ(state.players.at(own).instrument, kGuitar);
    const Bytes told = other->readUntil(MessageId::Instrument);
    // Six bytes are the sender's id, the kind and a four-byte integer. readIntValue() expects the
    // start of the message, hence the step of one over the sender.
    ASSERT_EQ(told.size(), 6u);
    EXPECT_EQ(told[0], own);
    EXPECT_EQ(readIntValue(told.data() + 1), kGuitar);
}

TEST_F(MatchMessages, ACompetitiveMembersBoxShowsTheLeadersInstrument)
{
    const std::uint32_t songId = registerSong(true);
    versionReply(2, "Me");
    playerInfo(1, "Lead", true, kGuitar);
    Message selected;
    makeSongSelected(selected, songId, "Bass Song", 1, 0, kBass);
    deliver(1, selected);
    // Song first and instrument second is also the order in which a leader's own replies go out.
    // The offer built for the song has to accept this later change.
    intMessage(1, MessageId::Instrument, kBass);
    EXPECT_EQ(lobby->chosenInstrument(), kBass);
    EXPECT_EQ(state.players.at(2).instrument, kBass);
    EXPECT_EQ(cellOf(2, kInstrumentColumn), L"Bass");
}

TEST_F(MatchMessages, ANewSongClearsEveryReadyMark)
{
    versionReply(2, "Me");
    playerInfo(1, "Lead", true, kGuitar, true, true);
    playerInfo(3, "Other", false, kGuitar, true, true);
    // Written straight into the record, since this player has no song and could not go ready by
    // the rule. The table is not told, so the ASSERT below checks the mark of player 3, which came
    // by message.
    state.players.at(2).ready = 1;
    ASSERT_EQ(cellOf(3, kReadyColumn), L"X");
    Message selected;
    makeSongSelected(selected, 0x12345678u, "Next Song", 2, 0, kGuitar);
    deliver(1, selected);
    EXPECT_EQ(column(kReadyColumn), (std::vector<std::wstring>{L"-", L"-", L"-"}));
    // This walks the records and not the rows, so a mark that is gone from the table but left in
    // the state would be caught. The song is not in the database, and the marks fall all the same.
    for (const auto& [id, record] : state.players)
        EXPECT_EQ(record.ready, 0) << int(id);
    EXPECT_FALSE(lobby->startButton()->isEnabled());
}

TEST_F(MatchMessages, ASongWithASongIniIsShownByTitleAndArtist)
{
    const std::uint32_t songId = registerSong(true);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // song is selected. The two bytes C3 A9 are UTF-8 for the single character U+00E9 expected in
    // the window.
    std::ofstream(folder.file("Bass Song") + "/song.ini")
        << "[song]\nname = Caf\xC3\xA9 Noir\nartist = The Trio\n";
    connectToServer();
    Message selected;
    makeSongSelected(selected, songId, "Bass Song", 1, 0, kGuitar);
    deliver(1, selected);
    EXPECT_STREQ(lobby->songNameText()->getText(), L"Caf\u00e9 Noir - The Trio");
}

TEST_F(MatchMessages, ASongThatIsHereButCannotBePlayedSaysWhyInsteadOfNotFound)
{
    const std::uint32_t songId = registerSong(false);
    const std::string directory = folder.file("Guitar Song");
    // The files go after registration, so the database still knows the folder and the song counts
    // as found but unplayable. Names that do not exist are passed over, as the result of remove()
    // is not used.
    for (const char* stem : {"guitar.ogg", "rhythm.ogg", "song.ogg", "drums.ogg"})
        std::remove((directory + "/" + stem).c_str());
    connectToServer();
    versionReply(ownId(state), "Me");
    Message selected;
    makeSongSelected(selected, songId, "Guitar Song", 0, 0, kGuitar);
    deliver(1, selected);
    EXPECT_EQ(lastChatLine(), L">No audio files");
    EXPECT_EQ(cellOf(ownId(state), kFilecheckColumn), L"-") << "not marked as having the song";
    const Bytes fileCheck = other->readUntil(MessageId::FileCheck);
    ASSERT_EQ(fileCheck.size(), 3u);
    EXPECT_EQ(fileCheck[2], 0);
}

TEST_F(MatchMessages, ASongNameOfSixtyFourBytesWithoutTerminatorIsShownWhole)
{
    Message selected;
    // The name fills its field to the last byte and leaves no room for a zero, so the reader has
    // to stop at the field size and not look for a terminator.
    makeSongSelected(selected, 1, std::string(kSongNameFieldSize, 's'), 0, 0, kGuitar);
    deliver(1, selected);
    EXPECT_EQ(std::wstring(lobby->songNameText()->getText()),
              std::wstring(kSongNameFieldSize, L's'));
}

TEST_F(MatchMessages, APlayerNameOfSixtyFourBytesIsCutToSixtyThree)
{
    playerInfo(5, std::string(kNameFieldSize, 'p'), false, kGuitar);
    // A player's name does keep a terminator in its record, so 64 letters become 63. The table
    // shows the same shortened name.
    EXPECT_EQ(std::string(state.players.at(5).name), std::string(kNameFieldSize - 1, 'p'));
    EXPECT_EQ(cellOf(5, kNameColumn), std::wstring(kNameFieldSize - 1, L'p'));
}

TEST_F(MatchMessages, EndOfSongReportShowsTheTruncatedScoreAndTheAccuracy)
{
    playerInfo(3, "Other", false, kGuitar);
    Message report;
    ScoreRecord fields;
    // The score 812.5 is shown as 812, and 90 hits of 120 judged notes give 75 percent with six
    // decimals.
    fields.score = 812.5;
    fields.hits = 90;
    fields.judged = 120;
    makeScore(report, MessageId::EndOfSongReport, fields);
    deliver(3, report);
    EXPECT_EQ(lastChatLine(), L"Other: Score: 812 Accuracy: 75.000000");
}

TEST_F(MatchMessages, EndOfSongReportWithoutJudgedNotesShowsZeroAccuracy)
{
    Message report;
    ScoreRecord fields;
    // This is far beyond a 32-bit integer, so the shown score stops at 2147483647. The judged
    // count stays 0, and the accuracy must come out as 0 without a division by it.
    fields.score = 1e300;
    makeScore(report, MessageId::EndOfSongReport, fields);
    deliver(9, report);
    EXPECT_EQ(lastChatLine(), L": Score: 2147483647 Accuracy: 0.000000");
    // Player 9 was never introduced, so the line starts with an empty name. Looking that name up
    // must not create a record.
    EXPECT_EQ(state.players.count(9), 0u);
}

TEST_F(MatchMessages, EndOfSongReportsReachTheSongsResultsAndLeaversAreNotWaitedFor)
{
    playerInfo(3, "Other", false, kGuitar);
    playerInfo(4, "Gone", false, kGuitar);
    PlayerResult own;
    own.id = 1;
    own.own = true;
    PlayerResult other;
    other.id = 3;
    PlayerResult gone;
    gone.id = 4;
    // The results have to be started before any report arrives, as reports are matched to the
    // players listed here by id. Player 3 is given no name, so the one checked below has to come
    // from the lobby's record.
    startSongResults(results, L"Song", 0, 0, true, false, {own, other, gone});
    Message report;
    ScoreRecord fields;
    fields.score = 812.5;
    fields.hits = 90;
    fields.judged = 120;
    fields.bestStreak = 40;
    makeScore(report, MessageId::EndOfSongReport, fields);
    deliver(3, report);
    deliver(kServerId, report); // the server sends notices, never results
    byteMessage(kServerId, MessageId::PlayerLeft, 4);
    // Three players less the one who left makes two. The ASSERT guards the access to index 1 that
    // follows.
    ASSERT_EQ(results.players.size(), 2u);
    const PlayerResult& reported = results.players[1];
    EXPECT_TRUE(reported.reported);
    EXPECT_EQ(reported.name, L"Other");
    EXPECT_DOUBLE_EQ(reported.record.score, 812.5);
    // Copied out first because EXPECT_EQ binds to references, which a field of a packed record
    // does not allow.
    const std::int32_t best = reported.record.bestStreak;
    EXPECT_EQ(best, 40);
    EXPECT_EQ(lastChatLine(), L">Gone disconnected");
}

TEST_F(MatchMessages, PlayerLeftDuringASongHidesThatHighway)
{
    playerInfo(3, "Other", false, kGuitar);
    Stage& stage = harness.addOtherStage(3, kGuitar);
    byteMessage(kServerId, MessageId::PlayerLeft, 3);
    // The highway is hidden and not destroyed, so the reference taken above is still usable here.
    // The record and the row, by contrast, are gone.
    EXPECT_FALSE(stage.isVisible());
    EXPECT_EQ(lastChatLine(), L">Other disconnected");
    EXPECT_EQ(state.players.count(3), 0u);
    EXPECT_EQ(cellOf(3, kIdColumn), L"(no row)");
}

TEST_F(MatchMessages, PlayerLeftForAStrangerOrTheServerKeepsTheRecords)
{
    byteMessage(kServerId, MessageId::PlayerLeft, 77);
    byteMessage(kServerId, MessageId::PlayerLeft, kServerId);
    // The one record left is the server's. Neither message may remove it, and the unknown id 77
    // must not add one.
    EXPECT_EQ(state.players.size(), 1u);
    EXPECT_STREQ(playerName(state, kServerId), "Server");
}

TEST_F(MatchMessages, ScoreReportsDriveTheSendersHighway)
{
    // Player 3 has a highway but no lobby record. The report finds the highway by the sender's id
    // alone.
    Stage& stage = harness.addOtherStage(3, kGuitar);
    Message report;
    ScoreRecord fields;
    fields.level = 3;
    fields.streak = 12;
    fields.bestStreak = 20;
    fields.score = 4321.5;
    fields.hits = 30;
    fields.judged = 33;
    makeScore(report, MessageId::ScoreReport, fields);
    deliver(3, report);
    // The record is packed: its fields are read by value.
    const ScoreRecord shown = stage.highway.score;
    const std::int32_t level = shown.level, streak = shown.streak, best = shown.bestStreak,
                       hits = shown.hits, judged = shown.judged;
    const double score = shown.score;
    EXPECT_EQ(level, 3);
    EXPECT_EQ(streak, 12);
    EXPECT_EQ(best, 20);
    EXPECT_DOUBLE_EQ(score, 4321.5);
    EXPECT_EQ(hits, 30);
    EXPECT_EQ(judged, 33);
    deliver(4, report); // nobody's highway: nothing to change, nothing to break
}

TEST_F(MatchMessages, InACooperativeSongTheOtherStemFollowsTheReportedStreak)
{
    harness.makeStems(StemSet{});
    ASSERT_TRUE(harness.otherStem && harness.otherStem->loaded);
    SoundStream& otherStem = *harness.otherStem;
    harness.song.otherStem = &otherStem;
    harness.song.cooperative = 1;
    Message report;
    ScoreRecord fields;
    fields.streak = 0;
    makeScore(report, MessageId::ScoreReport, fields);
    // A reported streak of 0 lowers the other stem to the error volume, and the first hit after
    // it, streak 1, brings back full volume. No highway exists for player 3 here, so the stem must
    // not depend on one.
    deliver(3, report);
    EXPECT_FLOAT_EQ(otherStem.volume, harness.screen.errorVolume);
    fields.streak = 1;
    makeScore(report, MessageId::ScoreReport, fields);
    deliver(3, report);
    EXPECT_FLOAT_EQ(otherStem.volume, 1.0f);
    // The song holds a plain pointer to the harness's stream, so it is cleared before the fixture
    // is torn down.
    harness.song.otherStem = nullptr;
}

TEST_F(MatchMessages, FretEventsPressAndReleaseTheSendersFretButtons)
{
    Stage& stage = harness.addOtherStage(3, kGuitar);
    // Values 0 to 4 press a fret and 5 to 9 release it, five higher: 4 presses fret 4 and 9 lets
    // go of the same one.
    byteMessage(3, MessageId::FretEvent, 4);
    EXPECT_TRUE(stage.fretKeys[4]->pressed());
    byteMessage(3, MessageId::FretEvent, 9);
    EXPECT_FALSE(stage.fretKeys[4]->pressed());
    // 10 is the first value past the releases and 255 the largest a byte holds. The press for
    // player 8 has no highway to go to and must not land on player 3's.
    byteMessage(3, MessageId::FretEvent, 10);
    byteMessage(3, MessageId::FretEvent, 255);
    byteMessage(8, MessageId::FretEvent, 0);
    for (Key* key : stage.fretKeys)
        EXPECT_FALSE(key->pressed());
}

TEST_F(MatchMessages, StartGameEndsTheMenuAndWaitsForTheGo)
{
    versionReply(2, "Me");
    // Set so that StartGame has a running song to end; the check below would otherwise pass on the
    // initial value.
    harness.song.running = true;
    deliver(kServerId, [] {
        Message m;
        makeEmptyMessage(m, MessageId::StartGame);
        return m;
    }());
    EXPECT_TRUE(waitingForStart);
    EXPECT_FALSE(menuActive);
    EXPECT_FALSE(harness.song.running);
    EXPECT_FALSE(lobby->startButton()->isEnabled());
    Message go;
    makeEmptyMessage(go, MessageId::SynchStart);
    // StartGame and SynchStart use the same flag: the first raises it and the second lowers it,
    // while the menu stays closed.
    deliver(kServerId, go);
    EXPECT_FALSE(waitingForStart);
}

TEST_F(MatchMessages, SynchStartOutsideAMatchOnlyClearsTheWait)
{
    Message go;
    makeEmptyMessage(go, MessageId::SynchStart);
    deliver(kServerId, go);
    EXPECT_FALSE(waitingForStart);
    // The menu must stay open, since it is StartGame and not the go that ends it.
    EXPECT_TRUE(menuActive);
}

// A song started alone right after connecting records the chooser's instrument before the
// login reply is handled; the reply and the lobby's welcome keep it.
TEST_F(MatchMessages, AnInstrumentChosenBeforeTheLoginWasHandledIsKept)
{
    // Indexing creates the record before the login, with an instrument but no name. The version
    // reply has to fill in the name and leave the instrument alone.
    state.players[2].instrument = kBass;
    versionReply(2, "Me");
    byteMessage(kServerId, MessageId::LobbyLeader, 2);
    // Competitive mode gives everybody the leader's instrument. The own player was made leader
    // just before, so that instrument is its own bass and the choice survives.
    intMessage(kServerId, MessageId::GameMode, kCompetitive);
    EXPECT_EQ(state.players.at(2).instrument, kBass);
    EXPECT_STREQ(state.players.at(2).name, "Me");

    versionReply(3, "Newcomer");
    EXPECT_EQ(state.players.at(3).instrument, kGuitar) << "a player without a record plays guitar";
}

TEST_F(MatchMessages, AVersionReplyForIdZeroLeavesTheServerRecord)
{
    // The reply says accepted but carries the server's id. Taking it would rename the server's
    // record and give it a row among the players.
    versionReply(kServerId, "Mallory");
    EXPECT_STREQ(playerName(state, kServerId), "Server");
    EXPECT_EQ(lobby->playersTable()->getRowCount(), 0);
}

// Frames that are not one whole message of a kind the client knows.
TEST_F(MatchMessages, BrokenFramesChangeNothing)
{
    // From nothing at all, through a sender without a kind and kinds that are not known, to a text
    // cut short and a StartGame with one byte too many. The last must be refused whole, or it
    // would close the menu.
    const std::vector<Frame> frames = {
        {},
        {kServerId},
        {kServerId, 21, 1},
        {kServerId, 200},
        {kServerId, static_cast<std::uint8_t>(MessageId::TextMessage), 'h', 'i'},
        {kServerId, static_cast<std::uint8_t>(MessageId::StartGame), 0},
    };
    // The frames run one after another on the same state, so the checks below hold for their
    // combined effect.
    for (const Frame& frame : frames)
        deliverBytes(frame);
    EXPECT_TRUE(chatLines().empty());
    EXPECT_TRUE(menuActive);
    EXPECT_FALSE(waitingForStart);
}

} // namespace
} // namespace fbz::test
