#!/usr/bin/env python3
"""Reads a saved state dictionary (XML or binary property list) with Python's own reader:
the keys a VST 3 host's project keeps, each of the kind the audio-unit class info uses."""

import plistlib
import sys

with open(sys.argv[1], "rb") as file:
    state = plistlib.load(file)
expected = {
    "version": 9,
    "type": 0x61756D75,
    "subtype": int.from_bytes(b"Mrva", "big"),
    "manufacturer": int.from_bytes(b"Crvn", "big"),
    "audiounit-version": 0x10800,
}
for key, value in expected.items():
    assert type(state.get(key)) is int and state[key] == value, (key, state.get(key))
assert type(state["data"]) is bytes and len(state["data"]) == 4 * 2010 + 1, len(state["data"])
assert state["name"] == "Glass Bells", state["name"]
