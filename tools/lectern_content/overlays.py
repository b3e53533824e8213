"""The bookmark control, the credits overlay, the more-apps strip, the link clips and the donation
form: clips made here with the instance names their behaviours look up."""

from . import art
from .library import place
from .pages import BOOKMARK_LEFT, BOTTOM, TOP, W, H, englishFit


CLOSE_X = 236  # a window's close: 88 units right of the back arrow, left of the title
RIBBON_W = 85  # the bookmark ribbon: with its edge, a finger wide and tall


def mix(a, b, t):
    a, b = a.lstrip("#"), b.lstrip("#")
    return "#" + "".join(f"{round(int(a[i:i + 2], 16) * (1 - t) + int(b[i:i + 2], 16) * t):02x}" for i in (0, 2, 4))


class Overlays:
    def __init__(self, look, content):
        self.look = look
        self.lib = look.lib
        self.c = look.c
        self.t = look.t
        self.text = content.screens

    # ------------------------------------------------------------------------ bookmarks

    def bookmarkControl(self):
        look, lib, c = self.look, self.lib, self.c
        b = self.text["bookmarks"]
        # The marker runs from gray (frame 1) to red (frame 6) and back, stopping on each.
        frames = []
        tones = [0, 0.25, 0.5, 0.75, 0.9, 1, 0.8, 0.55, 0.3, 0.1]
        for f, t in enumerate(tones, start=1):
            fill = mix(c["gray"], c["rose"], t)
            shape = lib.shape(art.ribbon(0, 0, RIBBON_W, RIBBON_W, fill, c["white"]) +
                              [art.star(RIBBON_W / 2, 36, 15, c["white"])])
            frames.append(place(shape, frm=f, to=f))
        marker = lib.clip("BookMarker", frames, frames=10, labels={"gray": 1, "red": 6},
                          actions={"1": ["stop"], "6": ["stop"]})
        listButton = look.iconButton("BtnBookmarks", art.iconList(c["white"]), fill=c["accentDark"],
                                     pressedFill=c["ink"])

        def caption(name, text, w, h, size, colour, bold=True, on=None):
            return lib.clip(name, [place(look.english(text, size, w, h, color=colour, bold=bold, on=on), frm=1, to=1)],
                            labels={"en": 1}, actions={"1": ["stop"]})

        top = caption("bookmarkTopBorder", b["heading"], 360, 64, 40, look.inkOn(c["accent"], 40), on=c["accent"])
        thisPage = caption("lblBookmarkThisPage", b["this_page"], 300, 80, 28, c["ink"], on=c["paper"])
        # Rows stack without gaps, so each row keeps its buttons clear of the next row's.
        rowH = 112
        rowBg = lib.shape([art.rect(40, 0, 670, rowH - 8, c["cell"], 20, c["cellEdge"], 3)])
        openBtn = look.pillButton("BtnOpenBookmark", b["open"], w=180, h=88)
        delete = look.iconButton("BtnDeleteBookmark", art.iconClose(c["white"]), fill=c["roseDark"],
                                 pressedFill=c["ink"])
        lib.clip("BarBgBookRow", [
            place(rowBg),
            place(lib.text("", "Andika", 36, c["ink"], 70, rowH - 8, align="center", bold=True),
                  name="txtPageNumber", x=52),
            place(lib.text("", "Andika", 24, c["ink"], 262, rowH - 12, align="left", multiline=True),
                  name="txtPageTitle", x=126, y=2),
            place(openBtn, name="btnOpen", x=400, y=6),
            place(delete, name="btnDeleteBook", x=602, y=6),
        ])
        window = lib.clip("WinBookList", [
            place(lib.shape([art.rect(0, TOP, W, BOTTOM - TOP, "#2b1d0e66")])),
            # Flush under the top bar and wide enough, so that nothing of the page's ribbon or
            # list button shows above or beside the window's header.
            place(look.panel(W - 12, BOTTOM - TOP - 20, c["paper"], c["accent"]), x=6, y=TOP),
            place(lib.shape([art.rect(6, TOP, W - 12, 96, c["accent"], 22)])),
            place(top, name="bookmarkTopBorder", x=CLOSE_X + 110, y=TOP + 16),
            place(lib.clip("BookList", []), name="mcCon", y=TOP - 40),
            place(lib.shape([art.rect(40, 920, W - 80, 4, c["cellEdge"])])),
            place(thisPage, name="lblBookmarkThisPage", x=50, y=960),
            place(lib.clip("BookmarkUndo", [
                place(lib.shape([art.rect(40, 0, W - 80, 104, c["tealLight"], 20, c["teal"], 3)])),
                # The app adds which page was removed.
                place(look.english(b["removed"], 28, 390, 104, align="left", on=c["tealLight"]), name="txtRemoved",
                      x=60),
                place(look.pillButton("BtnUndoBookmark", b["undo"], w=220, h=88, fill=c["tealDark"]),
                      name="btnUndo", x=470, y=6),
            ]), name="mcUndo", y=1076),
            place(look.pillButton("BtnAddBookMark", b["add"], w=300, h=88, fill=c["green"]),
                  name="btnAddBookMark", x=400, y=956),
            place(look.pillButton("BtnRemoveBookmark", b["remove"], w=300, h=88, fill=c["rose"]),
                  name="btnRemoveBookmark", x=400, y=956),
            # Between the back arrow and the exit cross, a fingertip clear of both: a second tap
            # neither ends the app nor leaves the page.
            place(look.iconButton("BtnCloseBookMarkWin", art.iconClose(c["white"]), fill=c["rose"],
                                  pressedFill=c["roseDark"]), name="btnCloseBookMarkWin", x=CLOSE_X, y=TOP),
        ])
        return lib.clip("mcBookMe", [
            # Hung below the top bar, clear of the exit cross above it and the list button beside it.
            place(marker, name="mcBookMark", x=W - 7 - RIBBON_W, y=TOP + 1.5),
            place(listButton, name="btnBookmarks", x=BOOKMARK_LEFT, y=TOP - 2),
            place(window, name="mcWinBookList", visible=False),
        ])

    # ------------------------------------------------------------------------ outreach

    def linkClips(self):
        look, c = self.look, self.c
        o = self.text["outreach"]
        video = [art.rect(16, 24, 56, 40, c["white"], 12), art.poly([38, 34, 54, 44, 38, 54], c["rose"])]
        self.lib.clip("islamicApps", [place(look.pillButton("BtnIslamicApps", o["islamic_apps"], w=340, h=88,
                                                            fill=c["teal"], size=26), name="btnIslamicAppsOstrel")])
        self.lib.clip("paraApps", [place(look.pillButton("BtnParaApps", o["para_apps"], w=340, h=88,
                                                         fill=c["accentDark"], size=26), name="btnParaApps")])
        yt = look.pillClip("BtnYoutubeFace", o["video"], w=340, h=88, fill=c["rose"], icon=video, size=26)
        self.lib.clip("mcYouTube", [place(yt, name="btnYoutube")])
        # A label, not a control: no pill, no edge and no icon that could pass for a checkbox, on one
        # line, in smaller type when it is long.
        pt = englishFit(o["badge"], 26, 340, 40, 16)
        self.lib.clip("sprite211", [place(look.english(o["badge"], pt, 340, 88, color=c["ink"], on=c["skyBottom"]))])

    def strip(self):
        look, lib, c = self.look, self.lib, self.c
        lib.clip("mcIcon", [])
        lib.clip("AppIcon", [
            place(lib.clip("AppIconBg", [place(lib.shape([art.rect(0, 0, 120, 150, c["cell"], 18, c["cellEdge"], 2)]))]),
                  name="mcBg"),
            place("mcIcon", name="mcIcons", y=4),
            # Inside the card, clear of the strip's bottom edge.
            place(lib.text("", "Andika", 18, c["ink"], 120, 28, align="center"), name="txtLabel", y=116),
        ])
        lib.clip("mcApps", [
            place(lib.clip("AppsBg", [place(lib.shape([art.rect(0, 0, 750, 158, c["tealLight"])]))]), name="mcBg"),
            place(lib.clip("AppContainer", []), name="app_container", x=10, y=4),
        ])
        lib.clip("mcAppWithMask", [
            place("mcApps", name="mcApps"),
            place(lib.clip("AppsMask", [place(lib.shape([art.rect(0, 0, 750, 158, "#ffffff00")]))]), name="mcMask"),
        ])

    # ------------------------------------------------------------------------ donation form

    def donationForm(self):
        look, lib, c = self.look, self.lib, self.c
        d = self.text["donation"]
        amounts = d["amounts"]
        rbs = []
        for i, amount in enumerate(amounts, start=1):
            off = [art.rect(0, 0, 190, 96, c["cell"], 24, c["cellEdge"], 3), art.circle(34, 48, 14, c["white"], c["inkSoft"], 3)]
            on = [art.rect(0, 0, 190, 96, c["tealLight"], 24, c["teal"], 4), art.circle(34, 48, 14, c["white"], c["teal"], 3),
                  art.circle(34, 48, 8, c["teal"])]
            label = look.english(amount["label"], 34, 130, 96, bold=True, align="left", on=c["tealLight"])
            sym = lib.clip(f"RadioAmount{i}", [place(lib.shape(off), frm=1, to=1), place(lib.shape(on), frm=2, to=2),
                                               place(label, x=58)],
                           frames=2, labels={"off": 1, "on": 2}, actions={"1": ["stop"], "2": ["stop"]},
                           props={"value": amount["value"], "label": amount["label"]})
            col, row = (i - 1) % 3, (i - 1) // 3
            rbs.append(place(sym, name=f"rb{i}", x=50 + col * 210, y=290 + row * 116))
        children = [
            place(look.panel(670, 640, c["paper"], c["accent"]), x=0, y=0),
            place(lib.shape([art.rect(0, 0, 670, 100, c["accent"], 22)])),
            place(look.english(d["title"], 40, 560, 100, color=look.inkOn(c["accent"], 40), bold=True,
                               on=c["accent"]), x=55),
            place(look.english(d["text"], 28, 600, 150, multiline=True, color=c["inkSoft"], on=c["paper"]), x=35,
                  y=120),
            *rbs,
            place(look.pillButton("BtnDonateSubmit", d["submit"], w=300, h=92, fill=c["green"]), name="submit",
                  x=185, y=530),
            place(look.iconButton("BtnDonateClose", art.iconClose(c["white"]), fill=c["rose"],
                                  pressedFill=c["roseDark"]), name="btnClose", x=570, y=6),
        ]
        return lib.clip("mcPaypal", children)

    # ------------------------------------------------------------------------ credits

    def credits(self, placement):
        look, lib, c = self.look, self.lib, self.c
        t = self.text["credits"]
        bg = lib.clip("CreditsBg", [place(lib.shape([art.rect(0, 0, W, H, art.vgradient(0, H, c["skyTop"], c["skyBottom"]))]))])
        head = lib.clip("CreditsHead", [place(lib.shape([art.rect(0, 0, W, 150, art.vgradient(0, 150, c["teal"], c["tealDark"]))])),
                                        place(look.english(t["heading"], 44, 370, 100, color=c["white"], bold=True,
                                                           on=c["teal"]), x=CLOSE_X + 104, y=30)])
        pic1 = lib.clip("CreditsPic1", [place(lib.shape(art.crescent(70, 70, 64, c["moon"], c["skyTop"]) +
                                                        [art.star(110, 40, 16, c["star"])]))])
        pic2 = lib.clip("CreditsPic2", [place(lib.shape([art.rect(10, 20, 150, 110, c["paper"], 18, c["paperEdge"], 4),
                                                         art.line([85, 26, 85, 124], c["paperEdge"], 4)])),
                                        place(look.arabic("أ ب", 60, 140, 100), x=15, y=22)])
        buttons = [("btnShareToFriends", t["share"], c["teal"]), ("btnRateUs", t["rate"], c["accent"]),
                   ("btnSendFeedback", t["feedback"], c["green"]), ("btnOurWork", t["our_work"], c["accentDark"])]
        children = [place(bg, name="mcBg"), place(head, name="mcHead"),
                    place(pic1, name="pic1", x=40, y=170), place(pic2, name="pic2", x=540, y=170),
                    place(look.english(t["about"], 28, 640, 140, multiline=True, color=c["ink"], on=c["skyBottom"]),
                          x=55, y=304),
                    # A fingertip clear of the back arrow and the exit cross beneath, so that a second
                    # tap neither ends the app nor leaves the page.
                    place(look.iconButton("BtnCloseCredits", art.iconClose(c["white"]), fill=c["roseDark"],
                                          pressedFill=c["ink"]), name="btnCloseCredits", x=CLOSE_X, y=31)]
        for i, (name, label, colour) in enumerate(buttons):
            sym = look.pillButton("Btn" + name[3:], label, w=560, h=84, fill=colour)
            children.append(place(sym, name=name, x=95, y=450 + i * 104))
        children.append(place(look.pillClip("BtnMailFace", t["mail"], w=560, h=88, fill=c["inkSoft"]),
                              name="btnMail", x=95, y=866))
        for p in placement:
            children.append(p)
        return lib.clip("CreditsScreen", children)

    # ------------------------------------------------------------------------ parent gate

    def parentGate(self):
        """The layer that asks a grown-up a sum before anything leaves the book: a dimmed page
        that takes every tap, a card with the question, the typed answer and number keys, and a
        way back."""
        look, lib, c = self.look, self.lib, self.c
        g = self.text["gate"]
        bg = lib.clip("GateBg", [place(lib.shape([art.rect(0, 0, W, H, "#2b1d0ecc")]))])
        cardX, cardY, cardW, cardH = 55, 150, 640, 1040
        key, gap = 128, 20
        padX = (W - (3 * key + 2 * gap)) / 2
        keysY = 590
        children = [
            place(bg, name="mcBg"),
            place(look.panel(cardW, cardH, c["paper"], c["accent"]), x=cardX, y=cardY),
            place(lib.shape([art.rect(cardX, cardY, cardW, 100, c["tealDark"], 22)])),
            place(look.english(g["heading"], 40, cardW - 40, 100, color=c["white"], bold=True, on=c["tealDark"]),
                  x=cardX + 20, y=cardY),
            place(look.english(g["text"], 28, cardW - 60, 90, multiline=True, on=c["paper"]), x=cardX + 30,
                  y=cardY + 116),
            place(lib.text("", "Andika", 34, c["ink"], cardW - 40, 60, align="center", bold=True),
                  name="txtQuestion", x=cardX + 20, y=cardY + 212),
            place(lib.text("", "Andika", 52, c["ink"], 220, 88, align="center", valign="middle", bold=True,
                           background="#ffffff", border=c["accentDark"]), name="txtAnswer", x=(W - 220) / 2,
                  y=cardY + 282),
            place(lib.text(g["hint"], "Andika", 24, c["ink"], cardW - 40, 36, align="center"),
                  name="txtHint", x=cardX + 20, y=cardY + 380),
        ]
        faces = {}
        for d in range(10):
            faces[d] = look.pillButton(f"GateKey{d}", str(d), w=key, h=100, fill=c["cell"], size=44, ink=c["ink"],
                                       pressedFill=c["cellDown"], edge=c["cellEdge"], radius=24)
        order = [1, 2, 3, 4, 5, 6, 7, 8, 9, None, 0, "clear"]
        for i, d in enumerate(order):
            col, row = i % 3, i // 3
            x, y = padX + col * (key + gap), keysY + row * (100 + gap)
            if d is None:
                continue
            if d == "clear":
                sym = look.pillButton("GateClear", g["clear"], w=key, h=100, fill=c["cell"], size=30, ink=c["ink"],
                                      pressedFill=c["cellDown"], edge=c["cellEdge"], radius=24)
                children.append(place(sym, name="btnClear", x=x, y=y))
            else:
                children.append(place(faces[d], name=f"btnKey{d}", x=x, y=y))
        children.append(place(look.pillButton("GateBack", g["back"], w=300, h=96, fill=c["tealDark"]),
                              name="btnGateBack", x=(W - 300) / 2, y=keysY + 4 * (100 + gap) + 10))
        return lib.clip("ParentGate", children)
