#!/usr/bin/env bash
# Installs the Debian 12 packages Corbelle needs, only those that are missing, then the pinned npm
# packages of the browser tests (npm ci) when node_modules lacks them. Safe to run again: when
# everything is present it changes nothing and does not touch the package lists.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The one list of packages.
PACKAGES=(
    cmake ninja-build g++ pkg-config binutils patchelf
    libplist-dev libicu-dev libpng-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    gobjc libgnustep-base-dev libcpp-httplib-dev
    chromium fonts-noto-color-emoji fonts-inter nodejs npm
    python3
    clang clang-14 lld-14 llvm-14 libc++-14-dev libc++abi-14-dev libblocksruntime-dev libclang-rt-14-dev
)

# The browser tests' npm packages, pinned in package-lock.json.
install_node_modules() {
    if [[ -d "$root/node_modules/playwright-core" ]]; then return 0; fi
    echo "install-deps: npm ci"
    (cd "$root" && npm ci --no-audit --no-fund </dev/null)
}

missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
    [[ "$status" == ii* ]] && continue
    # npm comes with some builds of Node.js (whose own package would clash with Debian's npm).
    [[ "$pkg" == npm ]] && command -v npm >/dev/null 2>&1 && continue
    missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
    echo "install-deps: all ${#PACKAGES[@]} packages present"
    install_node_modules
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    # -n: never prompt; a run without a terminal must fail rather than wait for a password.
    as_root=(sudo -n)
else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
install_node_modules
