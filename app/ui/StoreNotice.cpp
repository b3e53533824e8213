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
    // with it.
    std::weak_ptr<rt::TextField> shown;
    session.bookmarks.onSave([&session, shown](bool saved) mutable {
        std::shared_ptr<rt::TextField> notice = shown.lock();
        if (saved) {
            if (notice) notice->removeFromParent();
            shown.reset();
            return;
        }
        rt::Clip* root = session.getInstance();
        if (!root || (notice && notice->parent() == root)) return;
        notice = makeNotice();
        const rt::Stage* stage = root->stage();
        const double width = stage ? stage->width() : 750;
        const double height = stage ? stage->height() : 1334;
        notice->setX((width - kWidth) / 2);
        notice->setY(height - kHeight - kBottomGap);
        root->addChild(notice);
        shown = notice;
    });
}

}  // namespace app
