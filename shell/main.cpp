#include "shell/game.h"

namespace
{

// The one Game, reachable for the whole run; nothing is released at exit.
fbz::Game* game = nullptr;

} // namespace

// The game takes no arguments.
int main()
{
    game = new fbz::Game;
    return fbz::runMainLoop(*game);
}
