/*
 * Builds the surroundings a chooser needs and drives it with GUI events made by hand. A test
 * writes its songs first and then opens the chooser, because the folder is listed at that moment.
 * The driving methods set a widget and then pass the chooser the matching event, since the
 * widgets' setters raise none; the reading methods turn the widgets' contents back into text. The
 * working directory is shared by the whole process and changes as the chooser browses, so it is
 * saved before a test and put back after it.
 */
#include "chooser_fixture.h"

#include "charts/chart.h"

#include <fstream>

namespace fbz::test
{
namespace
{

// Long enough to be still playing when a test looks, however slow the machine.
const OggTone kStemTone{4.0};

} // namespace

void Chooser::SetUp()
{
    // Saved before any check that can fail, as TearDown runs even when SetUp stops early and needs
    // the path.
    originalDirectory = std::filesystem::current_path();
    ASSERT_EQ(soundSystem.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate),
              sound::kResultOk);
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_NULL;
    parameters.WindowSize = irr::core::dimension2du(800, 600);
    parameters.LoggingLevel = irr::ELL_NONE;
    device = irr::createDeviceEx(parameters);
    ASSERT_NE(device, nullptr);
    environment = device->getGUIEnvironment();
}

// The elements are dropped before the device that owns their GUI environment. Each drop gives back
// the reference that came with `new`; the element tree holds its own.
void Chooser::TearDown()
{
    if (chooser != nullptr)
        chooser->drop();
    if (parent != nullptr)
        parent->drop();
    if (device != nullptr)
        device->drop();
    // The temporary folders are members and are destroyed after this, when the process no longer
    // stands in them.
    std::filesystem::current_path(originalDirectory);
}

std::string Chooser::addSong(const std::string& relative, const SongParts& parts)
{
    // Becomes the number of guitar notes: the first song gets one, the second two, and so on.
    ++songsMade;
    TrackBuilder guitar;
    TrackBuilder bass;
    const auto addNotes = [](TrackBuilder& track, const std::vector<int>& difficulties, int count) {
        for (int i = 0; i < count; ++i) {
            // Notes start at ticks 480, 1440, 2400 and so on, each 480 long with a gap of 480
            // after it.
            const std::uint32_t start = 480u * static_cast<std::uint32_t>(2 * i + 1);
            for (int difficulty : difficulties)
                track.noteOn(start, kDifficultyBaseNote[difficulty]);
            // A second loop, so that all notes of the chord start before any ends and the events
            // go in by rising time.
            for (int difficulty : difficulties)
                track.noteOff(start + 480, kDifficultyBaseNote[difficulty]);
        }
    };
    addNotes(guitar, parts.guitar, songsMade);
    addNotes(bass, parts.bass, 1);
    // The last of n notes ends at tick 480 * 2n, so this end leaves room for 50 songs in a test.
    guitar.endOfTrack(480 * 100);
    bass.endOfTrack(480 * 100);
    const std::string directory = music.file(relative);
    std::filesystem::create_directories(directory);
    writeBytes(directory + "/notes.mid", midiFile(480, {tempoTrack120(), guitar, bass}));
    return directory;
}

void Chooser::addStems(const std::string& relative, const std::vector<std::string>& stems)
{
    for (const std::string& stem : stems)
        ASSERT_TRUE(writeOgg(music.file(relative + "/" + stem), kStemTone));
}

void Chooser::openChooser()
{
    irr::io::IFileSystem* fileSystem = device->getFileSystem();
    // The chooser opens its song database in the working directory, so this has to come before it
    // is constructed.
    ASSERT_TRUE(fileSystem->changeWorkingDirectoryTo(start.path().c_str()));
    parent = new ChooserParent(environment, environment->getRootGUIElement());
    chooser = new GUIDirOpenDialog(environment, parent, &soundSystem);
    chooser->startIn(music.path().c_str());
}

void Chooser::click(const std::string& name, bool twice)
{
    const std::vector<std::wstring> names = listed();
    const std::wstring wanted(name.begin(), name.end());
    irr::s32 row = -1;
    // Row -1 stays when no name matches, and the check below then returns before any event is
    // raised.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == wanted)
            row = static_cast<irr::s32>(i);
    }
    ASSERT_GE(row, 0) << name << " is not listed";
    chooser->directoryList()->setSelected(row);
    irr::SEvent event;
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = chooser->directoryList();
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = irr::gui::EGET_LISTBOX_CHANGED;
    chooser->OnEvent(event);
    if (twice) {
        // A double click arrives as two events: the change of selection first, then this one.
        event.GUIEvent.EventType = irr::gui::EGET_LISTBOX_SELECTED_AGAIN;
        chooser->OnEvent(event);
    }
}

// The event goes straight to the receiver and skips the button, so a disabled or hidden button can
// be pressed too.
void Chooser::pressButton(irr::gui::IGUIButton* button, irr::gui::IGUIElement* receiver)
{
    irr::SEvent event;
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = button;
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    (receiver != nullptr ? receiver : chooser)->OnEvent(event);
}

void Chooser::pickFromBox(irr::gui::IGUIComboBox* box, const wchar_t* item)
{
    const std::vector<std::wstring> texts = items(box);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == item)
            box->setSelected(static_cast<irr::s32>(i));
    }
    // Without this check a text the box lacks would leave the old selection and report it as a new
    // pick.
    ASSERT_EQ(selectedText(box), item);
    irr::SEvent event;
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = box;
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = irr::gui::EGET_COMBO_BOX_CHANGED;
    chooser->OnEvent(event);
}

std::vector<std::wstring> Chooser::items(irr::gui::IGUIComboBox* box) const
{
    std::vector<std::wstring> texts;
    for (irr::u32 i = 0; i < box->getItemCount(); ++i)
        texts.push_back(box->getItem(i));
    return texts;
}

std::vector<std::wstring> Chooser::listed() const
{
    std::vector<std::wstring> names;
    for (irr::u32 i = 0; i < chooser->directoryList()->getItemCount(); ++i)
        names.push_back(chooser->directoryList()->getListItem(i));
    return names;
}

std::wstring Chooser::selectedText(irr::gui::IGUIComboBox* box) const
{
    const irr::s32 selected = box->getSelected();
    // Nothing is selected when the index is negative, as in an empty box.
    return selected < 0 ? L"" : box->getItem(static_cast<irr::u32>(selected));
}

std::string Chooser::workingDirectory() const
{
    // The system gives the real path here, with links resolved.
    return std::filesystem::current_path().string();
}

} // namespace fbz::test
