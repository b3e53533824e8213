#include "main/Program.h"

#include <iostream>

#include "main/HeadlessRun.h"
#include "main/Options.h"
#include "main/SdlRun.h"

namespace lectern {

int runProgram(int argc, const char* const* argv) {
    std::string error;
    auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << error << '\n';
        return 2;
    }
    if (options->help) {
        std::cout << usageText();
        return 0;
    }
    if (options->headless) return runHeadless(*options);
    return runSdl(*options);
}

}  // namespace lectern
