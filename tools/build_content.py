#!/usr/bin/env python3
"""Builds the asset bundle from content/: python3 tools/build_content.py --content content
--out build/default/assets --cache build/content-cache"""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from lectern_content.archive import pack  # noqa: E402
from lectern_content.bundle import build  # noqa: E402
from lectern_content.errors import ContentError  # noqa: E402
from lectern_content.progress import Progress  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--content", required=True, help="the content source folder")
    parser.add_argument("--out", required=True, help="the bundle folder to write")
    parser.add_argument("--cache", required=True,
                        help="where made recordings are kept between builds (may be shared by builds)")
    parser.add_argument("--archive", help="also pack the bundle into this one file (docs/BUNDLE.md)")
    parser.add_argument("--ink-tool", help="the measure_ink program the build made (default: pango-view)")
    parser.add_argument("--jobs", type=int, default=None, help="recordings and measures made at once (default: CMAKE_BUILD_PARALLEL_LEVEL, else the CPUs)")
    args = parser.parse_args(argv)
    if args.jobs is not None and args.jobs < 1:
        parser.error("--jobs must be at least 1")
    summary = []
    progress = Progress("recordings synthesised")
    try:
        build(args.content, args.out, args.cache, args.jobs, log=summary.append, progress=progress,
              inkTool=args.ink_tool)
        if args.archive:
            pack(args.out, args.archive)
    except ContentError as e:
        print(f"build_content: {e.line()}", file=sys.stderr)
        return 1
    # A build that synthesised nothing has nothing to tell.
    if progress.started:
        print(*summary, sep="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
