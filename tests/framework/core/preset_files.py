#!/usr/bin/env python3
"""Preset files from the published layouts, written and read with Python's own modules.

write FOLDER: program, bank and audio-unit preset files for the instrument's layout.
check FXP FXB AUPRESET: the fields of files the plug-in saved."""

import plistlib
import struct
import sys

OURS = int.from_bytes(b"Mrva", "big")
MAKER = int.from_bytes(b"Crvn", "big")
MUSIC_DEVICE = int.from_bytes(b"aumu", "big")
PARAMETERS = 2010


def name_field(name):
    return name.encode().ljust(28, b"\0")[:28]


def parameter_program(name, values, plug_in=OURS):
    body = b"".join(struct.pack(">f", v) for v in values)
    rest = b"FxCk" + struct.pack(">IIII", 1, plug_in, 0x10800, len(values)) + name_field(name) + body
    return b"CcnK" + struct.pack(">I", len(rest)) + rest


def chunk_program(name, chunk, count=PARAMETERS):
    rest = b"FPCh" + struct.pack(">IIII", 1, OURS, 0x10800, count) + name_field(name)
    rest += struct.pack(">I", len(chunk)) + chunk
    return b"CcnK" + struct.pack(">I", len(rest)) + rest


def parameter_bank(programs, current, version=2):
    body = b"".join(programs)
    rest = b"FxBk" + struct.pack(">IIIII", version, OURS, 0x10800, len(programs), current) + bytes(124) + body
    return b"CcnK" + struct.pack(">I", len(rest)) + rest


def steps(value):
    return [value / 127.0] * PARAMETERS


def write(folder):
    files = {
        "parameters.fxp": parameter_program("Python Program", [(k % 128) / 127.0 for k in range(PARAMETERS)]),
        "foreign.fxp": parameter_program("Other", steps(5), plug_in=int.from_bytes(b"Othr", "big")),
        # Program 1 is a chunk block, which a parameter bank cannot load.
        "mixed.fxb": parameter_bank(
            [parameter_program("Bank Zero", steps(20)), chunk_program("Opaque", bytes(16)),
             parameter_program("Bank Two", steps(40))], current=2),
        "version1.fxb": parameter_bank([parameter_program("Old Zero", steps(30))], current=0, version=1),
    }
    # Program images as the plug-in saves them: a chunk header, then the program's values.
    def image(name, value):
        return chunk_program(name, b"".join(struct.pack(">f", v) for v in steps(value)))

    preset = {"version": 9, "type": MUSIC_DEVICE, "subtype": OURS, "manufacturer": MAKER,
              "name": "Python AU", "data": image("Stale", 1), "Processor State": image("Python AU", 64)}
    files["both.aupreset"] = plistlib.dumps(preset, fmt=plistlib.FMT_XML)
    preset = dict(preset, subtype=int.from_bytes(b"Othr", "big"))
    files["subtype.aupreset"] = plistlib.dumps(preset, fmt=plistlib.FMT_XML)
    for name, data in files.items():
        with open(f"{folder}/{name}", "wb") as file:
            file.write(data)


def check_header(data, magic, size):
    assert len(data) == size, len(data)
    chunk_magic, byte_size, fx_magic, version, plug_in, plug_in_version = struct.unpack(">4sI4sIII", data[:24])
    assert (chunk_magic, byte_size, fx_magic, plug_in, plug_in_version) == (b"CcnK", size - 8, magic, OURS, 0x10800)
    return version


def check(fxp, fxb, aupreset):
    with open(fxp, "rb") as file:
        data = file.read()
    assert check_header(data, b"FPCh", 8101) == 1
    count, name, chunk = struct.unpack(">I28sI", data[24:60])
    assert (count, name.rstrip(b"\0"), chunk) == (PARAMETERS, b"Saved Program", 8041), (count, name, chunk)
    with open(fxb, "rb") as file:
        data = file.read()
    assert check_header(data, b"FBCh", 1037033) == 2
    programs, current = struct.unpack(">II", data[24:32])
    assert (programs, current, data[32:156], struct.unpack(">I", data[156:160])[0]) == (128, 3, bytes(124), 1036873)
    with open(aupreset, "rb") as file:
        preset = plistlib.load(file)
    assert open(aupreset, "rb").read(8) == b"bplist00"
    expected = {"version": 9, "type": MUSIC_DEVICE, "subtype": OURS, "manufacturer": MAKER}
    for key, value in expected.items():
        assert preset.get(key) == value, (key, preset.get(key))
    assert preset["name"] == "Saved Program", preset["name"]
    assert preset["data"][:4] == b"CcnK" and len(preset["data"]) == 8101


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        check(*sys.argv[2:5])
