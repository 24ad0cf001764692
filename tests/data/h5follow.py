# Follows a recording while it is written, as a reader with h5py's swmr=True: for acquisition
# n = 1..count, waits until /statistics has its rows (the last thing written of it), prints its
# group as h5read.py does with the number of rows then, and tells the writer with the file
# ack-n in the folder given. Usage: h5follow.py FILE COUNT ACKDIR
import json
import os
import sys
import time

import h5py

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from h5read import group  # noqa: E402

path, count, ack = sys.argv[1], int(sys.argv[2]), sys.argv[3]
deadline = time.monotonic() + 60
while not os.path.exists(path):
    if time.monotonic() > deadline:
        sys.exit("the recording did not appear")
    time.sleep(0.01)

f = None
for n in range(1, count + 1):
    name = "%06d" % n
    while True:
        if time.monotonic() > deadline:
            sys.exit("acquisition %d did not appear" % n)
        try:
            if f is None:
                f = h5py.File(path, "r", swmr=True)
            statistics = f["statistics"]
            statistics.refresh()
            rows = statistics.shape[0]
            if rows and max(statistics["acquisition"]) >= n:
                # A group made since the file was opened is seen once it is opened again.
                if name not in f["acquisitions"]:
                    f.close()
                    f = None
                    continue
                g = f["acquisitions"][name]
                for d in ("volts", "time_s"):
                    if d in g:
                        g[d].refresh()
                print(json.dumps({"statistics_rows": rows, "group": group(name, g)}), flush=True)
                break
        except (OSError, KeyError):
            if f is not None:
                f.close()
                f = None
        time.sleep(0.005)
    open(os.path.join(ack, "ack-%d" % n), "w").close()
if f is not None:
    f.close()
