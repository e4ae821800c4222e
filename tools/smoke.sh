#!/usr/bin/env bash
# Window smoke run of one built program in a real X window:
#   tools/smoke.sh <build dir> <program> [<gesture>]
# Starts its own Xvfb (display number chosen by the server itself, so runs may go in parallel),
# starts the program, waits for its window by caption, saves a screenshot to
# <build dir>/smoke/<program>.png and requires it to show what the table says the program draws
# (never one flat colour: a window whose frames never reach the screen stays black), sends the end
# gesture and requires exit code 0 in time.
# Gestures: esc (Esc typed), anykey (a letter typed), esc-held (Esc held down until the program
# ends). The gesture, when not given, what the screenshot shows and the caption come from
# tests/smoke/programs.txt.
# SMOKE_SETTLE (seconds before the screenshot, 1), SMOKE_WINDOW_TIMEOUT and SMOKE_EXIT_TIMEOUT (20),
# SMOKE_OUT (the folder for the screenshot and the program's output, <build dir>/smoke).
# Every wait is bounded, and all of them together (at most 20 + 1 + 3 x 11 + 10 + 5 + 20 + 5
# seconds) stay under the CTest time limit, so a failing run always ends here with a message and
# takes its Xvfb and program with it.
set -uo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
table="$here/tests/smoke/programs.txt"
build="${1:?build dir}"
program="${2:?program name}"
gesture="${3:-}"
window_timeout="${SMOKE_WINDOW_TIMEOUT:-20}"
exit_timeout="${SMOKE_EXIT_TIMEOUT:-20}"

fail() { echo "smoke $program: $*" >&2; exit 1; }

entry="$(awk -v p="$program" '$1 == p && $1 !~ /^#/ { print; exit }' "$table")"
[ -n "$entry" ] || fail "not listed in $table"
read -r _ table_gesture shows caption <<<"$entry"
gesture="${gesture:-$table_gesture}"
[ -n "$caption" ] || fail "no caption in $table"
case "$shows" in
  '#'[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F] | 'colours>='[1-9]*) ;;
  *) fail "\"$shows\" in $table is neither #RRGGBB nor colours>=N" ;;
esac

build="$(cd "$build" && pwd)" || fail "no build dir"
exe="$(find "$build" -maxdepth 3 -type f -name "$program" -perm -u+x -print -quit)"
[ -n "$exe" ] || fail "executable not found under $build"
out="${SMOKE_OUT:-$build/smoke}"
mkdir -p "$out" || fail "cannot make $out"
shot="$out/$program.png"
log="$out/$program.log"

xvfb_pid=""
prog_pid=""
workdir="$(mktemp -d)"
cleanup() {
  if [ -n "$prog_pid" ] && kill -0 "$prog_pid" 2>/dev/null; then
    kill -9 "$prog_pid" 2>/dev/null
    wait "$prog_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    # A server that does not go on TERM within a few seconds is killed outright.
    kill "$xvfb_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT

# The server writes the display number it picked once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!
deadline=$((SECONDS + window_timeout))  # for the server and the window together
until [ -s "$workdir/display" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$workdir/xvfb.log")"
  [ $SECONDS -lt $deadline ] || fail "Xvfb gave no display within ${window_timeout}s"
  sleep 0.1
done
export DISPLAY=":$(tr -d '[:space:]' <"$workdir/display")"
unset SDL_VIDEODRIVER

# Run from the executable's folder, where a program finds the files it reads.
(cd "$(dirname "$exe")" && exec "$exe") >"$log" 2>&1 &
prog_pid=$!

window=""
while [ -z "$window" ]; do
  kill -0 "$prog_pid" 2>/dev/null || { wait "$prog_pid"; fail "ended before its window appeared (exit $?): $(cat "$log")"; }
  [ $SECONDS -lt $deadline ] || fail "no window captioned \"$caption\" within ${window_timeout}s"
  window="$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1)"
  [ -n "$window" ] || sleep 0.2
done

# Why the screenshot does not show what the table says, or nothing when it does.
shot_fault() {
  local histogram colours
  histogram="$(convert "$shot" -alpha off -format %c histogram:info:- 2>>"$log")" ||
    { echo "the screenshot cannot be read"; return; }
  colours="$(grep -c . <<<"$histogram")"
  if [ "$colours" -le 1 ]; then
    echo "the window shows one flat colour ($(grep -oE '#[0-9A-F]{6}' <<<"$histogram" | head -n 1))"
  elif [ "${shows:0:1}" = "#" ]; then
    grep -qE "[[:space:]]$shows([[:space:]]|\$)" <<<"$histogram" ||
      echo "no pixel of $shows in the window ($colours colours)"
  elif [ "$colours" -lt "${shows#colours>=}" ]; then
    echo "the window shows $colours colours, fewer than ${shows#colours>=}"
  fi
}

sleep "${SMOKE_SETTLE:-1}"  # let a few frames reach the window
# Up to three screenshots a second apart: on a loaded machine the first frames may come late, but
# a window that never shows a frame fails all three.
for attempt in 1 2 3; do
  timeout 10 import -window "$window" "$shot" 2>>"$log" || fail "screenshot failed"
  fault="$(shot_fault)"
  [ -n "$fault" ] && [ "$attempt" -lt 3 ] || break
  sleep 1
done
[ -z "$fault" ] || fail "$fault (screenshot $shot)"
kill -0 "$prog_pid" 2>/dev/null || { wait "$prog_pid"; fail "ended before the end gesture (exit $?): $(cat "$log")"; }

# No window manager runs here: give the window the input focus directly, then type through XTEST.
# The focus wait is bounded: --sync alone waits for ever when the focus lands elsewhere.
timeout 5 xdotool windowfocus --sync "$window" 2>>"$log" || timeout 5 xdotool windowfocus "$window" 2>>"$log"
case "$gesture" in
  esc) timeout 5 xdotool key Escape ;;
  anykey) timeout 5 xdotool key a ;;
  # Held until the program ends (the server goes with it): a press and release that both arrive
  # while a slow frame is running would never be seen as held.
  esc-held) timeout 5 xdotool keydown Escape ;;
  *) fail "unknown gesture \"$gesture\"" ;;
esac || fail "could not send the end gesture"

deadline=$((SECONDS + exit_timeout))
while kill -0 "$prog_pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "still running ${exit_timeout}s after the end gesture"
  sleep 0.1
done
wait "$prog_pid"
code=$?
prog_pid=""
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$log")"
echo "smoke $program: ok (screenshot $shot)"
