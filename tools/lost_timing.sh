#!/usr/bin/env bash
# Measures how long a program takes to end after its display goes away: for a page program
# (elastic_pendulum) and an OpenGL one (fluid_cube_gl), on Wayland and on X, with the server
# killed (SIGKILL) and ended (SIGTERM), each through tools/smoke.sh --lost, which times it from the
# signal to the program's end to a few tens of ms and checks the one line and exit code 1.
#   tools/lost_timing.sh [--runs N] [--jobs J] [<build dir>]
# Prints, per program kind and way of ending, the runs, the runs that failed, and the median and
# maximum time in ms. Runs N (20) of each, J (1) at a time: more at once load the machine, and so
# lengthen the times measured.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs=20
jobs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="${2:?}"; shift 2 ;;
    --jobs) jobs="${2:?}"; shift 2 ;;
    --*) echo "lost_timing: unknown option $1" >&2; exit 1 ;;
    *) break ;;
  esac
done
build="${1:-$here/build/release}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One line per run: "<kind> <way> <index> <smoke.sh options...> <program>".
for i in $(seq "$runs"); do
  for kind in page:elastic_pendulum gl:fluid_cube_gl; do
    for way in "wayland-kill --wayland --lost kill" "wayland-term --wayland --lost term" \
      "x11-kill --lost kill" "x11-term --lost term"; do
      echo "${kind%%:*} $way ${kind#*:} $i"
    done
  done
done >"$work/runs"

run_one() {
  local kind="$1" way="$2" program="${*: -2:1}" i="${*: -1}" options=("${@:3:$#-4}")
  local log="$work/$kind.$way.$i"
  SMOKE_OUT="$log.out" bash "$here/tools/smoke.sh" "${options[@]}" "$build" "$program" \
    >"$log.log" 2>&1
  local ms
  ms="$(grep -oE 'ended on the lost display [0-9]+ ms' "$log.log" | grep -oE '[0-9]+')"
  echo "$kind $way ${ms:-failed}" >"$log.result"
  [ -n "$ms" ] || { echo "run $i of $kind $way failed:" >&2; cat "$log.log" >&2; }
}
export -f run_one
export here build work
xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ <"$work/runs"

printf '%-5s %-13s %5s %7s %10s %7s\n' kind way runs failed median_ms max_ms
cat "$work"/*.result | sort | awk '
  { key = $1 " " $2; n[key]++; if ($3 == "failed") bad[key]++; else t[key] = t[key] " " $3 }
  END {
    for (key in n) {
      m = split(substr(t[key], 2), v, " ")
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] < v[i]) { x = v[i]; v[i] = v[j]; v[j] = x }
      median = m == 0 ? "-" : (m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2)
      split(key, k, " ")
      printf "%-5s %-13s %5d %7d %10s %7s\n", k[1], k[2], n[key], bad[key] + 0, median, m ? v[m] : "-"
    }
  }' | sort
