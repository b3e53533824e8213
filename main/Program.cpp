/*
 * Parses the command line and ends in an error, a printed text, a headless run or a window run,
 * returning the exit code.
 */
#include "main/Program.h"

#include <iostream>

#if LECTERN_AUTOMATION
#include "main/HeadlessRun.h"
#endif
#include "main/Options.h"

namespace lectern {

int runProgram(int argc, const char* const* argv, WindowRun runWindow) {
    std::string error;
    auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << error << '\n';
        return 2;
    }
    // Help is tested before version, so with both given only the usage is printed.
    if (options->help) {
        std::cout << usageText();
        return 0;
    }
    if (options->version) {
        std::cout << versionText();
        return 0;
    }
#if LECTERN_AUTOMATION
    if (options->headless) return runHeadless(*options);
#endif
    return runWindow(*options);
}

}  // namespace lectern
