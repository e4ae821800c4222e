#!/usr/bin/env bash
# Window smoke run of one built program on a real display:
#   tools/smoke.sh [--wayland | --relay <ms>] [--lost kill | --lost term] <build dir> <program> [<gesture>]
# Starts its own Xvfb (display number chosen by the server itself, so runs may go in parallel) and
# runs the program in an X window there. With --wayland, a weston inside that Xvfb is the display
# instead, and the program is a Wayland client of it (DISPLAY unset, WAYLAND_DISPLAY set), with
# SDL's defaults: libdecor draws a title bar and a shadow around the window, as on a user's weston.
# With --relay <ms>, the program reaches the Xvfb through tests/display_relay, which delays every
# byte by <ms> each way (a display across a network); the X tools here still use the Xvfb directly.
# The run waits for the program's window, saves a screenshot of it (the program's own pixels only)
# to <out>/<name>.png and requires it to show what the table says the program draws (never one flat
# colour: a window whose frames never reach the screen stays black, or on Wayland never appears at
# all), then sends the end gesture and requires exit code 0.
# With --lost, the display server goes away under the running program instead of the gesture
# (weston on Wayland, the Xvfb otherwise), killed (kill: SIGKILL, as in a crash) or ended (term:
# SIGTERM, as when the session closes), and the program must end with exit code 1 and, as its whole
# stderr, the one line saying it lost its display.
# Gestures: esc (Esc typed), anykey (a letter typed), esc-held (Esc held down until the program
# ends). The gesture, when not given, what the screenshot shows, the window's content size and the
# caption come from tests/smoke/programs.txt.
#
# Every wait follows progress: it ends as soon as what it waits for is there (the server's display
# number, weston's socket, a client that weston answers, weston's bare screen, the window, its first
# frame, the program's end), and each has a limit of its own that only a hang reaches:
# SMOKE_WAIT_LIMIT seconds (120) for each of them, SMOKE_LOST_LIMIT (25) for the end after the
# display went away (far above the 3 s a program promises, and below ten times that, so a program
# that ends that late fails). SMOKE_WINDOW_LIMIT and SMOKE_FRAME_LIMIT (both SMOKE_WAIT_LIMIT) are
# the waits for the window and for its first frame alone. A failing run names the wait that ran
# out, and always shows the program's exit code (or that it still ran) and its stderr.
# SMOKE_SHOWS (instead of the table's #RRGGBB or colours>=N), SMOKE_OUT (the folder for the
# screenshot and the logs, <build dir>/smoke).
# The program's stdout and stderr go to <out>/<name>.out and <name>.err, and nothing else writes
# there: the servers, the relay and the X tools write to <name>.xvfb.log, <name>.weston.log,
# <name>.relay.log and <name>.tools.log.
# At most 8 waits of SMOKE_WAIT_LIMIT, the screenshots' and tools' own limits of 30 s and the
# clean-up: the CTest time limit (1500 s) stays above all of them, so a failing run always ends here
# with its message and takes its servers and program with it.
set -uo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
table="$here/tests/smoke/programs.txt"
display=x11
relay_ms=""
lost=""
while [ $# -gt 0 ]; do
  case "$1" in
    --wayland) display=wayland; shift ;;
    --relay) display=relay; relay_ms="${2:-}"; shift 2 || shift ;;
    --lost) lost="${2:-}"; shift 2 || shift ;;
    --*) echo "smoke: unknown option $1" >&2; exit 1 ;;
    *) break ;;
  esac
done
case "$lost" in
  "" | kill | term) ;;
  *) echo "smoke: --lost takes kill or term, not \"$lost\"" >&2; exit 1 ;;
esac
if [ "$display" = relay ]; then
  [[ "$relay_ms" =~ ^[0-9]+$ ]] || { echo "smoke: --relay takes a delay in ms, not \"$relay_ms\"" >&2; exit 1; }
  [ -z "$lost" ] || { echo "smoke: --lost and --relay do not go together" >&2; exit 1; }
fi
build="${1:?build dir}"
program="${2:?program name}"
gesture="${3:-}"
wait_limit="${SMOKE_WAIT_LIMIT:-120}"
window_limit="${SMOKE_WINDOW_LIMIT:-$wait_limit}"
frame_limit="${SMOKE_FRAME_LIMIT:-$wait_limit}"
lost_limit="${SMOKE_LOST_LIMIT:-25}"
case "$display" in
  x11) label="$program" ;;
  wayland) label="$program on Wayland" ;;
  relay) label="$program through a ${relay_ms} ms relay" ;;
esac
[ -z "$lost" ] || label="$label, display lost ($lost)"

xvfb_pid=""
weston_pid=""
relay_pid=""
prog_pid=""
prog_code=""
prog_err=/dev/null

# What the program did, for every failure: its exit code, or that it still runs, and its stderr.
program_report() {
  if [ -n "$prog_pid" ]; then
    if kill -0 "$prog_pid" 2>/dev/null; then
      echo "  the program was still running; its stderr so far:"
    else
      wait "$prog_pid"
      prog_code=$?
      prog_pid=""
    fi
  fi
  if [ -n "$prog_code" ]; then
    echo "  the program had ended with exit code $prog_code; its stderr:"
  elif [ -z "$prog_pid" ]; then
    echo "  the program had not been started"
    return
  fi
  if [ -s "$prog_err" ]; then sed 's/^/  | /' "$prog_err"; else echo "  | (nothing)"; fi
}
fail() {
  echo "smoke $label: $*" >&2
  program_report >&2
  exit 1
}

entry="$(awk -v p="$program" '$1 == p && $1 !~ /^#/ { print; exit }' "$table")"
[ -n "$entry" ] || fail "not listed in $table"
read -r _ table_gesture shows size caption <<<"$entry"
gesture="${gesture:-$table_gesture}"
shows="${SMOKE_SHOWS:-$shows}"
[ -n "$caption" ] || fail "no caption in $table"
[[ "$size" =~ ^([0-9]+)x([0-9]+)$ ]] || fail "\"$size\" is not a content size WxH in $table"
content_w="${BASH_REMATCH[1]}"
content_h="${BASH_REMATCH[2]}"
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
relay_exe="$build/tests/display_relay"
[ "$display" != relay ] || [ -x "$relay_exe" ] || fail "$relay_exe is not built"
out="${SMOKE_OUT:-$build/smoke}"
mkdir -p "$out" || fail "cannot make $out"
# Runs of one program in different modes may go in parallel: each mode has files of its own.
name="$program"
[ "$display" = x11 ] || name="$name.$display$relay_ms"
[ -z "$lost" ] || name="$name.lost-$lost"
shot="$out/$name.png"
screen="$out/$name.screen.png"  # on Wayland, all of weston's output, the cut's source
prog_out="$out/$name.out"
xvfb_log="$out/$name.xvfb.log"
weston_log="$out/$name.weston.log"
relay_log="$out/$name.relay.log"
tools_log="$out/$name.tools.log"
: >"$tools_log"
rm -f "$weston_log" "$relay_log" "$shot" "$screen"

# The screen, and on Wayland weston's output window, which covers all of it.
screen_w=1280
screen_h=1024
# Weston's desktop shell paints this behind every window: a colour no program draws, so that
# trimming it away leaves the program's window alone (with libdecor's frame around it).
background="#2B0A3D"
socket="wayland-smoke"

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
  [ -z "$relay_pid" ] || stop "$relay_pid" "$relay_pid"
  # Weston leads a process group of its own, with the shell clients it starts.
  [ -z "$weston_pid" ] || stop "$weston_pid" "-$weston_pid"
  [ -z "$xvfb_pid" ] || stop "$xvfb_pid" "$xvfb_pid"
  rm -rf "$workdir"
}
trap cleanup EXIT

poll_pause=0.1
now_ms() { echo $((${EPOCHREALTIME/[.,]/} / 1000)); }
run_start_ms="$(now_ms)"
# The time each wait took goes to the tools' log, for a slow run to be read afterwards.
note() { echo "smoke: $(($(now_ms) - run_start_ms)) ms: $*" >>"$tools_log"; }

# wait_for <what> <limit s> <check...>: runs the check until it succeeds, with a short pause
# between tries; fails naming the wait when its limit passes first. A server or the program that
# ends meanwhile ends the wait too (the check may itself fail the run on that).
wait_for() {
  local what="$1" limit="$2"
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "the wait for $what ran out (${limit} s)"
    sleep "$poll_pause"
  done
  note "$what: there"
}

# The server writes the display number it picked once it accepts connections. -noreset: the X tools
# connect and leave before the program (or weston) is connected, and the reset the server goes
# through when its last client leaves can turn away a connection that comes meanwhile ("x11 not
# available", seen under load).
Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp -noreset \
  3>"$workdir/display" 2>"$xvfb_log" &
xvfb_pid=$!
xvfb_up() {
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$xvfb_log")"
  [ -s "$workdir/display" ]
}
wait_for "Xvfb's display number" "$wait_limit" xvfb_up
display_number="$(tr -d '[:space:]' <"$workdir/display")"
export DISPLAY=":$display_number"
unset SDL_VIDEODRIVER

# Trim box of a screenshot of weston's output ("W H X Y"): the part that is not the background.
# Weston draws its cursor where the X pointer is, which is parked in the bottom right corner
# (below): the corner is painted over first (8 x 8 pixels, of which a window seldom has any).
# A bare screen gives "0 0 ...".
trim_box() {
  convert -quiet "$1" -alpha off +antialias -fill "$background" \
    -draw "rectangle $((screen_w - 8)),$((screen_h - 8)) $((screen_w - 1)),$((screen_h - 1))" \
    -format '%@' info:- 2>>"$tools_log" | tr 'x+' '  '
}

# The program's own pixels in a screenshot of weston's output: the trim box holds the window with
# libdecor's frame, a shadow of the same width on the left, right and bottom and, above the
# content, the title bar and the shadow's top. The content (of the size the table gives) is
# centred across and sits on the bottom shadow. Fails when the trim box cannot hold the content:
# no window, or one not yet whole on the screen.
cut_content() {
  local box w h x y side
  box="$(trim_box "$1")" || return 1
  read -r w h x y <<<"$box"
  [ -n "$y" ] && [ "$w" -ge "$content_w" ] && [ "$h" -ge "$content_h" ] &&
    [ $(((w - content_w) % 2)) -eq 0 ] || return 1
  side=$(((w - content_w) / 2))
  [ $((h - content_h - side)) -ge 0 ] || return 1
  convert -quiet "$1" -alpha off \
    -crop "${content_w}x${content_h}+$((x + side))+$((y + h - side - content_h))" +repage \
    "$2" 2>>"$tools_log"
}

weston_window=""
if [ "$display" = wayland ]; then
  cat >"$workdir/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff${background#\#}
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
EOF
  mkdir -m 700 "$workdir/runtime" || fail "cannot make weston's runtime folder"
  # Weston's pointer starts where the X pointer is when its window appears, and its shell draws a
  # cursor there: in the corner that the cut paints over.
  timeout 30 xdotool mousemove $((screen_w - 1)) $((screen_h - 1)) 2>>"$tools_log" ||
    fail "could not move the X pointer"
  # setsid: weston and the clients it starts form a process group that cleanup ends as a whole.
  XDG_RUNTIME_DIR="$workdir/runtime" setsid weston --backend=x11-backend.so --use-pixman \
    --width="$screen_w" --height="$screen_h" --socket="$socket" --config="$workdir/weston.ini" \
    --idle-time=0 </dev/null >"$weston_log" 2>&1 &
  weston_pid=$!
  weston_alive() {
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start: $(tail -n 5 "$weston_log")"
  }
  weston_socket() { weston_alive && [ -S "$workdir/runtime/$socket" ]; }
  wait_for "weston's socket" "$wait_limit" weston_socket
  weston_answers() {
    weston_alive &&
      XDG_RUNTIME_DIR="$workdir/runtime" WAYLAND_DISPLAY="$socket" timeout 30 weston-info \
        >/dev/null 2>>"$tools_log"
  }
  wait_for "weston to answer a client" "$wait_limit" weston_answers
  # Up once its output window is there and shows nothing but the background (and the cursor in
  # the corner): the desktop shell has painted it, and a window that appears now stands out.
  weston_bare() {
    weston_alive
    [ -n "$weston_window" ] ||
      weston_window="$(timeout 30 xdotool search --class '^Weston Compositor$' 2>>"$tools_log" | head -n 1)"
    [ -n "$weston_window" ] &&
      timeout 30 import -window "$weston_window" "$workdir/screen.png" 2>>"$tools_log" &&
      [ "$(convert "$workdir/screen.png" -format '%[hex:p{0,0}]' info:- 2>>"$tools_log")" = \
        "${background#\#}" ] &&
      [ "$(trim_box "$workdir/screen.png" | cut -d ' ' -f 1-2)" = "0 0" ]
  }
  wait_for "weston's bare screen (its background, the cursor in the corner)" "$wait_limit" weston_bare
  # Weston's window gets the X input focus now, before the program starts: weston hands the keys
  # on to the program's window, which its shell focuses when the window appears. A focus change
  # later would take the keyboard focus from the program, and weston may lose the focus-in half of
  # it (it waits for the keymap event that follows, and drops it when that comes in a later read).
  # The focus wait is bounded: --sync alone waits for ever when the focus lands elsewhere.
  timeout 30 xdotool windowfocus --sync "$weston_window" 2>>"$tools_log" ||
    timeout 30 xdotool windowfocus "$weston_window" 2>>"$tools_log"
fi

program_display="$DISPLAY"
if [ "$display" = relay ]; then
  "$relay_exe" --to "/tmp/.X11-unix/X$display_number" --delay "$relay_ms" \
    >"$workdir/relay" 2>"$relay_log" &
  relay_pid=$!
  relay_up() {
    kill -0 "$relay_pid" 2>/dev/null || fail "the relay did not start: $(cat "$relay_log")"
    [ -n "$(head -n 1 "$workdir/relay")" ]
  }
  wait_for "the relay's display number" "$wait_limit" relay_up
  program_display="127.0.0.1:$(head -n 1 "$workdir/relay" | tr -d '[:space:]')"
fi

# Run from the executable's folder, where a program finds the files it reads. On Wayland without
# DISPLAY, so that SDL takes its Wayland driver by itself.
start_ms="$(now_ms)"
if [ "$display" = wayland ]; then
  (cd "$(dirname "$exe")" && exec env -u DISPLAY WAYLAND_DISPLAY="$socket" \
    XDG_RUNTIME_DIR="$workdir/runtime" "$exe") >"$prog_out" 2>"$out/$name.err" &
else
  (cd "$(dirname "$exe")" && exec env -u WAYLAND_DISPLAY DISPLAY="$program_display" "$exe") \
    >"$prog_out" 2>"$out/$name.err" &
fi
prog_pid=$!
prog_err="$out/$name.err"

ended_early() {
  kill -0 "$prog_pid" 2>/dev/null && return
  fail "the program ended $1"
}

# Takes the screenshot of the program's window into $shot; on Wayland fails while the window is
# not whole on the screen.
take_shot() {
  if [ "$display" = wayland ]; then
    timeout 30 import -window "$weston_window" "$screen" 2>>"$tools_log" &&
      cut_content "$screen" "$shot"
  else
    timeout 30 import -window "$window" "$shot" 2>>"$tools_log"
  fi
}

# The window: on X found by its caption, on Wayland (where a window cannot be found from outside)
# once the screen holds something of the content's size besides the background. A Wayland window
# that never shows a frame never appears: when this wait runs out there, the screenshot is the
# bare background, one flat colour.
window=""
window_shown() {
  ended_early "before its window appeared"
  if [ "$display" = wayland ]; then
    take_shot
  else
    window="$(timeout 30 xdotool search --onlyvisible --name "^${caption}\$" 2>>"$tools_log" | head -n 1)"
    [ -n "$window" ]
  fi
}
no_window=""
window_deadline=$((SECONDS + window_limit))
until window_shown; do
  if [ $SECONDS -ge $window_deadline ]; then
    [ "$display" = wayland ] ||
      fail "the wait for the window captioned \"$caption\" ran out (${window_limit} s)"
    no_window=1
    convert -size 1x1 "xc:$background" "$shot" 2>>"$tools_log"
    break
  fi
  sleep 0.1
done
window_ms=$(($(now_ms) - start_ms))
note "the window: there after ${window_ms} ms"

# Sets fault to why the screenshot does not show what the table says (empty when it does), and
# colours to the number of colours in it.
fault=""
colours=0
inspect_shot() {
  local histogram flat
  fault=""
  colours=0
  histogram="$(convert "$shot" -alpha off -format %c histogram:info:- 2>>"$tools_log")" ||
    { fault="the screenshot cannot be read"; return; }
  colours="$(grep -c . <<<"$histogram")"
  if [ "$colours" -le 1 ]; then
    flat="$(grep -oE '#[0-9A-F]{6}' <<<"$histogram" | head -n 1)"
    if [ -n "$no_window" ]; then
      fault="the window shows one flat colour (weston's background $flat: no window appeared;"
      fault+=" the wait for the window ran out (${window_limit} s))"
    else
      fault="the window shows one flat colour ($flat: no frame reached it; the wait for its"
      fault+=" first frame ran out (${frame_limit} s))"
    fi
  elif [ "${shows:0:1}" = "#" ]; then
    grep -qE "[[:space:]]$shows([[:space:]]|\$)" <<<"$histogram" ||
      fault="no pixel of $shows in the window ($colours colours)"
  elif [ "$colours" -lt "${shows#colours>=}" ]; then
    fault="the window shows $colours colours, fewer than ${shows#colours>=}"
  fi
}

# The first frame: the window shows more than one colour. Then what the table asks for, in that
# screenshot or (for a frame caught early) one of the next three, a second apart.
if [ -n "$no_window" ]; then
  inspect_shot
else
  frame_shown() {
    ended_early "before its first frame reached the window"
    take_shot && inspect_shot && [ "$colours" -gt 1 ]
  }
  frame_deadline=$((SECONDS + frame_limit))
  until frame_shown; do
    [ $SECONDS -lt $frame_deadline ] || break
    sleep 0.1
  done
  [ -s "$shot" ] || fail "no screenshot could be taken: $(tail -n 3 "$tools_log")"
  for _ in 1 2 3; do
    [ -n "$fault" ] && [ "$colours" -gt 1 ] || break
    sleep 1
    ended_early "before the end gesture"
    take_shot || fail "screenshot failed: $(tail -n 3 "$tools_log")"
    inspect_shot
  done
fi
note "the first frame: checked"
[ -z "$fault" ] || fail "$fault (screenshot $shot)"
ended_early "before the end gesture"

if [ -n "$lost" ]; then
  signal=KILL
  [ "$lost" = kill ] || signal=TERM
  if [ "$display" = wayland ]; then
    server_pid="$weston_pid"
    server="weston"
    lost_name="$socket"
  else
    server_pid="$xvfb_pid"
    server="the Xvfb"
    lost_name="$DISPLAY"
  fi
  kill "-$signal" "$server_pid"
  lost_ms="$(now_ms)"
  program_gone() { ! kill -0 "$prog_pid" 2>/dev/null; }
  poll_pause=0.02  # the time to the end is reported, to a few tens of ms
  wait_for "the program's end after $server got SIG$signal" "$lost_limit" program_gone
  end_ms=$(($(now_ms) - lost_ms))
  wait "$prog_pid"
  prog_code=$?
  prog_pid=""
  expected="This program lost its display \"$lost_name\" and ends."
  [ "$prog_code" -eq 1 ] || fail "exit code $prog_code after $server got SIG$signal, not 1"
  [ "$(cat "$prog_err")" = "$expected" ] && [ "$(wc -l <"$prog_err")" -eq 1 ] ||
    fail "its stderr after $server got SIG$signal is not the one line '$expected'"
  echo "smoke $label: ok, ended on the lost display ${end_ms} ms after SIG$signal (window after ${window_ms} ms, screenshot $shot)"
  exit 0
fi

# X: no window manager runs here, so the window gets the input focus directly (on Wayland,
# weston's window has it already). Keys are typed through XTEST.
if [ "$display" != wayland ]; then
  timeout 30 xdotool windowfocus --sync "$window" 2>>"$tools_log" ||
    timeout 30 xdotool windowfocus "$window" 2>>"$tools_log"
fi
case "$gesture" in
  esc) timeout 30 xdotool key Escape ;;
  anykey) timeout 30 xdotool key a ;;
  # Held until the program ends (the server goes with it): a press and release that both arrive
  # while a slow frame is running would never be seen as held.
  esc-held) timeout 30 xdotool keydown Escape ;;
esac 2>>"$tools_log" || fail "could not send the end gesture"

program_gone() { ! kill -0 "$prog_pid" 2>/dev/null; }
wait_for "the program's end after the end gesture ($gesture)" "$wait_limit" program_gone
wait "$prog_pid"
prog_code=$?
prog_pid=""
[ "$prog_code" -eq 0 ] || fail "exit code $prog_code after the end gesture"
echo "smoke $label: ok (window after ${window_ms} ms, screenshot $shot)"
