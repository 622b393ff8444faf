#!/usr/bin/env bash
# Runs one test executable in a fresh temporary working directory and removes it afterwards.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
# The per-user data folder too (the journal of writes goes there), so no test writes to the
# real one.
export XDG_DATA_HOME="$dir/data"
"$@"
