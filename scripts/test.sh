#!/usr/bin/env bash
# Builds and runs the whole test suite: the plain build, the release build, the
# sanitizer build, then the engine, element and script tests under clang's
# sanitizers, which also check float-to-int conversions.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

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

# The gravity worker's hand-over, under ThreadSanitizer (a native 64-bit build).
bash tests/sim/gravity/tsan.sh build/tsan
