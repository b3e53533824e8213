"""Packs a bundle folder into one archive file, the form a phone's package holds it in.

The format (docs/BUNDLE.md): the 8 bytes "LCTNPAK1", the number of entries (u32), then per entry
the name's length (u16), the name (UTF-8, '/' between parts), the offset and the size of its
bytes (u64 each, from the start of the file); then the files' bytes, stored as they are. Every
number is little-endian. Entries are sorted by name, so the same folder always packs to the same
bytes.

    python3 tools/lectern_content/archive.py FOLDER FILE
"""

import os
import struct
import sys
from pathlib import Path

MAGIC = b"LCTNPAK1"


def _names(folder):
    out = []
    for path in sorted(Path(folder).rglob("*")):
        rel = path.relative_to(folder).as_posix()
        if not path.is_file() or rel.endswith(".tmp") or any(p.startswith(".") for p in rel.split("/")):
            continue
        out.append(rel)
    return out


def pack(folder, target):
    """Writes the archive of `folder` to `target` (replaced whole, never left half written)
    and returns the number of files in it."""
    names = _names(folder)
    encoded = [n.encode("utf-8") for n in names]
    index = 12 + sum(2 + len(e) + 16 for e in encoded)
    head = bytearray(MAGIC + struct.pack("<I", len(names)))
    offset = index
    sizes = [(Path(folder) / n).stat().st_size for n in names]
    for e, size in zip(encoded, sizes):
        head += struct.pack("<H", len(e)) + e + struct.pack("<QQ", offset, size)
        offset += size
    target = Path(target)
    target.parent.mkdir(parents=True, exist_ok=True)
    tmp = target.with_name(target.name + ".tmp")
    with open(tmp, "wb") as out:
        out.write(head)
        for n in names:
            out.write((Path(folder) / n).read_bytes())
    os.replace(tmp, target)
    return len(names)


def main(argv):
    if len(argv) != 3:
        print("usage: archive.py FOLDER FILE", file=sys.stderr)
        return 2
    if not Path(argv[1]).is_dir():
        print(f"archive: {argv[1]} is not a folder", file=sys.stderr)
        return 1
    pack(argv[1], argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
