// The results screen on the null driver: what it shows for a scripted song alone and after a
// match, how the ranking follows the reports while it is shown, and where Continue goes.
#include "menus/game_lobby.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_results_screen.h"
#include "menus/song_results.h"
#include "shell/results_timeline.h"
#include "tests/menus/menu_fixture.h"

#include <chrono>
#include <thread>

namespace fbz::test
{
namespace
{

// Longer than the screen ignores a strum or Return held over from the song.
constexpr auto kPastGrace = std::chrono::milliseconds(1100);

// Streak and level keep their initial values. For example, 700.2 with 7 of 10 gives a ranking row
// of 700, 70.0 % and 7/10.
ScoreRecord scored(double score, std::int32_t hits, std::int32_t judged, std::int32_t best)
{
    ScoreRecord record;
    record.score = score;
    record.hits = hits;
    record.judged = judged;
    record.bestStreak = best;
    return record;
}

std::wstring textOf(irr::gui::IGUIElement* element)
{
    // The placeholder turns a missing element or text into a readable mismatch instead of a crash.
    return element != nullptr && element->getText() != nullptr ? element->getText() : L"(none)";
}

class ResultsScreenTest : public MainMenuTest
{
  protected:
    void SetUp() override
    {
        // The base must come first: build passes on the settings that it prepares.
        MainMenuTest::SetUp();
        build(800, 600);
        screen = menu->resultsScreen();
    }

    // A song alone: 98 of 100 notes, a best streak of 61, level 4 reached, 14000 to beat.
    void playAlone(double score, std::int32_t previousBest, const HitTimingSummary& timing = {})
    {
        PlayerResult own;
        own.id = 1;
        own.name = L"Me";
        own.own = true;
        // The 1 and the 2 appear in the subtitle as Bass and Medium. The two flags are the ones
        // playMatch sets for a match and for cooperative play.
        startSongResults(results, L"Green Notes", 1, 2, false, false, {own});
        // 0 means there is no earlier best: the screen then writes "none", and a positive score
        // counts as a new best.
        results.previousBest = previousBest;
        ScoreRecord record;
        SongTimeline timeline;
        for (int note = 0; note < 100; ++note) {
            record.judged += 1;
            // The misses at 40 and 41 split the song into runs of 40 hits (0 to 39) and 58 hits
            // (42 to 99), so the best streak expected on the screen is 58.
            if (note != 40 && note != 41) {
                record.hits += 1;
                record.streak += 1;
                // The level reaches 4 with the 30th hit in a row, at note 29, falls back to 1 on
                // the misses, and reaches 4 again at note 71.
                record.level = record.streak >= 30 ? 4 : 1;
            } else {
                record.streak = 0;
                record.level = 1;
            }
            if (record.streak > record.bestStreak)
                record.bestStreak = record.streak;
            // Notes are half a second apart, from 0 to 49.5 seconds, which keeps them inside the
            // 50 seconds set below.
            noteFrame(timeline, record, note * 0.5);
        }
        takeTimeline(results, timeline);
        // Set after the loop, so the frames noted in the timeline carry the record's initial score
        // and only the final result has this one.
        record.score = score;
        results.songSeconds = 50.0;
        // The id must be the one given to the player above, so that the result reaches that
        // player.
        recordResult(results, 1, L"Me", record);
        results.hitTiming = timing;
        screen->show(results);
    }

    void playMatch(bool cooperative)
    {
        std::vector<PlayerResult> players(3);
        const wchar_t* names[] = {L"Ann", L"Bob", L"Cleo"};
        for (std::size_t i = 0; i < players.size(); ++i) {
            players[i].id = static_cast<std::uint8_t>(i + 1);
            players[i].name = names[i];
        }
        players[0].own = true;
        startSongResults(results, L"Green Notes", 0, 0, true, cooperative, players);
        // Only Ann has reported when the screen opens, so the other two rows start as still
        // playing.
        recordResult(results, 1, L"Ann", scored(700.2, 7, 10, 5));
        screen->show(results);
    }

    std::vector<std::wstring> rankingRow(std::size_t row)
    {
        std::vector<std::wstring> texts;
        // at throws for a row that does not exist, which GoogleTest reports as a failure, where
        // plain indexing would read past the end.
        for (irr::gui::IGUIStaticText* cell : screen->rankingCells().at(row))
            texts.push_back(textOf(cell));
        return texts;
    }

    // The screen goes back to this object when it draws: tests change it after show and expect the
    // next frame to reflect that. It must therefore outlive the display, as a local in playAlone
    // would not.
    SongResults results;
    GUIResultsScreen* screen = nullptr;
};

TEST_F(ResultsScreenTest, ASongAloneShowsItsFiguresAndTheNewBest)
{
    playAlone(14002.7, 14000);
    EXPECT_TRUE(screen->isVisible());
    // Key events go to the focused element, so without the focus Return and the strum would not
    // reach the screen.
    EXPECT_EQ(environment->getFocus(), screen);
    EXPECT_EQ(textOf(screen->titleText()), L"Green Notes");
    // A hex escape takes in every hex digit that follows it; the space after b7 is what ends it.
    EXPECT_EQ(textOf(screen->subtitleText()), L"Bass  \x00b7  Medium");
    // The fraction is cut off, since rounding 14002.7 would give 14003.
    EXPECT_EQ(textOf(screen->scoreText()), L"14002");
    EXPECT_EQ(textOf(screen->bestText()), L"New best!");
    std::vector<std::wstring> figures;
    for (irr::gui::IGUIStaticText* value : screen->figureValues())
        figures.push_back(textOf(value));
    EXPECT_EQ(figures,
              (std::vector<std::wstring>{L"98.0 %", L"98 of 100", L"58", L"x4", L"14000"}));
    EXPECT_TRUE(screen->rankingCells().empty()); // no ranking alone
    frame();
}

TEST_F(ResultsScreenTest, ABestNotBeatenIsShownAsTheScoreToBeat)
{
    playAlone(13999.0, 14000);
    EXPECT_EQ(textOf(screen->bestText()), L"Best to beat: 14000");
    // Showing a second result over the first must replace the earlier texts; no hide is needed in
    // between.
    playAlone(50.0, 0);
    EXPECT_EQ(textOf(screen->bestText()), L"New best!");
    EXPECT_EQ(textOf(screen->figureValues().back()), L"none");
}

TEST_F(ResultsScreenTest, AMatchRanksTheReportsAsTheyArriveAndMarksTheWinner)
{
    playMatch(false);
    EXPECT_EQ(rankingRow(0),
              (std::vector<std::wstring>{L"1.", L"Ann", L"Guitar", L"700", L"70.0 %", L"7/10"}));
    // Column 3 holds the score, or this word while the player has not reported.
    EXPECT_EQ(rankingRow(1)[3], L"playing");
    recordResult(results, 3, L"Cleo", scored(950.0, 9, 10, 9));
    frame(); // the screen rebuilds when it draws
    EXPECT_EQ(rankingRow(0)[1], L"Cleo");
    EXPECT_EQ(rankingRow(0)[0], L"1."); // Bob still plays: no winner yet
    // With the last report in, the leader's place changes from "1." to "Winner".
    recordResult(results, 2, L"Bob", scored(10.0, 1, 10, 1));
    frame();
    EXPECT_EQ(rankingRow(0), (std::vector<std::wstring>{L"Winner", L"Cleo", L"Guitar", L"950",
                                                        L"90.0 %", L"9/10"}));
    EXPECT_EQ(rankingRow(1)[0], L"2.");
    EXPECT_EQ(rankingRow(2),
              (std::vector<std::wstring>{L"3.", L"Bob", L"Guitar", L"10", L"10.0 %", L"1/10"}));
}

TEST_F(ResultsScreenTest, ACooperativeMatchShowsTheBandTotal)
{
    playMatch(true);
    recordResult(results, 2, L"Bob", scored(300.9, 3, 10, 3));
    recordResult(results, 3, L"Cleo", scored(50.0, 1, 10, 1));
    frame();
    // Three players and one more row that holds nothing but the band's total.
    ASSERT_EQ(screen->rankingCells().size(), 4u);
    EXPECT_EQ(rankingRow(0)[0], L"1."); // nobody wins a cooperative song
    // Each score loses its fraction before the sum: 700 + 300 + 50 = 1050. Adding 700.2, 300.9 and
    // 50.0 first would give 1051.
    EXPECT_EQ(rankingRow(3), (std::vector<std::wstring>{L"1050"}));
}

TEST_F(ResultsScreenTest, ContinueAfterASongAloneOpensTheChooserAgain)
{
    playAlone(100.0, 0);
    input->click(screen->continueButton());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(menu->songChooser()->isVisible());
    // The chooser opens for another song alone, not to pick one for a lobby.
    EXPECT_FALSE(menu->chooserForLobby);
}

TEST_F(ResultsScreenTest, ContinueAfterAMatchLeavesTheLobby)
{
    // Made visible beforehand, so that the last check can tell whether Continue kept the lobby on
    // the screen.
    menu->lobby()->setVisible(true);
    playMatch(false);
    input->click(screen->continueButton());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(menu->songChooser()->isVisible());
    EXPECT_TRUE(menu->lobby()->isVisible());
}

TEST_F(ResultsScreenTest, ReturnOrTheStrumContinuesOnceTheSongsLastStrumIsOver)
{
    // Entries 5 and 6 are the two strum bindings. The general Shift code has to match both the
    // left and the right key, which the cases try separately.
    settings.keys[5] = irr::KEY_KEY_S;
    settings.keys[6] = irr::KEY_SHIFT;
    const struct {
        irr::EKEY_CODE key;
        bool continues;
    } cases[] = {{irr::KEY_RETURN, true}, {irr::KEY_KEY_S, true},  {irr::KEY_LSHIFT, true},
                 {irr::KEY_RSHIFT, true}, {irr::KEY_KEY_A, false}, {irr::KEY_F1, false}};
    for (const auto& c : cases) {
        playAlone(100.0, 0);
        // Sent right after the screen opens, within the time in which it ignores such keys, so not
        // even Return may close it.
        input->key(c.key, true); // still the song's strum
        input->key(c.key, false);
        EXPECT_TRUE(screen->isVisible()) << c.key;
        std::this_thread::sleep_for(kPastGrace);
        input->key(c.key, true);
        input->key(c.key, false);
        EXPECT_EQ(screen->isVisible(), !c.continues) << c.key;
        // Continuing opens the song chooser, so both are hidden to give the next case the same
        // start.
        screen->setVisible(false);
        menu->songChooser()->setVisible(false);
    }
}

} // namespace
// A row gives the offsets and the delay in force, then the texts expected and the delay after the
// click. Rows without a button end before delayAfter is looked at.
struct TimingCase {
    const char* what;
    std::vector<float> offsetsMs;
    std::int32_t delayBefore;
    std::wstring figure;
    std::wstring button;     // empty: no suggestion, no button
    std::int32_t delayAfter; // after a click on the button
};

// The hit timing is shown after every song; with at least 20 hits whose median is more than
// 10 ms off, a button offers the change, and its click stores the audio delay (kept within
// -300..300) and saves the settings.
TEST_F(ResultsScreenTest, TheHitTimingShowsAndItsSuggestedDelayIsAppliedByItsButton)
{
    // Sorted, the 13th of 25 values is the median, 34. The two early hits change the early count
    // but not the spread, which stays 0 although the full range is 42 ms.
    std::vector<float> late(25, 34.0f);
    late[0] = -5.0f;
    late[1] = -8.0f;
    // The change is added to the delay already set: 20 - 45 = -25, while 280 + 60 = 340 is held at
    // 300. The rows with 19 hits and with a median of exactly 10 ms each stop just short of a
    // suggestion.
    const TimingCase cases[] = {
        {"late", late, 0, L"median 34 ms late, spread 0 ms (2 early, 23 late)",
         L"Adjust audio delay by +34 ms", 34},
        {"early, from a delay already set", std::vector<float>(20, -45.0f), 20,
         L"median 45 ms early, spread 0 ms (20 early, 0 late)", L"Adjust audio delay by -45 ms",
         -25},
        {"beyond the range: clamped", std::vector<float>(30, 60.0f), 280,
         L"median 60 ms late, spread 0 ms (0 early, 30 late)", L"Adjust audio delay by +60 ms",
         300},
        {"too few hits", std::vector<float>(19, 60.0f), 0,
         L"median 60 ms late, spread 0 ms (0 early, 19 late)", L"", 0},
        {"close enough", std::vector<float>(40, 10.0f), 0,
         L"median 10 ms late, spread 0 ms (0 early, 40 late)", L"", 0},
        {"no hits", {}, 0, L"no hits", L"", 0},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.what);
        settings.audioDelayMs = c.delayBefore;
        // The cases share one menu, so its delay control is refilled to agree with the settings
        // before the button is used.
        menu->loadSettingsIntoMenu();
        // Cleared so that the comparison below sees just the one command sent by this click.
        recorder.commands.clear();
        playAlone(100.0, 0, summarizeHitTiming(c.offsetsMs));
        EXPECT_EQ(textOf(screen->timingText()), c.figure);
        EXPECT_EQ(screen->adjustButton()->isVisible(), !c.button.empty());
        if (c.button.empty())
            continue;
        EXPECT_EQ(textOf(screen->adjustButton()), c.button);
        input->click(screen->adjustButton());
        EXPECT_EQ(settings.audioDelayMs, c.delayAfter);
        EXPECT_EQ(recorder.commands, std::vector<MenuCommand>{MenuCommand::SaveSettings});
        EXPECT_FALSE(screen->adjustButton()->isVisible()) << "applied once";
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(environment->getFocus(), screen) << "the keys still continue";
        // A report arriving later rebuilds the screen: the change stays applied.
        ++results.revision;
        // This draw notices the raised revision and rebuilds, which must neither bring the button
        // back nor add the delay a second time.
        frame();
        EXPECT_FALSE(screen->adjustButton()->isVisible());
        EXPECT_EQ(settings.audioDelayMs, c.delayAfter);
    }
}

} // namespace fbz::test
