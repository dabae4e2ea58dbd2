#!/usr/bin/env python3
"""Reads a property list written by the preference tests (XML or binary) with Python's
own reader and checks that every value kept its kind: an independent reader of the file
other programs will see."""

import plistlib
import sys

# bool is a subclass of int in Python, so kinds are compared exactly.
EXPECTED = {
    "Control Mode": (int, 2),
    "Offset": (int, -5),
    "File Browser 1": (str, "/home/user/音楽"),
    "Volume": (float, 0.25),
    "Show Tips": (bool, True),
}


def main(path):
    with open(path, "rb") as file:
        values = plistlib.load(file)
    if not isinstance(values, dict):
        print(f"{path}: the root is a {type(values).__name__}, not a dictionary")
        return 1
    failures = 0
    for key, (kind, value) in EXPECTED.items():
        if key not in values:
            print(f"{path}: no {key!r}")
            failures += 1
        elif type(values[key]) is not kind or values[key] != value:
            print(f"{path}: {key!r} is {values[key]!r} ({type(values[key]).__name__}), "
                  f"expected {value!r} ({kind.__name__})")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
