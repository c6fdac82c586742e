// fbztour SOURCE_DIR BUILD_DIR OUTPUT_DIR: plays the built game the way a new player does and
// takes the README's pictures of it. The game starts through the launcher in a fresh home
// folder on the X display of $DISPLAY (a 1024 x 768 screen, see make-tour-pictures) and is
// driven only from outside, by X input events: the menu; the song chooser on the demo songs;
// "ember-road" on guitar, "Medium", played from its chart; after the song, back in the menu,
// the chooser with the score it left. Writes tour-menu.png, tour-chooser.png,
// tour-playing.png, tour-title.png (later in the song) and tour-results.png into OUTPUT_DIR.
// Exit status: 0 all pictures written, 1 a step failed (named on standard error), 2 bad
// arguments.
#include "tools/fbztour/tour.h"

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr int kExitBadArguments = 2;
constexpr int kExitFailed = 1;

} // namespace

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (argc != 4 || display == nullptr) {
        std::fprintf(stderr, "usage: DISPLAY=:N fbztour SOURCE_DIR BUILD_DIR OUTPUT_DIR\n");
        return kExitBadArguments;
    }
    return fbz::tour::takeTour({argv[1], argv[2]}, display, argv[3]) ? 0 : kExitFailed;
}
