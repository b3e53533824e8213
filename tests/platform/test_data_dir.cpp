/*
 * Checks how the data, cache and home folders are worked out from XDG_DATA_HOME, XDG_CACHE_HOME,
 * HOME and the password database. Each row sets the variables through scoped guards, asks for the
 * folders and compares whole paths; the guards then restore the environment for the next row. The
 * variables belong to the whole process, so these tests must not share it with threads that read
 * them.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/common/DataDir.h"

namespace {

// Sets or clears an environment variable for one scope and puts the old value back.
class EnvVar {
  public:
    // Only the pointer to the name is kept, so the name must outlive the guard; the string
    // literals used here do. A null value means unset, which differs from an empty one.
    EnvVar(const char* name, const char* value) : _name(name) {
        // The old value is copied because setenv may invalidate the pointer from getenv.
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
    const char* _name;
    std::optional<std::string> _old;
};

// The home the password database gives this account, which is where a program started without
// HOME looks.
std::string accountHome() {
    // getpwuid gives null when the account has no entry; the result then is an empty string.
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// An empty or relative XDG_DATA_HOME counts as unset, and an empty or relative HOME gives way to
// the account's home.
TEST(DataDir, FollowsTheDesktopsDataFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/data/xdg", "/home/u", "/data/xdg/Lectern/lectern"},
        {nullptr, "/home/u", "/home/u/.local/share/Lectern/lectern"},
        {"", "/home/u", "/home/u/.local/share/Lectern/lectern"},
        {"relative/xdg", "/home/u", "/home/u/.local/share/Lectern/lectern"},
        {nullptr, nullptr, accountHome() + "/.local/share/Lectern/lectern"},
        {"", "", accountHome() + "/.local/share/Lectern/lectern"},
        {nullptr, "relative", accountHome() + "/.local/share/Lectern/lectern"},
    };
    for (const auto& k : cases) {
        EnvVar xdg("XDG_DATA_HOME", k.xdg), home("HOME", k.home);
        EXPECT_EQ(platform::defaultDataDir(), k.expected)
            << (k.xdg ? k.xdg : "(unset)") << " " << (k.home ? k.home : "(unset)");
    }
}

// An override replaces the data folder as it stands. With neither a usable XDG_CACHE_HOME nor
// HOME, the cache goes inside it: "/d" gives "/d/cache".
TEST(DataDir, FollowsTheDesktopsCacheFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string dataOverride;
        std::string data, cache;
    } cases[] = {
        {"/c", "/home/u", "", "/home/u/.local/share/Lectern/lectern", "/c/lectern"},
        {nullptr, "/home/u", "/d", "/d", "/home/u/.cache/lectern"},
        {"rel/c", "/home/u", "", "/home/u/.local/share/Lectern/lectern", "/home/u/.cache/lectern"},
        {"", nullptr, "/d", "/d", "/d/cache"},
        {"", nullptr, "", accountHome() + "/.local/share/Lectern/lectern",
         accountHome() + "/.cache/lectern"},
    };
    for (const auto& k : cases) {
        // XDG_DATA_HOME is cleared so that a value from the tester's session cannot change the
        // expected data path.
        EnvVar xdg("XDG_CACHE_HOME", k.xdg), home("HOME", k.home), data("XDG_DATA_HOME", nullptr);
        const platform::AppFolders got = platform::desktopFolders(k.dataOverride);
        EXPECT_EQ(got.data, k.data) << (k.xdg ? k.xdg : "(unset)");
        EXPECT_EQ(got.cache, k.cache) << (k.xdg ? k.xdg : "(unset)");
    }
}

TEST(DataDir, HomeComesFromTheAccountWithoutHome) {
    ASSERT_FALSE(accountHome().empty());
    EnvVar home("HOME", nullptr);
    EXPECT_EQ(platform::homeDir(), accountHome());
}

}  // namespace
