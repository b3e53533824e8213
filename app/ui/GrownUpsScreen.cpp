/*
 * Builds the grown-ups' panel out of code-made controls and lays it over the main timeline. The
 * way in is a button on the credits whose tap goes to the parent gate, which runs `open` once it
 * is passed. `open` lays out the panel from what the device's services offer, and its buttons call
 * back into `close`, the voice store or the recording mode. `session.grownUps` is the state they
 * share: it is set while the panel is open and null otherwise, and `open`, `close` and `backKey`
 * all go by it.
 */
#include "app/ui/GrownUpsScreen.h"

#include <cstdio>

#include "app/Session.h"
#include "app/record/AwaitingItems.h"
#include "app/record/Controls.h"
#include "app/record/VoiceMode.h"
#include "app/ui/CreditsScreen.h"
#include "app/ui/ParentGate.h"
#include "runtime/Library.h"

namespace app {

namespace {

constexpr const char* kTapKey = "GrownUpsScreen.tap";
// Quotes the label of the delete button that `open` makes, so the two have to change together.
constexpr const char* kPrivacy =
    "What is recorded: only what you record here, one item at a time, from the moment you "
    "press Record until Stop.\n"
    "Where it stays: in this app's own folder on this device. Nothing is sent anywhere.\n"
    "How to delete it: \"Book's voice\" on an item, \"Delete all my recordings\" here, or "
    "removing the app.";

// A few recordings are kilobytes; a megabyte is shown once there is one.
std::string spaceLine(const platform::OwnVoices& voices) {
    // Room for the largest count a uint64_t can hold: in megabytes that is 14 digits, a point, one
    // decimal and the unit.
    char used[32];
    const uint64_t bytes = voices.bytesUsed();
    // Kilobytes are rounded up, so a single byte shows as 1 KB and only an empty store as 0 KB;
    // 1,500 bytes show as 2 KB. From 1,048,576 bytes on the line reads 1.0 MB.
    if (bytes < (1u << 20))
        std::snprintf(used, sizeof used, "%llu KB",
                      static_cast<unsigned long long>((bytes + 1023) / 1024));
    else
        std::snprintf(used, sizeof used, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    // The cap is cut down to whole megabytes by the shift.
    return "Your recordings use " + std::string(used) + " of " +
           std::to_string(voices.bytesCap() >> 20) + " MB";
}

// Rows listed before the rest is summed up in one line, and the height of a row in design units.
constexpr size_t kAwaitingRows = 7;
constexpr double kRow = 42;

// "Items that need your voice": the items the book's voice cannot say as taught, in the order of
// the book, each with its page and whether the grown-up has recorded it.
void addAwaiting(rt::Clip& screen, const rt::Library& library, const platform::OwnVoices& voices,
                 double y) {
    using namespace controls;
    auto items = itemsAwaitingVoice(library, voices);
    // With nothing awaiting a voice, not even the title is added.
    if (items.empty()) return;
    screen.addChild(
        label("txtAwaitingTitle", "Items that need your voice", 60, y, 630, 44, 26, kAccent));
    for (size_t k = 0; k < items.size() && k < kAwaitingRows; ++k) {
        // The title takes the first 48 units, then the rows follow: row 2 starts at y + 48 + 84 =
        // y + 132.
        const double rowY = y + 48 + kRow * static_cast<double>(k);
        // Only a recording held as `Current` counts as done; whatever else `held` returns leaves
        // the row in plain ink without ": recorded".
        const bool done = voices.held(items[k].soundId) == platform::OwnVoices::Held::Current;
        std::string page = "Page " + std::to_string(items[k].page) + (done ? ": recorded" : "");
        screen.addChild(label("txtAwaitingPage" + std::to_string(k), page, 60, rowY, 250, kRow, 22,
                              done ? kCalm : kInk));
        // The field starts 4 units above its row and is 8 units taller, which gives the larger
        // Arabic text more height while its centre stays level with the page label's.
        auto arabic = label("txtAwaitingItem" + std::to_string(k),
                            voices.itemText(items[k].soundId), 320, rowY - 4, 370, kRow + 8, 30);
        // Works on a copy of the label's style, so that size and colour stay as `label` set them
        // and only the font changes.
        rt::TextStyle style = arabic->style();
        style.font = "Amiri";
        arabic->setStyle(style);
        screen.addChild(arabic);
    }
    // With 9 items, seven are listed and this line reads "and 2 more", in the place an eighth row
    // would have.
    if (items.size() > kAwaitingRows)
        screen.addChild(label("txtAwaitingMore",
                              "and " + std::to_string(items.size() - kAwaitingRows) + " more", 60,
                              y + 48 + kRow * kAwaitingRows, 630, kRow, 22, kInk));
}

}  // namespace

// The listener keeps a reference to `session`, which therefore has to outlive the credits' button.
// The result of `ask` is not needed: when the gate is refused or left, `open` simply does not run.
void GrownUpsScreen::addEntry(Session& session, rt::Clip& credits) {
    // Between the two pictures under the title, where every platform's layout leaves room.
    auto entry = controls::button("btnGrownUps", "For grown-ups", 235, 196, 280, 88);
    controls::onTap(*entry, kTapKey, [&session] {
        ParentGate::ask(session, "btnGrownUps", [&session] { open(session); });
    });
    credits.addChild(entry);
}

void GrownUpsScreen::open(Session& session) {
    rt::Clip* root = session.mainTimeline();
    // A second panel would replace the first in `session.grownUps`, and `close` could then no
    // longer reach the one beneath.
    if (!root || session.grownUps) return;
    using namespace controls;
    const platform::Services& s = session.services;
    // Everything but the background is placed from `top`, so the safe area's inset moves the whole
    // layout down together. With no inset the title starts at 120 and the Close button ends at
    // 1298, inside the panel's 1334.
    const double top = 120 + s.safeArea.top;
    auto screen = std::make_shared<rt::Clip>();
    screen->setName("mcGrownUps");
    screen->addChild(panel(0, 0, 750, 1334, kPaper, 0));
    screen->addChild(label("txtGrownUpsTitle", "For grown-ups", 40, top, 670, 70, 44, kInk, true));
    // Both services are pointers that may be null, so `capture` is tested before it is asked
    // whether it is available.
    const bool microphone = s.capture && s.capture->available() && s.voices;
    if (microphone) {
        auto record =
            button("btnVoiceRecordMode", "Record my voice", 135, top + 106, 480, 88, kAccent);
        // The order matters: this panel goes first, then the credits beneath it if they are open,
        // and the recording mode starts last, with the book's items no longer covered by either.
        onTap(*record, kTapKey, [&session] {
            close(session);
            if (auto* credits = dynamic_cast<CreditsScreen*>(session.creditWindow.get()))
                credits->closeHandler();
            VoiceMode::enter(session);
        });
        screen->addChild(record);
        screen->addChild(label("txtVoiceHow",
                               "Then tap any item of the book to record it in your own voice; "
                               "it plays your voice from then on.",
                               60, top + 200, 630, 90, 24, kInk, true, true));
    } else {
        session.log("voice: no microphone on this device; recording is off");
        screen->addChild(label("txtVoiceNoMic", "No microphone here: recording is off.", 60,
                               top + 110, 630, 80, 28, kAccent, true));
    }
    auto space = label("txtVoiceSpace", s.voices ? spaceLine(*s.voices) : "", 60, top + 310, 630,
                       50, 26, kInk, true);
    // The delete button's listener holds the field weakly, so it does not keep the field alive
    // once the panel has gone.
    std::weak_ptr<rt::Node> spaceField = space->weak();
    screen->addChild(space);
    if (s.voices) {
        auto wipe =
            button("btnVoiceDeleteAll", "Delete all my recordings", 135, top + 376, 480, 88, kInk);
        // The service is looked up again at the tap instead of being kept from when the panel was
        // built. The space line is then read afresh from the store; if the field has gone, the
        // recordings are still deleted and only the text update is skipped.
        onTap(*wipe, kTapKey, [&session, spaceField] {
            if (!session.services.voices) return;
            session.services.voices->removeAll();
            session.log("voice: every recording deleted");
            if (auto field = std::dynamic_pointer_cast<rt::TextField>(spaceField.lock()))
                field->setText(spaceLine(*session.services.voices));
        });
        screen->addChild(wipe);
    }
    // The list needs both the store and the book's library, so it is left out when either is
    // absent. The privacy text below is shown in any case.
    if (s.voices && root->library()) addAwaiting(*screen, *root->library(), *s.voices, top + 480);
    screen->addChild(
        label("txtVoicePrivacy", kPrivacy, 60, top + 830, 630, 250, 21, kInk, false, true));
    auto shut = button("btnGrownUpsClose", "Close", 235, top + 1090, 280, 88, kMuted);
    onTap(*shut, kTapKey, [&session] { close(session); });
    screen->addChild(shut);
    // Added only when complete, and after the timeline's other children, so that it lies over
    // them.
    root->addChild(screen);
    session.grownUps = screen;
    session.log("grown-ups: opened");
}

// Takes the panel out of the session before removing it, so the session already counts as closed
// while the removal runs. The local pointer keeps the panel alive until the function returns.
// Calling it with no panel open does nothing.
void GrownUpsScreen::close(Session& session) {
    auto screen = std::move(session.grownUps);
    if (screen && screen->parent()) screen->removeFromParent();
}

bool GrownUpsScreen::backKey(Session& session) {
    if (!session.grownUps) return false;
    close(session);
    return true;
}

}  // namespace app
