#!/usr/bin/env bash
# The console given back as found under Wine: console_state runs the
# program on Wine's console host in a pseudo-terminal (script(1)), the keys
# are typed as each screen shows, and the state said before and after must
# be the same. Usage: console_restore.sh BIN_DIR CONSOLE_STATE CASE [CRASH_PROGRAM]
# (with ZEDUL_KEEP=FILE the terminal's output is kept there, to look at).
# A crash_* case runs the program that falls (beside the probe, where the
# probe finds it), and its exit code must be the fatal error's.
set -uo pipefail
bin=$1 probe=$2 case=$3
work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null; [[ -n ${ZEDUL_KEEP:-} ]] && cp "$out" "$ZEDUL_KEEP"; rm -rf "$work"' EXIT
out=$work/out
mkfifo "$work/keys"
status=
case $case in
  sibra_*) program=sibra.exe ;;
  kelto_*) program=kelto.exe ;;
  hubra_*) program=hubra.exe ;;
  crash_segv) program="crash_program.exe segv" status=c0000005 ;;
  crash_exception) program="crash_program.exe exception" status=3 ;;
  crash_abort) program="crash_program.exe abort" status=3 ;;
esac
cd "$bin" || exit 1
# Wine started without address space randomisation, as every Windows test
# is (see tools/wine-env): otherwise a start fails now and then.
wine="wine"
command -v setarch >/dev/null && wine="setarch $(uname -m) -R wine"
script -qfec "stty cols 80 rows 25; $wine '$probe' '$program'" /dev/null <"$work/keys" >"$out" 2>&1 &
pid=$!
exec 3>"$work/keys"

# Waits until the output shows the text, up to a minute.
shows() {
  for _ in $(seq 1 600); do
    grep -aq -- "$1" "$out" && return 0
    sleep 0.1
  done
  echo "mai apparso: $1" >&2
  return 1
}
type() { printf "$1" >&3; }
# Waits until the cursor's last change on the terminal is to shown (h) or
# hidden (l), up to ten seconds: Wine's host hides it while it draws.
cursor() {
  for _ in $(seq 1 100); do
    [[ $(grep -ao $'\e\[?25[hl]' "$out" | tail -n 1) == *"$1" ]] && return 0
    sleep 0.1
  done
  echo "cursore mai $1" >&2
  return 1
}

case $case in
  sibra_f)
    # The cursor shows at a typed answer, and is hidden while a key is awaited.
    shows incantesimo: && cursor h && type '5\r' && shows vittima: && type '3\r' && shows bonus && type '10\r' &&
      shows terminare && cursor l && type 'f' ;;
  sibra_ctrl_c)
    shows incantesimo: && sleep 1 && type '1' && sleep 0.5 && type '\003' ;;
  sibra_end_of_input)
    shows incantesimo: && sleep 1 && type '\004\r' ;;
  hubra_end)
    shows continuare && type '\r' && shows selezione: && type '9\r' && shows Grazie && type 'x' ;;
  hubra_ctrl_c)
    shows continuare && type '\r' && shows selezione: && sleep 1 && type '\003' ;;
  hubra_ctrl_c_in_sibra)
    # Ctrl-C in a program started from the menu: the menu takes keys again.
    shows continuare && type '\r' && shows selezione: && type '4\r' && shows incantesimo: && sleep 1 &&
      type '1' && sleep 0.5 && type '\003' && sleep 3 && type '4\r' && sleep 3 && type '5\r' && sleep 1 &&
      type '3\r' && sleep 1 && type '10\r' && shows 'Tiro resistenza' && type 'f' && sleep 3 && type '9\r' &&
      shows Grazie && type 'x' ;;
  kelto_escape)
    # Esc at a key and at a typed answer takes kelto back to its first
    # question, each time: there "2" is the fumble, whose roll is then 50
    # (not 250, nor a severity's question; Backspace took back a 5).
    shows consultare: && type '1' && shows critico: && sleep 1 && type '\033' && sleep 1 && type '2' &&
      shows 'Tiro (Invio' && sleep 1 && type '12' && sleep 0.5 && type '\033' && sleep 1 && type '2' && sleep 1 &&
      type '5' && sleep 0.5 && type '\177' && sleep 0.5 && type '50\r' && shows 'Tiro 50' && shows scontro &&
      sleep 1 && type 'f' ;;
  crash_*)
    shows 'Un numero:' && sleep 1 && type '1\r' ;;
  *) echo "caso sconosciuto: $case" >&2; exit 2 ;;
esac || { tr -d '\000' <"$out" | tail -c 2000; exit 1; }

# The probe has said the state again once it has ended, and script with it.
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
wait "$pid" 2>/dev/null
pid=
# Wine's host may write the first line again as it redraws: the state
# before is the first said, the state after the last.
states=$(grep -ao 'STATO[^F]*FINE' "$out")
before=$(head -n 1 <<<"$states")
after=$(tail -n 1 <<<"$states")
echo "prima: $before"
echo "dopo:  $after"
[[ $(wc -l <<<"$states") -ge 2 && -n $before && "$before" == "$after" ]] || exit 1
if [[ -n $status ]]; then
  ended=$(grep -ao 'USCITA [0-9a-f]*' "$out" | tail -n 1)
  echo "uscita: $ended"
  [[ $ended == "USCITA $status" ]]
fi
