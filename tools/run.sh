#!/usr/bin/env bash
# Builds (Release) and runs one program by name; elastic_pendulum when none is named.
set -euo pipefail
cd "$(dirname "$0")/.."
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
cd build/release
exec "./$program"
