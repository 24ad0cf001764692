#!/usr/bin/env python3
"""Runs the README's PyVISA session as shown against zq7260 --demo --listen on loopback:
python3 readme_pyvisa.py README.md ZQ7260. The block is the fenced python block after the
'<!-- pyvisa session -->' line, its output the indented lines after the "It prints" that follows.
The server listens on a port the system chooses (a fixed 5025 could be taken by another program
on the machine), which replaces the block's 5025 in its resource name and nowhere else. Exits 0
when the session exits with 0 and prints what the README says."""
import re
import subprocess
import sys


def main():
    readme, program = sys.argv[1], sys.argv[2]
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"<!-- pyvisa session -->\n```python\n(.*?)\n```\n+It prints\n\n((?:    [^\n]*\n)+)", text, re.S)
    if not found:
        print(f"no PyVISA session with its output in {readme}")
        return 1
    code = found.group(1)
    expected = [line[4:] for line in found.group(2).splitlines()]
    resource = "TCPIP::127.0.0.1::5025::SOCKET"
    if code.count(resource) != 1:
        print(f"the session opens no {resource}")
        return 1

    server = subprocess.Popen([program, "--demo", "--listen", "127.0.0.1:0"], stderr=subprocess.PIPE, text=True)
    try:
        port = None
        log = []
        for line in server.stderr:
            log.append(line)
            listening = re.search(r"listening on 127\.0\.0\.1:([0-9]+)", line)
            if listening:
                port = listening.group(1)
                break
        if not port:
            print("the server did not listen:", "".join(log))
            return 1
        run = subprocess.run([sys.executable, "-c", code.replace(resource, f"TCPIP::127.0.0.1::{port}::SOCKET")],
                             capture_output=True, text=True, timeout=60)
    finally:
        server.terminate()
        rest = server.communicate(timeout=10)[1]
    printed = run.stdout.splitlines()
    if run.returncode != 0 or printed != expected:
        print(f"the session exited with {run.returncode} and printed {printed}, not {expected}")
        print(run.stderr)
        return 1
    if server.returncode != 0 or " connected, controls the card" not in rest:
        print(f"the server exited with {server.returncode}:", rest)
        return 1
    print("ok:", " / ".join(printed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
