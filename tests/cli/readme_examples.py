#!/usr/bin/env python3
"""Runs the zq7260 examples of the README exactly as shown: every fenced block after a
'<!-- zq7260 example -->' line, sh blocks by bash and python blocks by the python running this, each in a fresh
folder with zq7260 first on PATH and the default simulated system. Each must exit with 0 and leave
what it says: a file, or lines on standard output."""
import os
import re
import subprocess
import sys
import tempfile


def main():
    readme, bindir = sys.argv[1], sys.argv[2]
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    blocks = re.findall(r"<!-- zq7260 example -->\n```(\w+)\n(.*?)\n```", text, re.S)
    if len(blocks) != 3:
        print(f"expected 3 examples in {readme}, found {len(blocks)}")
        return 1
    env = dict(os.environ, PATH=bindir + os.pathsep + os.environ.get("PATH", ""), ZQ_SIM_SYSTEM="")
    failures = 0
    for language, code in blocks:
        with tempfile.TemporaryDirectory() as folder:
            command = ["bash", "-c", code] if language == "sh" else [sys.executable, "-c", code]
            run = subprocess.run(command, cwd=folder, env=env, capture_output=True, text=True, timeout=60)
            files = sorted(os.listdir(folder))
            ok = run.returncode == 0 and (files or run.stdout.strip())
            if language == "sh" and "--scan" in code:
                ok = ok and files == ["7260-AA-1.csv", "7260-AB-2.csv"] and not run.stdout
            if language == "python":
                ok = ok and "count" in run.stdout and "Ch 2 [V]" in run.stdout
            print(f"{'ok' if ok else 'FAILED'}: {code.splitlines()[0]} -> status {run.returncode}, files {files}")
            if not ok:
                print(run.stdout, run.stderr)
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
