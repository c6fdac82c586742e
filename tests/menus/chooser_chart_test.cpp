// What the song chooser offers from a song's chart: the instruments, the difficulties, and
// the player's last picks kept across songs.
#include "chooser_fixture.h"

namespace fbz::test
{
namespace
{

// Holds songs whose parts overlap in some difficulties and not in others, so that a pick made for
// one song may or may not exist in the next.
class ChooserChart : public Chooser
{
  protected:
    void SetUp() override
    {
        Chooser::SetUp();
        addSong("Guitar Only", {{0, 3}, {}});
        addSong("Guitar And Bass", {{0, 1, 2, 3}, {0, 3}});
        addSong("No Hard", {{0, 1}, {1}});
        addSong("Hard Again", {{2, 3}, {3}});
        std::filesystem::create_directories(music.file("Broken"));
        // A MIDI file begins with "MThd", so this chart is found but cannot be read.
        writeBytes(music.file("Broken/notes.mid"), {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
        openChooser();
    }
    std::vector<std::wstring> levels() const { return items(chooser->levelBox()); }
};

TEST_F(ChooserChart, OffersTheInstrumentsAndDifficultiesTheChartHas)
{
    const struct {
        const char* song;
        std::vector<std::wstring> instruments;
        std::vector<std::wstring> levels;
        // The chart's difficulty number, not the row in the level box. In "Guitar Only", Hard is
        // row 1 but difficulty 3. It is -1 when no difficulty is offered.
        std::int32_t difficulty;
    } cases[] = {
        {"Guitar Only", {L"Guitar"}, {L"Very Easy", L"Hard"}, 0},
        {"Guitar And Bass", {L"Guitar", L"Bass"}, {L"Very Easy", L"Easy", L"Medium", L"Hard"}, 0},
        {"No Hard", {L"Guitar", L"Bass"}, {L"Very Easy", L"Easy"}, 0},
        {"Broken", {L"Guitar"}, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.song);
        click(c.song);
        EXPECT_EQ(items(chooser->instrumentBox()), c.instruments);
        EXPECT_EQ(chooser->chosenInstrument(), 0);
        EXPECT_EQ(levels(), c.levels);
        EXPECT_EQ(chooser->chosenDifficulty(), c.difficulty);
    }
}

TEST_F(ChooserChart, BassStaysChosenWhileTheNextSongHasBass)
{
    click("Guitar And Bass");
    // setSelected raises no event, so the chooser finds out about the bass when the next song is
    // clicked.
    chooser->instrumentBox()->setSelected(1);
    click("No Hard");
    EXPECT_EQ(chooser->chosenInstrument(), 1);
    EXPECT_EQ(levels(), (std::vector<std::wstring>{L"Easy"})) << "the bass part's levels";
    click("Guitar Only");
    EXPECT_EQ(chooser->chosenInstrument(), 0);
    EXPECT_EQ(items(chooser->instrumentBox()), (std::vector<std::wstring>{L"Guitar"}));
    // This song has a bass part, yet guitar stays: the fallback replaced the earlier choice of
    // instrument.
    click("Hard Again");
    EXPECT_EQ(chooser->chosenInstrument(), 0) << "guitar was taken when bass was missing";
}

TEST_F(ChooserChart, TheLastPickedDifficultyComesBackWhenASongHasIt)
{
    click("Guitar And Bass");
    pickFromBox(chooser->levelBox(), L"Hard");
    EXPECT_EQ(chooser->chosenDifficulty(), 3);
    // Hard is missing here, so the first difficulty is shown. That fallback does not replace the
    // remembered pick.
    click("No Hard");
    EXPECT_EQ(selectedText(chooser->levelBox()), L"Very Easy");
    EXPECT_EQ(chooser->chosenDifficulty(), 0);
    click("Hard Again");
    // The song offers Medium and Hard, so without the memory Medium, the first, would be selected.
    EXPECT_EQ(selectedText(chooser->levelBox()), L"Hard");
    EXPECT_EQ(chooser->chosenDifficulty(), 3);
}

// Whatever the order of the picks, OK plays what the two boxes show: the level box always
// offers the chosen instrument's difficulties.
TEST_F(ChooserChart, TheBoxesShowWhatIsChosenInEveryOrderOfPicking)
{
    const struct {
        const char* name;
        const char* song;
        std::vector<std::pair<bool, const wchar_t*>> picks; // true: instrument box
        std::vector<std::wstring> levels;
        std::int32_t instrument;
        std::int32_t difficulty;
    } cases[] = {
        {"bass, then hard",
         "Guitar And Bass",
         {{true, L"Bass"}, {false, L"Hard"}},
         {L"Very Easy", L"Hard"},
         1,
         3},
        {"hard, then bass",
         "Guitar And Bass",
         {{false, L"Hard"}, {true, L"Bass"}},
         {L"Very Easy", L"Hard"},
         1,
         3},
        {"bass without the guitar's levels", "No Hard", {{true, L"Bass"}}, {L"Easy"}, 1, 1},
        {"bass, then back to guitar",
         "No Hard",
         {{true, L"Bass"}, {true, L"Guitar"}},
         {L"Very Easy", L"Easy"},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.song);
        // Picks last from one case to the next, so both boxes are set back first. The instrument
        // has to go first: both songs have Very Easy for guitar, but the bass of "No Hard" lacks
        // it and the second pick would fail.
        pickFromBox(chooser->instrumentBox(), L"Guitar");
        pickFromBox(chooser->levelBox(), L"Very Easy");
        for (const auto& [instrumentBox, item] : c.picks)
            pickFromBox(instrumentBox ? chooser->instrumentBox() : chooser->levelBox(), item);
        EXPECT_EQ(levels(), c.levels);
        EXPECT_EQ(chooser->chosenInstrument(), c.instrument);
        // In the last case the bass forces Easy, but the last real pick is the Very Easy made
        // above, so going back to guitar gives 0.
        EXPECT_EQ(chooser->chosenDifficulty(), c.difficulty);
    }
}

} // namespace
} // namespace fbz::test
