#!/usr/bin/env python3
"""Reads the factory bank from the published layout of a VST 2 chunk bank, independently
of the plug-in's reader: a 160-byte bank header, then per program a 60-byte program
header and its values, then the "Global" block and the selected program's byte."""
import struct
import sys

PROGRAMS = 128
VALUES = 2010
GLOBALS = 3

data = open(sys.argv[1], "rb").read()
assert len(data) == 1037033, len(data)

magic, byte_size, fx_magic, version, fx_id, fx_version, count, current = struct.unpack_from(">4si4siiiii", data, 0)
assert (magic, fx_magic, version) == (b"CcnK", b"FBCh", 2), (magic, fx_magic, version)
assert fx_id == int.from_bytes(b"Mrva", "big") and fx_version == 0x10800
assert (count, current) == (PROGRAMS, 0)
assert byte_size == len(data) - 8
assert data[32:156] == bytes(124)
(chunk_size,) = struct.unpack_from(">i", data, 156)
assert chunk_size == len(data) - 160

def block(position, values, expected_name=None):
    magic, byte_size, fx_magic, version, fx_id, fx_version, n, name, chunk = struct.unpack_from(
        ">4si4siiii28si", data, position)
    assert (magic, fx_magic, version, fx_version, n) == (b"CcnK", b"FPCh", 1, 0x10800, values)
    assert byte_size == 60 + 4 * values - 8 and chunk == 4 * values
    floats = struct.unpack_from(">%df" % values, data, position + 60)
    assert all(0.0 <= f <= 1.0 for f in floats)
    text = name.split(b"\0")[0].decode("ascii")
    if expected_name is not None:
        assert text == expected_name, (text, expected_name)
    return position + 60 + 4 * values, text, floats

position = 160
names = set()
for number in range(PROGRAMS):
    position, name, floats = block(position, VALUES)
    names.add(name)
    # Format version row 1 holds 9 of 0..127.
    assert round(floats[1] * 127) == 9
position, _, _ = block(position, GLOBALS, "Global")
assert len(names) == PROGRAMS, "program names are not distinct"
assert data[position] == 0 and position + 1 == len(data)
print("default bank: %d programs, Global block, %d bytes" % (PROGRAMS, len(data)))
