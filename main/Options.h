#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace lectern {

// The command line of `lectern`. Empty strings mean "the host's default".
struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string script;    // a file, "-" for standard input, empty: none
    std::string assets;    // the bundle folder or archive; empty: the host finds its own
    std::string dataDir;   // where the persistent store lives; empty: the preference folder
    std::string platform;  // the platform kind to report; empty: the host's own
    std::optional<uint64_t> seed;
    std::map<std::string, std::string> sets;  // --set KEY=VALUE, validated
};

// Parses the arguments after argv[0]. On a bad option returns nullopt and puts one line into
// `error` that names the option (without a trailing newline).
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error);

// The usage text printed by --help: what the program is, then the options (the man page is made
// from it).
std::string usageText();

// The line printed by --version.
std::string versionText();

// The folder of the running executable ("" when it cannot be found).
std::string executableDir(const char* argv0);

}  // namespace lectern
