#!/usr/bin/env bash
# Installs what is missing, builds the plain and the sanitizer trees and runs
# every test in both. Window tests run under a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"

jobs=$(nproc)
status=0
for variant in plain asan; do
  if [ "$variant" = asan ]; then
    "$root/scripts/build.sh" --asan
    dir="$root/build-asan"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  else
    "$root/scripts/build.sh"
    dir="$root/build"
  fi
  echo "== tests ($variant) =="
  if ! xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300; then
    status=1
  fi
done
exit $status
