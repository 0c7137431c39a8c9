#!/usr/bin/env bash
# The main job: installs what is missing, builds, then boots the default device (creating it on
# first use) and prints the address of its screen; open it in a browser. Ctrl-C shuts the device
# down. Arguments go to `simdevice boot`, e.g. scripts/main.sh --port 9000.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default

simdevice="$root/build/default/bin/simdevice"
"$simdevice" boot "$@"
sleeper=0
shutdown() {
    trap - INT TERM
    ((sleeper)) && kill "$sleeper" 2>/dev/null
    echo
    "$simdevice" shutdown
    exit
}
trap shutdown INT TERM
echo "Open the screen's address in a browser; Ctrl-C shuts the device down."
echo "From another terminal: $simdevice status | screen | long-press com.apple.Maps | settings open …"
while :; do
    sleep 3600 &
    sleeper=$!
    wait "$sleeper" || true
done
