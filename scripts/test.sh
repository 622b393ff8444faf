#!/usr/bin/env bash
# Builds the project and runs the whole test suite twice: an optimised build with warnings as
# errors (which is also the release build, GCC), and a debug build with the address and
# undefined-behaviour sanitizers (clang where installed). Then each fuzz target runs for 20 s
# (scripts/fuzz.sh; a fault found fails the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
fail=0

echo "== format check"
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror || fail=1

echo "== translations check"
bash scripts/check-translations.sh || fail=1

# A build directory made by another generator or C++ compiler (named as on the command line,
# c++ when none is) is made anew: CMake cannot switch in place.
fresh_ninja_dir() {
  local dir=$1 cxx=$2
  [ -f "$dir/CMakeCache.txt" ] || return 0
  if ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt" ||
     ! grep -Eq "^CMAKE_CXX_COMPILER:[A-Z]+=(.*/)?${cxx//+/\\+}\$" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
}

# Most of the run is compiling and linking some seventy programs twice. lld links them in a
# third of the time of the default linker; the optimised build uses -O2 as Debian's own package
# builds do; the sanitizer build keeps line tables only, which is all its reports print.
link_flags=()
if command -v ld.lld >/dev/null; then
  link_flags=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
fi

# Most tests spend their time waiting on a serial line or a timer, not on a core, so twice as
# many run at once as there are cores.
run_suite() {
  local dir=$1; shift
  local cxx=c++ arg
  for arg in "$@"; do
    [[ $arg == -DCMAKE_CXX_COMPILER=* ]] && cxx=${arg#*=}
  done
  echo "== build $dir (at ${SECONDS} s)"
  fresh_ninja_dir "$dir" "$cxx"
  cmake -S . -B "$dir" -G Ninja -DTERVEX_WERROR=ON "${link_flags[@]}" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== tests $dir (at ${SECONDS} s)"
  (cd "$dir" && ctest --output-on-failure -j"$((jobs * 2))") || fail=1
}

# The optimised build compiles the libraries in batches (TERVEX_UNITY) and leaves the
# benchmarks to the sanitizer build, which compiles every file on its own and so also finds an
# include that a batch would have supplied.
run_suite build/test -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DTERVEX_UNITY=ON -DTERVEX_BENCH=OFF

# The sanitizer build uses clang where it is installed (deps.sh installs it for the fuzz
# targets): the optimised build above is GCC's, as Debian builds the package, so the tree is
# compiled by both, each with its own warnings as errors. Clang also builds it in less than half
# the time: it reads a precompiled header lazily, where GCC loads all of its ~250 MB into every
# compilation of a test.
sanitize_compiler=()
if command -v clang >/dev/null && command -v clang++ >/dev/null; then
  sanitize_compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/sanitize "${sanitize_compiler[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DTERVEX_SANITIZE=ON -DTERVEX_UNITY=OFF \
  -DTERVEX_BENCH=ON

# The Debian package, made from the release build above (the tests install nothing): its file
# list, its dependencies (computed from the binaries), the menu entry, lintian without errors,
# and the programs run from a tree unpacked with dpkg -x.
package_stage() {
  local dir=build/test
  echo "== package $dir (at ${SECONDS} s)"
  rm -f "$dir"/tervex_*.deb
  cmake --build "$dir" -j"$jobs" --target package || return 1
  local deb
  deb=$(ls "$dir"/tervex_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || { echo "no tervex_*.deb in $dir"; return 1; }
  local version listing f
  version=$(dpkg-deb -f "$deb" Version)
  listing=$(dpkg-deb -c "$deb")
  for f in usr/bin/tervex usr/bin/tervex-cli usr/bin/tervex-sim \
           usr/share/applications/tervex.desktop \
           usr/share/icons/hicolor/scalable/apps/tervex.svg \
           usr/share/icons/hicolor/48x48/apps/tervex.png \
           usr/share/icons/hicolor/256x256/apps/tervex.png \
           usr/share/man/man1/tervex.1.gz usr/share/man/man1/tervex-cli.1.gz \
           usr/share/man/man1/tervex-sim.1.gz \
           usr/share/doc/tervex/README.md usr/share/doc/tervex/copyright; do
    grep -q " \./$f\$" <<<"$listing" || { echo "the package lacks /$f"; return 1; }
  done
  dpkg-deb -f "$deb" Depends | grep -q libqt6serialport6 \
    || { echo "dependencies not computed: $(dpkg-deb -f "$deb" Depends)"; return 1; }
  lintian --fail-on error "$deb" || return 1
  local root status=0
  root=$(mktemp -d)
  dpkg -x "$deb" "$root" || status=1
  desktop-file-validate "$root/usr/share/applications/tervex.desktop" || status=1
  [ "$("$root/usr/bin/tervex-cli" --version)" = "tervex-cli $version" ] \
    || { echo "tervex-cli --version is not $version"; status=1; }
  "$root/usr/bin/tervex-sim" --help >/dev/null || { echo "tervex-sim --help failed"; status=1; }
  rm -rf "$root"
  return $status
}
package_stage || fail=1

echo "== fuzz (at ${SECONDS} s)"
bash scripts/fuzz.sh 20 || fail=1

echo "== done in ${SECONDS} s"
exit $fail
