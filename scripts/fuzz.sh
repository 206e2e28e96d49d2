#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a bounded time.
#   bash scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Seeds come from fuzz/corpus/<target>/; what the fuzzer adds goes to the build directory.
# A crash or broken property stops that target, leaves its input in <build>/crashes/ and makes
# the script fail once every target has run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(ini int duration dsn base64 claims access filters); fi

bash scripts/deps.sh
build=${FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DAUTH_FUZZ=ON -DAUTH_TESTS=OFF -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_FLAGS="-O1 -g" -DCMAKE_C_FLAGS="-O1 -g" >/dev/null
cmake --build "$build" -j"${FUZZ_JOBS:-2}" --target "${targets[@]/#/fuzz_}"

export TMPDIR="$root/$build/tmp"
mkdir -p "$build/crashes" "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT
failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "fuzz/corpus/$t"
  echo "== fuzz_$t: ${seconds}s" >&2
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "fuzz/corpus/$t" 2>"$build/fuzz_$t.log"; then
    tail -n 40 "$build/fuzz_$t.log" >&2
    failed+=("$t")
  else
    grep -E "^Done" "$build/fuzz_$t.log" >&2 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $build/crashes/)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a finding" >&2
