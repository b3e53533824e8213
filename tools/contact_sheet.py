#!/usr/bin/env python3
"""Screenshots of the start screen and of every page of the primer, taken by the app itself on its
headless host, and one contact sheet of them all (ImageMagick montage).

    python3 tools/contact_sheet.py --lectern build/default/lectern --assets build/default/assets --out /tmp/sheet
"""

import argparse
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path


def script(out, pages):
    lines = ["wait 500", f"shot {out / 'start.png'}", "click btnPlay", "wait 800"]
    for k in range(1, pages + 1):
        # the go-to-page dialog: open it, clear its field, type the number, go
        lines += ["click btnPage", "click mcPageDialog.txtPage"] + ["key 8"] * 3
        lines += [f"type {k}", "click mcPageDialog.btnGo", "wait 200", f"shot {out / f'page{k:02d}.png'}"]
    lines.append("quit")
    return "\n".join(lines) + "\n"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--lectern", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--pages", type=int, default=None, help="default: the bundle's page count")
    args = ap.parse_args(argv)
    out = Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    pages = args.pages
    if pages is None:
        lib = json.loads((Path(args.assets) / "library.json").read_text(encoding="utf-8"))
        pages = lib["symbols"]["mcCon"]["frames"]
    with tempfile.TemporaryDirectory() as data:
        run = subprocess.run([args.lectern, "--headless", "--assets", args.assets, "--data-dir", data,
                              "--script", "-"], input=script(out, pages), capture_output=True, text=True,
                             timeout=600)
    failed = [line for line in run.stdout.splitlines() if '"ok":false' in line]
    if run.returncode != 0 or failed:
        print(f"contact_sheet: lectern failed: {(failed or [run.stderr.strip()])[0]}", file=sys.stderr)
        return 1
    shots = [out / "start.png"] + [out / f"page{k:02d}.png" for k in range(1, pages + 1)]
    montage = shutil.which("montage")
    if montage:
        subprocess.run([montage, *map(str, shots), "-tile", "10x", "-geometry", "150x267+6+6",
                        "-background", "#d8ccb4", str(out / "sheet.png")], check=True)
    print(f"contact_sheet: {len(shots)} screenshots in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
