#include "shell/game.h"

namespace fbz
{

// A song is played only once the song chooser and the match state can name one; until then
// the lookup of the match's song finds nothing and the phase ends before loading anything.
int runPlayPhase(Game&)
{
    return 0;
}

} // namespace fbz
