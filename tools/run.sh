#!/usr/bin/env bash
# Builds (Release) and runs one program by name; elastic_pendulum when none is named.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
program="${1:-elastic_pendulum}"
cmake --preset release >/dev/null
cmake --build --preset release --target "$program"
cd build/release
exec "./$program"
