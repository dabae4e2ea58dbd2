"""Reads a WAV file through Python's soundfile and prints what it found:
channels, rate, frames, subtype and the sum of all samples, one line.
Any warning, from Python or in libsndfile's log of the header, fails the check.
Exits 77 when soundfile is not installed."""

import array
import sys
import warnings

try:
    import soundfile
except ImportError:
    sys.exit(77)

warnings.simplefilter("error")
path = sys.argv[1]
info = soundfile.info(path, verbose=True)
# libsndfile marks what it finds wrong in a header with "***" or "should".
complaints = [line.strip() for line in info.extra_info.splitlines() if "***" in line or "should" in line]
if complaints:
    print("header: " + "; ".join(complaints))
    sys.exit(1)
with soundfile.SoundFile(path) as wav:
    samples = array.array("f", bytes(wav.buffer_read(dtype="float32")))
print(info.channels, info.samplerate, info.frames, info.subtype, "%.3f" % sum(samples))
