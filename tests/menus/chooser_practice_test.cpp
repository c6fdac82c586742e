// Practice from the song chooser: the panel offers the chosen song's sections and the
// practice speeds, Start confirms the song with the choice, OK and Cancel practise nothing.
#include "chooser_fixture.h"
#include "menus/gui_practice_panel.h"

namespace fbz::test
{
namespace
{

// Opens the chooser on one song with stems, whose length is what the panel divides into sections.
class ChooserPractice : public Chooser
{
  protected:
    void SetUp() override
    {
        Chooser::SetUp();
        addSong("Song", {{0}, {}});
        addStems("Song", {"song.ogg", "guitar.ogg"}); // 4 s
        openChooser();
        // The panel belongs to the chooser, so it can be fetched after openChooser and is not
        // dropped here.
        panel = chooser->practicePanel();
    }

    // The panel handles its own buttons, so the event goes to it and not to the chooser.
    void pressOnPanel(irr::gui::IGUIButton* button) { pressButton(button, panel); }

    std::vector<std::wstring> rows() const
    {
        std::vector<std::wstring> texts;
        for (irr::u32 i = 0; i < panel->sectionList()->getItemCount(); ++i)
            texts.push_back(panel->sectionList()->getListItem(i));
        return texts;
    }

    GUIPracticePanel* panel = nullptr;
};

TEST_F(ChooserPractice, ASongWithoutMarkersOffersEightPartsOfItsLength)
{
    click("Song");
    pressButton(chooser->practiceButton());
    ASSERT_TRUE(panel->isVisible());
    const std::vector<std::wstring> listed = rows();
    ASSERT_EQ(listed.size(), 8u);
    // Eight parts of 4 s are 0.5 s each, and times are shown in whole seconds, rounded down. Part
    // 1 runs from 0.0 to 0.5 and reads 0:00-0:00; part 8 runs from 3.5 to 4.0 and reads 0:03-0:04.
    EXPECT_EQ(listed[0], L"Part 1  0:00-0:00");
    EXPECT_EQ(listed[7], L"Part 8  0:03-0:04");
    EXPECT_EQ(panel->sectionList()->getSelected(), 0);
    EXPECT_EQ(panel->speedPercent(), 75) << "the speed offered first";
    EXPECT_TRUE(parent->received.empty()) << "nothing is confirmed yet";
}

TEST_F(ChooserPractice, StartConfirmsTheSongWithTheChosenSectionAndSpeed)
{
    click("Song");
    pressButton(chooser->practiceButton());
    // Row 1 is the second part, from 0.5 s to 1.0 s, as the choice has to say below.
    panel->sectionList()->setSelected(1);
    pressOnPanel(panel->speedButton(0));
    EXPECT_TRUE(panel->speedButton(0)->isPressed());
    EXPECT_FALSE(panel->speedButton(2)->isPressed()) << "one speed at a time";
    pressOnPanel(panel->startButton());

    EXPECT_FALSE(panel->isVisible());
    // Start sends the parent the file event and then the command, so the menus need no separate
    // way to take a practice song.
    EXPECT_EQ(parent->received,
              (std::vector<std::string>{
                  "file selected",
                  "command " + std::to_string(static_cast<int>(MenuCommand::SongChosen))}));
    const PracticeChoice& choice = chooser->practiceChoice();
    EXPECT_TRUE(choice.active);
    EXPECT_EQ(choice.section.name, "Part 2");
    EXPECT_NEAR(choice.section.start, 0.5, 1e-6);
    EXPECT_NEAR(choice.section.end, 1.0, 1e-6);
    EXPECT_EQ(choice.speedPercent, 50);

    // OK afterwards plays the song for its score.
    pressButton(chooser->okButton());
    // Asked for again after OK, which has to clear the practice choice; otherwise the song would
    // still be played as practice.
    EXPECT_FALSE(chooser->practiceChoice().active);
    EXPECT_EQ(panel->speedPercent(), 50) << "the speed is kept for the next practice";
}

TEST_F(ChooserPractice, CancelOrNoSongPractisesNothing)
{
    // Pressed before any click on the list, so there is no song whose sections could be offered.
    pressButton(chooser->practiceButton());
    EXPECT_FALSE(panel->isVisible()) << "no song chosen yet";

    click("Song");
    pressButton(chooser->practiceButton());
    ASSERT_TRUE(panel->isVisible());
    pressOnPanel(panel->cancelButton());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(parent->received.empty());
    // Cancel leaves the song chosen but sends nothing and makes no practice choice.
    EXPECT_FALSE(chooser->practiceChoice().active);
}

} // namespace
} // namespace fbz::test
