/*
 * Looks for the window module in two places and runs the first one found. Once a regular file is
 * found the search ends there: if it cannot be opened or lacks the entry, that reason is printed
 * and the second place is not tried.
 */
#include "main/WindowModuleLoader.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace lectern {

namespace fs = std::filesystem;

int runWindowModule(const Options& options) {
    std::error_code selfError;
    const fs::path self = fs::read_symlink("/proc/self/exe", selfError);
    std::string why = "no " + std::string(kWindowModuleFile) + " beside the program";
    // For a program at /opt/x/bin/lectern these are /opt/x/bin/lectern-window.so, then
    // /opt/x/lib/lectern/lectern-window.so.
    const fs::path places[] = {
        self.parent_path() / kWindowModuleFile,
        self.parent_path().parent_path() / "lib" / "lectern" / kWindowModuleFile};
    for (const fs::path& path : places) {
        std::error_code ec;
        // If the link could not be read, `self` is empty and both places would be relative to the
        // working directory, so neither is tried.
        if (selfError || !fs::is_regular_file(path, ec)) continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = dlerror();
            why = error ? error : path.string() + " cannot be opened";
            break;
        }
        void* entry = dlsym(module, kWindowModuleEntry);
        if (!entry) {
            why = path.string() + " has no " + kWindowModuleEntry;
            break;
        }
        decltype(&lectern_window_run) run = nullptr;
        static_assert(sizeof run == sizeof entry);
        // dlsym gives an object pointer; copying its bytes avoids a cast to a function pointer,
        // which C++ supports only conditionally.
        std::memcpy(&run, &entry, sizeof run);
        // The module stays loaded until the process ends: the app's objects point into it.
        return run(&options);
    }
    std::cerr << "lectern: the window host cannot be loaded: " << why << '\n';
    return 1;
}

}  // namespace lectern
