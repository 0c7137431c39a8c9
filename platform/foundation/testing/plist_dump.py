#!/usr/bin/env python3
"""Reads a property list with Python's plistlib and prints it as JSON with every value's type
kept: {"int": "<decimal>"}, {"real": "<repr>"}, {"bool": b}, {"str": s}, {"data": "<hex>"},
{"date": "<ISO 8601>"}, {"uid": n}; arrays as lists, dictionaries as objects. Exits 1 with the
reader's complaint on standard error when plistlib refuses the file."""
import datetime
import json
import plistlib
import sys


def canonical(o):
    if isinstance(o, bool):
        return {"bool": o}
    if isinstance(o, int):
        return {"int": str(o)}
    if isinstance(o, float):
        return {"real": repr(o)}
    if isinstance(o, str):
        return {"str": o}
    if isinstance(o, bytes):
        return {"data": o.hex()}
    if isinstance(o, datetime.datetime):
        return {"date": o.isoformat()}
    if isinstance(o, plistlib.UID):
        return {"uid": o.data}
    if isinstance(o, list):
        return [canonical(x) for x in o]
    if isinstance(o, dict):
        return {k: canonical(v) for k, v in o.items()}
    raise TypeError(type(o).__name__)


try:
    with open(sys.argv[1], "rb") as f:
        value = plistlib.load(f)
except Exception as e:  # the reader's own complaint is what the test shows
    print(f"{type(e).__name__}: {e}", file=sys.stderr)
    sys.exit(1)
print(json.dumps(canonical(value), sort_keys=True, ensure_ascii=False))
