#!/usr/bin/env bash
# The names in the manual pages stand whole on the screen: a path, a
# variable (%LOCALAPPDATA%, $XDG_STATE_HOME) or an address is never
# hyphenated across two lines. Each page is written as it ships
# (cmake/man.cmake, here with long addresses in its SEGNALAZIONI) and shown
# by man at 72, 80 and 100 columns; every word with one of % $ ~ / in it,
# as man shows the page on one wide line, must be on one line at each
# width.
#   whole_names.sh SOURCE_ROOT
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 MAN_KEEP_FORMATTING= MANROFFOPT=
cat >"$work/settings.cmake" <<'SETTINGS'
set(VERSION [==[1.0.0]==])
set(HOMEPAGE [==[https://example.org/progetti/zedul-programmi-per-il-master]==])
set(BUGS [==[https://example.org/progetti/zedul-programmi-per-il-master/segnalazioni]==])
SETTINGS
faults=0
for source in "$root"/man/*.1; do
  page=$work/$(basename "$source")
  cmake -DSETTINGS="$work/settings.cmake" -DIN="$source" -DOUT="$page" -P "$root/cmake/man.cmake" || exit 1
  names=$(MANWIDTH=400 man -l "$page" 2>/dev/null | tr -s ' \t' '\n\n' | grep '[%$~/]' | sort -u)
  if [[ -z "$names" ]]; then
    echo "$(basename "$source"): man non ha mostrato nessun nome" >&2
    faults=1
    continue
  fi
  for width in 72 80 100; do
    shown=$(MANWIDTH=$width man -l "$page" 2>/dev/null)
    while IFS= read -r name; do
      if ! grep -qF -- "$name" <<<"$shown"; then
        echo "$(basename "$source"), $width colonne: '$name' non è intero su una riga" >&2
        faults=1
      fi
    done <<<"$names"
  done
done
exit $faults
