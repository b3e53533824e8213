#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// Reading and writing the small files the app keeps beside its store (the window's place, the
// rating's counts) so that no file planted or left there can stall, flood or redirect it.
class CheckedFile {
  public:
    // A settings file is a line or two.
    static constexpr std::size_t kSettingsCap = 4096;

    // The whole of `path` when it is a regular file of at most `cap` bytes; nullopt otherwise,
    // with the reason in `error` (when given). The file is opened without blocking, so a FIFO or
    // a device answers at once, and judged by what was opened, not by what the name showed.
    static std::optional<std::string> read(const std::string& path, std::size_t cap,
                                           std::string* error = nullptr);

    // Replaces `path` with `bytes` whole or not at all: written to `path` + `suffix` in the same
    // folder, made new (a link or file found there is removed, never followed), synced, then
    // renamed over `path`. Returns false with the reason in `error` (when given).
    static bool replace(const std::string& path, const std::string& suffix,
                        const std::string& bytes, std::string* error = nullptr);
};

}  // namespace platform
