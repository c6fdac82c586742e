// fbzchart [-d DIFFICULTY] PATH: prints a chart as the game reads it, as one JSON object,
// with the song.ini facts and stems of its folder and why the song cannot be played. PATH is
// a notes.mid, a notes.chart or a song folder.
// Exit status: 0 when the chart could be opened (also when it is malformed), 1 when it could
// not, 2 on bad arguments.
#include "charts/chart.h"
#include "charts/song_folder.h"
#include "persistence/song_id.h"
#include "tools/fbzchart/chart_json.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{

constexpr int kExitUnreadable = 1;
constexpr int kExitBadArguments = 2;

struct Arguments {
    // Stays -1 without -d; main then only scans which parts exist instead of building notes.
    int difficulty = -1;
    const char* file = nullptr;
};

// Accepts exactly one character from 0 to 3, so "10" fails on its length; on failure the output
// keeps its old value.
bool parseDifficulty(const char* text, int& difficulty)
{
    if (std::strlen(text) != 1 || text[0] < '0' || text[0] > '3')
        return false;
    difficulty = text[0] - '0';
    return true;
}

bool parseArguments(int argc, char** argv, Arguments& arguments)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0) {
            // The bounds test comes first, so a trailing -d fails before argv is read past its
            // last argument. The increment consumes the value, which would otherwise be taken for
            // the path.
            if (i + 1 >= argc || !parseDifficulty(argv[++i], arguments.difficulty))
                return false;
        } else if (argv[i][0] == '-' || arguments.file != nullptr) {
            return false;
        } else {
            arguments.file = argv[i];
        }
    }
    return arguments.file != nullptr;
}

bool isDirectory(const char* path)
{
    struct stat status {
    };
    // A path that cannot be examined counts as no directory, so main goes on to open it as a file
    // and reports the failure there.
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

std::string folderOf(const std::string& file)
{
    const std::size_t slash = file.find_last_of('/');
    // "a/b/notes.mid" gives "a/b" and "notes.mid" gives ".". For "/notes.mid" the slash itself is
    // kept, as cutting at position 0 would leave an empty string instead of the root.
    return slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
}

std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

fbz::SongFolderFacts readFolder(const std::string& folder, const fbz::Chart& chart)
{
    fbz::SongFolderFacts facts;
    facts.info = fbz::readSongIni(folder);
    // The order must match SongFolderFacts::stems, because the loop below copies by index. A stem
    // with an empty path stays an empty string.
    const std::string stems[] = {
        fbz::stemPathOf(folder, fbz::kSongStem), fbz::stemPathOf(folder, fbz::kGuitarStem),
        fbz::bassStemPathOf(folder), fbz::stemPathOf(folder, fbz::kDrumsStem)};
    for (std::size_t i = 0; i < sizeof(stems) / sizeof(stems[0]); ++i)
        facts.stems[i] = stems[i].empty() ? "" : fileNameOf(stems[i]);
    facts.cannotPlay = fbz::whySongCannotPlay(folder, chart);
    return facts;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fprintf(stderr, "usage: fbzchart [-d DIFFICULTY] PATH\n"
                             "  PATH a notes.mid, a notes.chart or a song folder\n"
                             "  DIFFICULTY 0 to 3 (Very Easy, Easy, Medium, Hard) builds and "
                             "prints its notes\n");
        return kExitBadArguments;
    }
    std::string path = arguments.file;
    std::string folder = folderOf(path);
    if (isDirectory(arguments.file)) {
        folder = path;
        path = fbz::chartPathOf(folder);
        if (path.empty()) {
            std::fprintf(stderr, "fbzchart: %s holds no notes.mid or notes.chart\n",
                         arguments.file);
            return kExitUnreadable;
        }
    }
    // The path alone decides the format, and this one flag picks both the open mode and the song
    // id function, so the two always agree.
    const bool text = fbz::chartFormatOfPath(path) == fbz::ChartFormat::Text;
    std::FILE* file = std::fopen(path.c_str(), text ? "rb" : "r");
    struct stat status;
    // On some platforms a directory can be opened for reading, so the open handle is checked as
    // well. This also catches a directory that is itself named like a chart.
    if (file == nullptr || fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fprintf(stderr, "fbzchart: cannot open %s\n", arguments.file);
        if (file != nullptr)
            std::fclose(file);
        return kExitUnreadable;
    }
    const std::uint32_t songId =
        text ? fbz::computeTextChartSongId(file) : fbz::computeSongId(file);
    std::fclose(file);

    // The chart gets the path rather than the handle used for the id, which is closed by now. Its
    // messages go to standard error, so standard output carries nothing but the JSON.
    fbz::Chart chart(path, stderr);
    if (arguments.difficulty >= 0)
        fbz::buildNotes(chart, arguments.difficulty);
    else
        fbz::scanAvailability(chart);
    // The folder facts are read only now because whySongCannotPlay takes the chart, which the
    // branch above has just filled.
    fbz::writeChartJson(stdout, chart, songId, arguments.difficulty, readFolder(folder, chart));
    return 0;
}
