/*
 * Runs a copy of the program from a temporary folder with the window module beside it, and checks
 * when that module is accepted. Each row of a table changes the owner, mode or file type of the
 * module or its folder, runs the copy once, then undoes the change. The rows share one folder, so
 * each undo must restore what the next row starts from. An accepted module answers both commands;
 * a refused one ends the run with code 1 and a single error line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LecternProcess.h"

namespace fs = std::filesystem;

namespace {

#if LECTERN_WINDOW_MODULE
// A copy of the program loads the window module beside it only when no one but root or the
// program's owner can have put it there or changed it; otherwise it says why, on one line.
TEST(ModuleTrust, OnlyAModuleNoOtherUserCouldHaveWrittenIsLoaded) {
    const fs::path dir = fs::temp_directory_path() / ("lectern-trust-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Without an option this call replaces the mode, giving 0755 whatever the umask: a umask of
    // 002 would otherwise leave the folder group-writable from the start.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const fs::path exe = dir / "lectern";
    const fs::path module = dir / "lectern-window.so";
    fs::copy_file(LECTERN_EXE, exe);
    fs::copy_file(fs::path(LECTERN_EXE).parent_path() / "lectern-window.so", module);
    const bool root = geteuid() == 0;
    const uid_t nobody = 65534;

    struct Case {
        const char* what;
        std::function<void()> change, undo;
        bool loads;
        bool needsRoot;
    };
    const auto add = [](const fs::path& p, fs::perms bits) {
        // Captured by value because the parameter `bits` is gone by the time the table's function
        // runs.
        return [p, bits] { fs::permissions(p, bits, fs::perm_options::add); };
    };
    const auto remove = [](const fs::path& p, fs::perms bits) {
        return [p, bits] { fs::permissions(p, bits, fs::perm_options::remove); };
    };
    const fs::path kept = dir / "kept.so";
    const Case cases[] = {
        {"as built", [] {}, [] {}, true, false},
        {"a module every user may write", add(module, fs::perms::others_write),
         remove(module, fs::perms::others_write), false, false},
        {"a folder every user may write", add(dir, fs::perms::others_write),
         remove(dir, fs::perms::others_write), false, false},
        {"a module another user owns", [&] { ASSERT_EQ(::chown(module.c_str(), nobody, -1), 0); },
         [&] { ASSERT_EQ(::chown(module.c_str(), 0, -1), 0); }, false, true},
        {"a module a shared group may write",
         [&] {
             // An id of -1 leaves that half of the ownership alone, so here only the group
             // changes.
             ASSERT_EQ(::chown(module.c_str(), -1, nobody), 0);
             fs::permissions(module, fs::perms::group_write, fs::perm_options::add);
         },
         [&] {
             fs::permissions(module, fs::perms::group_write, fs::perm_options::remove);
             ASSERT_EQ(::chown(module.c_str(), -1, 0), 0);
         },
         false, true},
        {"a FIFO in the module's place",
         [&] {
             fs::rename(module, kept);
             // Mode 0644 gives no write bit to group or others, so the file type is what sets this
             // row apart. A plain blocking open for reading would wait here for a writer.
             ASSERT_EQ(::mkfifo(module.c_str(), 0644), 0);
         },
         [&] {
             fs::remove(module);
             fs::rename(kept, module);
         },
         false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Giving a file to another user takes root, so other users skip these rows before anything
        // is changed.
        if (k.needsRoot && !root) continue;
        k.change();
        cli::Outcome o = cli::runLectern(
            {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", exe.string(), "--script", "-",
             "--assets", LECTERN_FIXTURE_DIR, "--data-dir", (dir / "data").string()},
            "state\nquit\n", "/usr/bin/env");
        k.undo();
        if (k.loads) {
            EXPECT_EQ(o.code, 0) << o.errors;
            // One answer for `state` and one for `quit`.
            EXPECT_EQ(o.lines.size(), 2u) << o.errors;
        } else {
            EXPECT_EQ(o.code, 1) << o.errors;
            EXPECT_TRUE(o.lines.empty());
            EXPECT_NE(o.errors.find("lectern: the window host cannot be loaded: "),
                      std::string::npos)
                << o.errors;
            EXPECT_NE(o.errors.find("not trusted"), std::string::npos) << o.errors;
            EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1) << o.errors;
        }
    }
    fs::remove_all(dir);
}
#endif

}  // namespace
