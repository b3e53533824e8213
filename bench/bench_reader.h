/*
 * Builds the app over a bundle on a headless host, plays it past its opening to the frame labelled
 * main, and leaves the runner and the host open for benchmarks to turn pages and run frames. The
 * runner comes first, since the host takes its bundle, sound durations and sounds from the
 * runner's library. The stage is then attached, the app started on the host's services, and host
 * time advanced before and after the jump to main.
 */
#pragma once
// The app on the headless host, on its reader screen with the controls wired. Runs on the real
// bundle when it is built, else on the shell's fixture bundle.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Lectern.h"
#include "main/AppRunner.h"
#include "platform/headless/HeadlessHost.h"
#include "runtime/Clip.h"

namespace bench {

inline std::string readerBundleDir() {
    std::string real = LECTERN_ASSETS_DIR;
    if (std::filesystem::exists(real + "/library.json")) return real;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() /
            "tests/app/fixtures/shell/reader")
        .string();
}

inline bool readerOnRealBundle() { return readerBundleDir() == LECTERN_ASSETS_DIR; }

struct HeadlessReader {
    std::filesystem::path dataDir;
    std::unique_ptr<lectern::AppRunner> runner;
    std::unique_ptr<platform::HeadlessHost> host;

    explicit HeadlessReader(const std::string& dir = readerBundleDir()) {
        // The folder is named by the process id alone, so a process keeps one reader alive at a
        // time: a second would empty the first one's folder.
        dataDir = std::filesystem::temp_directory_path() /
                  ("lectern-bench-reader-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        platform::HeadlessConfig config;
        config.seed = 1;
        config.dataDir = dataDir.string();
        runner = std::make_unique<lectern::AppRunner>(dir);
        config.bundle = runner->library().bundlePtr();
        host = std::make_unique<platform::HeadlessHost>(
            config, platform::HeadlessAudio::durationsOf(runner->library()),
            runner->library().sounds());
        host->attach(runner->stage());
        runner->start(host->services());
        host->runPosted();
        host->advance(500);
        lectern()->gotoAndStop("main");
        host->advance(800);
    }
    ~HeadlessReader() {
        // The runner was started on the host's services, so it goes first; left to themselves, the
        // members would be destroyed in reverse order, host before runner. The folder goes last.
        runner.reset();
        host.reset();
        std::filesystem::remove_all(dataDir);
    }
    HeadlessReader(const HeadlessReader&) = delete;
    HeadlessReader& operator=(const HeadlessReader&) = delete;

    app::Lectern* lectern() const { return runner->session().getInstance(); }
    rt::Clip* content() const { return lectern()->child<rt::Clip>("mcCon"); }
    void page(int k) {
        content()->gotoAndStop(k);
        lectern()->refreshPage();
        host->runPosted();
    }
};

}  // namespace bench
