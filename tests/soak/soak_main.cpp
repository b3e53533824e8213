// lectern_soak: seeded random events against the headless app, with the app's invariants
// checked after every command. See docs/TESTING.md.

#include <charconv>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>

#include "tests/soak/SoakRun.h"

namespace {

const char* const kUsage =
    "usage: lectern_soak [--seed N] [--events N] [--assets DIR] [--trace] [--expect-coverage]\n"
    "                    [--stall-seconds S]\n"
    "  --seed N           the run's seed (default: from the clock, printed)\n"
    "  --events N         how many commands to send (default 10000)\n"
    "  --assets DIR       the bundle folder (default: the build's)\n"
    "  --trace            print every command and its answer\n"
    "  --expect-coverage  fail unless every screen was reached\n"
    "  --stall-seconds S  a command unanswered this long ends the run (default 120)\n";

// Accepts a decimal number only if it fills the whole argument: "12" passes, while "", "-5", "12x"
// and a value too large for 64 bits fail. After a failure `out` may still have been written ("12x"
// leaves 12), so use it only when this returns true.
bool whole(const char* text, uint64_t& out) {
    const char* end = text + std::strlen(text);
    auto [at, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && at == end && at != text;
}

}  // namespace

// Exit codes: 0 for a run that held or for --help, 1 for a failed or stopped run, 2 for a bad
// option. When an option is repeated, the last one wins.
int main(int argc, char** argv) {
    soak::SoakOptions options;
    // The remainder keeps a default seed below 1000000007, so the product with 1000003 in
    // SoakRun::start stays near 10^15 and fits in 64 bits.
    options.seed = static_cast<uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count() % 1000000007);
    options.assets = LECTERN_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option whose value is missing or malformed matches no branch below and ends up in the
        // bad option message under its own name.
        bool hasValue = i + 1 < argc;
        uint64_t n = 0;
        if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--expect-coverage") {
            options.expectCoverage = true;
        } else if (arg == "--seed" && hasValue && whole(argv[i + 1], n)) {
            options.seed = n;
            ++i;
        } else if (arg == "--events" && hasValue && whole(argv[i + 1], n)) {
            options.events = n;
            ++i;
        } else if (arg == "--stall-seconds" && hasValue && whole(argv[i + 1], n) && n > 0) {
            // Zero is refused above because the watchdog's wait would then expire at once and end
            // the process.
            options.stallSeconds = static_cast<double>(n);
            ++i;
        } else if (arg == "--assets" && hasValue) {
            options.assets = argv[++i];
        } else if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "lectern_soak: bad option '" << arg << "'\n" << kUsage;
            return 2;
        }
    }
    // Flushed before the app starts, so the seed is on record even if the process dies without
    // emptying its buffers.
    std::cout << "soak: seed " << options.seed << ", " << options.events << " events\n"
              << std::flush;
    // The run is built inside the try because its constructor creates the data folder and may
    // throw too.
    try {
        soak::SoakRun run(options);
        return run.run(std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "soak: stopped (seed " << options.seed << "): " << e.what() << "\n";
        return 1;
    }
}
