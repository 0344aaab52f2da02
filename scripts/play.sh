#!/usr/bin/env bash
# Builds both programs and starts the game (grovix-sse2 when the processor has
# SSE2, else grovix-sse). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGROVIX_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

program=build/release/grovix-sse2
grep -qw sse2 /proc/cpuinfo || program=build/release/grovix-sse
if [ ! -x "$program" ]; then
  echo "The game program is not built yet: only the libraries exist." >&2
  exit 1
fi
exec "$program" "$@"
