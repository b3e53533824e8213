/*
 * Exports the window program under an unmangled C name that dlsym can find.
 */
#include "main/SdlRun.h"
#include "main/WindowModuleLoader.h"

extern "C" int lectern_window_run(const lectern::Options* options) {
    return lectern::runSdl(*options);
}
