#!/usr/bin/env bash
# What showing pages costs a program on X11 and on Wayland, side by side:
#   tools/page_cpu.sh <build dir> [<program>...]
# Runs each page program (all of them when none is named) twice at once: in an X window of an
# Xvfb, and as a native Wayland client of a weston nested in a second Xvfb (libdecor's title bar
# left on, as on a desktop). After a start-up settle it reads the CPU time (utime + stime from
# /proc/<pid>/stat) of each program process, and of the two display servers, over a few
# intervals, and prints per program the median share of one core in each, their ratio and the
# servers' shares. The machine may be busy with other work: both runs of a program share it alike,
# so the ratio is the figure to compare.
# PAGE_CPU_SETTLE (seconds after start, 3), PAGE_CPU_INTERVAL (seconds, 2), PAGE_CPU_SAMPLES (3).
set -uo pipefail

build="${1:?build dir}"
shift
build="$(cd "$build" && pwd)" || exit 1
here="$(cd "$(dirname "$0")/.." && pwd)"
settle="${PAGE_CPU_SETTLE:-3}"
interval="${PAGE_CPU_INTERVAL:-2}"
samples="${PAGE_CPU_SAMPLES:-3}"
ticks="$(getconf CLK_TCK)"

if [ $# -gt 0 ]; then
  programs=("$@")
else
  # Every program of the smoke table but the OpenGL ones (they present with a buffer swap).
  mapfile -t programs < <(awk '!/^#/ && NF && $1 !~ /_gl$/ && $1 != "still_water_picture" { print $1 }' \
    "$here/tests/smoke/programs.txt")
fi

workdir="$(mktemp -d)"
pids=()  # the servers (weston as its process group)
x_pid=""
wl_pid=""
cleanup() {
  for pid in $x_pid $wl_pid "${pids[@]}"; do kill -KILL -- "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# Starts an Xvfb on a display number of its own choosing: sets server_pid and server_display.
start_xvfb() {
  local file="$workdir/display.$1"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$file" >/dev/null 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.1; done
  [ -s "$file" ] || { echo "page_cpu: Xvfb did not start" >&2; exit 1; }
  server_display=":$(tr -d '[:space:]' <"$file")"
}

start_xvfb x
x_server=$server_pid
x_display=$server_display
start_xvfb wl
wl_display=$server_display
mkdir -m 700 "$workdir/runtime"
cat >"$workdir/weston.ini" <<EOF
[core]
idle-time=0
[shell]
panel-position=none
locking=false
EOF
DISPLAY="$wl_display" XDG_RUNTIME_DIR="$workdir/runtime" setsid weston --backend=x11-backend.so \
  --use-pixman --width=1280 --height=1024 --socket=wayland-cpu --config="$workdir/weston.ini" \
  --idle-time=0 </dev/null >"$workdir/weston.log" 2>&1 &
weston=$!
pids+=("-$weston")
for _ in $(seq 100); do [ -S "$workdir/runtime/wayland-cpu" ] && break; sleep 0.1; done
[ -S "$workdir/runtime/wayland-cpu" ] || { echo "page_cpu: weston did not start" >&2; exit 1; }
sleep 1

# CPU ticks (user + system) a process has used so far. The fields after the command name start at
# field 3, so utime and stime (fields 14 and 15) are the 12th and 13th there.
cpu_ticks() {
  local stat rest
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || { echo -1; return; }
  rest="${stat##*) }"
  awk '{ print $12 + $13 }' <<<"$rest"
}
median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-20s %8s %8s %7s %8s %8s\n' program x11% wayland% ratio xvfb% weston%
for program in "${programs[@]}"; do
  exe="$build/$program"
  [ -x "$exe" ] || { echo "page_cpu: no executable $exe" >&2; continue; }
  (cd "$build" && exec env -u WAYLAND_DISPLAY DISPLAY="$x_display" "$exe") \
    >"$workdir/$program.x11.out" 2>&1 &
  x_pid=$!
  (cd "$build" && exec env -u DISPLAY WAYLAND_DISPLAY=wayland-cpu \
    XDG_RUNTIME_DIR="$workdir/runtime" "$exe") >"$workdir/$program.wl.out" 2>&1 &
  wl_pid=$!
  sleep "$settle"
  x_shares=() wl_shares=() xs_shares=() ws_shares=()
  for _ in $(seq "$samples"); do
    a0="$(cpu_ticks $x_pid)" b0="$(cpu_ticks $wl_pid)"
    c0="$(cpu_ticks $x_server)" d0="$(cpu_ticks $weston)"
    t0="$EPOCHREALTIME"
    sleep "$interval"
    a1="$(cpu_ticks $x_pid)" b1="$(cpu_ticks $wl_pid)"
    c1="$(cpu_ticks $x_server)" d1="$(cpu_ticks $weston)"
    t1="$EPOCHREALTIME"
    share() { awk -v a="$1" -v b="$2" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
      'BEGIN { if (a < 0 || b < 0) print "nan"; else printf "%.1f", 100 * (b - a) / hz / (t1 - t0) }'; }
    x_shares+=("$(share "$a0" "$a1")")
    wl_shares+=("$(share "$b0" "$b1")")
    xs_shares+=("$(share "$c0" "$c1")")
    ws_shares+=("$(share "$d0" "$d1")")
  done
  x="$(echo "${x_shares[*]}" | median)"
  wl="$(echo "${wl_shares[*]}" | median)"
  note=""
  kill -0 $x_pid 2>/dev/null || note+=" (the X11 run ended early: $(tail -n 1 "$workdir/$program.x11.out"))"
  kill -0 $wl_pid 2>/dev/null || note+=" (the Wayland run ended early: $(tail -n 1 "$workdir/$program.wl.out"))"
  printf '%-20s %8s %8s %7s %8s %8s%s\n' "$program" "$x" "$wl" \
    "$(awk -v x="$x" -v w="$wl" 'BEGIN { if (x > 0) printf "%.2f", w / x; else print "-" }')" \
    "$(echo "${xs_shares[*]}" | median)" "$(echo "${ws_shares[*]}" | median)" "$note"
  kill -KILL $x_pid $wl_pid 2>/dev/null
  wait $x_pid $wl_pid 2>/dev/null
done
