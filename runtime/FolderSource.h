#pragma once
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "runtime/ByteSource.h"

namespace rt {

// The bundle as a folder of files (the desktop's build and install). A file reached through a
// link counts only when the link's target lies inside the folder too.
//
// The library names every file of the bundle at start, so a name is first looked up in the
// listings of the folders it passes through, each read once: a plain file reached through plain
// folders is inside by construction, and only a name that meets a link (or is not listed) is
// resolved on disk. Opening a file resolves it again, so a file swapped for a link after the
// start is still refused.
class FolderSource : public ByteSource {
  public:
    explicit FolderSource(const std::string& dir);

    const std::string& where() const override { return _dir; }
    std::optional<std::string> read(const std::string& name) const override;
    bool contains(const std::string& name) const override;
    std::string filePath(const std::string& name) const override;
    bool refuses(const std::string& name) const override;

  private:
    struct Listing {
        std::set<std::string> files;  // regular files, not links
        std::set<std::string> dirs;   // folders, not links
    };
    // Whether the normalised `name` is a regular file reached through folders none of which is
    // a link, by the listings alone.
    bool plainFile(const std::string& name) const;
    const Listing& listing(const std::string& folder) const;  // _mutex held

    std::string _dir;        // as given, for messages
    std::string _canonical;  // links followed, without a trailing separator
    mutable std::mutex _mutex;
    mutable std::map<std::string, Listing> _listings;  // by folder inside the bundle, "" the top
};

}  // namespace rt
