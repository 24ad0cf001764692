"""Makes broken copies of a good recording for the reader's tests: python3 h5break.py GOOD DIR
writes DIR/<case>.h5, one file for each way a recording can be malformed."""
import shutil
import sys

import h5py
import numpy as np

good, out = sys.argv[1], sys.argv[2]
first = "acquisitions/000001"


def replace_volts(f, data):
    del f[first + "/volts"]
    f.create_dataset(first + "/volts", data=data)


def huge_volts(f):
    del f[first + "/volts"]
    # Never written, so it takes no room: the reader must refuse it by its shape alone.
    f.create_dataset(first + "/volts", shape=(3000000, 6), dtype="f8", chunks=(1024, 6))
    f[first].attrs["scans"] = np.int64(3000000)


def external_volts(f):
    del f[first + "/volts"]
    f.create_dataset(first + "/volts", shape=(200, 6), dtype="f8", external=[(f"{out}/fifo.h5", 0, 200 * 6 * 8)])


def external_acquisition(f):
    del f[first]
    f[first] = h5py.ExternalLink(f"{out}/fifo.h5", "/acquisitions/000001")


cases = {
    "no-format": lambda f: f.attrs.__delitem__("format"),
    "other-format": lambda f: f.attrs.__setitem__("format", "some other recording"),
    "later-version": lambda f: f.attrs.__setitem__("format_version", np.int64(2)),
    "version-as-text": lambda f: f.attrs.__setitem__("format_version", "1"),
    "no-acquisitions": lambda f: f.__delitem__("acquisitions"),
    "acquisitions-dataset": lambda f: (f.__delitem__("acquisitions"), f.create_dataset("acquisitions", data=[1])),
    "no-acquisition": lambda f: f.__delitem__(first),
    "no-scans": lambda f: f[first].attrs.__delitem__("scans"),
    "scans-as-text": lambda f: f[first].attrs.__setitem__("scans", "200"),
    "no-channels": lambda f: f[first].attrs.__delitem__("channels"),
    "unknown-channel": lambda f: f[first].attrs.__setitem__("channels", ["Ch 1", "Ch 99", "Ch 3", "Ch 4", "Gnd", "Vref"]),
    "unknown-gain": lambda f: f[first].attrs.__setitem__("gain", "3"),
    "scale-short": lambda f: f[first].attrs.__setitem__("scale", np.ones(5)),
    "scale-zero": lambda f: f[first].attrs.__setitem__("scale", np.array([1.0, 0.0, 1, 1, 1, 1])),
    "no-offset": lambda f: f[first].attrs.__delitem__("offset"),
    "unit-short": lambda f: f[first].attrs.__setitem__("unit", ["V", "V"]),
    "unit-with-bracket": lambda f: f[first].attrs.__setitem__("unit", ["V", "V", "[V]", "V", "V", "V"]),
    "no-card": lambda f: f.attrs.__delitem__("card"),
    "no-volts": lambda f: f.__delitem__(first + "/volts"),
    "volts-int": lambda f: replace_volts(f, np.zeros((200, 6), dtype="i4")),
    "volts-float32": lambda f: replace_volts(f, np.zeros((200, 6), dtype="f4")),
    "volts-shape": lambda f: replace_volts(f, np.zeros((200, 5))),
    "volts-1d": lambda f: replace_volts(f, np.zeros(1200)),
    "volts-group": lambda f: (f.__delitem__(first + "/volts"), f.create_group(first + "/volts")),
    "volts-huge": huge_volts,
    "volts-external": external_volts,
    "acquisition-external": external_acquisition,
    "acquisitions-external": lambda f: (f.__delitem__("acquisitions"),
                                        f.__setitem__("acquisitions", h5py.ExternalLink(f"{out}/fifo.h5", "/x"))),
}
for name, damage in cases.items():
    path = f"{out}/{name}.h5"
    shutil.copyfile(good, path)
    with h5py.File(path, "r+") as f:
        damage(f)
with open(f"{out}/not-hdf5.h5", "w") as f:
    f.write("Time [s],Ch 1 [V]\n0,1\n")
