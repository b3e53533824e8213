"""How many recordings and measures the builder makes at once."""

import os


def jobCount(asked=None):
    """asked when given; else the build's own CMAKE_BUILD_PARALLEL_LEVEL, as `cmake --build`
    reads it; else the processors this process may run on (a taskset or a container's share,
    not the whole machine's count)."""
    if asked:
        return asked
    level = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "")
    if level.isdigit() and int(level) > 0:
        return int(level)
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # not offered on every system
        return os.cpu_count() or 2
