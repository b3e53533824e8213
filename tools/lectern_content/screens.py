"""The main timeline (set-up, start screen, reader), its controls and dialogs, the index, welcome
and closing pages, the bookmark control, the credits overlay and the outreach clips."""

from . import art
from .errors import ContentError
from .library import place
from .pages import BOTTOM, TOP, W, H

ROUND = 96          # the round controls of the reader's bars
BAR_PAD = 4         # above them in their 112-unit bar, with their shadow below
PAGE_LABEL_X = 344  # the page number's box in the bottom bar, between loop and page
CARRY_ON_W, CARRY_ON_H = 420, 96


class Screens:
    def __init__(self, look, content, pages):
        self.look = look
        self.lib = look.lib
        self.c = look.c
        self.t = look.t
        self.text = content.screens
        self.content = content
        self.pages = pages

    def _t(self, section, key):
        return self.text[section][key]

    # ------------------------------------------------------------------------ backgrounds

    def backdrop(self, name, top, bottom, ornaments=True):
        c = self.c
        items = [art.rect(0, 0, W, H, art.vgradient(0, H, top, bottom))]
        if ornaments:
            for (x, y, r) in ((90, 180, 18), (660, 260, 12), (610, 120, 9), (130, 1120, 14), (640, 1180, 20)):
                items.append(art.star(x, y, r, c["star"]))
            items += art.crescent(600, 200, 60, c["moon"], top)
        return self.lib.clip(name, [place(self.lib.shape(items))])

    # ------------------------------------------------------------------------ start screen

    def startScreen(self):
        look, c, lib = self.look, self.c, self.lib
        s = self.text["start"]
        face = [art.circle(110, 114, 104, c["shadow"]), art.circle(110, 110, 104, c["accent"], c["white"], 8),
                art.poly([84, 62, 160, 110, 84, 158], c["white"])]
        faceDown = [art.circle(110, 114, 104, c["accentDark"], c["white"], 8),
                    art.poly([84, 66, 160, 114, 84, 162], c["white"])]
        play = lib.button("BtnPlay", [place(lib.shape(face))], down=[place(lib.shape(faceDown))])
        book = [art.rect(150, 0, 300, 210, c["paper"], 24, c["paperEdge"], 4),
                art.line([300, 10, 300, 200], c["paperEdge"], 4)]
        bookShape = lib.shape(book)
        children = [
            place(self.backdrop("StartBackdrop", c["skyTop"], c["skyBottom"])),
            place(look.arabic(s["arabic"], 92, 690, 150, font="Amiri"), x=30, y=250),
            place(look.english(s["title"], 60, 690, 90, bold=True, color=c["ink"]), x=30, y=410),
            place(look.english(s["subtitle"], 30, 640, 90, multiline=True, color=c["inkSoft"], on=c["skyBottom"]),
                  x=55, y=500),
            place(bookShape, x=75, y=640),
            place(look.arabic("أ ب ت", 84, 290, 170, font="Amiri"), x=232, y=660),
            place(play, name="btnPlay", x=W / 2 - 110, y=920),
            place(look.english(s["play"], 34, 300, 50, bold=True, color=c["ink"], on=c["skyBottom"]),
                  x=W / 2 - 150, y=1150),
            place(self.carryOn(), name="btnCarryOn", x=(W - CARRY_ON_W) / 2, y=1216, visible=False),
            place(lib.button("BtnBlank", [], hit=[place(lib.shape([art.rect(0, 0, 120, 120, "#00000000")]))]),
                  name="btnBlank", x=0, y=H - 120),
            # The diagnostic panel keeps clear of the blank button that hides it again, and of Play.
            place(lib.text("", "Andika", 20, c["ink"], 590, 180, align="left", valign="top", multiline=True,
                           background="#fffaf0e6", border=c["paperEdge"]), name="txtStatus", x=136, y=1144),
        ]
        return children

    def carryOn(self):
        """The offer to go on at the page the reader showed last; the app shows it and writes the
        page number into its caption."""
        look, c, lib = self.look, self.c, self.lib
        caption = self._t("start", "carryOn")
        if caption.count("{}") != 1:
            raise ContentError("content/screens.toml", "start.carryOn needs one {} for the page number")
        fill, size = c["tealDark"], 32
        # measured and checked with the widest number the book has
        sample = caption.format(len(self.content.pages))
        text = look.english(sample, size, CARRY_ON_W - 40, CARRY_ON_H, color=look.inkOn(fill, size), bold=True,
                            on=fill)
        return lib.clip("McCarryOn", [place(look.pill(CARRY_ON_W, CARRY_ON_H, fill)),
                                      place(text, name="txtCarryOn", x=20)], props={"caption": caption})

    # ------------------------------------------------------------------------ reader

    def controls(self):
        look, c = self.look, self.c
        ink = c["white"]
        # the bars' round controls: bigger than the least touch target, since the bars have room
        n = ROUND
        look.iconButton("BtnNext", art.iconArrow(ink, pointLeft=True), size=n)
        look.iconButton("BtnPrev", art.iconArrow(ink, pointLeft=False), size=n)
        look.iconButton("BtnPause", art.iconPause(ink), fill=c["rose"], pressedFill=c["roseDark"], size=n)
        look.iconButton("BtnHelp", art.iconHelp(ink), fill=c["teal"], pressedFill=c["tealDark"], size=n)
        look.iconButton("BtnPage", art.iconPage(c["ink"], c["paper"]), fill=c["teal"], pressedFill=c["tealDark"],
                        size=n)
        back = [place(look.roundFace(art.iconBack(ink), c["teal"], ink, size=n))]
        self.lib.clip("btnBack", back)
        close = [place(look.roundFace(art.iconClose(ink), c["rose"], ink, size=n))]
        self.lib.clip("BtnCloseClip", close, cls="CloseClip")
        loopOn = place(look.roundFace(art.iconLoop(ink, True, ink), c["green"], ink, size=n), frm=1, to=1)
        loopOff = place(look.roundFace(art.iconLoop(ink, False, c["white"]), c["gray"], ink, size=n), frm=2, to=2)
        self.lib.clip("mcLoop", [loopOn, loopOff], frames=2, labels={"on": 1, "off": 2},
                      actions={"1": ["stop"], "2": ["stop"]})

    def bars(self):
        c, lib = self.c, self.lib
        # Each bar carries, hidden, the colour of its outer edge beyond the design area: the app
        # moves the bars into a phone's safe area and shows that colour in the inset it leaves.
        topFill = lib.clip("ReaderTopFill", [place(lib.shape([art.rect(0, -H, W, H, c["teal"])]))])
        top = [art.rect(0, 0, W, TOP, art.vgradient(0, TOP, c["teal"], c["tealDark"])),
               art.rect(0, TOP - 6, W, 6, c["accent"])]
        bottomFill = lib.clip("ReaderBottomFill", [place(lib.shape([art.rect(0, H, W, H, c["tealDark"])]))])
        bottom = [art.rect(0, BOTTOM, W, H - BOTTOM, art.vgradient(BOTTOM, H, c["teal"], c["tealDark"])),
                  art.rect(0, BOTTOM, W, 6, c["accent"])]
        pageBox = [art.rect(PAGE_LABEL_X, BOTTOM + 20, 100, 72, c["paper"], 18, c["accent"], 3)]
        heading = self.look.english(self._t("reader", "heading"), 30, 300, 60, color=c["white"], bold=True,
                                    on=c["teal"])
        topBar = lib.clip("ReaderTopBar", [place(topFill, name="mcFill", visible=False), place(lib.shape(top)),
                                           place(heading, x=225, y=26)])
        bottomBar = lib.clip("ReaderBottomBar", [place(bottomFill, name="mcFill", visible=False),
                                                 place(lib.shape(bottom + pageBox))])
        return lib.clip("ReaderBars", [place(topBar, name="mcTopBar"), place(bottomBar, name="mcBottomBar")])

    def pageDialog(self):
        look, c, lib = self.look, self.c, self.lib
        d = self.text["dialog"]
        bg = lib.clip("PopBg", [place(lib.shape([art.rect(0, 0, W, H, "#2b1d0e99")]))])
        card = look.panel(520, 400, c["paper"], c["accent"])
        children = [
            place(bg, name="mcPopBg"),
            place(card, x=115, y=430),
            place(look.english(d["title"], 40, 480, 60, bold=True), x=135, y=456),
            place(lib.text("", "Andika", 56, c["ink"], 170, 96, align="center", valign="middle", input=True,
                           restrict="0-9", background="#ffffff", border=c["accent"]), name="txtPage", x=170, y=560),
            place(look.english(d["of"], 34, 70, 96), x=345, y=560),
            place(lib.text("75", "Andika", 56, c["ink"], 140, 96, align="center"), name="txtMax", x=415, y=560),
            # Said when a page number longer than the book's is typed; the app fills in the count.
            place(lib.text(d["too_long"], "Andika", 26, c["roseDark"], 480, 44, align="center", bold=True),
                  name="txtPageHint", x=135, y=514, visible=False),
            place(look.pillButton("BtnCancel", d["cancel"], w=220, h=92, fill=c["tealDark"]), name="btnCancel",
                  x=145, y=690),
            place(look.pillButton("BtnGo", d["go"], w=220, h=92, fill=c["accent"]), name="btnGo", x=385, y=690),
        ]
        return lib.clip("mcPageDialog", children)

    def reader(self, alphabetReel):
        c = self.c
        children = [
            place(self.backdrop("ReaderBackdrop", c["background"], c["background"], ornaments=False)),
            place("mcCon", name="mcCon"),
            place(self.bars(), name="mcBars"),
            place("btnBack", name="btnBack", x=12, y=BAR_PAD),
            place("BtnHelp", name="btnHelp", x=124, y=BAR_PAD),
            place("BtnNext", name="btnNext", x=12, y=BOTTOM + BAR_PAD),
            place("BtnPause", name="btnPause", x=124, y=BOTTOM + BAR_PAD),
            place("mcLoop", name="mcLoop", x=236, y=BOTTOM + BAR_PAD),
            place(self.lib.text("01", "Andika", 44, c["ink"], 100, 72, bold=True), name="txtPage", x=PAGE_LABEL_X,
                  y=BOTTOM + 20),
            place("BtnPage", name="btnPage", x=PAGE_LABEL_X + 112, y=BOTTOM + BAR_PAD),
            place("BtnPrev", name="btnPrev", x=W - 12 - ROUND, y=BOTTOM + BAR_PAD),
            place(alphabetReel, name="mcAlifBaTaSnd"),
            place(self.pageDialog(), name="mcPageDialog", visible=False),
        ]
        return children

    def root(self, alphabetReel):
        self.controls()
        splash = self.backdrop("SetupBackdrop", self.c["skyTop"], self.c["skyBottom"])
        children = [place(splash, frm=1, to=1)]
        for p in self.startScreen():
            p["from"], p["to"] = 2, 11
            children.append(p)
        for p in self.reader(alphabetReel):
            p["from"] = p["to"] = 12
            children.append(p)
        children.append(place("BtnCloseClip", name="btnClose", x=W - 12 - ROUND, y=BAR_PAD))
        return self.lib.clip("Lectern", children, frames=12, labels={"play": 2, "main": 12},
                             actions={"2": ["stop"], "12": ["stop"]})
