/*
 * Checks which data folder is chosen from XDG_DATA_HOME and HOME, setting both for each case and
 * putting them back after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/common/DataDir.h"

namespace {

// Sets or clears an environment variable for one scope and puts the old value back.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : _name(name) {
        // Copied into a string, because setenv may change the memory getenv points to.
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; a literal does.
    const char* _name;
    std::optional<std::string> _old;
};

TEST(DataDir, FollowsTheDesktopsDataFolder) {
    // An empty variable counts as unset. Without either folder the answer is an empty string, not
    // a relative path.
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/data/xdg", "/home/u", "/data/xdg/Lectern/lectern"},
        {nullptr, "/home/u", "/home/u/.local/share/Lectern/lectern"},
        {"", "/home/u", "/home/u/.local/share/Lectern/lectern"},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    for (const auto& k : cases) {
        EnvVar xdg("XDG_DATA_HOME", k.xdg), home("HOME", k.home);
        EXPECT_EQ(platform::defaultDataDir(), k.expected)
            << (k.xdg ? k.xdg : "(unset)") << " " << (k.home ? k.home : "(unset)");
    }
}

}  // namespace
