#!/bin/sh
# The figures a review of the code's shape starts from, over the production code (the
# subsystem folders; not tests/, bench/, fuzz/ or tools/): the largest files, the longest
# functions, and the include arrows that climb against the layering (menus/ into gameplay/,
# and within gameplay/ from the look of a note up to the stage and the play screen).
# Run from the top of a checkout. Needs Universal Ctags for the function lengths.
set -eu

folders="platform persistence charts net server gameplay menus shell dedicated master"
count=${1:-5}

echo "largest production files (lines):"
# shellcheck disable=SC2086
find $folders -name '*.cpp' -o -name '*.h' | xargs wc -l | grep -v ' total$' | sort -rn |
    head -n "$count"

echo "longest production functions (lines, from the line of the name to the closing brace):"
# shellcheck disable=SC2086
find $folders -name '*.cpp' | xargs ctags -x --_xformat='%{end} %{line} %N %F' \
    --kinds-c++=f --fields=+ne -o - 2>/dev/null |
    awk '$1 != "" && $1 >= $2 { printf "%6d %s %s:%d\n", $1 - $2 + 1, $3, $4, $2 }' |
    sort -rn | head -n "$count"

echo "includes from menus/ into gameplay/:"
grep -rn '#include "gameplay/' menus/ || echo "  none"

# gameplay/ is layered from the plain rules (judgement, highway) through the scene nodes of one
# highway (note, key, neck, grid, tails, heads) to the stage that holds them and the play loop
# above it; a node that includes the stage or the play screen climbs.
echo "includes within gameplay/ that climb to the stage or the play screen:"
grep -n '#include "gameplay/\(stage\|play_song\|play_resources\|play_assets\|play_screen\|play_setup\|song_state\)\.h"' \
    gameplay/note.* gameplay/key.* gameplay/neck.* gameplay/grid.* gameplay/note_tails.* \
    gameplay/note_heads.* 2>/dev/null || echo "  none"
