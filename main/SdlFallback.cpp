// Keeps the program linking in a tree without the window host. Once platform/sdl/SdlMain.cpp
// exists this file compiles to nothing, because a weak definition pulled from this library
// first would stop the linker from taking the real one out of the window host's library.
#if !__has_include("platform/sdl/SdlMain.cpp")
#include <iostream>

#include "main/SdlEntry.h"

namespace lectern {

__attribute__((weak)) int runSdl(const Options&) {
    std::cerr << "lectern: no window host in this build\n";
    return 1;
}

}  // namespace lectern
#endif
