#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [--asan]
#   default: build/        --asan: build-asan/ (AddressSanitizer and UBSan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Line tables only (-g1): enough for backtraces and sanitizer reports, and
# a good quarter quicker to compile and link than full debug information.
dir=build
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
if [ "${1:-}" = "--asan" ]; then
  # -O1 is the sanitizers' own advice: their checks stay exact, and the
  # tests run much faster than at -O0.
  dir=build-asan
  args=(-DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON
        "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")
fi

cmake -S "$root" -B "$root/$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$root/$dir" -- -j"$(nproc)"
