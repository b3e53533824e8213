"""The environment the builder's tools run in. Their arguments and output carry Arabic, which a
tool started in the C locale rejects or reads byte by byte (pango-view refuses the text; the
voice would say other sounds), so every tool gets a UTF-8 locale whatever the build's own is,
and the bundle does not depend on who built it."""

import os

LOCALE = "C.UTF-8"


def toolEnvironment(**extra):
    """os.environ with the tools' locale and the given variables set."""
    env = dict(os.environ, **extra)
    env["LC_ALL"] = LOCALE
    # LC_ALL wins over these anyway; dropped so that no tool reads a stray one on its own
    env.pop("LANGUAGE", None)
    return env
