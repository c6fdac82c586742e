// fbzchart [-d DIFFICULTY] FILE: prints a chart as the game reads it, as one JSON object.
// Exit status: 0 when FILE could be opened (also when it is malformed), 1 when it could not,
// 2 on bad arguments.
#include "charts/chart.h"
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
    int difficulty = -1;
    const char* file = nullptr;
};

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

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fprintf(stderr, "usage: fbzchart [-d DIFFICULTY] FILE\n"
                             "  DIFFICULTY 0 to 3 (Very Easy, Easy, Medium, Hard) builds and "
                             "prints its notes\n");
        return kExitBadArguments;
    }
    std::FILE* file = std::fopen(arguments.file, "r");
    struct stat status;
    if (file == nullptr || fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fprintf(stderr, "fbzchart: cannot open %s\n", arguments.file);
        if (file != nullptr)
            std::fclose(file);
        return kExitUnreadable;
    }
    const std::uint32_t songId = fbz::computeSongId(file);
    std::fclose(file);

    fbz::Chart chart(arguments.file, stderr);
    if (arguments.difficulty >= 0)
        fbz::buildNotes(chart, arguments.difficulty);
    else
        fbz::scanAvailability(chart);
    fbz::writeChartJson(stdout, chart, songId, arguments.difficulty);
    return 0;
}
