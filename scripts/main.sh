#!/usr/bin/env bash
# The main job: installs missing packages, builds, and runs the benchmarks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

run_benchmarks() {
    bash scripts/bench.sh --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
}

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
run_benchmarks
