#!/usr/bin/env bash
# Builds (Release) and runs one program by name; elastic_pendulum when none is named. The program
# runs in the folder this script was called from, so the files it writes (the editor's scenes)
# land there and not in the build folder.
# Only a program's name is taken: the name goes to the build as a target, and other targets (clean,
# all, the tests) would wipe or build the tree and then find nothing to run.
set -euo pipefail
caller="$(pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# The programs are those the subsystem folders declare with add_program().
programs="$(grep -rhozP 'add_program\(\s*\K[a-z0-9_]+' --include=CMakeLists.txt \
              springs nodelinks points3d fluids water blobs | tr '\0' '\n' | sort)"
list_programs() { fmt -w 100 <<<"$programs" | sed 's/^/  /'; }
case "${1:-}" in
  -h | --help)
    echo "Usage: bash tools/run.sh [program]: builds the program and runs it (elastic_pendulum when"
    echo "none is named) in the current folder. The programs:"
    list_programs
    exit 0
    ;;
esac
program="${1-elastic_pendulum}"
if [ $# -gt 1 ] || ! grep -qxF -- "$program" <<<"$programs"; then
  if [ $# -gt 1 ]; then
    echo "run.sh runs one program, not $# (see bash tools/run.sh --help). The programs:" >&2
  else
    echo "No program is named \"$program\" (see bash tools/run.sh --help). The programs:" >&2
  fi
  list_programs >&2
  exit 2
fi

bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target "$program"
cd "$caller"
# The still-water picture reads squid.bmp from where it runs: the caller's own picture when there
# is one, else ours. Whatever the caller has under that name is left to the program to judge.
if [ "$program" = still_water_picture ] && [ ! -e squid.bmp ] && [ ! -L squid.bmp ]; then
  cd "$root/assets"
fi
exec "$root/build/release/$program"
