// The song chooser's ratings, stored in the song database of the start folder, and its
// preview of a song's stems on the sound system.
#include "chooser_fixture.h"

#include "persistence/song_database.h"
#include "platform/sound/sound_stream.h"
#include "tests/support/al_probe.h"

#include <fstream>

namespace fbz::test
{
namespace
{

// The first song has a stem, so its info text is free for high scores instead of reading "No audio
// files". The second has a chart alone, and the plain folder has neither.
class ChooserRatings : public Chooser
{
  protected:
    void SetUp() override
    {
        Chooser::SetUp();
        first = addSong("First Song", {{0, 1}, {0}});
        addStems("First Song", {"song.ogg"});
        addSong("Second Song", {{0}, {}});
        std::filesystem::create_directories(music.file("Plain Folder"));
        openChooser();
    }
    std::string first;
};

TEST_F(ChooserRatings, TheDatabaseLivesInTheStartFolder)
{
    // The chooser has moved on to the music folder by now, but the database keeps the path it was
    // opened with.
    EXPECT_EQ(chooser->songDatabase().path(), start.file("song_db.xml"));
    // The file is there as soon as the chooser is open, before anything has been rated.
    EXPECT_TRUE(std::filesystem::exists(start.file("song_db.xml")));
}

TEST_F(ChooserRatings, ARatingIsStoredAndShownWhenTheSongIsOpenedAgain)
{
    click("First Song");
    EXPECT_EQ(selectedText(chooser->songRatingBox()), L"no rating");
    EXPECT_EQ(selectedText(chooser->gamePlayRatingBox()), L"no rating");
    EXPECT_STREQ(chooser->infoText()->getText(), L"");
    pickFromBox(chooser->songRatingBox(), L"7");
    pickFromBox(chooser->gamePlayRatingBox(), L"3");
    // Writes to the database behind the chooser's back: difficulty 1 of the guitar, which is Easy.
    // The text shows it once the song is clicked again.
    chooser->songDatabase().updateEntry(first, 1, 4200);

    click("Second Song");
    // The boxes follow the song, so the 7 given to the first one must not stay.
    EXPECT_EQ(selectedText(chooser->songRatingBox()), L"no rating");
    click("First Song");
    EXPECT_EQ(selectedText(chooser->songRatingBox()), L"7");
    EXPECT_EQ(selectedText(chooser->gamePlayRatingBox()), L"3");
    EXPECT_STREQ(chooser->infoText()->getText(), L"Highscores:\n\nGuitar:\nEasy: 4200");

    // A new chooser reads them back from song_db.xml.
    chooser->remove();
    // remove() gave up the parent's reference and this gives up the test's. The pointer is cleared
    // so that TearDown does not drop the old chooser a second time.
    chooser->drop();
    chooser = nullptr;
    // The new chooser has to be constructed in the start folder to find the same database. The
    // music folder is made current again afterwards, because fillDirectoryList lists the working
    // directory.
    std::filesystem::current_path(start.path());
    chooser = new GUIDirOpenDialog(environment, parent, &soundSystem);
    std::filesystem::current_path(music.path());
    chooser->fillDirectoryList();
    click("First Song");
    EXPECT_EQ(selectedText(chooser->songRatingBox()), L"7");
    EXPECT_EQ(selectedText(chooser->gamePlayRatingBox()), L"3");
}

TEST_F(ChooserRatings, AScoreStoredForTheChosenSongShowsAtOnce)
{
    click("First Song");
    // Unlike a direct write to the database, this refreshes the info text without another click.
    chooser->storeHighscore(first, 1, 4200);
    EXPECT_STREQ(chooser->infoText()->getText(), L"Highscores:\n\nGuitar:\nEasy: 4200");
    chooser->storeHighscore(music.file("Second Song"), 0, 100);
    EXPECT_STREQ(chooser->infoText()->getText(), L"Highscores:\n\nGuitar:\nEasy: 4200")
        << "another song's score leaves the chosen song's shown";
}

TEST_F(ChooserRatings, ARatingForAFolderWithoutAChartStoresNothing)
{
    // A song is chosen first, so that a rating wrongly kept for it would show up as a change in
    // the file.
    click("First Song");
    const std::vector<std::uint8_t> before = readBytes(start.file("song_db.xml"));
    click("Plain Folder");
    // The refusal is printed to standard output, which is captured to check its exact text.
    testing::internal::CaptureStdout();
    pickFromBox(chooser->songRatingBox(), L"9");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error\n");
    // Compared byte by byte, so any change to the stored entries would be noticed.
    EXPECT_EQ(readBytes(start.file("song_db.xml")), before);
    EXPECT_FALSE(chooser->hasChosenDirectory());
}

class ChooserPreview : public Chooser
{
  protected:
    void SetUp() override
    {
        Chooser::SetUp();
        addSong("Full Band", {{0}, {0}});
        addStems("Full Band", {"song.ogg", "guitar.ogg", "bass.ogg", "drums.ogg"});
        addSong("Two Stems", {{0}, {}});
        addStems("Two Stems", {"song.ogg", "guitar.ogg"});
        openChooser();
    }
    std::size_t playingSources()
    {
        // The sound system is set up to stream from its update, so that has to run before the
        // sources are counted.
        soundSystem.update();
        std::size_t playing = 0;
        for (const SourceState& source : busySources())
            playing += source.playing ? 1 : 0;
        return playing;
    }
};

TEST_F(ChooserPreview, ADoubleClickPlaysTheStemsAndMuteStopsThem)
{
    click("Full Band");
    EXPECT_STREQ(chooser->getText(), L"Selected Full Band");
    EXPECT_EQ(playingSources(), 0u) << "a single click plays nothing";
    EXPECT_FALSE(chooser->muteButton()->isEnabled());

    // The first of the two events selects the song and the second starts its preview, one stream
    // for each of the four stems.
    click("Full Band", true);
    EXPECT_STREQ(chooser->getText(), L"Playing Full Band");
    EXPECT_EQ(chooser->previewStreamCount(), 4u);
    EXPECT_EQ(playingSources(), 4u);
    EXPECT_TRUE(chooser->muteButton()->isEnabled());

    pressButton(chooser->muteButton());
    // Mute gives up the streams and does not just silence them.
    EXPECT_EQ(chooser->previewStreamCount(), 0u);
    EXPECT_EQ(playingSources(), 0u);
    EXPECT_FALSE(chooser->muteButton()->isEnabled());
}

TEST_F(ChooserPreview, MissingStemsAreSkippedSilentlyAndTheNextPreviewReplacesTheLast)
{
    click("Full Band", true);
    EXPECT_EQ(playingSources(), 4u);
    // Capturing starts after the first preview, so it covers the song without bass and drums.
    testing::internal::CaptureStderr();
    click("Two Stems", true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Two and not six: the four streams of the previous song are gone before the new ones start.
    EXPECT_EQ(chooser->previewStreamCount(), 2u);
    EXPECT_EQ(playingSources(), 2u);

    chooser->stopPreview(); // as the play phase does before a song
    EXPECT_EQ(playingSources(), 0u);
}

// Where the preview of a song with stems of 3 s (and drums of `drumsSeconds`) starts.
struct PreviewStartCase {
    const char* name;
    const char* songIni; // null: the song has none
    double drumsSeconds;
    unsigned expectedStartMs;
    std::size_t expectedStreams;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const PreviewStartCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChooserPreviewStart : public Chooser, public testing::WithParamInterface<PreviewStartCase>
{
};

TEST_P(ChooserPreviewStart, ThePreviewStartsWhereTheSongIniSays)
{
    const PreviewStartCase& c = GetParam();
    const std::string song = addSong("Preview", {{0}, {}});
    for (const char* stem : {"song.ogg", "guitar.ogg", "bass.ogg"})
        ASSERT_TRUE(writeOgg(song + "/" + stem, OggTone{3.0}));
    ASSERT_TRUE(writeOgg(song + "/drums.ogg", OggTone{c.drumsSeconds}));
    if (c.songIni != nullptr)
        std::ofstream(song + "/song.ini") << c.songIni;
    // The stems and song.ini are complete by now, as the click below reads them.
    openChooser();
    click("Preview", true);
    soundSystem.update();
    ASSERT_EQ(chooser->previewStreamCount(), c.expectedStreams);
    // The fbz:: is needed because the test class of the same name hides the real ChooserPreview
    // here.
    for (std::size_t stem = 0; stem < fbz::ChooserPreview::kStemCount; ++stem) {
        const SoundStream* stream = chooser->preview().stream(stem);
        // A stem that is not part of the preview has an empty slot; the stream count above already
        // checked how many there are.
        if (stream == nullptr)
            continue;
        SCOPED_TRACE("stem " + std::to_string(stem));
        unsigned position = 0;
        ASSERT_EQ(stream->channel.getPosition(&position, sound::kTimeUnitMs), sound::kResultOk);
        EXPECT_GE(position, c.expectedStartMs);
        // Playback moves on between the start and this reading, so up to 200 ms more is accepted.
        // For a start at 2000 the position may be 2000 to 2199.
        EXPECT_LT(position, c.expectedStartMs + 200);
        bool playing = false;
        ASSERT_EQ(stream->channel.isPlaying(&playing), sound::kResultOk);
        EXPECT_TRUE(playing);
    }
}

// A start time of 60000 ms lies past the end of the 3 s stems, so the preview begins at 0 with all
// four. With drums of 1 s and a start at 2000 ms the drums are already over, so three streams
// remain. The names become part of the test names and may hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserPreviewStart,
    testing::Values(PreviewStartCase{"AtThePreviewStartTime", "[song]\npreview_start_time = 2000\n",
                                     3.0, 2000, 4},
                    PreviewStartCase{"FromTheBeginningWithoutASongIni", nullptr, 3.0, 0, 4},
                    PreviewStartCase{"FromTheBeginningWithoutAPreviewStartTime",
                                     "[song]\nname = P\n", 3.0, 0, 4},
                    PreviewStartCase{"FromTheBeginningWhenItLiesBeyondTheSong",
                                     "[song]\npreview_start_time = 60000\n", 3.0, 0, 4},
                    PreviewStartCase{"WithoutAStemThatHasEndedByThen",
                                     "[song]\npreview_start_time = 2000\n", 1.0, 2000, 3}),
    [](const testing::TestParamInfo<PreviewStartCase>& info) { return info.param.name; });

TEST_F(ChooserPreview, OkStopsThePreview)
{
    click("Two Stems", true);
    EXPECT_EQ(playingSources(), 2u);
    // Confirming the song has to silence the preview as well, or it would go on playing after the
    // song is taken.
    pressButton(chooser->okButton());
    EXPECT_EQ(playingSources(), 0u);
    EXPECT_FALSE(chooser->muteButton()->isEnabled());
    EXPECT_EQ(parent->received, (std::vector<std::string>{"file selected", "command 6"}));
}

} // namespace
} // namespace fbz::test
