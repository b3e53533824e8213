/*
 * Passes runProgram the window's runner, chosen at build time: the module loader or the linked-in
 * host.
 */
#include "main/Program.h"

#if LECTERN_WINDOW_MODULE
#include "main/WindowModuleLoader.h"
#else
#include "main/SdlRun.h"
#endif

int main(int argc, char** argv) {
#if LECTERN_WINDOW_MODULE
    return lectern::runProgram(argc, argv, lectern::runWindowModule);
#else
    return lectern::runProgram(argc, argv, lectern::runSdl);
#endif
}
