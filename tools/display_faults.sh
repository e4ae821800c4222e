#!/usr/bin/env bash
# How the programs end when their display is slow, silent or goes away while they start.
#   tools/display_faults.sh <scenario> <build dir> <runs per program> [<results file>]
#   tools/display_faults.sh summary <results file>...
# Scenarios (each run has servers of its own, started here and ended here):
#   latency       an Xvfb behind tests' display_relay with --delay D (each D of FAULTS_DELAYS,
#                 "25 75"): waits for the window (xdotool on the Xvfb's own display, by caption),
#                 focuses it, sends the program's end gesture and waits for its end (60 s a run).
#   silent-relay  an Xvfb behind display_relay --silent-after FAULTS_SILENT_BYTES (45000).
#   xstop         an Xvfb stopped with SIGSTOP at a random 0-150 ms after the program's connection
#                 shows up in /proc/net/unix (the server's side of an accepted connection).
#   wayland-kill, wayland-term
#                 weston (x11 backend, pixman, nested in an Xvfb, private XDG_RUNTIME_DIR) sent
#                 SIGKILL or SIGTERM at a random 0-600 ms after the program started; the program
#                 runs with DISPLAY unset (libdecor left as SDL has it).
#   xterm, xkill  an Xvfb sent SIGTERM or SIGKILL at a random 0.3-1.6 s after the program's
#                 connection shows up.
# Every program runs from its own folder under `timeout` (FAULTS_LIMIT s, 20; latency 60): one
# still running then is a "hang". An outcome is classified by the exit status and stderr only:
#   exit 0 | lost line, exit 1 | cannot-open line, exit 1 (with the reason in brackets) | hang |
#   crash with no line (a signal, empty stderr) | other (the exit status and stderr's first line).
# Each run appends one tab-separated line to the results file (default
# FAULTS_OUT/<scenario>.<label>.tsv): scenario, label, program, run, outcome, exit status,
# ms from start to exit, ms from start to the fault (latency: to the window, -1 when none showed),
# the number of stderr lines, stderr's first line; stderr itself is kept in FAULTS_OUT/runs/.
# "summary" prints per program the outcome counts and the start-to-exit times (median, max).
# FAULTS_JOBS runs go at once (4), FAULTS_PROGRAMS chooses programs (default: all of
# tests/smoke/programs.txt; silent-relay: seven of them; xterm/xkill: the four OpenGL programs),
# FAULTS_RELAY the relay (default <build dir>/tests/display_relay), FAULTS_LABEL names the build
# in the results (default: the worktree's folder name), FAULTS_FIRST_RUN numbers the first run (1:
# rounds added to one results file later go on from there), FAULTS_STACKS (seconds) saves the stacks
# of a program still running that long after its start.
set -uo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
self="$here/tools/$(basename "$0")"
table="$here/tests/smoke/programs.txt"
limit="${FAULTS_LIMIT:-20}"
jobs="${FAULTS_JOBS:-4}"
out="${FAULTS_OUT:-$here/build/display_faults}"
gl_programs="fluid_cube_gl wave_sheet_gl still_water_picture blob_volume_gl"
silent_programs="elastic_pendulum node_link_editor liquid_box fluid_cube_gl wave_sheet_gl still_water_picture blob_volume_gl"

# The reason part of a cannot-open line: what follows the display's name, in brackets or after a
# colon, without the full stop.
reason_of() {
  local rest="${1#This program cannot open the display \"*\"}"
  rest="${rest# }"
  rest="${rest#: }"
  rest="${rest%.}"
  [[ "$rest" != "("*")" ]] || rest="${rest:1:${#rest}-2}"
  echo "$rest"
}
now_ms() { echo $((${EPOCHREALTIME/[.,]/} / 1000)); }
sleep_ms() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }
# A random whole number from $1 to $2.
random_in() { echo $(($1 + (RANDOM * 32768 + RANDOM) % ($2 - $1 + 1))); }

# ---------------------------------------------------------------------------------------------
# The summary: per scenario and build, per program, outcome counts and times.
summarize() {
  cat "$@" | awk -F'\t' '
    function median_max(list,    n, a, i, j, t) {
      n = split(list, a, " ")
      if (n == 0) return "-"
      for (i = 2; i <= n; i++) { t = a[i] + 0; for (j = i - 1; j >= 1 && a[j] + 0 > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return (n % 2 ? a[(n + 1) / 2] : int((a[n / 2] + a[n / 2 + 1]) / 2)) " / " a[n]
    }
    {
      group = $1 " " $2; prog = $3; outcome = $5
      if (outcome ~ /^cannot-open/) {
        reason = $10; sub(/^This program cannot open the display "[^"]*"/, "", reason)
        sub(/^ /, "", reason); sub(/^: /, "", reason); sub(/\.$/, "", reason)
        if (reason ~ /^\(.*\)$/) reason = substr(reason, 2, length(reason) - 2)
        outcome = "cannot-open line, exit 1 (" reason ")"
      }
      if (!(group in seen)) { seen[group] = 1; groups[++ng] = group }
      key = group SUBSEP prog
      if (!(key in runs)) progs[group] = progs[group] " " prog
      runs[key]++; all[group]++
      count[key, outcome]++; total[group, outcome]++
      if (!((group, outcome) in known)) { known[group, outcome] = 1; outcomes[group] = outcomes[group] "\t" outcome }
      times[key] = times[key] " " $7; alltimes[group] = alltimes[group] " " $7
      if ($8 >= 0 && $1 ~ /^latency/) { win[key] = win[key] " " $8; allwin[group] = allwin[group] " " $8; wins[key]++; allwins[group]++ }
      if ($9 > 1) extra[group]++
    }
    END {
      for (g = 1; g <= ng; g++) {
        group = groups[g]
        printf "\n== %s: %d runs\n", group, all[group]
        no = split(substr(outcomes[group], 2), olist, "\t")
        np = split(substr(progs[group], 2), plist, " ")
        for (p = 1; p <= np; p++) {
          key = group SUBSEP plist[p]; line = ""
          for (o = 1; o <= no; o++) if (count[key, olist[o]]) line = line sprintf("  %s: %d", olist[o], count[key, olist[o]])
          if (group ~ /^latency/) line = line sprintf("  | window %d/%d, start to window ms (median / max) %s", wins[key] + 0, runs[key], median_max(win[key]))
          printf "%-20s%s  | start to exit ms (median / max) %s\n", plist[p], line, median_max(times[key])
        }
        printf "ALL:"
        for (o = 1; o <= no; o++) printf "  %s: %d", olist[o], total[group, olist[o]]
        if (group ~ /^latency/) printf "  | window %d/%d, ms %s", allwins[group] + 0, all[group], median_max(allwin[group])
        printf "  | start to exit ms %s", median_max(alltimes[group])
        if (extra[group]) printf "  | runs with more than one stderr line: %d", extra[group]
        printf "\n"
      }
    }'
}

# ---------------------------------------------------------------------------------------------
# One run: the servers, the program, the fault, the outcome line.
one_run() {
  local scenario="$1" build="$2" label="$3" program="$4" run="$5" results="$6" delay="${7:-0}"
  local entry gesture caption exe name
  entry="$(awk -v p="$program" '$1 == p { print; exit }' "$table")"
  read -r _ gesture _ caption <<<"$entry"
  exe="$build/$(awk -v p="$program" '$1 == p { print $2; exit }' "$out/.exes.$label")"
  work="$(mktemp -d)"  # global: the exit trap removes it
  name="$scenario.$label.$program.$run"
  local err="$out/runs/$name.err"
  xvfb_pid="" relay_pid="" weston_pid="" prog_pid=""
  trap 'cleanup_run' EXIT
  cleanup_run() {
    [ -z "$prog_pid" ] || { kill -KILL -- "-$prog_pid" 2>/dev/null; wait "$prog_pid" 2>/dev/null; }
    [ -z "$relay_pid" ] || { kill -KILL "$relay_pid" 2>/dev/null; wait "$relay_pid" 2>/dev/null; }
    [ -z "$weston_pid" ] || { kill -KILL -- "-$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; }
    if [ -n "$xvfb_pid" ]; then
      kill -KILL "$xvfb_pid" 2>/dev/null
      kill -CONT "$xvfb_pid" 2>/dev/null
      wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
  }
  setup_fail() {
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$scenario" "$label" "$program" "$run" \
      "setup failed" -1 -1 -1 0 "$1" >>"$results"
    exit 0
  }

  # The X server: its own display number, chosen by itself.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  local t0=$SECONDS xnum
  until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || setup_fail "Xvfb did not start"
    [ $((SECONDS - t0)) -lt 20 ] || setup_fail "Xvfb gave no display"
    sleep 0.05
  done
  xnum="$(tr -d '[:space:]' <"$work/display")"

  local relay_args=()
  case "$scenario" in
    latency*) relay_args=(--delay "$delay") ;;
    silent-relay) relay_args=(--silent-after "${FAULTS_SILENT_BYTES:-45000}") ;;
  esac
  local display=":$xnum"
  if [ ${#relay_args[@]} -gt 0 ]; then
    "$relay" --to "/tmp/.X11-unix/X$xnum" "${relay_args[@]}" >"$work/relay.out" 2>"$work/relay.err" &
    relay_pid=$!
    t0=$SECONDS
    until [ -s "$work/relay.out" ]; do
      kill -0 "$relay_pid" 2>/dev/null || setup_fail "relay did not start: $(head -n 1 "$work/relay.err")"
      [ $((SECONDS - t0)) -lt 10 ] || setup_fail "relay gave no display"
      sleep 0.05
    done
    display="127.0.0.1:$(head -n 1 "$work/relay.out" | tr -d '[:space:]')"
  fi

  local socket=wayland-faults
  if [[ "$scenario" == wayland-* ]]; then
    mkdir -m 700 "$work/runtime"
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n' >"$work/weston.ini"
    DISPLAY=":$xnum" XDG_RUNTIME_DIR="$work/runtime" setsid weston --backend=x11-backend.so \
      --use-pixman --width=1280 --height=1024 --socket="$socket" --config="$work/weston.ini" \
      --idle-time=0 </dev/null >"$work/weston.log" 2>&1 &
    weston_pid=$!
    t0=$SECONDS
    until [ -S "$work/runtime/$socket" ] &&
      [ -n "$(DISPLAY=":$xnum" timeout 5 xdotool search --class '^Weston Compositor$' 2>/dev/null)" ]; do
      kill -0 "$weston_pid" 2>/dev/null || setup_fail "weston did not start: $(tail -n 1 "$work/weston.log")"
      [ $((SECONDS - t0)) -lt 20 ] || setup_fail "weston did not come up"
      sleep 0.1
    done
    sleep 0.3  # its shell client connects and sets up
  fi

  # The program, from its own folder, bounded by timeout (its own process group).
  local run_limit="$limit"
  [[ "$scenario" != latency* ]] || run_limit=60
  local start
  start="$(now_ms)"
  if [[ "$scenario" == wayland-* ]]; then
    (cd "$(dirname "$exe")" && exec env -u DISPLAY WAYLAND_DISPLAY="$socket" \
      XDG_RUNTIME_DIR="$work/runtime" timeout -k 2 "$run_limit" "$exe") >/dev/null 2>"$err" &
  else
    (cd "$(dirname "$exe")" && exec env -u WAYLAND_DISPLAY DISPLAY="$display" \
      timeout -k 2 "$run_limit" "$exe") >/dev/null 2>"$err" &
  fi
  prog_pid=$!
  local deadline=$((start + run_limit * 1000 + 3000))

  # The program's connection to the X server: the server's side of it is listed in
  # /proc/net/unix under the server's socket name, connected (state 03).
  connected() {
    awk -v p="/tmp/.X11-unix/X$xnum" '$6 == "03" && ($8 == p || $8 == "@" p) { found = 1 } END { exit !found }' /proc/net/unix
  }
  wait_connected() {
    while ! connected; do
      kill -0 "$prog_pid" 2>/dev/null || return 1
      [ "$(now_ms)" -lt "$deadline" ] || return 1
      sleep 0.005
    done
  }

  local fault_ms=-1
  case "$scenario" in
    latency*)
      local window="" now
      while [ -z "$window" ] && kill -0 "$prog_pid" 2>/dev/null && [ "$(now_ms)" -lt "$deadline" ]; do
        window="$(DISPLAY=":$xnum" timeout 5 xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1)"
        [ -n "$window" ] || sleep 0.1
      done
      if [ -n "$window" ]; then
        fault_ms=$(($(now_ms) - start))
        DISPLAY=":$xnum" timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null ||
          DISPLAY=":$xnum" timeout 5 xdotool windowfocus "$window" 2>/dev/null
        case "$gesture" in
          esc) DISPLAY=":$xnum" timeout 5 xdotool key Escape ;;
          anykey) DISPLAY=":$xnum" timeout 5 xdotool key a ;;
          esc-held) DISPLAY=":$xnum" timeout 5 xdotool keydown Escape ;;
        esac 2>/dev/null
      fi
      ;;
    silent-relay) ;;
    xstop)
      if wait_connected; then
        sleep_ms "$(random_in 0 150)"
        fault_ms=$(($(now_ms) - start))
        kill -STOP "$xvfb_pid"
      fi
      ;;
    xterm | xkill)
      if wait_connected; then
        sleep_ms "$(random_in 300 1600)"
        fault_ms=$(($(now_ms) - start))
        if [ "$scenario" = xterm ]; then kill -TERM "$xvfb_pid"; else kill -KILL "$xvfb_pid"; fi
      fi
      ;;
    wayland-kill | wayland-term)
      sleep_ms "$(random_in 0 600)"
      fault_ms=$(($(now_ms) - start))
      if [ "$scenario" = wayland-kill ]; then kill -KILL "$weston_pid"; else kill -TERM "$weston_pid"; fi
      ;;
  esac

  # Its end: timeout itself bounds the run; the loop notes the moment of the end.
  # With FAULTS_STACKS set, a program still running FAULTS_STACKS s after its start has its threads'
  # stacks saved by gdb next to its stderr (.stack), to show where it waits.
  local stacks_at=-1
  [ -z "${FAULTS_STACKS:-}" ] || stacks_at=$((start + FAULTS_STACKS * 1000))
  while kill -0 "$prog_pid" 2>/dev/null && [ "$(now_ms)" -lt "$deadline" ]; do
    if [ "$stacks_at" -ge 0 ] && [ "$(now_ms)" -ge "$stacks_at" ]; then
      stacks_at=-1
      local child
      child="$(pgrep -P "$prog_pid" | head -n 1)"
      [ -z "$child" ] || timeout 5 gdb -p "$child" -batch -nx -ex 'thread apply all bt' \
        >"$out/runs/$name.stack" 2>&1 </dev/null
    fi
    sleep 0.01
  done
  local end code
  end="$(now_ms)"
  wait "$prog_pid"
  code=$?
  prog_pid=""
  local first lines outcome
  first="$(head -n 1 "$err" | tr '\t' ' ')"
  lines="$(wc -l <"$err")"
  if [ "$code" -eq 124 ] || { [ "$code" -eq 137 ] && [ $((end - start)) -ge $((run_limit * 1000)) ]; }; then
    outcome="hang"
  elif [ "$code" -eq 0 ]; then
    outcome="exit 0"
  elif [ "$code" -eq 1 ] && [[ "$first" == "This program lost its display "*" and ends." ]]; then
    outcome="lost line, exit 1"
  elif [ "$code" -eq 1 ] && [[ "$first" == "This program cannot open the display "* ]]; then
    outcome="cannot-open line, exit 1 ($(reason_of "$first"))"
  elif [ "$code" -gt 128 ] && [ ! -s "$err" ]; then
    outcome="crash with no line (exit $code)"
  else
    outcome="other (exit $code: ${first:-no stderr})"
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$scenario" "$label" "$program" "$run" \
    "$outcome" "$code" $((end - start)) "$fault_ms" "$lines" "$first" >>"$results"
}

# ---------------------------------------------------------------------------------------------
case "${1:-}" in
  summary)
    shift
    summarize "$@"
    exit 0
    ;;
  --one)
    shift
    relay="$FAULTS_RELAY_PATH"
    one_run "$@"
    exit 0
    ;;
esac

scenario="${1:?scenario}"
build="$(cd "${2:?build dir}" && pwd)" || exit 1
runs="${3:?runs per program}"
label="${FAULTS_LABEL:-$(basename "$(cd "$build/../.." && pwd)")}"
case "$scenario" in
  latency | silent-relay | xstop | wayland-kill | wayland-term | xterm | xkill) ;;
  *) echo "display_faults: unknown scenario $scenario" >&2; exit 1 ;;
esac
case "$scenario" in
  silent-relay) programs="${FAULTS_PROGRAMS:-$silent_programs}" ;;
  xterm | xkill) programs="${FAULTS_PROGRAMS:-$gl_programs}" ;;
  *) programs="${FAULTS_PROGRAMS:-$(awk '$1 !~ /^#/ && NF { print $1 }' "$table")}" ;;
esac
relay="${FAULTS_RELAY:-$build/tests/display_relay}"
if [ "$scenario" = latency ] || [ "$scenario" = silent-relay ]; then
  [ -x "$relay" ] || { echo "display_faults: no relay at $relay (FAULTS_RELAY)" >&2; exit 1; }
fi
mkdir -p "$out/runs"
results="${4:-$out/$scenario.$label.tsv}"
# The executables' places under the build, found once.
: >"$out/.exes.$label"
for p in $programs; do
  exe="$(cd "$build" && find . -maxdepth 3 -type f -name "$p" -perm -u+x -print -quit)"
  [ -n "$exe" ] || { echo "display_faults: $p not found under $build" >&2; exit 1; }
  echo "$p ${exe#./}" >>"$out/.exes.$label"
done

{
  first="${FAULTS_FIRST_RUN:-1}"
  for r in $(seq "$first" $((first + runs - 1))); do
    for p in $programs; do
      if [ "$scenario" = latency ]; then
        for d in ${FAULTS_DELAYS:-25 75}; do echo "latency$d $build $label $p $r $results $d"; done
      else
        echo "$scenario $build $label $p $r $results"
      fi
    done
  done
} | FAULTS_RELAY_PATH="$relay" xargs -P "$jobs" -L 1 "$self" --one
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
summarize "$results"
