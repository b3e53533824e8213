"""Configures of this tree for Android and for iOS, with the build machine's compilers standing
in for the phones' (the toolchain files beside this one): each takes its platform's services
folder, leaves out the automation and the window module, writes its package's manifest, and
the services folder's sources compile with the tree's warnings as errors."""
import json
import re
import shlex
import subprocess
import sys
from pathlib import Path

source, build = Path(sys.argv[1]), Path(sys.argv[2])
here = Path(__file__).resolve().parent

# target: (main library, the manifest made, what it must say)
targets = {
    "android": (True, "android/AndroidManifest.xml",
                ["android.permission.RECORD_AUDIO", 'package="com.ostrelvane.lectern"',
                 'android:screenOrientation="portrait"']),
    "ios": (False, "ios/Info.plist",
            ["<key>NSMicrophoneUsageDescription</key>", "<string>com.ostrelvane.lectern</string>",
             "<string>13.0</string>"]),
}

for name, (main_library, manifest, says) in targets.items():
    out = build / name
    subprocess.run(["cmake", "-E", "rm", "-rf", out], check=True)
    configure = subprocess.run(
        ["cmake", "-S", source, "-B", out, "-G", "Ninja", "-DLECTERN_WERROR=ON",
         f"-DCMAKE_TOOLCHAIN_FILE={here / (name + '.toolchain.cmake')}",
         f"-DLECTERN_RECORDING_CACHE={source / 'build' / 'content-cache'}"],
        capture_output=True, text=True)
    assert configure.returncode == 0, f"{name}: configure failed\n{configure.stderr}"
    assert f"services folder: platform/{name}\n" in configure.stdout, configure.stdout

    cache = dict(re.findall(r"^(LECTERN_\w+):BOOL=(\w+)$",
                            (out / "CMakeCache.txt").read_text(), re.M))
    expected = {"LECTERN_AUTOMATION": "OFF", "LECTERN_WINDOW_MODULE": "OFF",
                "LECTERN_MAIN_LIBRARY": "ON" if main_library else "OFF"}
    assert {k: cache.get(k) for k in expected} == expected, f"{name}: {cache}"

    text = (out / manifest).read_text()
    for line in says:
        assert line in text, f"{name}: {manifest} lacks {line}"
    assert "@" not in re.sub(r"@mipmap/", "", text), f"{name}: {manifest} kept a placeholder"

    ninja = (out / "build.ninja").read_text()
    assert "platform/headless/" not in ninja, f"{name}: the headless host is built"
    assert "main/Driver.cpp" not in ninja, f"{name}: the automation driver is built"

    # The folder's sources compiled as the configure would, less the phone's SDK root (empty
    # here) and the system's own include folder, which CMake names only for a compiler it has
    # tried; the objects are not linked.
    commands = json.loads((out / "compile_commands.json").read_text())
    mine = [c for c in commands if f"/platform/{name}/" in c["file"]]
    assert mine, f"{name}: no sources of platform/{name} in the build"
    for c in mine:
        args = shlex.split(c["command"])
        for flag, value in [("-isysroot", None), ("-isystem", "/usr/include")]:
            at = next((i for i in range(len(args) - 1)
                       if args[i] == flag and value in (None, args[i + 1])), None)
            if at is not None:
                del args[at:at + 2]
        at = args.index("-o")
        args[at:at + 2] = ["-fsyntax-only"]
        compiled = subprocess.run(args, cwd=c["directory"], capture_output=True, text=True)
        assert compiled.returncode == 0, f"{name}: {c['file']}\n{compiled.stderr}"
    print(f"{name}: platform/{name}, automation and window module off, {manifest} written, "
          f"{len(mine)} source(s) compiled")
