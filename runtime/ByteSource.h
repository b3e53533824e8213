#pragma once
#include <memory>
#include <optional>
#include <string>

namespace rt {

// `name` with "." parts and doubled separators removed and ".." resolved; empty when it is
// empty, absolute, or climbs out of the bundle.
std::string normalBundleName(const std::string& name);

// Where the bundle's bytes come from: a folder on the desktop, a packed archive inside a phone's
// package. Every read of the bundle (library, fonts, recordings, pictures, the more-apps list and
// its logos) goes through one of these, so nothing above it knows whether there are files.
//
// Names are paths inside the bundle with '/' between parts ("sounds/a.opus"). A name that is
// absolute or climbs out of the bundle is refused: names come from content.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // The bundle's place, for messages (a folder or an archive file).
    virtual const std::string& where() const = 0;
    // The bytes of one file; nullopt when there is no such file, it cannot be read, or the name
    // is not a plain path inside the bundle.
    virtual std::optional<std::string> read(const std::string& name) const = 0;
    // Whether read(name) would find a file, without reading it.
    virtual bool contains(const std::string& name) const = 0;
    // Whether the name leads out of the bundle (absolute, climbing out, or in a folder through a
    // link whose target lies outside), whether or not a file is there.
    virtual bool refuses(const std::string& name) const { return normalBundleName(name).empty(); }
    // A file on disk with exactly these bytes, for the one library that needs a file name (the
    // font configuration); empty when the source has no such file (an archive).
    virtual std::string filePath(const std::string& name) const {
        (void)name;
        return {};
    }
    // The name shown in messages for a file of the bundle.
    std::string describe(const std::string& name) const { return where() + "/" + name; }
};

// The bundle at `path`: a folder, or an archive file (see ArchiveSource). Throws BundleError
// with one line when it is neither.
std::shared_ptr<const ByteSource> openBundle(const std::string& path);

// The bundle beside a program in `baseDir`: its folder "assets" when that holds a library, else
// the archive "assets.lpk" when there is one, else the installed bundle "../share/lectern" when
// that holds a library or the program stands in a "bin" folder, else the folder "assets" (so
// that the fault names it).
std::string bundleNextTo(const std::string& baseDir);

}  // namespace rt
