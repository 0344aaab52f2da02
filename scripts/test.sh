#!/usr/bin/env bash
# Builds and runs the whole test suite: the plain build, the release build, the
# sanitizer build, the engine, element and script tests under clang's
# sanitizers, which also check float-to-int conversions, and every fuzz target
# briefly. Everything after the set-up runs in a network namespace of its own
# that has only loopback, so no test can look a name up or reach anything but
# 127.0.0.1.
set -euo pipefail
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
cd "$(dirname "$0")/.."
export PATH="$PATH:/usr/sbin:/sbin"

if [ "${GROVIX_TEST_NAMESPACE:-}" != 1 ]; then
  # The set-up needs the network for apt.
  bash scripts/setup.sh
  # Root makes the namespace itself; anyone else inside a user namespace of
  # their own, in which they stand as root.
  isolate=(unshare -n)
  [ "$(id -u)" -eq 0 ] || isolate=(unshare -rn)
  exec env GROVIX_TEST_NAMESPACE=1 "${isolate[@]}" \
    sh -c 'ip link set lo up && exec bash "$0" "$@"' "$self" "$@"
fi
if [ "$(ip -o link show | awk -F': ' '{print $2}')" != lo ]; then
  echo "test.sh: the tests must run where only loopback exists" >&2
  exit 1
fi

jobs=$(nproc)
run_suite() {
  local dir=$1 type=$2; shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 300)
}

run_suite build/test RelWithDebInfo
# The release build as players get it: profile-guided, optimised further.
run_suite build/release-test Release
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/sanitize RelWithDebInfo -DGROVIX_SANITIZE=ON -DGROVIX_ALL_ISAS=OFF

# GCC's undefined-behaviour checks have no float-cast-overflow: build the
# engine, element and script test programs with clang and run their tests.
clang_programs="test_base test_sim test_elements test_script"
CC=clang CXX=clang++ cmake -S . -B build/sanitize-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGROVIX_SANITIZE=ON -DGROVIX_ALL_ISAS=OFF >/dev/null
cmake --build build/sanitize-clang -j "$jobs" --target $clang_programs
(cd build/sanitize-clang &&
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -j "$jobs" --output-on-failure --timeout 300 -L "^($(echo $clang_programs | tr ' ' '|'))\$")

# Every fuzz target built with clang and run briefly on its corpus.
bash scripts/fuzz_smoke.sh build/fuzz

# The gravity worker's hand-over, under ThreadSanitizer (a native 64-bit build).
bash tests/sim/gravity/tsan.sh build/tsan
