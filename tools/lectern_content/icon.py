"""The program's icon for desktop menus: the start screen's open book with its first letters, under
the crescent, on the start screen's sky. A symbol of SIZE x SIZE units that the build renders at
the sizes the desktop wants."""

from . import art
from .library import place

SYMBOL = "DesktopIcon"
SIZE = 512


def desktopIcon(look, lib):
    c = look.c
    sky = [art.rect(16, 16, SIZE - 32, SIZE - 32, art.vgradient(16, SIZE - 16, c["skyTop"], c["skyBottom"]),
                    96, c["paperEdge"], 6)]
    sky += art.crescent(376, 128, 62, c["moon"], c["skyTop"])
    sky += [art.star(120, 112, 26, c["star"]), art.star(452, 214, 14, c["star"])]
    # the book a little below the middle, a page each side of the spine
    book = [art.rect(66, 220, 380, 236, c["shadow"], 30),
            art.rect(60, 210, 392, 236, c["paper"], 30, c["paperEdge"], 6),
            art.line([256, 222, 256, 434], c["paperEdge"], 6)]
    children = [place(lib.shape(sky + book)),
                place(look.arabic("أ ب", 150, 392, 236, font="Amiri"), x=60, y=200)]
    return lib.clip(SYMBOL, children)
