#!/usr/bin/env bash
# Installs what is missing, builds, and presents the demo book: in a window
# where there is a display, else under Xvfb with a screenshot of the first page.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
bin=$PWD/build/default/bin
book=$bin/demo/demo.zrt
args=()
[ -f "$book" ] && args=("$book")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/zavrun32" "${args[@]}"
fi
# No display: the program presents the book on a virtual screen for a few
# seconds, writes a picture of its window and ends by itself.
shot=$PWD/build/default/demo-screenshot.png
rm -f "$shot"
ZAV_SCREENSHOT="$shot" timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/zavrun32" "${args[@]}"
if [ ! -f "$shot" ]; then
  echo "run: no screenshot was written" >&2
  exit 1
fi
echo "Screenshot of the first page: $shot"
