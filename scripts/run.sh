#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its default
# single-user repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

program="$root/build/stage/bin/velmora"
if [ ! -x "$program" ]; then
  echo "This build holds the store plug-in and its tests only; the program itself is not part of it yet." >&2
  exit 1
fi
cd "$(dirname "$program")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
