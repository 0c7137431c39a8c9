#!/usr/bin/env bash
# Builds the `default` preset and runs every benchmark binary, printing results: bin/*_bench, and
# bin/*-bench/* for benchmarks that must carry a process's name (e.g. SpringBoard).
# Extra arguments go to each benchmark, e.g. --benchmark_repetitions=5.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset default -DCORBELLE_BENCHMARKS=ON >/dev/null
cmake --build --preset default

shopt -s nullglob
benches=()
for b in build/default/bin/*_bench build/default/bin/*-bench/*; do
    if [[ -f "$b" && -x "$b" ]]; then benches+=("$b"); fi
done
if ((${#benches[@]} == 0)); then
    echo "bench: no benchmark binaries were built" >&2
    exit 1
fi
# Each part says the machine's load as it starts and how long it took: the machine is shared, and
# a figure means little without the load it was taken at.
part() {
    echo "== $1 (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    SECONDS=0
}
took() { echo "-- $1: ${SECONDS} s"; }

for b in "${benches[@]}"; do
    part "${b#build/default/bin/}"
    "$b" "$@" </dev/null
    took "${b#build/default/bin/}"
done

# The screen in a real browser, and the device's processes at rest (whole-process measures).
for script in ScreenLatency ScreenIdle; do
    part "$script (bench/screen)"
    if command -v node >/dev/null 2>&1 && [[ -d node_modules/playwright-core ]]; then
        SIMDEVICE="$root/build/default/bin/simdevice" LARGE_LAYOUT="$root/build/default/bin/large-layout" \
            node "bench/screen/$script.mjs" </dev/null
    else
        echo "skipped: needs Node.js and the pinned Playwright (scripts/install-deps.sh installs both)"
    fi
    took "$script"
done
