// fbzsong: makes the demo songs, one folder each with notes.mid and the Ogg Vorbis stems.
//   fbzsong SONGS_DIR [--missing]
// With --missing only songs that lack a file are made. The same build always makes the
// same bytes: every random choice has a fixed seed and the encoder fixed settings.

#include "charts/chart.h"
#include "tools/fbzsong/chart_writer.h"
#include "tools/fbzsong/demo_songs.h"
#include "tools/fbzsong/ogg_writer.h"
#include "tools/fbzsong/reduction.h"
#include "tools/fbzsong/render.h"

#include <cstring>
#include <iostream>
#include <sys/stat.h>

namespace
{

using namespace fbz::song;

constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

bool exists(const std::string& path)
{
    struct stat info;
    // Only asks whether something has that name: a folder or an empty file counts as well.
    return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> filesOf(const Song& song)
{
    // Has to name the files that makeSong writes; a name it never writes would make --missing
    // rebuild the song on every run.
    std::vector<std::string> files = {"notes.mid", "song.ogg", "guitar.ogg", "rhythm.ogg"};
    if (song.drumsOwnStem)
        files.push_back("drums.ogg");
    return files;
}

bool complete(const std::string& dir, const Song& song)
{
    for (const std::string& file : filesOf(song))
        if (!exists(dir + "/" + file))
            return false;
    return true;
}

bool makeSong(const std::string& dir, const Song& song)
{
    // The result is ignored because the folder may be there already; if it could not be made, the
    // writes into it fail and report that.
    mkdir(dir.c_str(), 0755);
    const std::string chartPath = dir + "/notes.mid";
    std::string error;
    if (!writeChart(song, chartPath, error)) {
        std::cerr << "fbzsong: " << error << "\n";
        return false;
    }
    // The stems are rendered from the chart read back from disk, so notes.mid has to be written
    // first.
    fbz::Chart chart(chartPath);
    fbz::buildNotes(chart, kHardest);
    const Stems stems = renderStems(song, chart);
    // Stops at the first stem that fails; files written before it stay in the folder.
    bool written = writeOgg(dir + "/guitar.ogg", {stems.guitar}) &&
                   writeOgg(dir + "/rhythm.ogg", {stems.rhythm}) &&
                   writeOgg(dir + "/song.ogg", {stems.song.left, stems.song.right});
    if (written && song.drumsOwnStem)
        written = writeOgg(dir + "/drums.ogg", {stems.drums.left, stems.drums.right});
    if (!written)
        std::cerr << "fbzsong: could not write the stems in " << dir << "\n";
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    // The flag is accepted only after the folder; anything else in its place leads to the usage
    // text.
    const bool onlyMissing = argc == 3 && std::strcmp(argv[2], "--missing") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !onlyMissing)) {
        std::cerr << "usage: fbzsong SONGS_DIR [--missing]\n";
        return kExitBadArguments;
    }
    const std::string root = argv[1];
    mkdir(root.c_str(), 0755);
    bool failed = false;
    for (const Song& song : demoSongs()) {
        const std::string dir = root + "/" + song.folder;
        if (onlyMissing && complete(dir, song))
            continue;
        // A failed song doesn't stop the ones after it, but it makes the exit code 1.
        if (makeSong(dir, song))
            std::cout << "made " << dir << "\n";
        else
            failed = true;
    }
    return failed ? kExitFailed : 0;
}
