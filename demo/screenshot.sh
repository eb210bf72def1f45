#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes demo/screenshot.png for the window's guide (docs/window.md): the real program on a virtual
# display, started with a few arguments so that the result columns show matches.
#   demo/screenshot.sh [PROGRAM]    PROGRAM defaults to build/demo/tveltor-demo
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/demo/tveltor-demo}")
out=$here/screenshot.png

if [ -z "${SCREENSHOT_DISPLAY_READY:-}" ]; then
  SCREENSHOT_DISPLAY_READY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$here/screenshot.sh" "$program"
fi

# Started from a copy in a scratch folder, so that the picture shows no path of the build tree.
scratch=$(mktemp -d -t TVeltor.XXXXXX)
cp "$program" "$scratch/tveltor-demo"
"$scratch/tveltor-demo" Mode=Quest /Src:As.Pas -Log &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
# The window is there once the window system knows it by its caption; give it a moment to paint.
for _ in $(seq 50); do
  xwininfo -name "DEMO TVeltor" >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
import -window root -crop 640x480+351+258 +repage "$out"
echo "wrote demo/screenshot.png"
