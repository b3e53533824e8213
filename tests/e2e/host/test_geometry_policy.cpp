#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/Letterbox.h"
#include "platform/sdl/UrlPolicy.h"

using platform::sdl::Letterbox;
using platform::sdl::urlAllowed;

struct FitCase {
    int pixelW, pixelH;
    double scale, offsetX, offsetY;
};

TEST(Letterbox, ShowsTheWholeDesignAreaByOneFactorCentred) {
    const FitCase cases[] = {
        {375, 667, 0.5, 0, 0},    // the design's own shape
        {1500, 1334, 1, 375, 0},  // wide: borders left and right
        {750, 2000, 1, 0, 333},   // tall: borders above and below
        {900, 1700, 1.2, 0, 49},  // width decides; 99 px left over in height
        {1125, 2001, 1.5, 0, 0},  // a high-density pixel size
        {751, 1334, 1, 0, 0},     // one pixel over: the odd pixel right of the area, not left
    };
    for (const auto& c : cases) {
        Letterbox box = Letterbox::fit(750, 1334, c.pixelW, c.pixelH);
        SCOPED_TRACE(std::to_string(c.pixelW) + "x" + std::to_string(c.pixelH));
        EXPECT_NEAR(box.scale, c.scale, 1e-9);
        EXPECT_DOUBLE_EQ(box.offsetX, c.offsetX);
        EXPECT_DOUBLE_EQ(box.offsetY, c.offsetY);
        rt::Rect area = box.content();
        EXPECT_LE(area.x + area.w, c.pixelW + 1e-9);
        EXPECT_LE(area.y + area.h, c.pixelH + 1e-9);
    }
}

TEST(Letterbox, MapsWindowPixelsToDesignUnitsAndBordersOutside) {
    Letterbox box = Letterbox::fit(750, 1334, 1500, 1334);  // 375 px of border on each side
    rt::Point centre = box.toDesign(750, 667);
    EXPECT_DOUBLE_EQ(centre.x, 375);
    EXPECT_DOUBLE_EQ(centre.y, 667);
    EXPECT_LT(box.toDesign(10, 667).x, 0);
    EXPECT_GT(box.toDesign(1490, 667).x, 750);
}

struct PointCase {
    int windowW, windowH;  // points
    int pixelW, pixelH;    // the drawable
    double wx, wy;         // a pointer position, in points
    double x, y;           // where it falls in design units
};

TEST(Letterbox, PointerPositionsInPointsMapThroughTheDrawablesPixels) {
    const PointCase cases[] = {
        {375, 667, 375, 667, 100, 200, 200, 400},       // one pixel a point, half the design
        {375, 667, 750, 1334, 187.5, 333.5, 375, 667},  // 2x: the centre
        {375, 667, 750, 1334, 375, 667, 750, 1334},     // 2x: the far corner
        {375, 667, 750, 1334, 10, 20, 20, 40},          // 2x: near the origin
        {750, 667, 1500, 1334, 187.5, 0, 0, 0},         // 2x wide: 187.5 points of border
        {750, 667, 1500, 1334, 100, 300, -175, 600},    // 2x wide: on the left border
        {750, 1334, 1125, 2001, 375, 667, 375, 667},    // 1.5x
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " points, " +
                     std::to_string(c.pixelW) + "x" + std::to_string(c.pixelH) + " pixels, at " +
                     std::to_string(c.wx) + "," + std::to_string(c.wy));
        Letterbox box = Letterbox::fit(750, 1334, c.pixelW, c.pixelH);
        rt::Point p = box.fromWindow(c.wx, c.wy, c.windowW, c.windowH);
        EXPECT_NEAR(p.x, c.x, 1e-9);
        EXPECT_NEAR(p.y, c.y, 1e-9);
    }
    // A window without a size yet takes a point for a pixel.
    Letterbox box = Letterbox::fit(750, 1334, 375, 667);
    rt::Point p = box.fromWindow(100, 200, 0, 0);
    EXPECT_NEAR(p.x, 200, 1e-9);
    EXPECT_NEAR(p.y, 400, 1e-9);
}

TEST(Letterbox, AnEmptyWindowGivesNoNonsense) {
    Letterbox box = Letterbox::fit(750, 1334, 0, 0);
    EXPECT_GT(box.scale, 0);
    rt::Point p = box.toDesign(5, 5);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(UrlPolicy, OnlyWebAndMailAddressesReachTheDesktop) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/page?id=1", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:someone@example.org?subject=Hi%20there", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"x-scheme-handler://run", false},
        {"https:example.org", false},
        {"https:///etc/passwd", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"--help", false},
        {"/usr/bin/xterm", false},
        {"", false},
        {"1http://example.org", false},
    };
    for (const auto& [url, allowed] : cases) {
        std::string reason;
        EXPECT_EQ(urlAllowed(url, reason), allowed) << url;
        EXPECT_EQ(reason.empty(), allowed) << url << ": " << reason;
    }
}
