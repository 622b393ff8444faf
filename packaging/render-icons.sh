#!/usr/bin/env bash
# Renders the menu icon's PNGs from tervex.svg (rsvg-convert, Debian package librsvg2-bin).
# Run after changing the SVG and commit the PNGs with it.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" tervex.svg -o "tervex-$size.png"
done
