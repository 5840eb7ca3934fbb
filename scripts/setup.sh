#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v -e '^#' -e '^[[:space:]]*$' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Flash plug-in plays movies with the web build of the Flash emulator
# Ruffle, from the npm registry, into .deps/ (not committed); the build
# copies it next to the program.
ruffle_version=0.6.0
ruffle_dir="$here/../.deps/ruffle"
ruffle_pkg="$ruffle_dir/node_modules/@ruffle-rs/ruffle/package.json"
if ! grep -q "\"version\":\"$ruffle_version\"" "$ruffle_pkg" 2>/dev/null; then
  if ! command -v npm >/dev/null; then
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends npm
  fi
  echo "setup: installing @ruffle-rs/ruffle@$ruffle_version"
  mkdir -p "$ruffle_dir"
  npm install --prefix "$ruffle_dir" --no-audit --no-fund --ignore-scripts --no-save \
    "@ruffle-rs/ruffle@$ruffle_version" >/dev/null
fi
