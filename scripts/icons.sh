#!/usr/bin/env bash
# Renders Bovanel's icon, src/ui/icons/bovanel.svg, at the sizes of the desktop's icon theme:
# bovanel.png (256 pixels, also the windows' icon) and bovanel-N.png. Run it when the icon
# changes; it needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
icons="$(cd "$(dirname "$0")/.." && pwd)/src/ui/icons"
rsvg-convert -w 256 -h 256 "$icons/bovanel.svg" -o "$icons/bovanel.png"
for size in 16 22 24 32 48 64 128; do
    rsvg-convert -w "$size" -h "$size" "$icons/bovanel.svg" -o "$icons/bovanel-$size.png"
done
