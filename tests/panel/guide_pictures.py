#!/usr/bin/python3
"""Checks that every picture of the user guide is one the screenshot program makes: it runs the
program into a fresh folder, then compares the guide's image links, the pictures in docs/images/
and the pictures made. A picture the guide shows that the program no longer makes, one it makes
that is missing from docs/images/ (run `scripts/zq shots`), and a stale picture there all fail.

Usage: guide_pictures.py <panelshots> <docs folder>"""
import os
import re
import subprocess
import sys
import tempfile


def main():
    shots, docs = sys.argv[1], sys.argv[2]
    with open(os.path.join(docs, "user-guide.md"), encoding="utf-8") as f:
        guide = f.read()
    linked = set(re.findall(r"!\[[^\]]*\]\(images/([^)\s]+\.png)\)", guide))
    kept = {n for n in os.listdir(os.path.join(docs, "images")) if n.endswith(".png")}
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        env.pop("ZQ_SIM_SYSTEM", None)
        subprocess.run([shots, work], env=env, check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        made = {n for n in os.listdir(work) if n.endswith(".png") and os.path.getsize(os.path.join(work, n)) > 0}
    problems = []
    if not linked:
        problems.append("the guide links no picture")
    problems += ["the guide shows %s, which the screenshot program does not make" % n for n in sorted(linked - made)]
    problems += ["docs/images/ lacks %s: run scripts/zq shots" % n for n in sorted(made - kept)]
    problems += ["docs/images/%s is not made by the screenshot program" % n for n in sorted(kept - made)]
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
