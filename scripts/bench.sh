#!/usr/bin/env bash
# Builds the `default` preset and runs every benchmark binary (bin/*_bench), printing results.
# Extra arguments go to each benchmark, e.g. --benchmark_repetitions=5.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset default -DCORBELLE_BENCHMARKS=ON >/dev/null
cmake --build --preset default

shopt -s nullglob
benches=(build/default/bin/*_bench)
if ((${#benches[@]} == 0)); then
    echo "bench: no benchmark binaries were built" >&2
    exit 1
fi
for b in "${benches[@]}"; do
    echo "== $(basename "$b")"
    "$b" "$@" </dev/null
done
