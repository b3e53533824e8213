#include "platform/sdl/WindowPlace.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/common/CheckedFile.h"

namespace platform::sdl {

namespace {

// Beyond this no desktop reaches: such a number was never a window's.
constexpr int kFarthest = 100000;

// A missing key, a fraction such as 10.0 or a number outside least..kFarthest gives null. The
// range is checked before narrowing to int.
std::optional<int> whole(const nlohmann::json& object, const char* key, int least) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    auto v = it->get<long long>();
    if (v < least || v > kFarthest) return std::nullopt;
    return static_cast<int>(v);
}

// The shared area in square points, 0 when the two only touch. It is long long because two sides
// of 100000 multiply to more than an int holds.
long long overlap(const WindowPlace& a, const WindowPlace& b) {
    long long w = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    long long h = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

bool inside(const WindowPlace& p, const WindowPlace& area) {
    return p.x >= area.x && p.y >= area.y && p.x + p.width <= area.x + area.width &&
           p.y + p.height <= area.y + area.height;
}

// A length no smaller than the window's least and no larger than `room`, when room allows.
int within(int length, int room) {
    // The room has the last word over the least size: length 50 gives 120 in a room of 800, but
    // 100 in a room of 100. It never goes below 1.
    return std::min(std::max(length, WindowPlace::kMinSize), std::max(room, 1));
}

}  // namespace

std::optional<WindowPlace> WindowPlace::parse(const std::string& text) {
    // With false as the last argument bad JSON gives a discarded value instead of an exception,
    // and that is not an object.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto x = whole(j, "x", -kFarthest), y = whole(j, "y", -kFarthest);
    auto w = whole(j, "width", 1), h = whole(j, "height", 1);
    if (!x || !y || !w || !h) return std::nullopt;
    return WindowPlace{*x, *y, *w, *h};
}

std::string WindowPlace::format() const {
    nlohmann::json j = {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    return j.dump() + "\n";
}

std::optional<WindowPlace> WindowPlace::read(const std::string& file) {
    // A place is a line; a FIFO, a device or anything far longer was never written here.
    std::optional<std::string> text = CheckedFile::read(file, CheckedFile::kSettingsCap);
    if (!text) return std::nullopt;
    return parse(*text);
}

bool WindowPlace::write(const std::string& file) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(file);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // A run ended mid-write leaves the place before, never half of one.
    return CheckedFile::replace(file, ".new", format());
}

WindowPlace WindowPlace::first(const WindowPlace& usable, double designW, double designH) {
    // A tenth of the height stays free for the desktop's own bars and the window's frame.
    double h = usable.height * 0.9;
    // On 1920x1080 with a design of 800x600, h is 972 and w 1296, placed at 312,54. On 1080x1920
    // the width would be 2304, so it is cut to 972 and the height follows as 729.
    double w = h * designW / designH;
    if (w > usable.width * 0.9) {
        w = usable.width * 0.9;
        h = w * designH / designW;
    }
    WindowPlace p;
    p.width = within(static_cast<int>(std::lround(w)), usable.width);
    p.height = within(static_cast<int>(std::lround(h)), usable.height);
    p.x = usable.x + (usable.width - p.width) / 2;
    p.y = usable.y + (usable.height - p.height) / 2;
    return p;
}

WindowPlace WindowPlace::fitted(const std::vector<WindowPlace>& usable) const {
    WindowPlace p = *this;
    // Raised to the least size before the test below, so that the place is judged at the size it
    // would be returned with.
    p.width = std::max(width, kMinSize);
    p.height = std::max(height, kMinSize);
    if (usable.empty()) return p;
    const WindowPlace* best = &usable.front();
    long long most = 0;
    for (const WindowPlace& area : usable) {
        if (inside(p, area)) return p;
        // Strictly greater, so on equal overlaps the earlier display wins, and with no overlap at
        // all the first one stays.
        if (long long o = overlap(p, area); o > most) {
            most = o;
            best = &area;
        }
    }
    p.width = within(width, best->width);
    p.height = within(height, best->height);
    // A window 800 wide at x 1500 on a display spanning 0 to 1920 moves to 1120. The max with 0
    // keeps the upper bound from falling below the lower, which std::clamp requires.
    p.x = std::clamp(x, best->x, best->x + std::max(0, best->width - p.width));
    p.y = std::clamp(y, best->y, best->y + std::max(0, best->height - p.height));
    return p;
}

}  // namespace platform::sdl
