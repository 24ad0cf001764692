"""A PyVISA session against the SCPI server over the simulated card: python3 pyvisa_card.py PORT.

The card's Ch 1 carries a sine of 2 V at 50 Hz and Ch 2 a level of 1.5 V, without noise. The
session configures the card, acquires, fetches the data with query_binary_values and compares it
with those signals; then it prints the values of the whole acquisition as JSON (for the caller to
compare with the driver's own read of the same acquisition) and "ok" when all holds.
"""
import json
import math
import sys

import pyvisa

port = int(sys.argv[1])
scans = 200
interval = 1.024e-3

rm = pyvisa.ResourceManager("@py")
inst = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                        read_termination="\n", write_termination="\n", timeout=10000)
try:
    idn = inst.query("*IDN?").split(",")
    assert idn[:3] == ["Zentrix", "7260", "FC1"], idn

    inst.write("*RST;*CLS")
    inst.write(f"CONFigure:CHANnels (@1,2,25);SCANs {scans};INTerval {interval}")
    inst.write("conf:gain 1;filt 0;:CONF:TRIG:SOUR CLOCK")
    assert inst.query("CONF:CHAN?") == "(@1,2,25)", "channels"
    assert inst.query("CONF:SCAN?") == str(scans), "scans"
    assert float(inst.query("CONF:INT?")) == interval, "interval"
    assert inst.query("CONF:TRIG:SOUR?") == "CLOC", "trigger source"
    assert inst.query("CONF:GAIN?;FILT?") == "1;0", "front end"

    inst.write("INIT")
    assert inst.query("*OPC?") == "1", "operation complete"
    assert inst.query("STAT:ACQ?") == f"IDLE,{scans}", "state"

    values = inst.query_binary_values("FETC?", datatype="d", is_big_endian=False, container=list)
    assert len(values) == 3 * scans, len(values)
    for j in range(scans):
        sine = 2.0 * math.sin(2 * math.pi * math.fmod(50.0 * j * interval, 1.0))
        assert abs(values[j] - sine) < 1e-9, (j, values[j], sine)
        assert abs(values[scans + j] - 1.5) < 1e-9, (j, values[scans + j])
        assert abs(values[2 * scans + j]) <= 1e-5, (j, values[2 * scans + j])

    inst.write("FORM:BORD NORM")
    ch2 = inst.query_binary_values("FETCh? (@2)", datatype="d", is_big_endian=True, container=list)
    assert ch2 == values[scans:2 * scans], "channel 2 alone"
    inst.write("FORM:BORD SWAP")

    header = bytes(inst.query_binary_values("FETC:HEAD?", datatype="B", container=bytes)).decode()
    fields = dict(line.split("=", 1) for line in header.splitlines())
    assert fields["scans"] == str(scans), header
    assert fields["descriptor"] == "VXI0::5::INSTR", header
    assert inst.query("SYST:ERR?") == '0,"No error"', "queue empty"
finally:
    inst.close()
    rm.close()
print(json.dumps(values))
print("ok")
