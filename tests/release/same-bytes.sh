#!/usr/bin/env bash
# The packages are the same bytes whoever packs the same sources: the
# committed HEAD of this repository is cloned twice and packed (bash
# tools/package) under another time zone, locale and umask each time, then
# the source archive that the first made is unpacked and packed again, with
# no .git, under a third; the three dist/SHA256SUMS must be one. Three whole
# builds: some minutes. Changes not committed are not tried.
#   bash tests/release/same-bytes.sh [FOLDER]
# FOLDER (by default a new one under /tmp) holds the clones and their logs;
# it is removed when the three agree. DEBFULLNAME, DEBEMAIL, ZEDUL_HOMEPAGE
# and ZEDUL_BUGS go to every packing as they are given.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:-$(mktemp -d /tmp/zedul-same-bytes.XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# pack NAME TZ LOCALE UMASK: bash tools/package in $work/NAME, its
# output in $work/NAME.log.
pack() {
  local name=$1 zone=$2 locale=$3 mask=$4 start=$SECONDS
  echo "Impacchetto $name: TZ=$zone LC_ALL=$locale umask $mask" >&2
  if ! (umask "$mask" && cd "$work/$name" && TZ=$zone LC_ALL=$locale LANG=$locale bash tools/package) \
    >"$work/$name.log" 2>&1; then
    tail -n 30 "$work/$name.log" >&2
    echo "tools/package non è riuscito in $work/$name (il resoconto: $work/$name.log)" >&2
    exit 1
  fi
  echo "  in $((SECONDS - start)) s" >&2
}

for clone in tokyo new-york; do
  rm -rf "${work:?}/$clone"
done
rm -rf "$work/archive"
(umask 077 && git clone -q "$root" "$work/tokyo")
(umask 022 && git clone -q "$root" "$work/new-york")
pack tokyo Asia/Tokyo C 077
pack new-york America/New_York C.UTF-8 022
# The sources as a stranger gets them: the archive unpacked (with files
# that only their owner may read), no git.
mkdir "$work/archive"
archive=("$work"/tokyo/dist/zedul-*.tar.gz)
(umask 077 && tar -xzf "${archive[0]}" -C "$work/archive" --strip-components=1 --no-same-permissions)
pack archive UTC POSIX 022

same=true
for other in new-york archive; do
  if ! cmp -s "$work/tokyo/dist/SHA256SUMS" "$work/$other/dist/SHA256SUMS"; then
    same=false
    echo "SHA256SUMS di tokyo e di $other non sono uguali:" >&2
    diff "$work/tokyo/dist/SHA256SUMS" "$work/$other/dist/SHA256SUMS" >&2 || true
  fi
done
if ! $same; then
  echo "I pacchetti restano in $work" >&2
  exit 1
fi
cat "$work/tokyo/dist/SHA256SUMS"
echo "Gli stessi SHA256SUMS da due cloni e dall'archivio dei sorgenti." >&2
rm -rf "$work"
