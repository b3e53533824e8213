#include "app/ui/StoreNotice.h"

#include <memory>

#include "app/BookmarkStore.h"
#include "app/Lectern.h"
#include "app/Session.h"
#include "runtime/Clip.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace app {

namespace {

constexpr double kWidth = 560;
constexpr double kHeight = 36;
// Just above the reader's bottom bar, whose buttons stay clear to see and to tap.
constexpr double kBottomGap = 120;
// How often a failed save is tried again.
constexpr double kRetryMs = 1000;

std::shared_ptr<rt::TextField> makeNotice() {
    auto notice = std::make_shared<rt::TextField>();
    notice->setName(StoreNotice::kName);
    rt::TextStyle style;
    style.text = StoreNotice::kText;
    style.size = 18;
    style.color = {0.25, 0.25, 0.25, 1};
    style.background = rt::Color{1, 0.98, 0.9, 0.92};
    style.border = rt::Color{0.8, 0.76, 0.66, 1};
    style.width = kWidth;
    style.height = kHeight;
    style.align = rt::TextStyle::Align::Center;
    style.valign = rt::TextStyle::VAlign::Middle;
    notice->setStyle(std::move(style));
    // Taps go through it to the page.
    notice->setMouseEnabled(false);
    return notice;
}

}  // namespace

void StoreNotice::attach(Session& session) {
    // The listener lives in the session, so the session is there whenever it runs; the document
    // may not be yet, or no longer. The notice belongs to the document's tree alone, and goes
    // with it, and so does the retry it owns.
    std::weak_ptr<rt::TextField> shown;
    auto retrying = std::make_shared<bool>(false);
    session.bookmarks.onSave([&session, shown, retrying](bool saved) mutable {
        std::shared_ptr<rt::TextField> notice = shown.lock();
        if (saved) {
            if (notice) notice->removeFromParent();
            shown.reset();
            *retrying = false;
            return;
        }
        rt::Clip* root = session.getInstance();
        if (!root) return;
        if (!notice || notice->parent() != root) {
            notice = makeNotice();
            const rt::Stage* stage = root->stage();
            const double width = stage ? stage->width() : 750;
            const double height = stage ? stage->height() : 1334;
            notice->setX((width - kWidth) / 2);
            notice->setY(height - kHeight - kBottomGap);
            root->addChild(notice);
            shown = notice;
            *retrying = false;
        }
        // A save waits on the store's lock for less than a frame; one that met the lock of
        // another holder (or any other fault) is tried again from here, with nothing for the
        // child to do, until it reaches the disk.
        rt::Stage* stage = root->stage();
        if (!stage || *retrying) return;
        *retrying = true;
        stage->setTimeout(kRetryMs, notice, [&session, retrying] {
            *retrying = false;
            session.bookmarks.saveToDisk();
        });
    });
}

}  // namespace app
