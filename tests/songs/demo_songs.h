#pragma once

#include <string>
#include <vector>

namespace fbz::test
{

// The demo songs that come with the game, by folder name.
const std::vector<std::string>& demoSongNames();
// The folder of a demo song in the source tree.
std::string demoSongFolder(const std::string& name);

} // namespace fbz::test
