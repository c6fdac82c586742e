#pragma once

#include "tools/fbzart/picture.h"

namespace fbz::art
{

// The program's icon for desktop menus: five coloured gems on a highway running into the
// distance, on a dark rounded square.
Picture makeIcon();

} // namespace fbz::art
