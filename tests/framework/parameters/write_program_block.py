#!/usr/bin/env python3
"""Writes a program block from the published field layout of a VST 2 opaque program
record, independently of the plug-in's own writer, so the reader is checked against
the format rather than against itself."""
import struct
import sys

values = [64 / 127, 12345.5, 0.25]
body = b"".join(struct.pack(">f", v) for v in values)
name = b"Python Fixture"
header = struct.pack(
    ">4si4siiii28si",
    b"CcnK",
    60 + len(body) - 8,   # byte size: everything after this field
    b"FPCh",
    1,                    # format version
    int.from_bytes(b"Mrva", "big"),
    0x10800,
    len(values),
    name.ljust(28, b"\0"),
    len(body),            # chunk size
)
assert len(header) == 60
with open(sys.argv[1], "wb") as out:
    out.write(header + body)
