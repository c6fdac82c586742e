// The song database against a file of 10,000 entries: registering a known song, finding a
// song's directory and storing a score, on a file this object last wrote (warm) and on a
// file changed by someone else since (cold: read and parsed again). Each operation is shown
// beside the time it takes to read, write and fsync the same number of bytes, measured in the
// same run ("vs_raw_io": how many times that time one operation takes).
#include "midi_fixture.h"
#include "persistence/song_database.h"
#include "persistence/song_id.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kEntryCount = 10000;
constexpr int kRawIoSamples = 7;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

    // Reads the database file whole, writes its bytes to another file and fsyncs it: the
    // least any rewrite of the file costs. Seconds.
    double rawReadWriteFsync() const
    {
        const auto start = Clock::now();
        std::ifstream in(dbPath, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        const std::string copy = dbPath + ".raw";
        const int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            fsync(fd) != 0)
            std::perror("raw write");
        close(fd);
        return secondsSince(start);
    }

    double medianRawReadWriteFsync() const
    {
        std::vector<double> samples;
        for (int i = 0; i < kRawIoSamples; ++i)
            samples.push_back(rawReadWriteFsync());
        std::nth_element(samples.begin(), samples.begin() + kRawIoSamples / 2, samples.end());
        return samples[kRawIoSamples / 2];
    }

    // Gives the file a new modification time, as another program writing it would.
    void touch() const { utimensat(AT_FDCWD, dbPath.c_str(), nullptr, 0); }
};

// Runs `operation` in the benchmark's loop (after `prepare`, which is not timed) and reports
// the mean wall time of one operation against the raw I/O time, measured before and after.
template <typename Prepare, typename Operation>
void measureAgainstRawIo(benchmark::State& state, const DatabaseFixture& fixture, Prepare prepare,
                         Operation operation)
{
    const double rawBefore = fixture.medianRawReadWriteFsync();
    double operationSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto start = Clock::now();
        operation();
        operationSeconds += secondsSince(start);
    }
    const double raw = (rawBefore + fixture.medianRawReadWriteFsync()) / 2;
    state.counters["raw_io_ms"] = raw * 1e3;
    state.counters["vs_raw_io"] = operationSeconds / static_cast<double>(state.iterations()) / raw;
}

void registerKnownSong(benchmark::State& state)
{
    DatabaseFixture fixture(static_cast<int>(state.range(0)));
    fbz::SongDatabase db(fixture.device->getFileSystem(), fixture.dbPath);
    const bool cold = state.range(1) != 0;
    measureAgainstRawIo(
        state, fixture,
        [&] {
            if (cold)
                fixture.touch();
        },
        [&] {
            if (db.registerSong(fixture.songDir) != 0)
                state.SkipWithError("song not found");
        });
}
BENCHMARK(registerKnownSong)
    ->ArgNames({"position", "cold"})
    ->Args({kEntryCount / 2, 0})
    ->Args({kEntryCount - 1, 0})
    ->Args({kEntryCount / 2, 1})
    ->Args({kEntryCount - 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void findSongDirectory(benchmark::State& state)
{
    DatabaseFixture fixture(kEntryCount / 2);
    fbz::SongDatabase db(fixture.device->getFileSystem(), fixture.dbPath);
    std::uint32_t id = 0;
    fbz::songIdOfDirectory(fixture.songDir, id);
    const bool cold = state.range(0) != 0;
    char directory[fbz::kPathSize];
    measureAgainstRawIo(
        state, fixture,
        [&] {
            if (cold)
                fixture.touch();
        },
        [&] {
            if (!db.findSongDirectory(id, directory))
                state.SkipWithError("song not found");
        });
}
BENCHMARK(findSongDirectory)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void updateEntryScore(benchmark::State& state)
{
    DatabaseFixture fixture(kEntryCount / 2);
    fbz::SongDatabase db(fixture.device->getFileSystem(), fixture.dbPath);
    const bool cold = state.range(0) != 0;
    int score = 50000;
    measureAgainstRawIo(
        state, fixture,
        [&] {
            if (cold)
                fixture.touch();
        },
        [&] { db.updateEntry(fixture.songDir, 1, ++score); });
}
BENCHMARK(updateEntryScore)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
