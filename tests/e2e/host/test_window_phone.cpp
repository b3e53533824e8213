#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/StoreServices.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

// What a phone's window meets that a desktop's seldom does, on SDL's dummy video driver (its
// software renderer): the keyboard placed over the field that takes text, and a renderer that
// lost its device.

namespace {

using platform::sdl::SdlWindow;

struct Video {
    Video() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    ~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// The colour the window shows at its pixel (x, y), as 0xRRGGBB.
uint32_t pixelAt(const SdlWindow& window, int x, int y) {
    SDL_Renderer* renderer = SDL_GetRenderer(window.handle());
    const SDL_Rect one{x, y, 1, 1};
    uint32_t pixel = 0;
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4), 0)
        << SDL_GetError();
    return pixel & 0xffffffu;
}

struct Painted {
    double red = 1, blue = 0;
    SdlWindow::Paint paint() {
        return [this](cairo_t* cr, const platform::sdl::Letterbox&) {
            cairo_set_source_rgb(cr, red, 0, blue);
            cairo_paint(cr);
        };
    }
};

TEST(PhoneWindow, TheTextInputRectangleIsTheFieldInWindowCoordinates) {
    Video video;
    SdlWindow window(100, 200, {1, 1, 1, 1}, nullptr);
    std::string error;
    ASSERT_TRUE(window.open("text input", error)) << error;
    struct Case {
        int w, h;
        rt::Rect field;
        SDL_Rect expected;
    };
    // The design area stands in the middle of the window at the largest scale that fits it.
    const Case cases[] = {
        {300, 600, {10, 20, 30, 40}, {30, 60, 90, 120}},
        {600, 600, {10, 20, 30, 40}, {180, 60, 90, 120}},  // 150 px beside it
        {200, 800, {10, 20, 30, 40}, {20, 240, 60, 80}},   // scale 2, 200 px above it
        {600, 600, {0.4, 0.4, 10, 10}, {151, 1, 31, 31}},  // rounded out, never in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_SetWindowSize(window.handle(), c.w, c.h);
        window.draw();
        const SDL_Rect got = window.toWindow(c.field);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.w, c.expected.w);
        EXPECT_EQ(got.h, c.expected.h);
    }
}

TEST(PhoneWindow, ADeviceResetMakesThePageTextureAgainWhole) {
    Video video;
    Painted page;
    SdlWindow window(100, 200, {1, 1, 1, 1}, page.paint());
    std::string error;
    ASSERT_TRUE(window.open("device reset", error)) << error;
    SDL_SetWindowSize(window.handle(), 300, 600);
    window.draw();
    ASSERT_EQ(pixelAt(window, 150, 300), 0xff0000u);
    page.red = 0;
    page.blue = 1;
    // A change in one corner goes up alone while the texture lasts...
    window.draw(rt::Rect{0, 0, 5, 5});
    EXPECT_EQ(pixelAt(window, 2, 2), 0x0000ffu);
    EXPECT_EQ(pixelAt(window, 150, 300), 0xff0000u);
    // ...but after a reset the new texture holds nothing, so the whole page goes up with it.
    window.deviceReset();
    window.draw(rt::Rect{0, 0, 5, 5});
    EXPECT_EQ(pixelAt(window, 150, 300), 0x0000ffu);
    EXPECT_EQ(pixelAt(window, 299, 599), 0x0000ffu);
}

// The host with a page of one input field, its window three pixels to a unit.
struct FieldHost {
    std::shared_ptr<rt::Library> library = rt::Library::parse(
        R"({"root": "Root", "stage": {"width": 100, "height": 200},
            "symbols": {"Root": {"kind": "clip"}}})",
        ".", nullptr, "fixture", false);
    rt::Stage stage{library->stageWidth(), library->stageHeight()};
    std::shared_ptr<rt::TextField> field = std::make_shared<rt::TextField>();
    std::unique_ptr<platform::sdl::SdlHost> host;

    FieldHost() {
        platform::sdl::SdlHostConfig config;
        const auto data = std::filesystem::temp_directory_path() / "lectern_window_phone";
        std::filesystem::remove_all(data);
        config.dataDir = data.string();
        config.platformServices = [](const platform::sdl::SdlServiceContext& context) {
            return std::make_unique<platform::sdl::StoreServices>(
                context, platform::InstallerStore::Other, platform::AppIdKind::None, "nothing");
        };
        host = std::make_unique<platform::sdl::SdlHost>(config, *library);
        std::string error;
        EXPECT_TRUE(host->open(error)) << error;
        stage.setRoot(library->instantiateClip("Root"));
        rt::TextStyle style;
        style.input = true;
        style.width = 50;
        style.height = 20;
        field->setStyle(style);
        field->setX(10);
        field->setY(150);
        stage.root()->addChild(field);
        host->attach(stage);
        SDL_SetWindowSize(host->window().handle(), 300, 600);
        host->showFirstFrame();
    }
    ~FieldHost() { host->detach(); }
};

TEST(PhoneWindow, TheKeyboardComesOnlyForTheFocusedFieldAndGoesWithIt) {
    FieldHost h;
    h.host->syncTextInput();
    EXPECT_FALSE(h.host->textInput());
    h.stage.setFocus(h.field.get());
    h.host->syncTextInput();
    EXPECT_TRUE(h.host->textInput());
    EXPECT_TRUE(SDL_IsTextInputActive());
    const SDL_Rect area = h.host->window().toWindow(h.field->stageBounds());
    EXPECT_EQ(area.x, 30);
    EXPECT_EQ(area.y, 450);
    EXPECT_EQ(area.w, 150);
    EXPECT_EQ(area.h, 60);
    h.stage.setFocus(nullptr);
    h.host->syncTextInput();
    EXPECT_FALSE(h.host->textInput());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// The renderer's own events, as SDL queues them when a phone's GPU context is lost: the page is
// drawn whole again, at once, in the loop.
TEST(PhoneWindow, ARendererResetEventDrawsThePageAgain) {
    for (Uint32 type : {SDL_RENDER_DEVICE_RESET, SDL_RENDER_TARGETS_RESET}) {
        SCOPED_TRACE(type == SDL_RENDER_DEVICE_RESET ? "device" : "targets");
        FieldHost h;
        h.host->forceFrames(1);
        h.host->runUntil([&] { return h.host->framesShown() >= 1; });
        SDL_Renderer* renderer = SDL_GetRenderer(h.host->window().handle());
        // What a lost device shows: nothing of the page.
        SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        ASSERT_EQ(pixelAt(h.host->window(), 150, 60), 0x00ff00u);
        SDL_Event event{};
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        h.host->runUntil(
            [] {
                return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) ==
                       0;
            },
            h.host->now() + 500);
        EXPECT_NE(pixelAt(h.host->window(), 150, 60), 0x00ff00u);
    }
}

}  // namespace
