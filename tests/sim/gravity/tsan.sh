#!/usr/bin/env bash
# Runs the gravity tests under ThreadSanitizer. It has no 32-bit x86
# runtime, so this builds the gravity sources and their tests natively
# (64-bit) against a stand-in for the rest of the engine state.
# Usage: tests/sim/gravity/tsan.sh [build directory [test options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${1:-$root/build/tsan}
shift || true
mkdir -p "$out"
g++ -std=c++17 -g -O1 -fsanitize=thread -Wall -Wextra -Wno-unused-parameter -I"$root" \
  "$root"/sim/gravity/*.cpp "$root"/base/util.cpp "$root"/tests/test_main.cpp \
  "$root"/tests/sim/gravity/*_test.cpp \
  "$root"/tests/sim/gravity/gravity_tsan_support.cpp \
  -lfftw3f -lgtest -pthread -o "$out/test_gravity_tsan"
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" "$out/test_gravity_tsan" "$@"
