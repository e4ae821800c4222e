#!/usr/bin/env bash
# Builds everything (Release) and runs every test headless, then the unit and program tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# Formatting first, by clang-format's own verdict (its exit status with --dry-run --Werror) against
# the tree's .clang-format: a style file it cannot read or a missing clang-format stops here rather
# than letting every file pass unchecked.
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not on PATH, so the sources' format cannot be checked (tools/setup.sh installs it)." >&2
  exit 1
fi
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ ${#sources[@]} -eq 0 ]; then
  echo "No sources found to check the format of." >&2
  exit 1
fi
if ! report="$(clang-format --style=file:.clang-format --dry-run --Werror "${sources[@]}" 2>&1)"; then
  unformatted="$(grep -oP '^[^:]+(?=:\d+:\d+: error: code should be clang-formatted)' <<<"$report" | sort -u || true)"
  if [ -n "$unformatted" ]; then
    echo "These files need clang-format -i (the tree's .clang-format):" >&2
    echo "$unformatted" >&2
  else
    # Not a verdict on the sources: the style file or a source could not be read.
    echo "clang-format could not check the sources: $(grep -m 1 -i 'error' <<<"$report" || head -n 1 <<<"$report")" >&2
  fi
  exit 1
fi
export SDL_VIDEODRIVER=offscreen
jobs="$(nproc)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
# The sanitizer build goes on while the release tests run: the window smoke runs among them spend
# most of their time waiting for servers and windows, and their waits follow progress, not a
# clock, so the load of the build slows them without failing them. Its output goes to a log, shown
# when it fails.
sanitize_pid=""
if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  mkdir -p build
  # In a process group of its own, which a stop of this script ends as a whole.
  setsid --wait bash -c 'cmake --preset sanitize >/dev/null && cmake --build --preset sanitize -j "$1"' \
    _ "$jobs" >build/sanitize-build.log 2>&1 &
  sanitize_pid=$!
  trap '[ -z "$sanitize_pid" ] || kill -- "-$sanitize_pid" 2>/dev/null' EXIT
fi
ctest --preset release -j "$jobs"
if [ -n "$sanitize_pid" ]; then
  if ! wait "$sanitize_pid"; then
    sanitize_pid=""
    echo "The sanitizer build failed (build/sanitize-build.log):" >&2
    tail -n 40 build/sanitize-build.log >&2
    exit 1
  fi
  sanitize_pid=""
  ctest --preset sanitize -j "$jobs" -LE smoke
fi
