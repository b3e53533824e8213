#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <new>
#include <sstream>
#include <stdexcept>

#include "main/Fault.h"
#include "runtime/BundleError.h"

namespace {

struct GuardCase {
    const char* name;
    std::function<int()> body;
    int code;
    std::string line;  // what the guard writes; empty: nothing
};

// The top of the window's loop: whatever escapes the app is one line and exit code 1.
TEST(Fault, AnythingEscapingTheLoopIsOneLineAndExitCodeOne) {
    const GuardCase cases[] = {
        {"a clean end", [] { return 0; }, 0, ""},
        {"the body's own code", [] { return 2; }, 2, ""},
        {"line breaks", []() -> int { throw std::runtime_error("no\r\nroot\nclip"); }, 1,
         "lectern: the app stopped: no  root clip\n"},
        {"a bundle's message", []() -> int { throw rt::BundleError("lectern: fonts: none"); }, 1,
         "lectern: fonts: none\n"},
        {"not an exception class", []() -> int { throw 7; }, 1,
         "lectern: the app stopped: a fault that names nothing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream err;
        EXPECT_EQ(lectern::guarded("the app stopped: ", c.body, err), c.code);
        EXPECT_EQ(err.str(), c.line);
    }
}

// The window's start reads the library on a thread of its own: whatever that thread throws
// comes back through its future and is one line, as the start takes it.
TEST(Fault, AnythingTheLoaderThreadThrowsIsOneLine) {
    struct LoaderCase {
        const char* name;
        std::function<void()> load;
        std::string line;
    };
    const LoaderCase cases[] = {
        {"a bundle's message", [] { throw rt::BundleError("lectern: library.json: missing"); },
         "lectern: library.json: missing\n"},
        {"no memory", [] { throw std::bad_alloc(); },
         "lectern: the library could not be read: std::bad_alloc\n"},
        {"a file system fault",
         [] {
             throw std::filesystem::filesystem_error(
                 "cannot open", "/x", std::make_error_code(std::errc::permission_denied));
         },
         "lectern: the library could not be read: filesystem error: cannot open: Permission "
         "denied [/x]\n"},
        {"a text of two lines", [] { throw std::runtime_error("bad\nsymbol"); },
         "lectern: the library could not be read: bad symbol\n"},
        {"not an exception class", [] { throw 7; },
         "lectern: the library could not be read: a fault that names nothing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto loading = std::async(std::launch::async, [&] {
            c.load();
            return 0;
        });
        std::ostringstream err;
        EXPECT_EQ(lectern::guarded(
                      "the library could not be read: ", [&] { return loading.get(); }, err),
                  1);
        EXPECT_EQ(err.str(), c.line);
    }
}

}  // namespace
