// Browsing with the song chooser: single and double clicks on songs and folders, the caption,
// going up, and what OK reports.
#include "chooser_fixture.h"

#include "menus/chooser_layout.h"

#include <algorithm>
#include <clocale>
#include <fstream>

namespace fbz::test
{
namespace
{

using irr::core::recti;

// Lays out a music folder with two songs at the top, a folder that holds a third, and one plain
// file. With the ".." entry the list then has four rows, a number several tests below count on.
// Plain Folder has no chart of its own, so it stands for a folder that can be opened but not
// chosen.
class ChooserBrowsing : public Chooser
{
  protected:
    void SetUp() override
    {
        Chooser::SetUp();
        guitarOnly = addSong("Guitar Only", {{0, 3}, {}});
        addSong("Guitar And Bass", {{0, 1, 2, 3}, {0, 3}});
        addSong("Plain Folder/Nested Song", {{1}, {}});
        // A plain file beside the folders, which the list has to leave out.
        std::ofstream(music.file("a file.txt")) << "not a folder";
        // Comes after the songs are written, because the list is filled when the chooser starts in
        // the music folder.
        openChooser();
    }
    std::string guitarOnly;
};

TEST_F(ChooserBrowsing, IsBuiltHiddenWithItsControlsInPlace)
{
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_STREQ(chooser->getText(), L"Choose a song");
    // The dialog is 350 by 250 and centred on the 800 by 600 screen: (800 - 350) / 2 = 225 and
    // (600 - 250) / 2 = 175.
    EXPECT_EQ(chooser->getRelativePosition(), recti(225, 175, 575, 425));
    EXPECT_EQ(chooser->getType(), irr::gui::EGUIET_FILE_OPEN_DIALOG);
    EXPECT_EQ(chooser->getID(), 0);
    EXPECT_EQ(chooser->okButton()->getRelativePosition(), recti(270, 30, 340, 50));
    EXPECT_EQ(chooser->directoryList()->getRelativePosition(), recti(10, 55, 230, 230));
    EXPECT_EQ(chooser->levelBox()->getRelativePosition(), recti(240, 75, 340, 95));
    EXPECT_EQ(chooser->gamePlayRatingBox()->getRelativePosition(), recti(240, 195, 340, 215));
    EXPECT_EQ(chooser->pathText()->getRelativePosition(), recti(10, 30, 190, 50));
    EXPECT_EQ(chooser->practiceButton()->getRelativePosition(), recti(195, 30, 265, 50));
    EXPECT_EQ(chooser->muteButton()->getRelativePosition(), recti(270, 210, 340, 230));
    // No preview is running yet, so there is nothing to mute.
    EXPECT_FALSE(chooser->muteButton()->isEnabled());
    const irr::s32 b = environment->getSkin()->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH);
    // The button is as wide and high as the skin says, 4 pixels in from the right edge of the 350
    // pixel wide dialog and 3 down from its top.
    EXPECT_EQ(chooser->closeButton()->getRelativePosition(), recti(350 - b - 4, 3, 346, 3 + b));
    EXPECT_EQ(chooser->levelBox()->getID(), kLevelBoxId);
    EXPECT_EQ(items(chooser->levelBox()),
              (std::vector<std::wstring>{L"Very Easy", L"Easy", L"Medium", L"Hard"}));
    EXPECT_EQ(items(chooser->instrumentBox()), (std::vector<std::wstring>{L"Guitar", L"Bass"}));
    EXPECT_EQ(chooser->songRatingBox()->getItemCount(), 11u);
    EXPECT_STREQ(chooser->gamePlayRatingBox()->getItem(10), L"10");
    EXPECT_FALSE(chooser->hasChosenDirectory());
    EXPECT_STREQ(chooser->getFileName(), L"");

    // Moved where the main menu puts it, the right-hand column keeps to the right edge, the
    // list grows and the high scores reach down to the Mute button.
    chooser->setRelativePosition(recti(800 - 340, 10, 800 - 10, 600 - 20));
    // The dialog is now 330 by 570 instead of 350 by 250. Controls tied to the right edge move 20
    // to the left (270 becomes 250), and edges tied to the bottom go down by 320 (230 becomes
    // 550). Tops such as 30 and 75 stay as they were.
    EXPECT_EQ(chooser->okButton()->getRelativePosition(), recti(250, 30, 320, 50));
    EXPECT_EQ(chooser->practiceButton()->getRelativePosition(), recti(175, 30, 245, 50));
    EXPECT_EQ(chooser->pathText()->getRelativePosition(), recti(10, 30, 170, 50));
    EXPECT_EQ(chooser->levelBox()->getRelativePosition(), recti(220, 75, 320, 95));
    EXPECT_EQ(chooser->directoryList()->getRelativePosition(), recti(10, 55, 210, 550));
    EXPECT_EQ(chooser->muteButton()->getRelativePosition(), recti(250, 530, 320, 550));
    // The text ends 5 pixels above the Mute button, which now starts at 530.
    EXPECT_EQ(chooser->infoText()->getRelativePosition(), recti(220, 220, 320, 525));
}

TEST_F(ChooserBrowsing, ListsFoldersOnlyWithTheWayUp)
{
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"..", L"Guitar And Bass", L"Guitar Only",
                                                   L"Plain Folder"}));
    // Row 1 is the first real folder, as row 0 is the way up.
    EXPECT_EQ(chooser->directoryList()->getIcon(1),
              static_cast<irr::s32>(environment->getSkin()->getIcon(irr::gui::EGDI_DIRECTORY)));
    EXPECT_EQ(std::wstring(chooser->pathText()->getText()),
              std::wstring(music.path().begin(), music.path().end()));
}

TEST_F(ChooserBrowsing, ALongPathShowsItsEnd)
{
    // One folder name of 120 characters makes the path too long for the path text, which is 180
    // pixels wide in the centred dialog. It stays under the 255 bytes common file systems allow
    // for a single name.
    const std::string deep = music.file(std::string(120, 'x') + "/Deep Songs");
    std::filesystem::create_directories(deep);
    chooser->startIn(music.path().c_str());
    // The engine keeps the alignment to itself; its attributes show it.
    const auto alignment = [this] {
        // An object from a create function belongs to the caller, so it has to be dropped. The
        // value is copied into a std::string before that.
        irr::io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes();
        chooser->pathText()->serializeAttributes(attributes);
        const std::string value = attributes->getAttributeAsString("HTextAlign").c_str();
        attributes->drop();
        return value;
    };
    EXPECT_EQ(alignment(), "upperLeft");
    chooser->startIn(deep.c_str());
    // Aligned to the right, a text that is too long loses its beginning, so the folder the player
    // is in stays readable.
    EXPECT_EQ(alignment(), "lowerRight");
}

TEST_F(ChooserBrowsing, StartsInAFolderThatExistsAndStaysPutOtherwise)
{
    chooser->startIn(music.file("Plain Folder").c_str());
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"..", L"Nested Song"}));
    // A folder that does not exist changes neither the working directory nor the list, so both
    // still show Plain Folder.
    chooser->startIn(music.file("Gone").c_str());
    EXPECT_EQ(workingDirectory(), music.file("Plain Folder"));
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"..", L"Nested Song"}));
}

TEST_F(ChooserBrowsing, ASingleClickSelectsASongAndShowsItsInfo)
{
    click("Guitar Only");
    EXPECT_STREQ(chooser->getText(), L"Selected Guitar Only");
    EXPECT_EQ(std::string(chooser->getDirectoryName().c_str()), guitarOnly);
    EXPECT_EQ(std::wstring(chooser->getFileName()),
              std::wstring(guitarOnly.begin(), guitarOnly.end()));
    // Choosing a song makes its folder the working directory, while the list goes on showing the
    // folder above it. The two differ from here on, and code that uses relative paths has to know
    // which one it gets.
    EXPECT_EQ(workingDirectory(), guitarOnly);
    EXPECT_EQ(selectedText(chooser->songRatingBox()), L"no rating");
    EXPECT_EQ(selectedText(chooser->gamePlayRatingBox()), L"no rating");
    EXPECT_STREQ(chooser->infoText()->getText(), L"No audio files")
        << "the song has a chart and no stems";
    EXPECT_EQ(chooser->previewStreamCount(), 0u);
    EXPECT_EQ(listed().size(), 4u) << "the list keeps showing the folder";
}

TEST_F(ChooserBrowsing, ADoubleClickOnAFolderOpensItAndTheParentEntryGoesBack)
{
    // A song is chosen first so that the click on the folder has a choice to take back.
    click("Guitar Only");
    click("Plain Folder");
    EXPECT_STREQ(chooser->getText(), L"Choose a song");
    EXPECT_FALSE(chooser->hasChosenDirectory());
    EXPECT_EQ(listed().size(), 4u) << "a single click does not open a folder";

    click("Plain Folder", true);
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"..", L"Nested Song"}));
    EXPECT_EQ(workingDirectory(), music.file("Plain Folder"));
    EXPECT_STREQ(chooser->getText(), L"Choose a song");

    click("Nested Song");
    EXPECT_STREQ(chooser->getText(), L"Selected Nested Song");
    // The nested song's guitar has notes in difficulty 1 alone, so the box has a single entry.
    EXPECT_EQ(items(chooser->levelBox()), (std::vector<std::wstring>{L"Easy"}));

    // The working directory is now the nested song's folder, but the way up starts from the folder
    // shown. Going up from Plain Folder gives the music folder; going up from the working
    // directory would end in Plain Folder again.
    click("..", true);
    EXPECT_EQ(workingDirectory(), music.path());
    EXPECT_EQ(listed().size(), 4u);
    EXPECT_EQ(std::wstring(chooser->pathText()->getText()),
              std::wstring(music.path().begin(), music.path().end()));
}

TEST_F(ChooserBrowsing, OkReportsAChosenSongAndNothingElse)
{
    chooser->setVisible(true);
    pressButton(chooser->okButton());
    EXPECT_TRUE(parent->received.empty()) << "nothing chosen yet";

    click("Plain Folder");
    pressButton(chooser->okButton());
    EXPECT_TRUE(parent->received.empty()) << "a folder without a chart";

    // This song has a chart but no stems yet, so it can be selected and still not be confirmed.
    click("Guitar Only", true);
    pressButton(chooser->okButton());
    EXPECT_TRUE(parent->received.empty()) << "a song without stems says so and cannot be played";

    // The stem is added while the chooser is open. The song has to be clicked again, as that is
    // when the chooser looks at its files and clears the "No audio files" text.
    addStems("Guitar Only", {"song.ogg"});
    click("Guitar Only", true);
    EXPECT_STREQ(chooser->infoText()->getText(), L"");
    EXPECT_EQ(chooser->previewStreamCount(), 1u);
    // Leaves the song's folder on purpose, so that the check below proves OK itself goes back into
    // it.
    std::filesystem::current_path(start.path());
    pressButton(chooser->okButton());
    // The order matters: the file event reaches the parent before the menu command does.
    EXPECT_EQ(parent->received, (std::vector<std::string>{"file selected", "command 6"}));
    EXPECT_EQ(workingDirectory(), guitarOnly);
    EXPECT_TRUE(chooser->isVisible()) << "the menus hide it when they take the song";

    pressButton(chooser->closeButton());
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(chooser->getParent(), parent) << "closing only hides it";
}

// Songs reached through a link: the game folder's songs/ is a link to a folder elsewhere.
class ChooserLinks : public Chooser
{
  protected:
    void SetUp() override
    {
        Chooser::SetUp();
        song = addSong("elsewhere/songs/Linked Song", {{0}, {}});
        // The folder has to be there before the link can be made inside it.
        std::filesystem::create_directories(music.file("game"));
        // The first argument is what the link points to, the second is the link itself. The real
        // songs folder has "elsewhere" as its parent, the link has "game", so the two ways up lead
        // to different places.
        std::filesystem::create_directory_symlink(music.file("elsewhere/songs"),
                                                  music.file("game/songs"));
        openChooser();
        chooser->startIn(music.file("game").c_str());
    }
    std::wstring pathShown() const { return chooser->pathText()->getText(); }
    // Widens byte by byte, which gives the right text for plain ASCII paths such as the ones used
    // here.
    static std::wstring wide(const std::string& text) { return {text.begin(), text.end()}; }
    std::string song;
};

TEST_F(ChooserLinks, TheParentEntryGoesBackTheWayThePlayerCame)
{
    // The path shown keeps the name of the link and is not replaced by the folder it points to.
    click("songs", true);
    EXPECT_EQ(pathShown(), wide(music.file("game/songs")));
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"..", L"Linked Song"}));

    click("Linked Song");
    EXPECT_EQ(std::string(chooser->getDirectoryName().c_str()),
              music.file("game/songs/Linked Song"))
        << "the song is named by the way the player came, so the chooser starts there again";

    // Asking the system for ".." inside the link would give music/elsewhere. The chooser takes the
    // last part off the path it shows instead, so game/songs becomes game.
    click("..", true);
    EXPECT_EQ(pathShown(), wide(music.file("game")));
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"..", L"songs"}));
    EXPECT_EQ(workingDirectory(), music.file("game"));
}

TEST_F(ChooserLinks, AStartFolderGivenRelativeIsTakenFromTheFolderShown)
{
    // The folder shown is "game", so "songs" means game/songs. The ".." after it undoes that step
    // and leads back to "game", not to the parent of the link's target.
    chooser->startIn("songs");
    EXPECT_EQ(pathShown(), wide(music.file("game/songs")));
    chooser->startIn("..");
    EXPECT_EQ(pathShown(), wide(music.file("game")));
}

TEST_F(Chooser, FolderNamesAreListedAsTheyAreAndTheRootHasNoWayUp)
{
    // A backslash is an ordinary character in a file name here, so it must be neither turned into
    // a slash nor taken as a separator. With the leading digits the name sorts before the letters.
    addSong("00back\\slash", {{0}, {}});
    addSong("b Lower", {{0}, {}});
    addSong("A Upper", {{0}, {}});
    openChooser();
    EXPECT_EQ(listed(),
              (std::vector<std::wstring>{L"..", L"00back\\slash", L"A Upper", L"b Lower"}));
    click("00back\\slash");
    // The caption has the whole name; splitting at the backslash would leave just "slash".
    EXPECT_STREQ(chooser->getText(), L"Selected 00back\\slash");

    chooser->startIn("/");
    EXPECT_EQ(std::wstring(chooser->pathText()->getText()), L"/");
    const std::vector<std::wstring> atRoot = listed();
    EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), L".."), 0);
    // Counts on the system having a /tmp folder. An entry listed as "/tmp" would not match.
    EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), L"tmp"), 1) << "names without the '/'";
}

// A name in a script the font has no glyphs for (here CJK) shows a mark for each character
// it cannot draw, never as a shorter name; the song's folder keeps its own name.
TEST_F(Chooser, CharactersTheFontLacksShowAsMarks)
{
    // Under a UTF-8 locale the bytes of a name are decoded into characters. The locale belongs to
    // the whole process, so the end of the test sets it back for the tests that follow.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    const std::string song = addSong("\xE6\x97\xA5\xE6\x9C\xAC Live", {{0}, {}});
    openChooser();
    // Two characters of three bytes each give two marks, not six.
    EXPECT_EQ(listed(), (std::vector<std::wstring>{L"..", L"?? Live"}));
    // Selects by row and raises the event by hand. click() compares a name widened byte by byte,
    // so the song's real name would match no row.
    chooser->directoryList()->setSelected(1);
    irr::SEvent event;
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = chooser->directoryList();
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = irr::gui::EGET_LISTBOX_CHANGED;
    chooser->OnEvent(event);
    EXPECT_STREQ(chooser->getText(), L"Selected ?? Live");
    EXPECT_EQ(std::string(chooser->getDirectoryName().c_str()), song);
    std::setlocale(LC_ALL, "C");
}

TEST(ChooserCaption, NamesASongByTheTextAfterItsLastSeparator)
{
    // A '/' takes precedence, and a backslash separates when the path has no '/'. A path that ends
    // in its separator has an empty name.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/player/songs/Night Drive", "Night Drive"},
        {"C:\\Songs\\Night Drive", "Night Drive"},
        {"/songs/Back\\Slash", "Back\\Slash"}, // the last '/' comes first
        {"Night Drive", "Night Drive"},
        {"/songs/", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(lastPathComponent(c.path).c_str(), c.name) << c.path;
}

TEST_F(ChooserBrowsing, DraggingMovesTheDialog)
{
    irr::SEvent event;
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    // Clears the fields the test does not set, such as the wheel and the Shift and Control states.
    event.MouseInput = {};
    event.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
    event.MouseInput.X = 300;
    // The dialog's top is at 175, so the press lands 5 pixels below it, in the title bar.
    event.MouseInput.Y = 180;
    EXPECT_TRUE(chooser->OnEvent(event));
    event.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    // The pointer goes 20 to the left and keeps its height, so the corner moves from 225 to 205
    // and stays at 175.
    event.MouseInput.X = 280;
    EXPECT_TRUE(chooser->OnEvent(event));
    EXPECT_EQ(chooser->getRelativePosition().UpperLeftCorner, irr::core::position2di(205, 175));
    event.MouseInput.Event = irr::EMIE_LMOUSE_LEFT_UP;
    EXPECT_TRUE(chooser->OnEvent(event));
}

} // namespace
} // namespace fbz::test
