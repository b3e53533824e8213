"""The program built as the library a phone's start-up code loads, checked from outside: a
configure of this tree with the library option and no automation, the library built, and its
dynamic symbols and segments read back."""
import re
import shutil
import subprocess
import sys
from pathlib import Path

source, build = Path(sys.argv[1]), Path(sys.argv[2])
subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DLECTERN_MAIN_LIBRARY=ON",
                "-DLECTERN_AUTOMATION=OFF", "-DLECTERN_WERROR=ON",
                f"-DLECTERN_RECORDING_CACHE={source / 'build' / 'content-cache'}"],
               check=True, stdout=subprocess.DEVNULL)
subprocess.run(["cmake", "--build", build, "--target", "lectern", "-j", "2"], check=True,
               stdout=subprocess.DEVNULL)
library = build / "libmain.so"
assert library.is_file(), f"no {library}"
assert not (build / "lectern").exists(), "an executable was built beside the library"

symbols = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout.split("\n")
exported = {line.split()[-1] for line in symbols if re.match(r"^[0-9a-f]+ T ", line)}
assert "SDL_main" in exported, "SDL_main is not exported"
assert "main" not in exported, "the library exports a main of its own"

segments = subprocess.run(["readelf", "-lW", library], check=True, capture_output=True,
                          text=True).stdout
aligns = re.findall(r"^\s*LOAD\s.*\s(0x[0-9a-f]+)$", segments, re.M)
assert aligns, segments
assert all(int(a, 16) >= 0x4000 for a in aligns), f"LOAD alignments {aligns}"
print(f"SDL_main exported; {len(aligns)} LOAD segments aligned to {sorted(set(aligns))}")
