#include "main/WindowModuleLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace lectern {

namespace fs = std::filesystem;

namespace {

// Whether `gid` is the private group of the account `uid`: the account's own primary group,
// named as the account, with nobody else in it.
bool privateGroup(gid_t gid, uid_t uid) {
    const passwd* account = getpwuid(uid);
    const group* g = getgrgid(gid);
    if (!account || !g || account->pw_gid != gid || std::strcmp(g->gr_name, account->pw_name) != 0)
        return false;
    for (char** member = g->gr_mem; member && *member; ++member)
        if (std::strcmp(*member, account->pw_name) != 0) return false;
    return true;
}

// Why a file or folder is not one only root or the program's owner can have put there; empty
// when it is.
std::string untrusted(const struct stat& info, uid_t owner) {
    if (info.st_uid != 0 && info.st_uid != owner)
        return "owned by another user (uid " + std::to_string(info.st_uid) + ")";
    if (info.st_mode & S_IWOTH) return "writable by every user";
    if ((info.st_mode & S_IWGRP) && !privateGroup(info.st_gid, info.st_uid))
        return "writable by a group (gid " + std::to_string(info.st_gid) + ")";
    return {};
}

// Opens the module at `path` for loading when it is a regular file that only root or the
// program's owner can have written, in a folder the same holds for; -1 with the reason in `why`
// otherwise. The descriptor checked is the one loaded, so the file cannot be swapped between.
int openTrusted(const fs::path& path, uid_t owner, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        why = path.string() + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    std::error_code ec;
    const fs::path folder = fs::canonical(path, ec).parent_path();
    struct stat folderInfo {};
    std::string fault = S_ISREG(info.st_mode) ? untrusted(info, owner) : "not a regular file";
    if (fault.empty()) {
        if (ec || ::stat(folder.c_str(), &folderInfo) != 0)
            fault = "its folder cannot be checked";
        else if (std::string inFolder = untrusted(folderInfo, owner); !inFolder.empty())
            fault = "its folder " + folder.string() + " is " + inFolder;
    }
    if (fault.empty()) return fd;
    ::close(fd);
    why = path.string() + " is not trusted: " + fault;
    return -1;
}

}  // namespace

int runWindowModule(const Options& options) {
    std::error_code selfError;
    const fs::path self = fs::read_symlink("/proc/self/exe", selfError);
    std::string why = "no " + std::string(kWindowModuleFile) + " beside the program";
    const fs::path places[] = {
        self.parent_path() / kWindowModuleFile,
        self.parent_path().parent_path() / "lib" / "lectern" / kWindowModuleFile};
    struct stat selfInfo {};
    if (!selfError && ::stat(self.c_str(), &selfInfo) != 0)
        selfError.assign(errno, std::generic_category());
    for (const fs::path& path : places) {
        std::error_code ec;
        if (selfError || !fs::exists(fs::symlink_status(path, ec))) continue;
        const int fd = openTrusted(path, selfInfo.st_uid, why);
        if (fd < 0) break;
        // Loaded through the descriptor that was checked.
        const std::string loaded = "/proc/self/fd/" + std::to_string(fd);
        void* module = dlopen(loaded.c_str(), RTLD_NOW | RTLD_LOCAL);
        ::close(fd);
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
        std::memcpy(&run, &entry, sizeof run);
        // The module stays loaded until the process ends: the app's objects point into it.
        return run(&options);
    }
    std::cerr << "lectern: the window host cannot be loaded: " << why << '\n';
    return 1;
}

}  // namespace lectern
