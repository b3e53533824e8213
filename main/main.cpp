#include <SDL_main.h>

#include "main/Program.h"

#if LECTERN_WINDOW_MODULE
#include "main/WindowModuleLoader.h"
#else
#include "main/SdlRun.h"
#endif

// On Android and iOS the program is started by SDL's own start-up code, which calls SDL_main
// (SDL_main.h renames main there). The same library built on a desktop, to check what a phone
// loads, names the entry point itself.
#if LECTERN_MAIN_LIBRARY && !defined(main)
#define main SDL_main
#endif

int main(int argc, char* argv[]) {
#if LECTERN_WINDOW_MODULE
    return lectern::runProgram(argc, argv, lectern::runWindowModule);
#else
    return lectern::runProgram(argc, argv, lectern::runSdl);
#endif
}
