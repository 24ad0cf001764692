# Reads a recording with h5py and prints all of it as JSON for the tests to compare: every
# attribute, dataset shape, type, chunks and filter, and every value as an exact hexadecimal
# float. With --swmr the file is opened as a reader of a file still being written. As the file
# format says, an acquisition is complete once /statistics has its rows: a group without them (the
# one being written when the file was read, or when its writer was killed) is listed by its name
# alone, since its attributes may not be all there.
import json
import sys

import h5py
import numpy as np


def value(v):
    if isinstance(v, (bytes, np.bytes_)):
        return {"bytes": v.decode("latin-1")}
    if isinstance(v, str):
        return v
    if isinstance(v, np.ndarray):
        return [value(x) for x in v.tolist()]
    if isinstance(v, (list, tuple)):
        return [value(x) for x in v]
    if isinstance(v, (np.integer, int)):
        return {"int": int(v), "type": str(np.asarray(v).dtype)}
    if isinstance(v, (np.floating, float)):
        return {"float": float(v).hex(), "type": str(np.asarray(v).dtype)}
    return {"other": repr(v)}


def dataset(d):
    return {
        "dtype": str(d.dtype),
        "shape": list(d.shape),
        "chunks": list(d.chunks) if d.chunks else None,
        "compression": d.compression,
        "compression_opts": d.compression_opts,
        "shuffle": d.shuffle,
        "values": [float(x).hex() for x in np.asarray(d[()]).ravel()],
    }


def group(name, g):
    entry = {"name": name, "attrs": {k: value(g.attrs[k]) for k in g.attrs}, "members": sorted(g.keys())}
    for d in ("volts", "time_s"):
        if d in g:
            entry[d] = dataset(g[d])
    return entry


def main():
    path = sys.argv[1]
    swmr = "--swmr" in sys.argv[2:]
    with h5py.File(path, "r", swmr=swmr) as f:
        out = {"root": {k: value(f.attrs[k]) for k in f.attrs}, "acquisitions": [], "members": sorted(f.keys())}
        s = f["statistics"]
        rows = s[()]
        complete = {int(a) for a in rows["acquisition"]} if len(rows) else set()
        for name in f["acquisitions"]:
            if int(name) in complete:
                out["acquisitions"].append(group(name, f["acquisitions"][name]))
            else:
                out["acquisitions"].append({"name": name, "incomplete": True})
        out["statistics"] = {
            "names": list(s.dtype.names),
            "types": [str(s.dtype[n]) for n in s.dtype.names],
            "maxshape": list(s.maxshape),
            "rows": [[value(row[n]) for n in s.dtype.names] for row in rows],
        }
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
