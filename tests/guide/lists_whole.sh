#!/usr/bin/env bash
# The documents render with their lists whole (cmark, CommonMark as the
# project's site renders it): no mark of the guide (<!-- linux --> and the
# others, the cuts of the packaged guide) stands as a block of its own
# beside a list, where it ends the list, starts another or leaves an
# item's lines out of it.
#   lists_whole.sh FILE.md...
set -uo pipefail
faults=0
for file in "$@"; do
  if ! html=$(cmark "$file"); then
    echo "$file: cmark non lo legge" >&2
    faults=1
    continue
  fi
  # A mark that stands as a block is a line of its own in cmark's HTML.
  found=$(awk -v file="$file" '
    { line[NR] = $0 }
    END {
      for (i = 1; i <= NR; i++) {
        if (line[i] != "<!-- raw HTML omitted -->") continue
        before = line[i - 1]; after = line[i + 1]
        if (before ~ /^<\/[uo]l>$/ || before ~ /<\/li>$/ || before ~ /^<li>/ ||
            after ~ /^<[uo]l>$/ || after ~ /^<li>/ || after ~ /^<\/li>/)
          printf "%s: un segno fra le righe di un elenco, dopo \"%s\", prima di \"%s\"\n", file, before, after
      }
    }' <<<"$html")
  if [[ -n "$found" ]]; then
    echo "$found" >&2
    faults=1
  fi
done
exit $faults
