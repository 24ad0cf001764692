"""A PyVISA session against the SCPI server: python3 pyvisa_session.py PORT.

Opens the server with pyvisa-py's SOCKET resource, configures, acquires and fetches, and
compares the values with the demo table's known values ((i - 8192) / 1024). Prints "ok" when
all holds; otherwise the assertion that failed.
"""
import sys

import pyvisa

port = int(sys.argv[1])
expected = [(i - 8192) / 1024 for i in range(16384)]

rm = pyvisa.ResourceManager("@py")
inst = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                        read_termination="\n", write_termination="\n", timeout=10000)
try:
    idn = inst.query("*IDN?")
    assert idn == "Zentrix,7260,DEMO0001,4.3.1", idn

    inst.write("*RST;*CLS")
    inst.write("CONFigure:CHANnels (@1:4,25,26)")
    inst.write("CONF:SCAN 630")
    inst.write("conf:int 1.024E-3")
    assert inst.query("CONF:CHAN?") == "(@1,2,3,4,25,26)", "channels"
    assert inst.query("CONF:SCAN?") == "630", "scans"
    assert float(inst.query("CONF:INT?")) == 1.024e-3, "interval"

    inst.write("INIT")
    assert inst.query("*OPC?") == "1", "operation complete"
    assert inst.query("STAT:ACQ?") == "IDLE,630", "state"

    values = inst.query_binary_values("FETC?", datatype="d", is_big_endian=False, container=list)
    assert values == expected, "little-endian block"

    inst.write("FORM:BORD NORM")
    values = inst.query_binary_values("FETCh? (@1,2)", datatype="d", is_big_endian=True, container=list)
    assert values == expected, "big-endian block"

    inst.write("FORMat:DATA ASCii")
    values = inst.query_ascii_values("FETC?", container=list)
    assert values == expected, "ASCii"

    inst.write("CONF:SCAN 0")
    error = inst.query("SYST:ERR?")
    assert error.startswith('-222,"Data out of range'), error
    assert inst.query("SYST:ERR?") == '0,"No error"', "queue empty"
finally:
    inst.close()
    rm.close()
print("ok")
