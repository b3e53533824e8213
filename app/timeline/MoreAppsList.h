#pragma once
#include <cstddef>
#include <string>

#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace app {

// The scrolled content of the more-apps strip: it loads the packaged list once, on its first
// frame, builds one AppIcon per row into `app_container`, and opens an item's address on a
// release close enough to the last press on an item.
class MoreAppsList : public rt::Clip, public AppBound {
  public:
    static constexpr const char* kSymbol = "mcApps";
    static constexpr const char* kListPath = "self_advert/app_list.xml";
    // A larger list is refused like an unreadable one: the packaged list is a few kilobytes.
    static constexpr std::size_t kMaxListBytes = std::size_t{1} << 20;
    static constexpr double kGap = 10;
    static constexpr double kTapDistance = 100;

    MoreAppsList();

    // Where the item after one at `position` with background width `width` stands.
    static double nextPosition(double position, double width);
    // Whether a release at `releaseX` after a press at `pressX` is a tap.
    static bool isTap(double pressX, double releaseX);

    // Builds the items from the list's text; nothing when it does not parse.
    void buildList(const std::string& xml);

    int itemCount = 0;
    int pressX() const { return _pressX; }

  private:
    void firstFrame();
    void loadList();
    // An item's press and its release close enough to it, which opens its address.
    void wireItem(rt::Node& item);

    int _pressX = 0;
};

}  // namespace app
