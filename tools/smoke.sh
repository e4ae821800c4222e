#!/usr/bin/env bash
# Window smoke run of one built program on a real display:
#   tools/smoke.sh [--wayland | --wayland-lost] <build dir> <program> [<gesture>]
# Starts its own Xvfb (display number chosen by the server itself, so runs may go in parallel) and
# runs the program in an X window there; with --wayland, a weston inside that Xvfb is the display
# instead, and the program is a Wayland client of it (DISPLAY unset, WAYLAND_DISPLAY set).
# The run waits for the program's window, saves a screenshot of it to
# <out>/<program>[.wayland|.wayland-lost].png and requires it to show what the table says the
# program draws (never one flat colour: a window whose frames never reach the screen stays black,
# or on Wayland never appears at all), then sends the end gesture and requires exit code 0 in time.
# With --wayland-lost it kills weston instead of sending the gesture and requires the program to
# end within 3 s with exit code 1 and, as its whole stderr, the one line saying it lost its display.
# Gestures: esc (Esc typed), anykey (a letter typed), esc-held (Esc held down until the program
# ends). The gesture, when not given, what the screenshot shows and the caption come from
# tests/smoke/programs.txt.
# SMOKE_SHOWS (instead of the table's #RRGGBB or colours>=N), SMOKE_SETTLE (seconds before the
# screenshot, 1), SMOKE_WINDOW_TIMEOUT and SMOKE_EXIT_TIMEOUT (20), SMOKE_OUT (the folder for the
# screenshot and the logs, <build dir>/smoke).
# The program's stdout and stderr go to <out>/<name>.out and <name>.err, and nothing else writes
# there: the servers and the X tools write to <name>.xvfb.log, <name>.weston.log and
# <name>.tools.log.
# Every wait is bounded, and all of them together stay under the CTest time limit (the servers and
# the window 20 s and a last round of at most 15, the focus 10, the settle 1, the screenshots
# 3 x 11, the gesture 5, the end 20, the clean-up 10: at most 115 s), so a failing run always ends
# here with a message and takes its servers and program with it.
set -uo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
table="$here/tests/smoke/programs.txt"
mode=x11
case "${1:-}" in
  --wayland) mode=wayland; shift ;;
  --wayland-lost) mode=wayland-lost; shift ;;
  --*) echo "smoke: unknown option $1" >&2; exit 1 ;;
esac
build="${1:?build dir}"
program="${2:?program name}"
gesture="${3:-}"
window_timeout="${SMOKE_WINDOW_TIMEOUT:-20}"
exit_timeout="${SMOKE_EXIT_TIMEOUT:-20}"
lost_limit_ms=3000
label="$program"
[ "$mode" = x11 ] || label="$program on Wayland"

fail() { echo "smoke $label: $*" >&2; exit 1; }

entry="$(awk -v p="$program" '$1 == p && $1 !~ /^#/ { print; exit }' "$table")"
[ -n "$entry" ] || fail "not listed in $table"
read -r _ table_gesture shows caption <<<"$entry"
gesture="${gesture:-$table_gesture}"
shows="${SMOKE_SHOWS:-$shows}"
[ -n "$caption" ] || fail "no caption in $table"
case "$gesture" in
  esc | anykey | esc-held) ;;
  *) fail "unknown gesture \"$gesture\"" ;;
esac
case "$shows" in
  '#'[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F] | 'colours>='[1-9]*) ;;
  *) fail "\"$shows\" is neither #RRGGBB nor colours>=N" ;;
esac

build="$(cd "$build" && pwd)" || fail "no build dir"
exe="$(find "$build" -maxdepth 3 -type f -name "$program" -perm -u+x -print -quit)"
[ -n "$exe" ] || fail "executable not found under $build"
out="${SMOKE_OUT:-$build/smoke}"
mkdir -p "$out" || fail "cannot make $out"
# Runs of one program in different modes may go in parallel: each mode has files of its own.
name="$program"
[ "$mode" = x11 ] || name="$program.$mode"
shot="$out/$name.png"
prog_out="$out/$name.out"
prog_err="$out/$name.err"
xvfb_log="$out/$name.xvfb.log"
weston_log="$out/$name.weston.log"
tools_log="$out/$name.tools.log"
: >"$tools_log"
rm -f "$weston_log"

# The screen, and on Wayland weston's output window, which covers all of it.
screen_w=1280
screen_h=1024
# Weston's desktop shell paints this behind every window: a colour no program draws, so that
# trimming it away leaves the program's window alone.
background="#2B0A3D"
socket="wayland-smoke"

xvfb_pid=""
weston_pid=""
prog_pid=""
workdir="$(mktemp -d)"  # mktemp makes it 0700, as Wayland wants its runtime folder

# Stops a process (with its whole process group when asked) with TERM, and with KILL when it has
# not gone within five seconds.
stop() {
  local pid="$1" target="$2"
  kill -TERM -- "$target" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "$target" 2>/dev/null
  wait "$pid" 2>/dev/null
}
cleanup() {
  if [ -n "$prog_pid" ] && kill -0 "$prog_pid" 2>/dev/null; then
    kill -9 "$prog_pid" 2>/dev/null
    wait "$prog_pid" 2>/dev/null
  fi
  # Weston leads a process group of its own, with the shell clients it starts.
  [ -z "$weston_pid" ] || stop "$weston_pid" "-$weston_pid"
  [ -z "$xvfb_pid" ] || stop "$xvfb_pid" "$xvfb_pid"
  rm -rf "$workdir"
}
trap cleanup EXIT

# The server writes the display number it picked once it accepts connections. -noreset: the X tools
# connect and leave before the program (or weston) is connected, and the reset the server goes
# through when its last client leaves can turn away a connection that comes meanwhile ("x11 not
# available", seen under load).
Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp -noreset \
  3>"$workdir/display" 2>"$xvfb_log" &
xvfb_pid=$!
deadline=$((SECONDS + window_timeout))  # for the servers and the window together
until [ -s "$workdir/display" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$xvfb_log")"
  [ $SECONDS -lt $deadline ] || fail "Xvfb gave no display within ${window_timeout}s"
  sleep 0.1
done
export DISPLAY=":$(tr -d '[:space:]' <"$workdir/display")"
unset SDL_VIDEODRIVER

# The cut of a screenshot of weston's output down to the program's window: the background trimmed
# away. Weston draws its cursor where the X pointer is, which is parked in the bottom right corner
# (below): the corner is painted over first (8 x 8 pixels, of which a window seldom has any). A screen where no window
# ever appeared is cut down to a single pixel of the background.
cut_window() {
  # (-trim leaves one transparent pixel of a flat image, hence the flatten; -quiet: the warning
  # about that.)
  convert -quiet "$1" -alpha off +antialias -fill "$background" \
    -draw "rectangle $((screen_w - 8)),$((screen_h - 8)) $((screen_w - 1)),$((screen_h - 1))" \
    -bordercolor "$background" -border 1 -trim +repage -background "$background" -flatten \
    "$2" 2>>"$tools_log"
}

if [ "$mode" != x11 ]; then
  cat >"$workdir/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff${background#\#}
panel-position=none
locking=false
EOF
  mkdir -m 700 "$workdir/runtime" || fail "cannot make weston's runtime folder"
  # Weston's pointer starts where the X pointer is when its window appears, and its shell draws a
  # cursor there: in the corner that the cut paints over.
  timeout 5 xdotool mousemove $((screen_w - 1)) $((screen_h - 1)) 2>>"$tools_log" ||
    fail "could not move the X pointer"
  # setsid: weston and the clients it starts form a process group that cleanup ends as a whole.
  XDG_RUNTIME_DIR="$workdir/runtime" setsid weston --backend=x11-backend.so --use-pixman \
    --width="$screen_w" --height="$screen_h" --socket="$socket" --config="$workdir/weston.ini" \
    --idle-time=0 </dev/null >"$weston_log" 2>&1 &
  weston_pid=$!
  # Up once its output window is there and shows nothing but the background (and the cursor in
  # the corner).
  weston_window=""
  while :; do
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start: $(tail -n 5 "$weston_log")"
    [ $SECONDS -lt $deadline ] || fail "weston's screen showed no bare background (the cursor in the corner) within ${window_timeout}s"
    [ -n "$weston_window" ] ||
      weston_window="$(timeout 5 xdotool search --class '^Weston Compositor$' 2>>"$tools_log" | head -n 1)"
    if [ -n "$weston_window" ] && [ -S "$workdir/runtime/$socket" ] &&
      timeout 5 import -window "$weston_window" "$workdir/screen.png" 2>>"$tools_log" &&
      cut_window "$workdir/screen.png" "$workdir/cut.png" &&
      [ "$(convert "$workdir/cut.png" -format '%w %h %[hex:p{0,0}]' info:- 2>>"$tools_log")" = \
        "1 1 ${background#\#}" ]; then
      break
    fi
    sleep 0.2
  done
  # Weston's window gets the X input focus now, before the program starts: weston hands the keys
  # on to the program's window, which its shell focuses when the window appears. A focus change
  # later would take the keyboard focus from the program, and weston may lose the focus-in half of
  # it (it waits for the keymap event that follows, and drops it when that comes in a later read).
  # The focus wait is bounded: --sync alone waits for ever when the focus lands elsewhere.
  timeout 5 xdotool windowfocus --sync "$weston_window" 2>>"$tools_log" ||
    timeout 5 xdotool windowfocus "$weston_window" 2>>"$tools_log"
fi

# Run from the executable's folder, where a program finds the files it reads. On Wayland without
# DISPLAY, so that SDL takes its Wayland driver by itself, and without libdecor: weston offers no
# server-side decorations, so SDL would draw a title bar with a shadow around the window through
# libdecor, colours that the program never drew and a shadow the trim cannot take away.
if [ "$mode" = x11 ]; then
  (cd "$(dirname "$exe")" && exec env -u WAYLAND_DISPLAY "$exe") >"$prog_out" 2>"$prog_err" &
else
  (cd "$(dirname "$exe")" && exec env -u DISPLAY WAYLAND_DISPLAY="$socket" \
    XDG_RUNTIME_DIR="$workdir/runtime" SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=0 "$exe") \
    >"$prog_out" 2>"$prog_err" &
fi
prog_pid=$!

ended_early() {
  kill -0 "$prog_pid" 2>/dev/null && return
  wait "$prog_pid"
  local code=$?
  prog_pid=""
  fail "ended $1 (exit $code): $(cat "$prog_err")"
}

# Takes the screenshot of the program's window into $shot.
take_shot() {
  if [ "$mode" = x11 ]; then
    timeout 10 import -window "$window" "$shot" 2>>"$tools_log"
  else
    timeout 10 import -window "$weston_window" "$workdir/screen.png" 2>>"$tools_log" &&
      cut_window "$workdir/screen.png" "$shot"
  fi
}

if [ "$mode" = x11 ]; then
  window=""
  while [ -z "$window" ]; do
    ended_early "before its window appeared"
    [ $SECONDS -lt $deadline ] || fail "no window captioned \"$caption\" within ${window_timeout}s"
    window="$(timeout 5 xdotool search --onlyvisible --name "^${caption}\$" 2>>"$tools_log" | head -n 1)"
    [ -n "$window" ] || sleep 0.2
  done
else
  # A Wayland window cannot be found by its caption from outside: it is there once the
  # background no longer covers the whole screen. A window that never shows a frame never
  # appears; the checks below then find the background alone, one flat colour.
  while [ $SECONDS -lt $deadline ]; do
    ended_early "before its window appeared"
    take_shot || fail "screenshot failed: $(tail -n 3 "$tools_log")"
    [ "$(convert "$shot" -format '%w %h %[hex:p{0,0}]' info:- 2>>"$tools_log")" = \
      "1 1 ${background#\#}" ] || break
    sleep 0.2
  done
fi

# Why the screenshot does not show what the table says, or nothing when it does.
shot_fault() {
  local histogram colours flat
  histogram="$(convert "$shot" -alpha off -format %c histogram:info:- 2>>"$tools_log")" ||
    { echo "the screenshot cannot be read"; return; }
  colours="$(grep -c . <<<"$histogram")"
  if [ "$colours" -le 1 ]; then
    flat="$(grep -oE '#[0-9A-F]{6}' <<<"$histogram" | head -n 1)"
    if [ "$mode" != x11 ] && [ "$flat" = "$background" ]; then
      echo "the window shows one flat colour (weston's background $flat: no window appeared)"
    else
      echo "the window shows one flat colour ($flat)"
    fi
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
  take_shot || fail "screenshot failed: $(tail -n 3 "$tools_log")"
  fault="$(shot_fault)"
  [ -n "$fault" ] && [ "$attempt" -lt 3 ] || break
  sleep 1
done
[ -z "$fault" ] || fail "$fault (screenshot $shot)"
ended_early "before the end gesture"

if [ "$mode" = wayland-lost ]; then
  # The compositor goes away at once, as in a crash: no goodbye to its clients.
  kill -KILL "$weston_pid"
  wait "$weston_pid" 2>/dev/null
  start_ms=$((${EPOCHREALTIME/[.,]/} / 1000))
  while kill -0 "$prog_pid" 2>/dev/null; do
    [ $((${EPOCHREALTIME/[.,]/} / 1000 - start_ms)) -lt $lost_limit_ms ] ||
      fail "still running $((lost_limit_ms / 1000)) s after weston was killed"
    sleep 0.05
  done
  wait "$prog_pid"
  code=$?
  prog_pid=""
  expected="This program lost its display \"$socket\" and ends."
  [ "$code" -eq 1 ] || fail "exit code $code after weston was killed, not 1: $(cat "$prog_err")"
  [ "$(cat "$prog_err")" = "$expected" ] && [ "$(wc -l <"$prog_err")" -eq 1 ] ||
    fail "its stderr after weston was killed is not the one line '$expected' but: $(cat "$prog_err")"
  echo "smoke $label: ok, ended on the lost display (screenshot $shot)"
  exit 0
fi

# X: no window manager runs here, so the window gets the input focus directly (on Wayland,
# weston's window has it already). Keys are typed through XTEST.
if [ "$mode" = x11 ]; then
  timeout 5 xdotool windowfocus --sync "$window" 2>>"$tools_log" ||
    timeout 5 xdotool windowfocus "$window" 2>>"$tools_log"
fi
case "$gesture" in
  esc) timeout 5 xdotool key Escape ;;
  anykey) timeout 5 xdotool key a ;;
  # Held until the program ends (the server goes with it): a press and release that both arrive
  # while a slow frame is running would never be seen as held.
  esc-held) timeout 5 xdotool keydown Escape ;;
esac 2>>"$tools_log" || fail "could not send the end gesture"

deadline=$((SECONDS + exit_timeout))
while kill -0 "$prog_pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "still running ${exit_timeout}s after the end gesture"
  sleep 0.1
done
wait "$prog_pid"
code=$?
prog_pid=""
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$prog_err")"
echo "smoke $label: ok (screenshot $shot)"
