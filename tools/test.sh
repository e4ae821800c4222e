#!/usr/bin/env bash
# Builds everything (Release) and runs every test headless, then the unit and program tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# Formatting first: a dry run with the tree's own .clang-format names every file to reformat.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
unformatted="$(clang-format --dry-run "${sources[@]}" 2>&1 | grep -oP '^[^:]+(?=:\d+:\d+: warning)' | sort -u || true)"
if [ -n "$unformatted" ]; then
  echo "These files need clang-format -i (the tree's .clang-format):" >&2
  echo "$unformatted" >&2
  exit 1
fi
export SDL_VIDEODRIVER=offscreen
jobs="$(nproc)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j "$jobs"
  ctest --preset sanitize -j "$jobs" -LE smoke
fi
