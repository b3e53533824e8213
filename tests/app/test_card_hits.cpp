// A tap anywhere on an item's card plays that item, on every page of the primer's own bundle: a
// tall letter's text box reaching into the card below takes none of that card's taps.
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/Button.h"
#include "test_real_reader.h"

namespace app::testing {
namespace {

struct Item {
    rt::Button* button;
    rt::Rect card;     // on the display
    rt::Rect caption;  // on the display
};

// The card is the first shape of the item's face, its caption the last text; on the display.
rt::Rect faceChild(rt::Button& b, rt::NodeKind kind, bool last) {
    rt::Clip* face = b.look(rt::Button::State::Up);
    rt::Node* found = nullptr;
    for (auto& c : face ? face->children() : std::vector<std::shared_ptr<rt::Node>>{})
        if (c->kind() == kind && (last || !found)) found = c.get();
    if (!found) return {};
    return b.globalTransform().apply(face->localTransform().apply(found->boundsInParent()));
}

void collectItems(rt::Node& n, std::vector<Item>& out) {
    if (!n.visible()) return;
    if (auto* b = dynamic_cast<rt::Button*>(&n);
        b && b->hasEventListener(rt::EventType::Click, "playBtnHandler")) {
        out.push_back({b, faceChild(*b, rt::NodeKind::Shape, false),
                       faceChild(*b, rt::NodeKind::Text, true)});
        return;
    }
    for (auto& c : n.children()) collectItems(*c, out);
}

bool overlap(const rt::Rect& a, const rt::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Where a button takes taps, on the display: its hit area, else all its face draws.
rt::Rect tapArea(rt::Button& b) {
    if (rt::Clip* area = b.hitArea()) return b.globalTransform().apply(area->boundsInParent());
    return b.stageBounds();
}

// The points a finger aims at: the card's centre and a grid over the caption, kept a little
// inside the card.
std::vector<rt::Point> aims(const Item& item) {
    std::vector<rt::Point> out{{item.card.x + item.card.w / 2, item.card.y + item.card.h / 2}};
    double x0 = std::max(item.caption.x, item.card.x + 4);
    double x1 = std::min(item.caption.x + item.caption.w, item.card.x + item.card.w - 4);
    double y0 = std::max(item.caption.y, item.card.y + 4);
    double y1 = std::min(item.caption.y + item.caption.h, item.card.y + item.card.h - 4);
    for (double fy : {0.0, 0.5, 1.0})
        for (double fx : {0.0, 0.5, 1.0}) out.push_back({x0 + (x1 - x0) * fx, y0 + (y1 - y0) * fy});
    return out;
}

std::string segmentOf(const rt::Button& b) {
    std::string number = b.name();
    number.erase(0, number.find_first_of("0123456789"));
    return ":_" + number;
}

class CardHits : public RealReader {
  protected:
    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const auto& e : app->takeSounds())
            if (e.kind == platform::SoundEvent::Kind::Play) out.push_back(e.id);
        return out;
    }
};

TEST_F(CardHits, EveryAimOnACardPlaysItsOwnItem) {
    int total = pages(), items = 0, taps = 0, misses = 0;
    for (int p = 1; p <= total; ++p) {
        toPage(p);
        std::vector<Item> found;
        collectItems(*app->clip("mcCon"), found);
        for (const Item& item : found) {
            ++items;
            for (rt::Point at : aims(item)) {
                ++taps;
                app->tapAt(at.x, at.y);
                std::vector<std::string> ids = played();
                std::string want = segmentOf(*item.button);
                bool own = ids.size() == 1 && ids[0].size() > want.size() &&
                           ids[0].compare(ids[0].size() - want.size(), want.size(), want) == 0;
                if (own) continue;
                ++misses;
                std::ostringstream got;
                for (const auto& id : ids) got << id << " ";
                ADD_FAILURE() << "page " << p << " " << item.button->name() << " at " << at.x << ","
                              << at.y << " played [" << got.str() << "]";
            }
        }
    }
    EXPECT_GT(items, 500);
    EXPECT_EQ(misses, 0) << "of " << taps << " taps";
}

TEST_F(CardHits, NeighbouringCardsTakeTapsApart) {
    int total = pages();
    for (int p = 1; p <= total; ++p) {
        toPage(p);
        std::vector<Item> found;
        collectItems(*app->clip("mcCon"), found);
        for (size_t i = 0; i < found.size(); ++i) {
            rt::Rect a = tapArea(*found[i].button);
            for (size_t j = i + 1; j < found.size(); ++j)
                EXPECT_FALSE(overlap(a, tapArea(*found[j].button)))
                    << "page " << p << ": " << found[i].button->name() << " and "
                    << found[j].button->name();
        }
    }
}

}  // namespace
}  // namespace app::testing
