/*
 * Finds a song folder's chart and audio by trying fixed file names in order of preference, and
 * picks the message for a song that cannot be played. Every lookup asks the file system again, and
 * an empty path means that nothing was found.
 */
#include "charts/song_folder.h"

#include "charts/chart.h"

#include <sys/stat.h>

namespace fbz
{
namespace
{

const char* const kStemExtensions[] = {".ogg", ".opus"};

bool isFile(const std::string& path)
{
    struct stat status {
    };
    // A directory of the same name also passes stat, hence the test for a regular file.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool hasNotes(const Chart& chart)
{
    for (const auto& instrument : chart.available) {
        for (bool available : instrument) {
            if (available)
                return true;
        }
    }
    return false;
}

} // namespace

std::string chartPathOf(const std::string& directory)
{
    for (const char* file : {kMidiChartFile, kTextChartFile}) {
        const std::string path = directory + "/" + file;
        if (isFile(path))
            return path;
    }
    return {};
}

bool holdsChart(const std::string& directory)
{
    return !chartPathOf(directory).empty();
}

std::string stemPathOf(const std::string& directory, const char* stem)
{
    for (const char* extension : kStemExtensions) {
        const std::string path = directory + "/" + stem + extension;
        if (isFile(path))
            return path;
    }
    return {};
}

std::string bassStemPathOf(const std::string& directory)
{
    const std::string rhythm = stemPathOf(directory, kRhythmStem);
    return rhythm.empty() ? stemPathOf(directory, kBassStem) : rhythm;
}

const char* whySongCannotPlay(const std::string& directory, const Chart& chart)
{
    // An unreadable chart is ruled out before its notes are looked for, so that a damaged file is
    // not reported as one without a guitar part.
    if (!chartReadable(chart))
        return chart.format == ChartFormat::Text ? kTextChartUnreadableText : kMidiUnreadableText;
    if (!hasNotes(chart))
        return kNoGuitarPartText;
    // One stem of any kind is enough.
    for (const char* stem : {kSongStem, kGuitarStem, kRhythmStem, kBassStem, kDrumsStem}) {
        if (!stemPathOf(directory, stem).empty())
            return nullptr;
    }
    return kNoAudioText;
}

} // namespace fbz
