// The client lobby's rules on a plain match state, without a window or a connection: the Start
// rule, going ready, the instruments a song offers and the one each player plays, the choices
// of the leader and the members, and what the lobby frames change and answer.
#include "shell/lobby_choices.h"
#include "shell/match_frames.h"
#include "shell/match_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

// lobbyOf() logs this machine in under this id, so a row with id 2 is the own player and other ids
// are other people. A test that wants no login overwrites loggedInAs afterwards.
constexpr std::uint8_t kOwn = 2;

// The tables fill this by position, so the field order is part of every test case: {3, 1, false,
// true} is player 3 on instrument 1, not ready, who has the song.
struct Player {
    std::uint8_t id;
    std::int32_t instrument;
    bool ready;
    bool hasSong;
};

// A lobby as this machine knows it: the own id from the login reply, the players in the order
// they were introduced.
MatchState lobbyOf(std::uint8_t leader, const std::vector<Player>& players,
                   std::int32_t mode = kCompetitive)
{
    // The leader id is stored as given, without a look at the player list, so a caller can
    // describe a lobby whose leader has no row, or one without players.
    MatchState state;
    state.loggedInAs = kOwn;
    state.leaderId = leader;
    state.gameMode = mode;
    for (const Player& player : players) {
        PlayerRecord* record =
            upsertPlayer(state, player.id, "p" + std::to_string(player.id), player.instrument);
        // Both marks are written straight into the record, past the rule that going ready needs
        // the song. That lets a case start from a state the rule would refuse, such as ready
        // without the song.
        record->ready = player.ready;
        record->hasSong = player.hasSong;
    }
    return state;
}

// The value of each one-value message among `effects`' replies of kind `id`.
std::vector<std::int32_t> repliesOf(const MatchEffects& effects, MessageId id)
{
    std::vector<std::int32_t> values;
    for (const Message& reply : effects.replies) {
        if (reply.id() != id)
            continue;
        // The size counts the kind byte. Two bytes are the kind and a byte value, more are the
        // kind and an integer, and a message of the kind alone is reported as 0 so that it still
        // shows up in the list. Both readers get the start of the message, not the start of the
        // value.
        const int size = reply.size();
        values.push_back(size == 2  ? readByteValue(reply.data())
                         : size > 2 ? readIntValue(reply.data())
                                    : 0);
    }
    return values;
}

LocalSong songWith(bool guitar, bool bass)
{
    LocalSong song;
    song.found = true;
    // Availability is the same on each difficulty, so a test that passes this song can vary the
    // difficulty within range without changing which instruments are offered.
    for (std::int32_t difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
        song.available[kGuitar][difficulty] = guitar;
        song.available[kBass][difficulty] = bass;
    }
    return song;
}

TEST(StartRule, OnlyTheLoggedInLeaderStartsAndOnlyWhenEveryRowIsReady)
{
    const struct {
        const char* name;
        std::uint8_t own;
        std::uint8_t leader;
        std::vector<Player> players;
        bool allowed;
    } cases[] = {
        {"leader, all ready", kOwn, kOwn, {{kOwn, 0, true, true}, {3, 1, true, true}}, true},
        {"leader, one not ready", kOwn, kOwn, {{kOwn, 0, true, true}, {3, 1, false, true}}, false},
        {"member, all ready", kOwn, 3, {{kOwn, 0, true, true}, {3, 1, true, true}}, false},
        {"leader alone, ready", kOwn, kOwn, {{kOwn, 0, true, true}}, true},
        {"not logged in", 0, 0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState state = lobbyOf(c.leader, c.players);
        // lobbyOf() has logged in as kOwn, so the case's own id goes in afterwards. In the last
        // case own id and leader id are both 0 and therefore equal, yet Start must stay closed:
        // matching ids do not make a leader before the login.
        state.loggedInAs = c.own;
        EXPECT_EQ(startAllowed(state), c.allowed);
    }
}

TEST(StartRule, APlayerWhoJoinsUnreadyClosesStartAndOneWhoLeavesMayOpenIt)
{
    MatchState state = lobbyOf(kOwn, {{kOwn, 0, true, true}});
    ASSERT_TRUE(startAllowed(state));
    // A new record starts unready, so one ready row plus this one closes Start. Removing player 3
    // leaves the single ready row and must open it again without anyone pressing ready a second
    // time.
    upsertPlayer(state, 3, "Late", kGuitar);
    EXPECT_FALSE(startAllowed(state));
    removePlayer(state, 3);
    EXPECT_TRUE(startAllowed(state));
}

TEST(DuplicateInstruments, ComparesEveryListedPlayer)
{
    // {1, 0, 1} has its equal pair at the ends, so comparing neighbours would miss it. Two players
    // at -1 count as a duplicate as well, while a lobby of one or none cannot have one.
    const struct {
        std::vector<std::int32_t> instruments;
        bool duplicate;
    } cases[] = {{{0, 1}, false}, {{0, 0}, true}, {{1, 0, 1}, true},
                 {{0}, false},    {{}, false},    {{-1, -1}, true}};
    for (const auto& c : cases) {
        std::vector<Player> players;
        // Ids count from 1, so {1, 0, 1} becomes players 1, 2 and 3, with player 1 as the leader.
        // Ready stays false because the comparison must not depend on it.
        for (std::size_t i = 0; i < c.instruments.size(); ++i)
            players.push_back({static_cast<std::uint8_t>(i + 1), c.instruments[i], false, true});
        EXPECT_EQ(hasDuplicateInstruments(lobbyOf(1, players)), c.duplicate)
            << ::testing::PrintToString(c.instruments);
    }
}

TEST(Ready, TheOwnReadyNeedsTheSongAndGoesBackAndForth)
{
    // An empty `sent` means no Ready message may go out. The two refusals differ: a listed player
    // without the song is told so in the chat, while one who is not listed yet gets neither a
    // message nor a line.
    const struct {
        const char* name;
        bool listed;
        bool hasSong;
        bool wasReady;
        std::vector<std::int32_t> sent;
        bool refusedLine;
        bool readyAfter;
    } cases[] = {
        {"with the song", true, true, false, {1}, false, true},
        {"back to unready", true, true, true, {0}, false, false},
        {"without the song", true, false, false, {}, true, false},
        {"not listed yet", false, true, false, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState state = lobbyOf(3, {{3, 0, false, true}});
        // upsertPlayer() gives the own player a record and a lobby row. The other branch writes a
        // bare record with no row, so toggleReady() has to decide by being listed and not by
        // finding a record.
        if (c.listed)
            upsertPlayer(state, kOwn, "Me", kGuitar);
        else
            state.players[kOwn] = PlayerRecord{};
        state.players[kOwn].hasSong = c.hasSong;
        state.players[kOwn].ready = c.wasReady;
        const MatchEffects effects = toggleReady(state);
        EXPECT_EQ(repliesOf(effects, MessageId::Ready), c.sent);
        // The comparison with a one-line chat is folded into a bool, so false covers an empty chat
        // and any other content alike.
        EXPECT_EQ(effects.chat == std::vector<std::wstring>{kRefusedReadyLine}, c.refusedLine);
        EXPECT_EQ(state.players[kOwn].ready, c.readyAfter);
    }
}

TEST(Ready, AMarkFromTheServerForAPlayerWithoutTheSongIsRefusedWithALine)
{
    MatchState state = lobbyOf(3, {{kOwn, 0, false, false}, {3, 0, false, false}});
    // applyFrame() needs a song lookup, but neither Ready nor FileCheck selects a song, so one
    // that finds nothing is enough here.
    const SongLookup none = [](std::uint32_t) { return LocalSong{}; };
    Message ready;
    makeByteMessage(ready, MessageId::Ready, 1);
    MatchEffects effects = applyFrame(state, frameOf(3, ready), none);
    EXPECT_FALSE(state.players[3].ready);
    EXPECT_EQ(effects.chat, std::vector<std::wstring>{kRefusedReadyLine});

    Message fileCheck;
    makeByteMessage(fileCheck, MessageId::FileCheck, 1);
    // FileCheck 1 from player 3 records that it has the song. The very same Ready frame that was
    // refused above is then accepted without a line, which shows that the missing song was the
    // sole reason.
    applyFrame(state, frameOf(3, fileCheck), none);
    effects = applyFrame(state, frameOf(3, ready), none);
    EXPECT_TRUE(state.players[3].ready);
    EXPECT_TRUE(effects.chat.empty());
}

TEST(SongInstruments, FollowTheChartTheModeAndLeadership)
{
    // A leader may choose even when one instrument is offered. A member may choose in cooperative
    // mode and with more than one on offer, so the last case, cooperative with guitar alone,
    // leaves nothing to pick.
    const struct {
        const char* name;
        bool leader;
        std::int32_t mode;
        std::int32_t difficulty;
        bool bass;
        std::vector<std::int32_t> offered;
        bool choice;
    } cases[] = {
        {"leader, both, competitive", true, kCompetitive, 1, true, {kGuitar, kBass}, true},
        {"leader, guitar only", true, kCompetitive, 2, false, {kGuitar}, true},
        {"member, both, competitive", false, kCompetitive, 3, true, {kGuitar, kBass}, false},
        {"member, both, cooperative", false, kCooperative, 3, true, {kGuitar, kBass}, true},
        {"member, guitar only, cooperative", false, kCooperative, 0, false, {kGuitar}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState state =
            lobbyOf(c.leader ? kOwn : 3, {{kOwn, 2, false, true}, {3, 2, false, true}}, c.mode);
        // Both players start on instrument 2 and must end on the first one offered. The offer
        // therefore rewrites the players' records besides the list, for the leader and the member
        // alike.
        offerSongInstruments(state, songWith(true, c.bass), c.difficulty);
        EXPECT_EQ(state.lobbySong.offered, c.offered);
        EXPECT_EQ(state.lobbySong.instrumentChoice, c.choice);
        for (const std::uint8_t id : state.lobbyRows)
            EXPECT_EQ(state.players[id].instrument, c.offered.front()) << int(id);
    }
}

TEST(SongInstruments, ADifficultyThatIsNoneLeavesTheOfferAsItWas)
{
    MatchState state = lobbyOf(kOwn, {{kOwn, 0, false, true}});
    offerSongInstruments(state, songWith(true, true), 0);
    // Difficulties run from 0 to 3, so these two lie just outside. The song passed now has no
    // bass: had either call been accepted, the offer would have shrunk from two instruments to
    // guitar alone.
    for (const std::int32_t difficulty : {-1, 4}) {
        offerSongInstruments(state, songWith(true, false), difficulty);
        EXPECT_EQ(state.lobbySong.offered, (std::vector<std::int32_t>{kGuitar, kBass}));
    }
}

TEST(SongInstruments, TheBoxShowsTheLeadersInCompetitionAndTheOwnInCooperation)
{
    // Competition shows what the leader plays and cooperation what the own player plays. When that
    // instrument is not on offer the first offered one is shown: own bass with {guitar} gives
    // guitar. With an empty offer there is no first one, and kNoInstrument comes back.
    const struct {
        const char* name;
        std::int32_t mode;
        std::vector<std::int32_t> offered;
        std::int32_t own;
        std::int32_t leader;
        std::int32_t shown;
    } cases[] = {
        {"competitive: the leader's", kCompetitive, {kGuitar, kBass}, kGuitar, kBass, kBass},
        {"cooperative: the own", kCooperative, {kGuitar, kBass}, kBass, kGuitar, kBass},
        {"not offered: the first", kCooperative, {kGuitar}, kBass, kBass, kGuitar},
        {"nothing offered", kCooperative, {}, kBass, kBass, kNoInstrument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState state =
            lobbyOf(3, {{kOwn, c.own, false, true}, {3, c.leader, false, true}}, c.mode);
        // The offer is written directly because offerSongInstruments() would also change the
        // players' instruments, and the case needs the ones from its table.
        state.lobbySong.offered = c.offered;
        EXPECT_EQ(shownInstrument(state), c.shown);
    }
}

TEST(Choices, ACompetitiveLeaderPicksForEverybodyAMemberOnlyForItself)
{
    for (const bool leading : {true, false}) {
        SCOPED_TRACE(leading ? "leader" : "member");
        MatchState state =
            lobbyOf(leading ? kOwn : 3, {{kOwn, kGuitar, false, true}, {3, kGuitar, false, true}});
        const MatchEffects effects = chooseInstrument(state, kBass);
        // A single Instrument message goes out in both rounds. The leader does not send one per
        // player: the others' records change locally, as the check on player 3 shows.
        EXPECT_EQ(repliesOf(effects, MessageId::Instrument), std::vector<std::int32_t>{kBass});
        EXPECT_EQ(state.players[kOwn].instrument, kBass);
        EXPECT_EQ(state.players[3].instrument, leading ? kBass : kGuitar);
    }
}

TEST(Choices, OnlyTheLeadersModeCountsAndCompetitionTakesTheLeadersInstrument)
{
    MatchState member = lobbyOf(3, {{kOwn, kGuitar, false, true}, {3, kBass, false, true}});
    // A member's choice of mode is dropped before it has any effect: nothing is sent and the mode
    // stays as the leader set it.
    EXPECT_TRUE(chooseMode(member, kCooperative).replies.empty());
    EXPECT_EQ(member.gameMode, kCompetitive);

    // The match begins cooperative with two different instruments, so the switch to competitive
    // has something to overwrite: player 3 goes from guitar to the leader's bass.
    MatchState leader =
        lobbyOf(kOwn, {{kOwn, kBass, false, true}, {3, kGuitar, false, true}}, kCooperative);
    const MatchEffects effects = chooseMode(leader, kCompetitive);
    EXPECT_EQ(repliesOf(effects, MessageId::GameMode), std::vector<std::int32_t>{kCompetitive});
    EXPECT_EQ(leader.gameMode, kCompetitive);
    EXPECT_EQ(leader.players[3].instrument, kBass);
}

TEST(Choices, ACooperativeStartNeedsDistinctInstruments)
{
    const struct {
        std::int32_t mode;
        std::int32_t other;
        bool starts;
    } cases[] = {
        {kCooperative, kGuitar, false}, {kCooperative, kBass, true}, {kCompetitive, kGuitar, true}};
    for (const auto& c : cases) {
        // The own player leads and both rows are ready, so the ordinary Start rule is met in each
        // case and just the mode and the second instrument decide. Guitar with guitar is refused
        // in cooperation and allowed in competition.
        MatchState state =
            lobbyOf(kOwn, {{kOwn, kGuitar, true, true}, {3, c.other, true, true}}, c.mode);
        const MatchEffects effects = requestStart(state);
        // The outcome is one or the other: a lone StartGame message with a silent chat, or no
        // start and a line in the chat. Both checks use the same flag for that reason.
        EXPECT_EQ(effects.replies.size() == 1 && effects.replies[0].id() == MessageId::StartGame,
                  c.starts);
        EXPECT_EQ(effects.chat.empty(), c.starts);
    }
}

TEST(Choices, TheLeadersSongIsSelectedForEverybodyAndReadyStartsOver)
{
    // Both players begin ready and on bass. The song offers guitar first, so the checks below can
    // see the ready marks fall and the instruments move.
    MatchState state = lobbyOf(kOwn, {{kOwn, kBass, true, true}, {3, kBass, true, true}});
    LocalSong song = songWith(true, true);
    song.title = L"Title - Artist";
    const MatchEffects effects = openLobbySong(state, 77, "folder", song, 2);
    // This has to stop the test on failure, because the next statement reads the first reply. The
    // order matters too: the song selection is sent first and the instrument after it.
    ASSERT_EQ(effects.replies.size(), 2u);
    const SongSelectedFields selected = readSongSelected(effects.replies[0].data());
    EXPECT_EQ(selected.songId, 77u);
    EXPECT_EQ(selected.name, "folder");
    EXPECT_EQ(selected.difficulty, 2);
    EXPECT_EQ(selected.instrument, kGuitar);
    EXPECT_EQ(repliesOf(effects, MessageId::Instrument), std::vector<std::int32_t>{kGuitar});
    EXPECT_EQ(state.songId, 77u);
    // The lobby shows the song's title, while the message to the others carried the folder name.
    // The text is optional, so the expected value is wrapped to compare presence and content
    // together.
    EXPECT_EQ(state.lobbySong.text, std::optional<std::wstring>(L"Title - Artist"));
    EXPECT_FALSE(state.players[kOwn].ready);
    EXPECT_FALSE(state.players[3].ready);
    EXPECT_EQ(state.players[3].instrument, kGuitar);
}

TEST(Choices, AMemberMustOpenTheLeadersSongAndThenHasIt)
{
    MatchState state =
        lobbyOf(3, {{kOwn, kGuitar, false, false}, {3, kGuitar, false, true}}, kCooperative);
    state.songId = 77;
    state.difficulty = 1;
    // The id 78 differs from the leader's 77, so the member gets a line and sends nothing. The
    // song itself is playable, which leaves the id as the one reason for the refusal.
    MatchEffects effects = openLobbySong(state, 78, "other", songWith(true, true), 0);
    EXPECT_EQ(effects.chat, std::vector<std::wstring>{
                                L">You have to open the same song the lobby leader selected"});
    EXPECT_TRUE(effects.replies.empty());

    // With the matching id the member gains the song. It offers bass alone, so the own player
    // moves from guitar to bass and tells the others, next to the FileCheck of 1. The offer is the
    // same whichever difficulty is used, as songWith() treats them alike.
    effects = openLobbySong(state, 77, "same", songWith(false, true), 0);
    EXPECT_TRUE(state.players[kOwn].hasSong);
    EXPECT_EQ(state.lobbySong.offered, std::vector<std::int32_t>{kBass});
    EXPECT_EQ(repliesOf(effects, MessageId::Instrument), std::vector<std::int32_t>{kBass});
    EXPECT_EQ(repliesOf(effects, MessageId::FileCheck), std::vector<std::int32_t>{1});
    EXPECT_EQ(state.songId, 77u) << "a member selects nothing";
}

TEST(LobbyFrames, ASelectedSongIsCheckedHereAndAnsweredWithFileCheck)
{
    const struct {
        const char* name;
        bool found;
        const char* unplayable;
        std::int32_t fileCheck;
        std::wstring line;
    } cases[] = {
        {"here and playable", true, nullptr, 1, L""},
        {"here, no audio", true, "No audio files", 0, L">No audio files"},
        {"missing", false, nullptr, 0, L">Song not found. If you have the song, open it manually."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState state = lobbyOf(3, {{kOwn, kGuitar, true, true}, {3, kGuitar, true, false}});
        LocalSong song = songWith(true, true);
        song.found = c.found;
        // A null reason means the song can be played. A reason turns FileCheck into 0 even though
        // the song was found, and its text becomes the chat line in place of the not-found one.
        song.unplayable = c.unplayable;
        std::vector<std::uint32_t> asked;
        // The lookup notes the ids it is asked for, so the test can require exactly one request,
        // for the id in the frame.
        const SongLookup lookup = [&](std::uint32_t songId) {
            asked.push_back(songId);
            return song;
        };
        Message selected;
        makeSongSelected(selected, 55, "Song", 1, 0, kGuitar);
        const MatchEffects effects = applyFrame(state, frameOf(3, selected), lookup);
        EXPECT_EQ(asked, std::vector<std::uint32_t>{55});
        EXPECT_EQ(repliesOf(effects, MessageId::FileCheck), std::vector<std::int32_t>{c.fileCheck});
        EXPECT_EQ(effects.chat.empty() ? L"" : effects.chat.back(), c.line);
        EXPECT_EQ(state.players[kOwn].hasSong, c.fileCheck == 1);
        // Player 3 was set up without the song. Selecting one counts as proof of having it, so no
        // FileCheck from the leader is needed.
        EXPECT_TRUE(state.players[3].hasSong) << "the leader has the song it selected";
        EXPECT_FALSE(state.players[kOwn].ready);
        EXPECT_EQ(state.lobbySong.difficulty, 1);
    }
}

TEST(LobbyFrames, StartGameClearsEveryReadyMarkAndWaitsForTheGo)
{
    MatchState state = lobbyOf(3, {{kOwn, kGuitar, true, true}, {3, kBass, true, true}});
    const SongLookup none = [](std::uint32_t) { return LocalSong{}; };
    Message start;
    makeEmptyMessage(start, MessageId::StartGame);
    // Starting takes two steps: StartGame yields WaitForGo and the later SynchStart yields Go. The
    // ready marks are already gone after the first, so they cannot carry over into the next lobby
    // round.
    EXPECT_EQ(applyFrame(state, frameOf(kServerId, start), none).start, MatchStart::WaitForGo);
    EXPECT_FALSE(state.players[kOwn].ready);
    EXPECT_FALSE(state.players[3].ready);
    Message go;
    makeEmptyMessage(go, MessageId::SynchStart);
    EXPECT_EQ(applyFrame(state, frameOf(kServerId, go), none).start, MatchStart::Go);
}

TEST(LobbyFrames, ANewcomerInACompetitiveMatchPlaysTheLeadersInstrument)
{
    for (const std::int32_t mode : {kCompetitive, kCooperative}) {
        MatchState state = lobbyOf(3, {{kOwn, kBass, false, false}, {3, kBass, false, true}}, mode);
        const SongLookup none = [](std::uint32_t) { return LocalSong{}; };
        Message info;
        // The newcomer announces guitar while the leader plays bass. Competitive mode must replace
        // that with bass, cooperative mode must keep it. The song mark in the message is kept in
        // both, and the new row goes to the end of the list.
        makePlayerInfo(info, "New", 4, false, true, false, kGuitar);
        applyFrame(state, frameOf(kServerId, info), none);
        EXPECT_EQ(state.players[4].instrument, mode == kCompetitive ? kBass : kGuitar);
        EXPECT_TRUE(state.players[4].hasSong);
        EXPECT_EQ(state.lobbyRows.back(), 4);
    }
}

} // namespace
} // namespace fbz
