#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LecternProcess.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Started from its archive with nothing in the environment but a temporary folder nobody can
// write to (as an app's process on a phone meets it), each host copies the fonts to a cache only
// the user can enter and opens the reader.
TEST(Folders, TheArchiveStartsWithAnEmptyEnvironment) {
    if (!fs::exists(LECTERN_ASSETS_ARCHIVE)) GTEST_SKIP() << "no archive built";
    struct Case {
        const char* host;
        std::vector<std::string> environment, options;
    } cases[] = {
        {"headless", {"TMPDIR=/nonexistent"}, {"--headless"}},
        {"window", {"TMPDIR=/nonexistent", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, {}},
    };
    for (const auto& k : cases) {
        if (std::string(k.host) == "window" && !LECTERN_WINDOW_MODULE) continue;
        const fs::path data = fs::temp_directory_path() /
                              ("lectern-folders-" + std::to_string(getpid()) + "-" + k.host);
        fs::remove_all(data);
        const fs::path cache = data / "cache" / "fonts";
        fs::create_directories(cache);
        // A folder an older run left open to others is made private again.
        std::error_code ec;
        fs::permissions(cache,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace, ec);
        std::vector<std::string> args{"-i"};
        args.insert(args.end(), k.environment.begin(), k.environment.end());
        // The sanitizers' own settings (their suppressions of the system libraries) stay.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                args.push_back(std::string(name) + "=" + value);
        args.push_back(LECTERN_EXE);
        args.insert(args.end(), k.options.begin(), k.options.end());
        for (const char* a : {"--script", "-", "--assets", LECTERN_ASSETS_ARCHIVE, "--seed", "2"})
            args.emplace_back(a);
        args.insert(args.end(), {"--data-dir", data.string()});
        cli::LecternProcess app(args, "/usr/bin/env");
        app.ask("wait 600");
        app.ask("click btnPlay");
        app.ask("wait 300");
        Json state = Json::parse(app.ask("state"), nullptr, false);
        EXPECT_EQ(state["page"], 1) << k.host << ": " << state;
        app.ask("quit");
        EXPECT_EQ(app.finish(), 0) << k.host << ": " << app.errors();

        struct stat info {};
        ASSERT_EQ(stat(cache.c_str(), &info), 0) << k.host << ": " << cache;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << k.host;
        EXPECT_EQ(info.st_uid, getuid()) << k.host;
        EXPECT_FALSE(fs::is_empty(cache)) << k.host;
        fs::remove_all(data);
    }
}

}  // namespace
