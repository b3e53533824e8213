#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "LecternProcess.h"

namespace fs = std::filesystem;

namespace {

// An input that never ends a line (a device, a pipe fed without end) is not read into memory
// without bound: the run stops with one line and an exit code that says it failed.
TEST(EndlessScript, AnInputWithoutLineEndsStopsWithOneLine) {
    std::signal(SIGPIPE, SIG_IGN);
    const fs::path dir =
        fs::temp_directory_path() / ("lectern-endless-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / "script";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> stop{false};
    // Feeds the FIFO bytes without a line's end until the reader goes.
    std::thread feeder([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string chunk(65536, 'w');
        while (!stop && ::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
    });
    for (const std::string& input : {std::string("/dev/zero"), fifo.string()}) {
        SCOPED_TRACE(input);
        cli::Outcome o =
            cli::runLectern({"--headless", "--script", input, "--assets", LECTERN_FIXTURE_DIR,
                             "--data-dir", (dir / "data").string()});
        EXPECT_NE(o.code, 0);
        EXPECT_TRUE(o.lines.empty());
        EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1) << o.errors;
        EXPECT_NE(o.errors.find("--script"), std::string::npos) << o.errors;
    }
    stop = true;
    feeder.join();
    fs::remove_all(dir);
}

}  // namespace
