#!/usr/bin/env bash
# Builds every fuzz target (clang, ASan and UBSan) in the build directory
# given (default build/fuzz) and runs each for a few seconds on its committed
# corpus, all at once, so that no target stops building or crashing on its
# own seeds unseen. New inputs go to a scratch directory, never the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/fuzz}
seconds=${FUZZ_SMOKE_SECONDS:-15}

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGROVIX_FUZZ=ON -DGROVIX_SANITIZE=ON -DGROVIX_ALL_ISAS=OFF >/dev/null
cmake --build "$dir" --target fuzz_targets -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for corpus in tests/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  mkdir -p "$work/$name"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    "$dir/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 \
    -artifact_prefix="$work/$name/crash-" "$work/$name" "$PWD/$corpus" \
    >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
failed=0
for k in "${!pids[@]}"; do
  if ! wait "${pids[$k]}"; then
    echo "fuzz target ${names[$k]} failed:"
    tail -n 40 "$work/${names[$k]}.log"
    failed=1
  else
    echo "fuzz target ${names[$k]}: $(grep -E '^#[0-9]+' "$work/${names[$k]}.log" | tail -n 1)"
  fi
done
exit $failed
