#!/usr/bin/env bash
# Runs a command under its own D-Bus session with the accessibility bus started, accessibility
# forced on, inside xvfb-run:
#
#   bench/with-accessibility-bus.sh build/rel/bench/bench_gui --seconds 60
#
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 alone does not switch Qt's accessibility bridge on: the
# bridge needs a session bus and an accessibility bus on it, which a bare xvfb-run has neither
# of. bench_gui prints whether accessibility was active while it measured.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 command [argument...]" >&2; exit 2; }
launcher=/usr/libexec/at-spi-bus-launcher
for need in dbus-run-session xvfb-run "$launcher"; do
  if ! command -v "$need" >/dev/null; then
    echo "$0: $need is missing (Debian packages dbus, xvfb, at-spi2-core)" >&2
    exit 2
  fi
done
exec dbus-run-session -- bash -c '
  "$0" --launch-immediately >/dev/null 2>&1 &
  bus=$!
  # The bridge looks for the accessibility bus when the program starts.
  for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
      grep -q "boolean true" && break
    sleep 0.1
  done
  status=0
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 xvfb-run -a "$@" || status=$?
  kill "$bus" 2>/dev/null || true
  exit "$status"' "$launcher" "$@"
