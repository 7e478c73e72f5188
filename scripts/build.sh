#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [--asan]
#   default: build/        --asan: build-asan/ (AddressSanitizer and UBSan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dir=build
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--asan" ]; then
  dir=build-asan
  args=(-DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCHMARKS=OFF)
fi

cmake -S "$root" -B "$root/$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$root/$dir" -- -j"$(nproc)"
