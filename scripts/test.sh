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

# The phone's build from the same sources, and its package checked.
cmake --preset phone
cmake --build --preset phone --target package
python3 scripts/check_phone_package.py "build/phone/com.velmaro.corbelle_$(sed -n 's/^project(Corbelle VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)_iphoneos-arm.deb" \
    shim/phone/stubs "$root" "$root/build/phone"
