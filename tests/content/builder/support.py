"""Shared set-up for the builder's tests: the real content, a warm recording cache, and copies of
the content that a test may break."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
CONTENT = ROOT / "content"
sys.path.insert(0, str(ROOT / "tools"))

from lectern_content import bundle  # noqa: E402
from lectern_content.errors import ContentError  # noqa: E402

_tmp = tempfile.TemporaryDirectory(prefix="lectern-content-test-")
TMP = Path(_tmp.name)
# The build's cache makes the first build of a test run quick; any folder works.
CACHE = Path(os.environ.get("LECTERN_CONTENT_CACHE") or TMP / "cache")
# The build's own ink drawing program; without it the texts are drawn with pango-view.
INK_TOOL = os.environ.get("LECTERN_INK_TOOL")


def quiet(*_):
    pass


def build(content, out=None, cache=CACHE, log=quiet):
    out = out or Path(tempfile.mkdtemp(dir=TMP))
    return bundle.build(content, out, cache, log=log, inkTool=INK_TOOL), out


def copyContent():
    dst = Path(tempfile.mkdtemp(dir=TMP)) / "content"
    shutil.copytree(CONTENT, dst)
    return dst


def sox(*args):
    subprocess.run(["sox", *map(str, args)], check=True, capture_output=True)


_real = {}


def realBundle():
    """The bundle built from the real content, once per test run."""
    if "doc" not in _real:
        _real["doc"], _real["out"] = build(CONTENT)
    return _real["doc"], _real["out"]
