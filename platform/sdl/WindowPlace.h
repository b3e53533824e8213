#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform::sdl {

// Where the window stands on the desktop and how big it is, in the desktop's coordinates
// (points), as the window system reports them for its inside without the frame.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;

    bool operator==(const WindowPlace&) const = default;

    // The place kept in the data folder: a JSON object {"x", "y", "width", "height"}. Null for
    // text that is not one, or whose numbers no window could have.
    static std::optional<WindowPlace> parse(const std::string& text);
    std::string format() const;
    // The place kept in `file`; null when there is none or it cannot be read as one.
    static std::optional<WindowPlace> read(const std::string& file);
    // Keeps the place in `file`, whole or not at all; false when it cannot be written.
    bool write(const std::string& file) const;

    // The first window on a display with `usable` free space: the largest of the design area's
    // shape that leaves a tenth of the space free, centred.
    static WindowPlace first(const WindowPlace& usable, double designW, double designH);
    // A kept place on the displays there are now: unchanged where it lies whole on one of them;
    // else moved, and made smaller where it has to be, onto the display it overlaps most (the
    // first one when it overlaps none: that display is gone, or moved).
    WindowPlace fitted(const std::vector<WindowPlace>& usable) const;

    // The window's smallest size, for the window system and for a kept place alike.
    static constexpr int kMinSize = 120;
};

}  // namespace platform::sdl
