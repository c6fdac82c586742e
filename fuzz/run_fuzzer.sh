#!/usr/bin/env bash
# fuzz/run_fuzzer.sh TARGET [SECONDS [LIBFUZZER OPTIONS...]]: builds a fuzz target with clang
# in build/fuzz and runs it for SECONDS (default 60) on its corpus in fuzz/corpus-TARGET, with
# any further options handed to libFuzzer (-print_final_stats=1, for one). Targets:
#   chart     the chart loader and the song id, fed a notes.mid
#   text_chart the text chart loader and the song.ini reader, fed a notes.chart or song.ini
#   song_db   the song database reader, fed a song_db.xml
#   settings  the settings loader, fed a config.xml
#   master_reply  the master server's list and root page readers and the name encoding
#   master_request fbzmaster's add request decoding (name, fields), its list line read back
#                 by the game's list parser
#   server_frames the game server's frame handling and lobby logic, fed a login byte (the
#                 password set-up) and chunks for four connections (a byte choosing the
#                 connection, a length byte, the bytes)
#   chat_format   the lobby's chat line formats with typed arguments (a count byte, per
#                 argument a kind byte and its value, then the format in UTF-16LE)
#   match_frames  the client's handling of received frames with a lobby window and highways
# Each target takes inputs as large as the real ones it reads (max_len below). The chart
# corpus also gets the real charts of the Debian song packages fretsonfire-songs-sectoid and
# fretsonfire-songs-muldjord when they are installed. Crash inputs land in build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: fuzz/run_fuzzer.sh chart|text_chart|song_db|master_reply|master_request|settings|server_frames|chat_format|match_frames [SECONDS]}
seconds=${2:-60}
case "$target" in
  chart|text_chart|song_db|master_reply|master_request|settings|server_frames|chat_format|match_frames) ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFBZ_BUILD_TESTS=OFF -DFBZ_BUILD_BENCH=OFF -DFBZ_FUZZ=ON >/dev/null
cmake --build "$build" --target "${target}_fuzzer" -j"${FBZ_FUZZ_JOBS:-1}"

corpus=fuzz/corpus-$target
mkdir -p "$corpus" "$build/crashes"
if [ -z "$(ls -A "$corpus")" ]; then
  if [ "$target" = chart ]; then
    # Header (480 ticks per beat, three tracks), a tempo track, a guitar and a bass track.
    header='MThd\x00\x00\x00\x06\x00\x01\x00\x03\x01\xe0'
    tempo='MTrk\x00\x00\x00\x0b\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00'
    guitar='MTrk\x00\x00\x00\x13\x00\x90\x3c\x64\x00\x3e\x64\x83\x60\x80\x3c\x40\x00\x3e\x40\x00\xff\x2f\x00'
    bass='MTrk\x00\x00\x00\x0d\x83\x60\x90\x48\x64\x83\x60\x48\x00\x00\xff\x2f\x00'
    printf "$header$tempo$guitar$bass" > "$corpus/seed-three-tracks.mid"
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60' > "$corpus/seed-header-only.mid"
  elif [ "$target" = text_chart ]; then
    printf '\xef\xbb\xbf[Song]\r\n{\r\n  Resolution = 192\r\n}\r\n[SyncTrack]\r\n{\r\n  0 = TS 4\r\n  0 = B 120000\r\n  768 = B 90500\r\n}\r\n[ExpertSingle]\r\n{\r\n  0 = N 0 0\r\n  0 = N 2 96\r\n  64 = N 1 0\r\n  64 = N 5 0\r\n  200 = N 6 0\r\n  200 = N 4 300\r\n  300 = S 2 100\r\n  400 = E solo\r\n  500 = N 7 0\r\n}\r\n[EasyDoubleBass]\r\n{\r\n  0 = N 3 10\r\n}\r\n' \
      > "$corpus/seed-notes.chart"
    printf '[song]\nname = Caf\xe9\nartist = A\nalbum = B\nyear = 2001\ncharter = C\nfrets = D\nsong_length = 61000\ndelay = -20\npreview_start_time = 5000\n' \
      > "$corpus/seed-song.ini"
  elif [ "$target" = master_reply ]; then
    printf 'HTTP/1.1 200 OK\r\n\r\n-list-\n10.0.0.5:50505 2 4 0.900000 Friday Night Jam\n1.2.3.4:1 0 8 0.9 A\n' \
      > "$corpus/seed-list.txt"
    printf '<html><a href="http://list.example.org/">moved</a></html>' > "$corpus/seed-root.html"
  elif [ "$target" = master_request ]; then
    printf 'name=My%%20Server&port=50505&players=2&maxplayers=4&version=0.900000' \
      > "$corpus/seed-add.txt"
    printf '/add.php?version=1&maxplayers=255&players=0&port=1&name=%%0A%%7F+x' \
      > "$corpus/seed-target.txt"
  elif [ "$target" = server_frames ]; then
    # The login byte (no password), two logins, a song selection, file check, ready, start and
    # the start synchronisation; the same on a private server with the password given (3) and
    # with wrong ones (1).
    login() { printf "\\x$1\\x86\\x00\\x05\\x66\\x66\\x66\\x3f$2"; head -c $((128 - ${#2})) /dev/zero; }
    {
      printf '\x00'
      login 00 Ann; login 01 Bob
      printf '\x00\x52\x01\x0f\x07\x00\x00\x00Song'; head -c 60 /dev/zero; head -c 12 /dev/zero
      printf '\x01\x03\x02\x10\x01\x01\x03\x02\x0d\x01\x00\x02\x01\x13'
      printf '\x00\x02\x01\x14\x01\x02\x02\x14\x00\x03\x01\x15\x01\x01\x1e\x02\x00'
      head -c 28 /dev/zero
    } > "$corpus/seed-match.bin"
    { printf '\x03'; tail -c +2 "$corpus/seed-match.bin"; } > "$corpus/seed-private-match.bin"
    { printf '\x01'; tail -c +2 "$corpus/seed-match.bin"; } > "$corpus/seed-wrong-passwords.bin"
  elif [ "$target" = chat_format ]; then
    # Two texts, a player's name and a line holding conversions of its own, under "%ls: %ls";
    # a number under "%d players, %f%c".
    { printf '\x02\x02\x01A\x00n\x00n\x00\x00\x00\x02\x01%%\x00s\x00%%\x00n\x00\x00\x00'
      printf '%%ls: %%ls' | iconv -f ASCII -t UTF-16LE; } > "$corpus/seed-name-and-text.bin"
    { printf '\x03\x00\x07\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x29\x40\x00\x41\x00\x00\x00'
      printf '%%d players, %%f%%c \\%%d 100%%' | iconv -f ASCII -t UTF-16LE; } > "$corpus/seed-numbers.bin"
  elif [ "$target" = match_frames ]; then
    # A lobby joined (own reply, the leader's info, the mode), a song, ready, start and go.
    {
      printf '\x00\x0a\x66\x66\x66\x3fMe'; head -c 62 /dev/zero; printf '\x02\x00'
      printf '\x00\x0bLead'; head -c 60 /dev/zero; printf '\x01\x00\x01\x01\x00\x00\x00\x00'
      printf '\x00\x12\x01\x00\x00\x00'
      printf '\x01\x0f\x07\x00\x00\x00Song'; head -c 60 /dev/zero; head -c 12 /dev/zero
      printf '\x01\x0d\x01\x01\x09\x02\x01\x03hello'; head -c 495 /dev/zero
      printf '\x00\x13\x00\x14\x01\x00\x01\x00\x00\x00'; head -c 24 /dev/zero
      printf '\x00\x0c\x01'
    } > "$corpus/seed-lobby.bin"
  elif [ "$target" = settings ]; then
    printf '<?xml version="1.0"?>\n<display vsync="0" fullscreen="0" widthxheight="0" show_player2="2" />\n<settings stream="1" lefthanded="0" volume="1.000000" error_volume="0.100000" name="New_Player" speed_multiplier="1.000000" />\n<net IP="127.0.0.1" masterserver="localhost" mode="0" />\n<j_keys fret1="0" strum2="-2" />\n<music dir="/songs" />\n' > "$corpus/seed-config.xml"
  else
    # A header and two entries, in UTF-16LE.
    printf '\xff\xfe' > "$corpus/seed-two-entries.xml"
    printf '<?xml version="1.0"?>\n<12 dir="/songs/a &amp; b" guit_easy="5" song_rating="3"><5 dir="/x">' |
      iconv -f ASCII -t UTF-16LE >> "$corpus/seed-two-entries.xml"
  fi
fi
# The largest input a target meets in real use, with room to grow.
case "$target" in
  # notes.mid files of real songs are 8-53 KB.
  chart) max_len=131072 ;;
  # A song database of a few hundred songs in UTF-16LE.
  song_db) max_len=262144 ;;
  # config.xml is written in UTF-32: about 3,100 characters with every text at its width.
  settings) max_len=16384 ;;
  # A list reply of the master's default 10,000 entries is about 700 KB.
  master_reply) max_len=1048576 ;;
  # fbzmaster takes a request line and headers of up to 16 KiB.
  master_request) max_len=16384 ;;
  # Chunks of at most 255 bytes: a whole lobby session and match of four players.
  server_frames|match_frames) max_len=65536 ;;
  # Eight texts of up to 4,080 characters and a format, in UTF-16LE.
  chat_format) max_len=73728 ;;
esac
songs=/usr/share/games/fretsonfire/data/songs
if [ "$target" = chart ] && [ -d "$songs" ]; then
  while IFS= read -r -d '' chart; do
    seed="$corpus/real-$(basename "$(dirname "$chart")" | tr -c 'A-Za-z0-9_\n-' _).mid"
    [ -e "$seed" ] || cp "$chart" "$seed"
  done < <(find "$songs" -name notes.mid -print0)
fi
exec "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
  -artifact_prefix="$build/crashes/$target-" "${@:3}" "$corpus"
