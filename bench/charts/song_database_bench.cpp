// The song database against a file of 10,000 entries: registering a known song (read and
// search) and storing a score (read, search, rewrite through a temporary file).
#include "midi_fixture.h"
#include "persistence/song_database.h"
#include "persistence/song_id.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <filesystem>
#include <fstream>

namespace
{

constexpr int kEntryCount = 10000;

struct DatabaseFixture {
    fbz::test::TempDir dir;
    std::string dbPath = dir.file("song_db.xml");
    std::string songDir = dir.file("The Song In The Middle");
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);

    // 10,000 entries, the benchmark's own song at position `songPosition`.
    explicit DatabaseFixture(int songPosition)
    {
        std::filesystem::create_directories(songDir);
        std::ofstream(songDir + "/notes.mid") << "MThd the song\n";
        std::uint32_t songId = 0;
        fbz::songIdOfDirectory(songDir, songId);
        std::vector<std::uint8_t> bytes = fbz::songDbHeader();
        const std::int32_t scores[fbz::kSongValueCount] = {1200, 34000, 0, 0, 0, 0, 0, 0, 7, 8};
        for (int i = 0; i < kEntryCount; ++i) {
            const std::uint32_t id = i == songPosition ? songId : 0x9E3779B9u * (i + 1);
            const std::string songPath =
                "/home/player/songs/Some Artist - Song number " + std::to_string(i);
            const std::vector<std::uint8_t> entry = fbz::encodeSongEntry(
                id, fbz::narrowToUtf16(i == songPosition ? songDir : songPath), scores);
            bytes.insert(bytes.end(), entry.begin(), entry.end());
        }
        fbz::test::writeBytes(dbPath, bytes);
    }
    ~DatabaseFixture() { device->drop(); }
};

void registerKnownSong(benchmark::State& state)
{
    DatabaseFixture fixture(static_cast<int>(state.range(0)));
    fbz::SongDatabase db(fixture.device->getFileSystem(), fixture.dbPath);
    for (auto _ : state) {
        if (db.registerSong(fixture.songDir) != 0)
            state.SkipWithError("song not found");
    }
}
BENCHMARK(registerKnownSong)
    ->Arg(kEntryCount / 2)
    ->Arg(kEntryCount - 1)
    ->Unit(benchmark::kMillisecond);

void updateEntryScore(benchmark::State& state)
{
    DatabaseFixture fixture(kEntryCount / 2);
    fbz::SongDatabase db(fixture.device->getFileSystem(), fixture.dbPath);
    int score = 50000;
    for (auto _ : state)
        db.updateEntry(fixture.songDir, 1, ++score);
}
BENCHMARK(updateEntryScore)->Unit(benchmark::kMillisecond);

} // namespace
