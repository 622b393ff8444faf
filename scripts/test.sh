#!/usr/bin/env bash
# Builds the project and runs the whole test suite twice: an optimised build with warnings as
# errors (which is also the release build), and a debug build with the address and
# undefined-behaviour sanitizers. Then each fuzz target runs for 20 s (scripts/fuzz.sh; a fault
# found fails the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
fail=0

echo "== format check"
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror || fail=1

# A build directory made by another generator is made anew: CMake cannot switch in place.
fresh_ninja_dir() {
  if [ -f "$1/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$1/CMakeCache.txt"; then
    rm -rf "$1"
  fi
}

run_suite() {
  local dir=$1; shift
  echo "== build $dir"
  fresh_ninja_dir "$dir"
  cmake -S . -B "$dir" -G Ninja -DTERVEX_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== tests $dir"
  (cd "$dir" && ctest --output-on-failure -j"$jobs") || fail=1
}

run_suite build/test -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTERVEX_SANITIZE=ON

echo "== fuzz"
bash scripts/fuzz.sh 20 || fail=1

exit $fail
