#!/usr/bin/env bash
# Fails when translations/tervex_en.ts is not what lupdate makes of the sources (a text added,
# changed or removed without the file following) or when a text has no English yet.
#   scripts/check-translations.sh            check (CI)
#   scripts/check-translations.sh --update   bring the file up to date with the sources; then
#                                            write the English of the new entries
set -euo pipefail
cd "$(dirname "$0")/.."

lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
committed=translations/tervex_en.ts
# The folders of the programs the operator sees (not the simulator, tests or benchmarks).
sources=(app widgets link measure settings calibration service records cli)

run_lupdate() {
  local log
  if ! log=$("$lupdate" -I . -no-obsolete -locations none -target-language en \
      "${sources[@]}" -ts "$1" 2>&1); then
    echo "$log"
    return 1
  fi
}

if [ "${1:-}" = "--update" ]; then
  run_lupdate "$committed"
  exit 0
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$committed" "$tmp/tervex_en.ts"
run_lupdate "$tmp/tervex_en.ts"

fail=0
if ! diff -u "$committed" "$tmp/tervex_en.ts" >"$tmp/diff"; then
  echo "$committed does not match the sources (scripts/check-translations.sh --update):"
  head -n 60 "$tmp/diff"
  fail=1
fi
if grep -q 'type="unfinished"' "$tmp/tervex_en.ts"; then
  echo "Texts without English in $committed:"
  grep -B1 'type="unfinished"' "$tmp/tervex_en.ts" | grep '<source>' | head -n 40
  fail=1
fi
exit $fail
