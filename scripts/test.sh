#!/usr/bin/env bash
# Builds Corbelle and runs every test: installs missing packages, configures and builds the
# `default` preset, runs its test suite. Exits non-zero when any step fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset default </dev/null
