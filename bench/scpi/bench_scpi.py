"""PyVISA against the SCPI server and against a bare server: bench_scpi.py OURS BARE [card].

Both are read by the same pyvisa-py SOCKET client in alternating rounds; every FETCh? is
checked against the demo table's values, or with "card" against the values and identity the
bare server answers (the bytes of the card's acquisition). Prints "figure | value | floor |
ratio" lines.
"""
import statistics
import sys
import time

import pyvisa

ours_port, bare_port = int(sys.argv[1]), int(sys.argv[2])
card = len(sys.argv) > 3 and sys.argv[3] == "card"
expected = [(i - 8192) / 1024 for i in range(16384)]
identity = "Zentrix,7260,DEMO0001,4.3.1"
label = " of the card" if card else ""
block_bytes = 2 + 6 + 16384 * 8 + 1

rm = pyvisa.ResourceManager("@py")


def connect(port):
    return rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                            read_termination="\n", write_termination="\n", timeout=20000)


# Each query is timed alone; its answer is checked after the clock stops.
def fetches(inst, n):
    total = 0.0
    for _ in range(n):
        start = time.perf_counter()
        values = inst.query_binary_values("FETC?", datatype="d", is_big_endian=False, container=list)
        total += time.perf_counter() - start
        if values != expected:
            raise SystemExit("wrong values")
    return total / n


def identities(inst, n):
    total = 0.0
    for _ in range(n):
        start = time.perf_counter()
        answer = inst.query("*IDN?")
        total += time.perf_counter() - start
        if answer != identity:
            raise SystemExit("wrong identity")
    return total / n


ours, bare = connect(ours_port), connect(bare_port)
if card:
    expected = bare.query_binary_values("FETC?", datatype="d", is_big_endian=False, container=list)
    identity = bare.query("*IDN?")
    if len(expected) != 16384:
        raise SystemExit("the card's acquisition is not 16384 values")
for inst in (ours, bare):  # warm up
    fetches(inst, 3)
    identities(inst, 50)

fetch_ours, fetch_bare, idn_ours, idn_bare = [], [], [], []
for _ in range(21):
    fetch_ours.append(fetches(ours, 20))
    fetch_bare.append(fetches(bare, 20))
    idn_ours.append(identities(ours, 200))
    idn_bare.append(identities(bare, 200))
ours.close()
bare.close()
rm.close()

mb_ours = block_bytes / statistics.median(fetch_ours) / 1e6
mb_bare = block_bytes / statistics.median(fetch_bare) / 1e6
print(f"SCPI FETCh?{label} 16384 float64 via PyVISA (MB/s; goal >= 0.8) | {mb_ours:.1f} | {mb_bare:.1f} | {mb_ours / mb_bare:.2f}")
us_ours = statistics.median(idn_ours) * 1e6
us_bare = statistics.median(idn_bare) * 1e6
print(f"SCPI *IDN?{label} round trip via PyVISA (us; goal <= 1.2) | {us_ours:.0f} | {us_bare:.0f} | {us_ours / us_bare:.2f}")
