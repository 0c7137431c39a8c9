#!/usr/bin/env python3
"""Builds packages that try to reach past a device's root, for the package tests.

    hostile_packages.py OUT_DIR OUTSIDE_DIR ARCH

OUTSIDE_DIR is a folder beside the device (the device's root is OUT_DIR/../device or any sibling
of OUTSIDE_DIR), which must stay empty whatever is installed. Each package is written by hand,
member by member (tarfile, GNU format, gzip), so it holds exactly what a hostile maker would put
in it: names dpkg-deb would never make, modes, links in any order, sizes.
"""
import io
import os
import sys
import tarfile
import zlib


def ar_member(name, data):
    header = f"{name:<16}{0:<12}{0:<6}{0:<6}{'100644':<8}{len(data):<10}`\n".encode()
    return header + data + (b"\n" if len(data) % 2 else b"")


def tar_bytes(members, fmt=tarfile.GNU_FORMAT):
    """members: (name, kind, value, mode) with kind 'file' (value: bytes), 'dir', 'link' (value: target),
    or 'sized-dir' and 'sized-link' (value: bytes carried after the header, which only a file has)."""
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=fmt) as tar:
        for name, kind, value, mode in members:
            info = tarfile.TarInfo(name)
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            info.mode = mode
            if kind == "dir":
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            elif kind == "link":
                info.type = tarfile.SYMTYPE
                info.linkname = value
                tar.addfile(info)
            elif kind in ("sized-dir", "sized-link"):
                info.type = tarfile.DIRTYPE if kind == "sized-dir" else tarfile.SYMTYPE
                info.linkname = "" if kind == "sized-dir" else "target"
                info.size = len(value)
                tar.addfile(info, io.BytesIO(value))
            else:
                info.size = len(value)
                tar.addfile(info, io.BytesIO(value))
    return buf.getvalue()


def control_tar(fields, scripts=None):
    text = "".join(f"{k}: {v}\n" for k, v in fields.items()).encode() if isinstance(fields, dict) else fields
    members = [("./", "dir", None, 0o755), ("./control", "file", text, 0o644)]
    for name, body in (scripts or {}).items():
        members.append(("./" + name, "file", body.encode(), 0o755))
    return tar_bytes(members)


def write_deb(path, control, data_gz):
    with open(path, "wb") as out:
        out.write(b"!<arch>\n")
        out.write(ar_member("debian-binary", b"2.0\n"))
        out.write(ar_member("control.tar.gz", gzip(control)))
        out.write(ar_member("data.tar.gz", data_gz))


def gzip(data):
    c = zlib.compressobj(6, zlib.DEFLATED, 31)
    return c.compress(data) + c.flush()


def package(out_dir, name, arch, members, fields=None, scripts=None):
    f = {"Package": name, "Version": "1.0", "Architecture": arch, "Maintainer": "Hostile <h@example.com>",
         "Description": "a hostile package"}
    f.update(fields or {})
    dirs = [("./", "dir", None, 0o755)]
    write_deb(os.path.join(out_dir, name + ".deb"), control_tar(f, scripts), gzip(tar_bytes(dirs + members)))


def huge(out_dir, name, arch, size):
    """One file of size zero bytes, compressed as it is written (a small package, a huge unpack)."""
    c = zlib.compressobj(1, zlib.DEFLATED, 31)
    info = tarfile.TarInfo("./Library/huge.bin")
    info.size = size
    info.mode = 0o644
    parts = [c.compress(info.tobuf(tarfile.GNU_FORMAT))]
    chunk = bytes(1 << 20)
    left = size
    while left > 0:
        n = min(left, len(chunk))
        parts.append(c.compress(chunk[:n]))
        left -= n
    parts.append(c.compress(bytes((512 - size % 512) % 512) + bytes(1024)))
    parts.append(c.flush())
    f = {"Package": name, "Version": "1.0", "Architecture": arch, "Maintainer": "H <h@example.com>", "Description": "huge"}
    write_deb(os.path.join(out_dir, name + ".deb"), control_tar(f), b"".join(parts))


def main():
    out_dir, outside, arch = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    os.makedirs(out_dir, exist_ok=True)
    lib = ("./Library/", "dir", None, 0o755)
    # A link whose own name holds " -> ": the listing reads it as a harmless relative link.
    package(out_dir, "com.example.arrow", arch, [lib, ("./Library/a -> b", "link", "../../outside", 0o777)])
    package(out_dir, "com.example.arrow-writer", arch, [lib, ("./Library/a -> b/", "dir", None, 0o755),
                                                          ("./Library/a -> b/pwned", "file", b"x", 0o644)])
    # Chained links: x -> . makes x/x/x/... the Library itself, so seven ".." climb above the root.
    deep = "./Library/" + "x/" * 7
    package(out_dir, "com.example.chain", arch, [lib, ("./Library/x", "link", ".", 0o777),
                                                  (deep + "esc", "link", "../" * 6 + "..", 0o777),
                                                  ("./Library/esc" + outside + "/pwned", "file", b"x", 0o644)])
    # The same in two packages: the first is harmless, the second climbs through what it left.
    package(out_dir, "com.example.loop", arch, [lib, ("./Library/x", "link", ".", 0o777)])
    package(out_dir, "com.example.loop-escape", arch, [lib, (deep + "esc", "link", "../" * 6 + "..", 0o777)])
    # A directory or a link with a size: dpkg reads no data after either, so what a reader that
    # skips that data would never see is, for dpkg, the next member, here one that climbs out.
    hidden = tarfile.TarInfo("./Library/../../" + os.path.basename(outside) + "/pwned")
    hidden.mode = 0o644
    hidden = hidden.tobuf(tarfile.GNU_FORMAT)
    package(out_dir, "com.example.sized-dir", arch, [lib, ("./Library/d/", "sized-dir", hidden, 0o755)])
    package(out_dir, "com.example.sized-link", arch, [lib, ("./Library/l", "sized-link", hidden, 0o777)])
    # Set-ID programs and directories.
    package(out_dir, "com.example.setuid", arch, [("./usr/", "dir", None, 0o755), ("./usr/bin/", "dir", None, 0o2755),
                                                   ("./usr/bin/rootshell", "file", b"#!/bin/sh\n", 0o6755),
                                                   ("./usr/bin/sticky", "file", b"x", 0o1644)])
    # The user's data, and the platform's packages taken over.
    package(out_dir, "com.example.userdata", arch, [("./var/", "dir", None, 0o755), ("./var/mobile/", "dir", None, 0o755),
                                                     ("./var/mobile/Library/", "dir", None, 0o755),
                                                     ("./var/mobile/Library/SpringBoard/", "dir", None, 0o755),
                                                     ("./var/mobile/Library/SpringBoard/IconState.plist", "file", b"x", 0o644)])
    for field, victim in (("Conflicts", "mobilesubstrate"), ("Replaces", "com.velmaro.corbelle"),
                          ("Provides", "ws.hbang.common"), ("Breaks", "preferenceloader")):
        package(out_dir, "com.example.takeover-" + field.lower(), arch, [lib, ("./Library/t", "file", b"x", 0o644)],
                {field: victim})
    package(out_dir, "mobilesubstrate", arch, [lib, ("./Library/s", "file", b"x", 0o644)], {"Version": "99"})
    # Too much: an unpacked size and a number of files past what any extension needs.
    huge(out_dir, "com.example.huge", arch, 300 << 20)
    package(out_dir, "com.example.many", arch, [lib, ("./Library/many/", "dir", None, 0o755)] +
            [(f"./Library/many/{i}", "file", b"", 0o644) for i in range(20001)])
    # A description that speaks of scripts carries none; a control file that dpkg cannot read.
    package(out_dir, "com.example.talker", arch, [lib, ("./Library/talker", "file", b"x", 0o644)],
            {"Description": "runs no postinst\n It mentions postinst and prerm, as a README would."})
    write_deb(os.path.join(out_dir, "com.example.badcontrol.deb"),
              control_tar(b"Package: com.example.badcontrol\nVersion 1.0\nArchitecture: " + arch.encode() + b"\n"),
              gzip(tar_bytes([("./", "dir", None, 0o755)])))
    package(out_dir, "com.example.triggers", arch, [lib], scripts={"triggers": "interest /Library\n"})
    # A pax header renames a member for tar, not for dpkg.
    write_deb(os.path.join(out_dir, "com.example.pax.deb"),
              control_tar({"Package": "com.example.pax", "Version": "1.0", "Architecture": arch,
                           "Maintainer": "H <h@example.com>", "Description": "pax"}),
              gzip(tar_bytes([("./", "dir", None, 0o755), ("./Library/" + "p" * 120, "file", b"x", 0o644)],
                             tarfile.PAX_FORMAT)))


if __name__ == "__main__":
    main()
