#!/usr/bin/env bash
# Installs what is missing, builds, and presents the demo book: in a window
# where there is a display, else under Xvfb with a screenshot of the first page.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
bin=build/default/bin
book=$bin/demo/demo.zrt
args=()
[ -f "$book" ] && args=("$book")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/zavrun32" "${args[@]}"
fi
exec xvfb-run -a "$bin/zavrun32" "${args[@]}"
