#!/usr/bin/env bash
# The main job: installs what is missing, builds what the device needs (the deliverables and their
# package, the device's processes and tools, simdevice, the screen's page; not the tests and
# benchmarks), then boots the default device (creating it on first use) and prints the address of
# its screen; open it in a browser. Ctrl-C shuts the device down. Arguments go to `simdevice
# boot`, e.g. scripts/main.sh --port 9000.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
say() { echo "main: $*"; }

say "checking the Debian packages the project needs"
bash scripts/install-deps.sh

build="$root/build/default"
if [[ ! -f "$build/build.ninja" ]]; then
    say "configuring the build (build/default)"
    cmake --preset default >/dev/null
fi
say "building the device: deliverables, package, device processes, simdevice, screen (the first run takes minutes)"
cmake --build --preset default --target simdevice

simdevice="$build/bin/simdevice"
package=("$build"/com.velmaro.corbelle_*.deb)
# A rebuilt package reaches the default device as an update, as it would a phone.
installed="$build/main-installed.deb"
if ! cmp -s "${package[0]}" "$installed" 2>/dev/null; then
    say "installing ${package[0]##*/} on the default device"
    "$simdevice" install "${package[0]}" >/dev/null
    cp "${package[0]}" "$installed"
fi

say "booting the default device"
out=$("$simdevice" boot "$@")
address=$(printf '%s\n' "$out" | sed -n 's/^ *"screen": "\(.*\)",\{0,1\}$/\1/p')
sleeper=0
shutdown() {
    trap - INT TERM
    ((sleeper)) && kill "$sleeper" 2>/dev/null
    echo
    say "shutting the device down"
    "$simdevice" shutdown >/dev/null
    exit
}
trap shutdown INT TERM
echo "Screen: $address"
echo "Open the screen's address in a browser; Ctrl-C shuts the device down."
echo "From another terminal: $simdevice status | screen | long-press com.apple.Maps | settings open …"
while :; do
    sleep 3600 &
    sleeper=$!
    wait "$sleeper" || true
done
