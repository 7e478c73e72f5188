#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer tree and runs every test and
# benchmark in it, with the XTM reader under a fuzzer beside them. Window
# tests run under a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"

# One test more than there are cores: window tests spend part of their time
# waiting for the display and the server's threads.
jobs=$(($(nproc) + 1))
status=0

# Before the long tests: the includes point one way down.
echo "== include check =="
if ! python3 "$root/scripts/check_includes.py" "$root"; then
  status=1
fi

# The tests' folders on a file system in memory where there is one: a
# repository's server syncs its files at every commit and at every table it
# makes, which on a disk is a good part of each store and window test.
# A killed process leaves the same files there as on a disk. A small
# /dev/shm (a container's 64 MiB) would fail every store test: 4 GiB at least.
scratch=
if [ -d /dev/shm ] && [ -w /dev/shm ] &&
   [ "$(df -Pk /dev/shm | awk 'NR == 2 {print $4}')" -ge $((4 * 1024 * 1024)) ]; then
  scratch=$(mktemp -d /dev/shm/velmora-tests-XXXXXX)
  export TMPDIR=$scratch
fi

# Window tests each need a display to themselves. Starting one per test
# costs more than many a test; instead one display per parallel job is
# started here and ctest lends each to one test at a time.
displays=$(mktemp -d)
servers=()
trap 'kill "${servers[@]}" 2>/dev/null; rm -rf "$displays" ${scratch:+"$scratch"}' EXIT
ids=()
for i in $(seq "$jobs"); do
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displays/$i" 2>/dev/null &
  servers+=($!)
done
for i in $(seq "$jobs"); do
  for _ in $(seq 500); do
    [ -s "$displays/$i" ] && break
    sleep 0.02
  done
  [ -s "$displays/$i" ] && ids+=("{\"id\": \"$(head -n 1 "$displays/$i")\", \"slots\": 1}")
done
if [ "${#ids[@]}" -eq 0 ]; then
  echo "test.sh: no display could be started" >&2
  exit 1
fi
spec="$displays/resources.json"
(IFS=,; echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"displays\": [${ids[*]}]}]}") >"$spec"

# The XTM reader under libFuzzer for a minute, seeded with the test maps,
# beside the tests; a build of its own, as libFuzzer needs clang.
fuzzer=
fuzz_pid=
if command -v clang++-14 >/dev/null; then
  cmake -S "$root/tests/xtm/fuzz" -B "$root/build-fuzz" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  cmake --build "$root/build-fuzz" -- -j"$jobs"
  fuzzer="$root/build-fuzz/xtm_reader_fuzz"
fi

# Every test runs once, in the sanitizer tree: the program's code under
# AddressSanitizer and UndefinedBehaviorSanitizer, the tests' and benchmarks'
# under AddressSanitizer. The plain tree is what scripts/run.sh builds.
"$root/scripts/build.sh" --asan
dir="$root/build-asan"
# The sanitizers' runtime (GCC 12's) takes the bounds of a dynamically
# loaded library's thread-local block from the 16 bytes before it when the
# block starts 16 bytes into a page, which with today's C library are the
# allocator's own header: the leak checker then scanned from a small
# address at exit and crashed (its tracer, signal 11), in every test of one
# program or another depending on the machine. Without that bookkeeping the
# blocks stay reachable through the threads' own TLS, which the checker
# scans.
asan_options="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
# Stacks stay unsymbolized during the run: matching the leak checker's
# suppressions would otherwise read the sanitizer library's debugging
# information at every exit, a fifth of a window test. A failed test runs
# again with symbolized reports.
export ASAN_OPTIONS="$asan_options:symbolize=0"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_tests() {
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300 \
      --resource-spec-file "$spec" "$@"
}
if [ -n "$fuzzer" ]; then
  corpus=$(mktemp -d)
  ASAN_OPTIONS="abort_on_error=1" "$fuzzer" -max_total_time=60 \
    -timeout=10 -artifact_prefix="$root/build-fuzz/" "$corpus" "$root/tests/xtm/maps" \
    >"$corpus.log" 2>&1 &
  fuzz_pid=$!
  servers+=("$fuzz_pid")
fi
echo "== tests =="
if ! run_tests; then
  status=1
  echo "== failed tests again, with symbolized reports =="
  ASAN_OPTIONS="$asan_options" run_tests --rerun-failed || true
fi

if [ -n "$fuzz_pid" ]; then
  echo "== fuzzing the XTM reader =="
  if wait "$fuzz_pid"; then
    tail -n 1 "$corpus.log"
  else
    tail -n 40 "$corpus.log"
    status=1
  fi
  rm -rf "$corpus" "$corpus.log"
fi
exit $status
