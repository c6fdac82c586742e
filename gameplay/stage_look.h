#pragma once
// How one highway looks, as its fret buttons and notes need to know it.
#include "gameplay/view_scale.h"
#include "persistence/theme.h"

namespace fbz
{

struct StageLook {
    bool lefthanded = false; // lanes mirrored: green on the right
    const Theme* theme = nullptr;
    // The scale of the view the highway is being drawn in now; its notes choose their detail
    // by it.
    ViewScale gemView;
};

} // namespace fbz
