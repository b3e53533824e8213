#include <gtest/gtest.h>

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

}  // namespace
