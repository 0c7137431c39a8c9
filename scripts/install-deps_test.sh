#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins of dpkg-query, apt-get, sudo and npm: with every package
# present it installs nothing and says so; a missing package or missing node modules are installed,
# and it says which.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A copy of the script in a checkout of its own, whose node_modules the test controls.
mkdir -p "$work/repo/scripts" "$work/repo/node_modules/playwright-core" "$work/bin"
cp "$here/install-deps.sh" "$work/repo/scripts/"
log="$work/calls.log"
cat > "$work/bin/dpkg-query" <<STUB
#!/usr/bin/env bash
# the last argument is the package; MISSING names one that is not installed
if [[ "\${!#}" == "\${MISSING:-}" ]]; then printf 'un '; exit 1; fi
printf 'ii '
STUB
for tool in apt-get npm; do
    printf '#!/usr/bin/env bash\necho "%s $*" >> "%s"\n' "$tool" "$log" > "$work/bin/$tool"
done
printf '#!/usr/bin/env bash\n[[ "$1" == -n ]] && shift\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin/"*

fail() { echo "FAIL: $*" >&2; exit 1; }
run() { : > "$log"; PATH="$work/bin:$PATH" bash "$work/repo/scripts/install-deps.sh" 2>&1; }

out="$(run)"
[[ "$out" == *"all "*" packages present"* ]] || fail "with everything present it says so: $out"
[[ ! -s "$log" ]] || fail "with everything present nothing is installed: $(cat "$log")"

out="$(MISSING=patchelf run)"
[[ "$out" == *"installing patchelf"* ]] || fail "it names what it installs: $out"
grep -q '^apt-get update' "$log" || fail "the package lists are updated before an install: $(cat "$log")"
grep -q '^apt-get install .*patchelf' "$log" || fail "the missing package is installed: $(cat "$log")"
if grep -q '^apt-get install .*cmake' "$log"; then fail "only the missing package is installed: $(cat "$log")"; fi

rm -rf "$work/repo/node_modules"
out="$(run)"
[[ "$out" == *"npm ci"* ]] || fail "it says when it installs the node modules: $out"
grep -q '^npm ci' "$log" || fail "the node modules come from npm ci: $(cat "$log")"
if grep -q '^apt-get' "$log"; then fail "no Debian package is installed for the node modules: $(cat "$log")"; fi
echo "install-deps: all cases passed"
