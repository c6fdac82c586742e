// One click on a song in the song chooser with a song_db.xml of 10,000 entries: the song is
// registered (the file read and searched), its ratings and scores shown (read again) and its
// chart inspected. A click must not stall the menu.
#include "charts/chart.h"
#include "menus/gui_dir_open_dialog.h"
#include "midi_fixture.h"
#include "persistence/song_database.h"
#include "persistence/song_db_format.h"
#include "persistence/song_id.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <filesystem>

namespace
{

constexpr int kEntryCount = 10000;
constexpr std::uint32_t kTicksPerBeat = 480;
constexpr int kChartNotes = 400;

// A chart of a few hundred notes on both instruments and all four difficulties.
std::vector<std::uint8_t> songChart()
{
    fbz::test::TrackBuilder guitar;
    fbz::test::TrackBuilder bass;
    for (int i = 0; i < kChartNotes; ++i) {
        const std::uint32_t tick = kTicksPerBeat * static_cast<std::uint32_t>(i);
        const auto fret = static_cast<std::uint8_t>(fbz::kDifficultyBaseNote[i % 4] + i % 5);
        guitar.note(tick, tick + kTicksPerBeat / 2, fret);
        bass.note(tick, tick + kTicksPerBeat / 2, fret);
    }
    return fbz::test::midiFile(kTicksPerBeat, {fbz::test::tempoTrack120(), guitar, bass});
}

struct ChooserFixture {
    fbz::test::TempDir start;
    fbz::test::TempDir music;
    std::string songDir = music.file("The Song In The Middle");
    std::filesystem::path before = std::filesystem::current_path();
    irr::IrrlichtDevice* device = nullptr;
    fbz::GUIDirOpenDialog* chooser = nullptr;
    irr::s32 songRow = -1;

    // 10,000 entries with the chooser's song at `songPosition`, the chooser in the start
    // folder and browsing the music folder.
    explicit ChooserFixture(int songPosition)
    {
        std::filesystem::create_directories(songDir);
        fbz::test::writeBytes(songDir + "/notes.mid", songChart());
        std::uint32_t songId = 0;
        fbz::songIdOfDirectory(songDir, songId);
        std::vector<std::uint8_t> bytes = fbz::songDbHeader();
        const std::int32_t values[fbz::kSongValueCount] = {1200, 34000, 0, 0, 0, 0, 0, 0, 7, 8};
        for (int i = 0; i < kEntryCount; ++i) {
            const std::uint32_t id = i == songPosition ? songId : 0x9E3779B9u * (i + 1);
            const std::string path =
                "/home/player/songs/Some Artist - Song number " + std::to_string(i);
            const std::vector<std::uint8_t> entry = fbz::encodeSongEntry(
                id, fbz::narrowToUtf16(i == songPosition ? songDir : path), values);
            bytes.insert(bytes.end(), entry.begin(), entry.end());
        }
        fbz::test::writeBytes(start.file("song_db.xml"), bytes);

        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(parameters);
        irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
        environment->getFileSystem()->changeWorkingDirectoryTo(start.path().c_str());
        chooser = new fbz::GUIDirOpenDialog(environment, environment->getRootGUIElement(), nullptr);
        environment->getFileSystem()->changeWorkingDirectoryTo(music.path().c_str());
        chooser->fillDirectoryList();
        for (irr::u32 row = 0; row < chooser->directoryList()->getItemCount(); ++row) {
            if (std::wstring(chooser->directoryList()->getListItem(row)) ==
                L"The Song In The Middle")
                songRow = static_cast<irr::s32>(row);
        }
    }
    ~ChooserFixture()
    {
        chooser->drop();
        device->drop();
        std::filesystem::current_path(before);
    }

    void click()
    {
        chooser->directoryList()->setSelected(songRow);
        irr::SEvent event;
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = chooser->directoryList();
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = irr::gui::EGET_LISTBOX_CHANGED;
        chooser->OnEvent(event);
    }
};

void singleClickOnSong(benchmark::State& state)
{
    ChooserFixture fixture(static_cast<int>(state.range(0)));
    if (fixture.songRow < 0) {
        state.SkipWithError("song not listed");
        return;
    }
    for (auto _ : state)
        fixture.click();
    if (std::wstring(fixture.chooser->songRatingBox()->getItem(
            static_cast<irr::u32>(fixture.chooser->songRatingBox()->getSelected()))) != L"7")
        state.SkipWithError("the song's rating was not shown");
}
BENCHMARK(singleClickOnSong)
    ->Arg(kEntryCount / 2)
    ->Arg(kEntryCount - 1)
    ->Unit(benchmark::kMillisecond);

constexpr int kLibraryFolders = 10000;
constexpr int kNewSongs = 100;

// A click on a song never opened before in a library of 10,000 folders, with a song.ini: the
// song is added to the 10,000-entry song_db.xml, its panel filled from song.ini and its chart.
void singleClickOnNewSongInALibraryOf10000Folders(benchmark::State& state)
{
    ChooserFixture fixture(kEntryCount / 2);
    std::vector<irr::s32> newRows;
    for (int i = 0; i < kLibraryFolders; ++i) {
        const std::string folder = fixture.music.file("Folder " + std::to_string(i));
        std::filesystem::create_directories(folder);
        if (i % (kLibraryFolders / kNewSongs) != 0)
            continue;
        // The id counts the file's size and its first line: a line break early in the file
        // and charts of different lengths make every chart another song.
        fbz::test::TrackBuilder tempo;
        tempo.trackName(0, "\n").tempo(0, 500000).endOfTrack(0);
        fbz::test::TrackBuilder guitar;
        for (int note = 0; note < kChartNotes + i / (kLibraryFolders / kNewSongs); ++note)
            guitar.note(480u * static_cast<std::uint32_t>(note), 480u * note + 240u, 60);
        guitar.endOfTrack(480u * (kChartNotes + kNewSongs));
        fbz::test::writeBytes(folder + "/notes.mid", fbz::test::midiFile(480, {tempo, guitar}));
        fbz::test::writeBytes(folder + "/song.ogg", {});
        const std::string ini = "[song]\nname = Song " + std::to_string(i) + "\nartist = Band\n";
        fbz::test::writeBytes(folder + "/song.ini",
                              std::vector<std::uint8_t>(ini.begin(), ini.end()));
    }
    fixture.chooser->fillDirectoryList();
    irr::gui::IGUIListBox* list = fixture.chooser->directoryList();
    for (irr::u32 row = 0; row < list->getItemCount(); ++row) {
        const std::wstring name = list->getListItem(row);
        if (name.rfind(L"Folder ", 0) == 0 &&
            std::stoi(name.substr(7)) % (kLibraryFolders / kNewSongs) == 0)
            newRows.push_back(static_cast<irr::s32>(row));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        if (next == newRows.size()) {
            state.SkipWithError("no new song left");
            break;
        }
        fixture.songRow = newRows[next++];
        fixture.click();
    }
}
BENCHMARK(singleClickOnNewSongInALibraryOf10000Folders)
    ->Iterations(kNewSongs)
    ->Unit(benchmark::kMillisecond);

} // namespace
