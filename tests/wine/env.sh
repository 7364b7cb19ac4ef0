#!/usr/bin/env bash
# tools/wine-env's wine and wineboot, as the tools that source it call them.
#   env.sh ROOT            the functions run the wine and wineboot that the
#                          PATH names, with the arguments as given and
#                          without address space randomisation (stand-ins
#                          on the PATH say what they were given)
#   env.sh ROOT PREFIX     Wine itself, in that prefix: cmd.exe /c echo hi
#                          says hi
set -uo pipefail
root=$1
faults=0
fault() {
  echo "$*" >&2
  faults=1
}

if (($# > 1)); then
  out=$(bash -c 'source "$1/tools/wine-env" "$2"; wine cmd.exe /c echo hi' _ "$root" "$2" </dev/null)
  status=$?
  out=${out//$'\r'/}
  [[ $status -eq 0 ]] || fault "wine cmd.exe /c echo hi: uscito con $status"
  [[ "$out" == hi ]] || fault "wine cmd.exe /c echo hi: '$out', non 'hi'"
  exit $faults
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# A stand-in says its name, each argument on a line, and whether the
# kernel randomises its addresses (ADDR_NO_RANDOMIZE, 0x0040000, in its
# personality).
for name in wine wineboot; do
  cat >"$work/bin/$name" <<'STAND_IN'
#!/usr/bin/env bash
echo "program ${0##*/}"
for argument in "$@"; do echo "argument $argument"; done
personality=$(cat /proc/self/personality)
if (((16#$personality & 16#0040000) != 0)); then echo "randomisation off"; else echo "randomisation on"; fi
STAND_IN
  chmod +x "$work/bin/$name"
done
for call in 'wine cmd.exe /c "echo hi"' 'wineboot -i'; do
  out=$(PATH="$work/bin:$PATH" bash -c 'source "$1/tools/wine-env" "$2"; '"$call" _ "$root" "$work/prefix" 2>&1)
  status=$?
  case $call in
    wineboot\ *) expected=$'program wineboot\nargument -i\nrandomisation off' ;;
    wine\ *) expected=$'program wine\nargument cmd.exe\nargument /c\nargument echo hi\nrandomisation off' ;;
  esac
  [[ $status -eq 0 ]] || fault "$call: uscito con $status: $out"
  [[ "$out" == "$expected" ]] || fault "$call: dice"$'\n'"$out"$'\n'"invece di"$'\n'"$expected"
done
exit $faults
