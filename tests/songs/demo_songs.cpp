/*
 * Supplies the song names and folder paths that the song tests share.
 */
#include "demo_songs.h"

#include <cstdlib>

namespace fbz::test
{

const std::vector<std::string>& demoSongNames()
{
    static const std::vector<std::string> names = {"ember-road", "lantern-harbor", "copper-boogie"};
    return names;
}

std::string demoSongFolder(const std::string& name)
{
    const char* source = std::getenv("FBZ_SOURCE_DIR");
    // With the variable unset, ember-road gives ./songs/ember-road, relative to the working
    // directory.
    return std::string(source != nullptr ? source : ".") + "/songs/" + name;
}

} // namespace fbz::test
