#pragma once
#include <string>

#include "runtime/ByteSource.h"

namespace rt {

// The bundle as a folder of files (the desktop's build and install). A file reached through a
// link counts only when the link's target lies inside the folder too.
class FolderSource : public ByteSource {
  public:
    explicit FolderSource(const std::string& dir);

    const std::string& where() const override { return _dir; }
    std::optional<std::string> read(const std::string& name) const override;
    bool contains(const std::string& name) const override;
    std::string filePath(const std::string& name) const override;
    bool refuses(const std::string& name) const override;

  private:
    std::string _dir;        // as given, for messages
    std::string _canonical;  // links followed, without a trailing separator
};

}  // namespace rt
