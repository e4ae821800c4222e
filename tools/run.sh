#!/usr/bin/env bash
# Builds (Release) and runs one program by name; elastic_pendulum when none is named. The program
# runs in the folder this script was called from, so the files it writes (the editor's scenes)
# land there and not in the build folder.
set -euo pipefail
caller="$(pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/setup.sh
program="${1:-elastic_pendulum}"
cmake --preset release >/dev/null
if ! cmake --build --preset release --target "$program"; then
  # The programs so far are those the subsystem folders declare with add_program().
  known="$(grep -rhozP 'add_program\(\s*\K[a-z0-9_]+' --include=CMakeLists.txt \
             springs nodelinks points3d fluids water blobs 2>/dev/null | tr '\0' '\n' | sort || true)"
  if ! grep -qx -- "$program" <<<"$known"; then
    echo "No program named \"$program\" is built yet. The programs so far:" $known >&2
  fi
  exit 1
fi
cd "$caller"
# The still-water picture reads squid.bmp from where it runs: the caller's own picture when there
# is one, else ours.
if [ "$program" = still_water_picture ] && [ ! -f squid.bmp ]; then
  cd "$root/assets"
fi
exec "$root/build/release/$program"
