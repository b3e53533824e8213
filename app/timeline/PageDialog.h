#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/AppBound.h"
#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace app {

// The go-to-page dialog `mcPageDialog` of the reader: a typed page number, Go (or Enter) jumps
// to it, a click on the background closes it. Its controls are wired 100 ms after it shows.
class PageDialog : public rt::Clip, public AppBound {
  public:
    PageDialog();

    void wireDialog();
    void goHandler(rt::Event& e);
    void keyHandler(rt::Event& e);
    void closeHandler(rt::Event& e);

    // The page a typed text names: digits only, empty reading as 0, leading zeros ignored.
    // Empty when the text holds anything else; a number of any length saturates instead of
    // wrapping, so it stays above the last page.
    static std::optional<long long> parsePage(const std::string& text);

  private:
    void go();
    // Hides the dialog; the finger that closed it taps nothing beneath for a moment.
    void close();
    // Cuts a number longer than the last page's back, shakes the field and says how many
    // pages the book has.
    void refuseLongNumbers();
    // One swing of the field's shake, then the next.
    void shake(size_t swing);
    void dimTheExit();
    double _inputX = 0;
    std::weak_ptr<rt::Node> _content;
    int _totalFrames = 0;
};

}  // namespace app
