#pragma once

namespace lectern {

// The whole `lectern` program: options, then the headless or the window host.
int runProgram(int argc, const char* const* argv);

}  // namespace lectern
