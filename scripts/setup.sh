#!/usr/bin/env bash
# Installs the Debian packages that are missing. `setup.sh run` installs what building and
# playing need (scripts/packages-run.txt); `setup.sh test`, the default, adds what the tests,
# benches and fuzzing need (scripts/packages-test.txt). Idempotent: when everything is there
# it asks apt nothing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
purpose=${1:-test}
case "$purpose" in
run) lists=("$here/packages-run.txt") ;;
test) lists=("$here/packages-run.txt" "$here/packages-test.txt") ;;
*)
  echo "usage: scripts/setup.sh [run|test]" >&2
  exit 2
  ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done < <(cat "${lists[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The settings tests write config.xml under a locale with a comma as decimal separator.
if [ "$purpose" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "Could not make the de_DE.UTF-8 locale"
fi
