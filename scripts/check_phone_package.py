#!/usr/bin/env python3
"""Checks the phone's package: its control fields and layout, that both binaries are arm64
Mach-O of the right kind for iOS 13, ad-hoc signed with signatures that match their pages, that
every library they load and every symbol they import is declared in the project's own text stubs,
and that no path of the build machine is inside them.

    check_phone_package.py <package.deb> <stubs dir> <source dir> [<build dir>]
"""
import hashlib
import os
import plistlib
import re
import struct
import subprocess
import sys
import tempfile

DEPENDS = "mobilesubstrate, preferenceloader, ws.hbang.common, firmware (>= 13.0)"
LIBRARY = "Library/MobileSubstrate/DynamicLibraries/Corbelle.dylib"
BUNDLE = "Library/PreferenceBundles/CorbellePrefs.bundle"
LAYOUT = [LIBRARY, "Library/MobileSubstrate/DynamicLibraries/Corbelle.plist", BUNDLE + "/Info.plist",
          BUNDLE + "/CorbellePrefs", BUNDLE + "/Prefs.plist", "Library/PreferenceLoader/Preferences/CorbellePrefs.plist",
          "Library/Application Support/CorbelleBundle.bundle/corbelleIcon.png"]

MH_MAGIC_64, CPU_TYPE_ARM64, CPU_SUBTYPE_ARM64_ALL = 0xFEEDFACF, 0x0100000C, 0
MH_DYLIB, MH_BUNDLE = 6, 8
LC_SYMTAB, LC_LOAD_DYLIB, LC_ID_DYLIB, LC_CODE_SIGNATURE, LC_BUILD_VERSION = 0x2, 0xC, 0xD, 0x1D, 0x32
LC_LOAD_WEAK_DYLIB, LC_REEXPORT_DYLIB, LC_LAZY_LOAD_DYLIB, LC_LOAD_UPWARD_DYLIB = 0x80000018, 0x8000001F, 0x20, 0x80000023
DYLIB_LOADS = {LC_LOAD_DYLIB, LC_LOAD_WEAK_DYLIB, LC_REEXPORT_DYLIB, LC_LAZY_LOAD_DYLIB, LC_LOAD_UPWARD_DYLIB}
PLATFORM_IOS = 2

failures = []


def fail(message):
    failures.append(message)


def read_stubs(directory):
    """install name -> set of symbols, from the .tbd files."""
    stubs = {}
    for name in sorted(os.listdir(directory)):
        if not name.endswith(".tbd"):
            continue
        text = open(os.path.join(directory, name), encoding="utf-8").read()
        m = re.search(r"^install-name:\s*'([^']+)'", text, re.M)
        if not m:
            fail(f"{name}: no install-name")
            continue
        symbols = set()
        for kind, body in re.findall(r"^\s*(symbols|objc-classes):\s*\[([^\]]*)\]", text, re.M):
            for s in (x.strip() for x in body.split(",")):
                if not s:
                    continue
                if kind == "objc-classes":
                    symbols |= {"_OBJC_CLASS_$_" + s, "_OBJC_METACLASS_$_" + s}
                else:
                    symbols.add(s)
        stubs[m.group(1)] = symbols
    return stubs


def c_string(data, offset):
    end = data.index(b"\0", offset)
    return data[offset:end].decode("utf-8", "replace")


def check_signature(name, data, offset, size):
    blob = data[offset:offset + size]
    magic, _, count = struct.unpack(">III", blob[:12])
    if magic != 0xFADE0CC0:
        return fail(f"{name}: the code signature is no embedded signature")
    directories = [struct.unpack(">II", blob[12 + 8 * i:20 + 8 * i]) for i in range(count)]
    code_directory = [o for (slot, o) in directories if slot == 0]
    if not code_directory:
        return fail(f"{name}: the code signature has no code directory")
    cd = blob[code_directory[0]:]
    (cd_magic, _, _, flags, hash_offset, ident_offset, _, n_code_slots, code_limit, hash_size, hash_type, _,
     page_log2) = struct.unpack(">IIIIIIIIIBBBB", cd[:40])
    if cd_magic != 0xFADE0C02:
        return fail(f"{name}: the code directory is damaged")
    if not flags & 0x2:
        fail(f"{name}: the signature is not ad hoc")
    if hash_type != 2 or hash_size != 32:
        return fail(f"{name}: the signature hashes with type {hash_type}, not SHA-256")
    if code_limit != offset:
        fail(f"{name}: the signature covers {code_limit} bytes, not everything before it ({offset})")
    page = 1 << page_log2
    for i in range(n_code_slots):
        chunk = data[i * page:min((i + 1) * page, code_limit)]
        want = cd[hash_offset + i * 32:hash_offset + (i + 1) * 32]
        if hashlib.sha256(chunk).digest() != want:
            return fail(f"{name}: page {i} does not match its signature")


def check_macho(name, data, expected_type, install_name, stubs):
    if len(data) < 32:
        return fail(f"{name}: not a Mach-O file")
    magic, cpu, subtype, filetype, ncmds, _, _, _ = struct.unpack("<IiiIIIII", data[:32])
    if magic != MH_MAGIC_64:
        return fail(f"{name}: not a 64-bit Mach-O file (magic {magic:#x})")
    if cpu != CPU_TYPE_ARM64 or (subtype & 0xFFFFFF) != CPU_SUBTYPE_ARM64_ALL:
        fail(f"{name}: CPU {cpu:#x}/{subtype:#x}, not arm64")
    if filetype != expected_type:
        fail(f"{name}: file type {filetype}, expected {expected_type}")
    offset, loads, symtab, signature, ident, build = 32, [], None, None, None, None
    for _ in range(ncmds):
        cmd, size = struct.unpack("<II", data[offset:offset + 8])
        if cmd in DYLIB_LOADS or cmd == LC_ID_DYLIB:
            path = c_string(data, offset + struct.unpack("<I", data[offset + 8:offset + 12])[0])
            if cmd == LC_ID_DYLIB:
                ident = path
            else:
                loads.append(path)
        elif cmd == LC_SYMTAB:
            symtab = struct.unpack("<IIII", data[offset + 8:offset + 24])
        elif cmd == LC_CODE_SIGNATURE:
            signature = struct.unpack("<II", data[offset + 8:offset + 16])
        elif cmd == LC_BUILD_VERSION:
            build = struct.unpack("<III", data[offset + 8:offset + 20])
        offset += size
    if ident != install_name:
        fail(f"{name}: install name {ident!r}, expected {install_name!r}")
    if not build or build[0] != PLATFORM_IOS or build[1] != (13 << 16):
        fail(f"{name}: not built for iOS 13.0 (build version {build})")
    if not signature:
        fail(f"{name}: not signed")
    else:
        check_signature(name, data, *signature)
    for path in loads:
        if path not in stubs:
            fail(f"{name}: loads {path}, for which the project has no stub")
    if not symtab:
        return fail(f"{name}: no symbol table")
    symoff, nsyms, stroff, _ = symtab
    imports = 0
    for i in range(nsyms):
        strx, n_type, _, n_desc, _ = struct.unpack("<IBBHQ", data[symoff + 16 * i:symoff + 16 * (i + 1)])
        if n_type & 0xE0 or (n_type & 0x0E) != 0 or not n_type & 0x01:
            continue  # debugging entries, defined symbols, local symbols
        symbol = c_string(data, stroff + strx)
        ordinal = (n_desc >> 8) & 0xFF
        if not 1 <= ordinal <= len(loads):
            fail(f"{name}: {symbol} is imported from no named library (ordinal {ordinal})")
            continue
        imports += 1
        if symbol not in stubs.get(loads[ordinal - 1], set()):
            fail(f"{name}: {symbol} from {loads[ordinal - 1]} is not in that library's stub")
    if imports == 0:
        fail(f"{name}: imports nothing, which no binary of the deliverables can do")


def check_paths(name, data, machine_paths):
    for path in machine_paths:
        if path and path.encode() in data:
            fail(f"{name}: holds the build machine's path {path}")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    package, stubs_dir, source_dir = sys.argv[1:4]
    build_dir = sys.argv[4] if len(sys.argv) > 4 else ""
    stubs = read_stubs(stubs_dir)
    fields = dict(line.split(": ", 1) for line in
                  subprocess.run(["dpkg-deb", "-f", package], check=True, capture_output=True, text=True).stdout
                  .splitlines() if ": " in line and not line.startswith(" "))
    for key, want in [("Package", "com.velmaro.corbelle"), ("Architecture", "iphoneos-arm"), ("Depends", DEPENDS)]:
        if fields.get(key) != want:
            fail(f"{package}: {key} is {fields.get(key)!r}, expected {want!r}")
    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        for path in LAYOUT:
            if not os.path.isfile(os.path.join(root, path)):
                fail(f"{package}: no {path}")
        info_path = os.path.join(root, BUNDLE, "Info.plist")
        if os.path.isfile(info_path):
            info = plistlib.load(open(info_path, "rb"))
            if info.get("CFBundleExecutable") != "CorbellePrefs" or not info.get("NSPrincipalClass"):
                fail(f"{BUNDLE}/Info.plist: CFBundleExecutable must be CorbellePrefs beside an NSPrincipalClass")
        machine = [os.path.realpath(source_dir), source_dir.rstrip("/"), build_dir.rstrip("/"),
                   os.path.realpath(build_dir) if build_dir else "", "/usr/lib/llvm-", "/usr/include/", os.path.expanduser("~")]
        for path, kind, ident in [(LIBRARY, MH_DYLIB, "/" + LIBRARY), (BUNDLE + "/CorbellePrefs", MH_BUNDLE, None)]:
            full = os.path.join(root, path)
            if not os.path.isfile(full):
                continue
            data = open(full, "rb").read()
            check_macho(path, data, kind, ident, stubs)
            check_paths(path, data, [p for p in machine if p not in ("", "/")])
    for message in failures:
        print("check_phone_package: " + message, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"check_phone_package: {os.path.basename(package)} holds arm64 Mach-O binaries, signed, importing only from the stubs")


if __name__ == "__main__":
    main()
