#!/usr/bin/env python3
"""An independent Standard MIDI file reader and writer, from the published file layout.

write PATH: writes a format 1 file that uses running status, tempo changes, system
exclusive and meta events, and prints its listing.
list PATH: reads any file and prints its listing.

The listing is a line "format F tracks N division D", then one line per event:
track number, absolute tick and the event's bytes in hexadecimal, status first, without
the length number of system-exclusive and meta events.
"""
import struct
import sys


def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def read_varlen(data, pos):
    value = 0
    for _ in range(4):
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos
    raise ValueError("variable-length number longer than four bytes")


def listing(data):
    if data[:4] != b"MThd":
        raise ValueError("not a MIDI file")
    length, fmt, ntracks, division = struct.unpack(">IHHH", data[4:14])
    lines = ["format %d tracks %d division %d" % (fmt, ntracks, division)]
    pos = 8 + length
    track = 0
    while pos < len(data):
        cid, clen = data[pos:pos + 4], struct.unpack(">I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + clen]
        pos += 8 + clen
        if cid != b"MTrk":
            continue
        p, tick, running = 0, 0, 0
        while p < len(body):
            delta, p = read_varlen(body, p)
            tick += delta
            status = body[p]
            if status < 0x80:
                status = running
            else:
                p += 1
            if status in (0xF0, 0xF7):
                n, p = read_varlen(body, p)
                event = bytes([status]) + body[p:p + n]
                p += n
                running = 0
            elif status == 0xFF:
                kind = body[p]
                n, p = read_varlen(body, p + 1)
                event = bytes([0xFF, kind]) + body[p:p + n]
                p += n
                running = 0
            else:
                n = 1 if status >> 4 in (0xC, 0xD) else 2
                event = bytes([status]) + body[p:p + n]
                p += n
                running = status
            lines.append("%d %d %s" % (track, tick, event.hex().upper()))
        track += 1
    return lines


def track(events):
    """events: (delta, raw bytes as they stand in the file)"""
    body = b"".join(varlen(delta) + raw for delta, raw in events)
    return b"MTrk" + struct.pack(">I", len(body)) + body


def reference():
    division = 480
    conductor = track([
        (0, b"\xFF\x03" + varlen(9) + b"conductor"),
        (0, b"\xFF\x51\x03\x07\xA1\x20"),            # 120 BPM
        (0, b"\xFF\x58\x04\x03\x02\x18\x08"),        # 3/4
        (960, b"\xFF\x51\x03\x05\xB8\xD8"),          # 160 BPM
        (0, b"\xFF\x2F\x00"),
    ])
    sysex = bytes(range(0x10, 0x10 + 130))
    part = track([
        (0, b"\xC1\x05"),
        (0, b"\x91\x3C\x64"),
        (240, b"\x40\x50"),                          # running status
        (240, b"\x3C\x00"),
        (0, b"\x40\x00"),
        (0, b"\xF0" + varlen(len(sysex) + 1) + sysex + b"\xF7"),
        (100, b"\xB1\x07\x7F"),
        (0, b"\x0A\x40"),                            # running status on a controller
        (5000, b"\xE1\x00\x40"),
        (1, b"\xFF\x01\x04text"),
        (1, b"\x81\x3C\x00"),                        # status again after the meta event
        (0x0FFFFFF, b"\x3C\x00"),
        (0, b"\xFF\x2F\x00"),
    ])
    other = b"XFIH" + struct.pack(">I", 3) + b"abc"  # a foreign chunk between the tracks
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 3, division)
    return header + conductor + other + part


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "write":
        data = reference()
        with open(path, "wb") as f:
            f.write(data)
    else:
        with open(path, "rb") as f:
            data = f.read()
    print("\n".join(listing(data)))


if __name__ == "__main__":
    main()
