#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its default
# single-user repository. Arguments go to the program (the first names the
# settings profile). Without a display the program runs on a virtual one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

program="$root/build/stage/bin/velmora"
cd "$(dirname "$program")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
