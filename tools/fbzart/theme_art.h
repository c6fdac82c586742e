#pragma once

#include <string>

namespace fbz::art
{

// data/theme.xml: menu skin colours, play screen colours and three colour sets each for
// notes, hammer-on notes and fret buttons, named after the parts of the meshes.
std::string makeThemeXml();

} // namespace fbz::art
