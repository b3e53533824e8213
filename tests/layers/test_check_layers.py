"""scripts/check-layers on a small tree of its own: which includes it names, and which it lets by."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-layers")

HEADERS = ["app/A.h", "main/M.h", "platform/Services.h", "platform/common/Store.h",
           "platform/desktop/DesktopScriptInput.h", "runtime/Node.h", "tests/app/Harness.h"]

# (file, include, named): each file holds its one include.
CASES = [
    ("runtime/Stage.cpp", '"app/A.h"', True),
    ("runtime/Bare.cpp", '"platform/Services.h"', True),
    ("runtime/render/Draw.cpp", "<SDL2/SDL.h>", True),
    ("runtime/render/Paint.cpp", '"runtime/Node.h"', False),
    ("runtime/Tree.cpp", "<cairo.h>", False),
    ("platform/common/Cache.cpp", '"main/M.h"', True),
    ("platform/common/Sound.cpp", "<SDL_mixer.h>", True),
    ("platform/headless/Host.cpp", "<SDL.h>", True),
    ("platform/Services.cpp", "<SDL.h>", True),
    ("platform/sdl/Host.cpp", "<SDL.h>", False),
    ("platform/desktop/Mail.cpp", '"runtime/Node.h"', False),
    ("app/Lectern.cpp", '"platform/Services.h"', False),
    ("app/Session.cpp", '"platform/common/Store.h"', True),
    ("app/ui/Gate.cpp", '"../../main/M.h"', True),
    ("main/Run.cpp", '"platform/desktop/DesktopScriptInput.h"', True),
    ("main/SdlScriptHost.cpp", '"platform/desktop/DesktopScriptInput.h"', False),
    ("main/Driver.cpp", '"platform/common/Store.h"', False),
    ("tests/runtime/test_a.cpp", '"../app/Harness.h"', False),
    ("tests/runtime/test_b.cpp", '"../../app/A.h"', True),
    ("tests/runtime/test_c.cpp", "<app/A.h>", True),
    ("tests/content/test_d.cpp", '"app/A.h"', False),
]


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


# An include let by for now, as the script's own list holds them while they are taken out.
ALLOW = "main/SdlScriptHost.cpp=platform/desktop/DesktopScriptInput.h"


def check(root):
    return subprocess.run([sys.executable, SCRIPT, "--root", root, "--allow", ALLOW],
                          capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_names_each_include_across_a_layer_and_only_those(self):
        with tempfile.TemporaryDirectory() as root:
            for header in HEADERS:
                write(root, header, "#pragma once\n")
            for path, include, _ in CASES:
                write(root, path, f"// {path}\n#include {include}\n")
            run = check(root)
        self.assertEqual(run.returncode, 1, run.stderr)
        named = {line.split(":")[0] for line in run.stderr.splitlines() if ": includes " in line}
        self.assertEqual(named, {path for path, _, bad in CASES if bad})
        self.assertIn("runtime/Stage.cpp:2: includes app/A.h: runtime/** may not include app/**",
                      run.stderr)
        self.assertIn(f"{sum(bad for *_, bad in CASES)} includes cross a layer", run.stderr)

    def test_a_clean_tree_passes_and_an_allowed_include_gone_is_named(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "runtime/Node.h", "#pragma once\n")
            write(root, "main/SdlScriptHost.cpp", '#include "runtime/Node.h"\n')
            run = check(root)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("main/SdlScriptHost.cpp no longer includes "
                      "platform/desktop/DesktopScriptInput.h", run.stderr)


if __name__ == "__main__":
    unittest.main()
