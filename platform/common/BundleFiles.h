#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Services.h"
#include "runtime/ByteSource.h"

namespace platform {

// The Files service of every host: the bundle's bytes, from the same source the library was
// read from. Loads complete through `post`, after the call, as they do where reading is
// asynchronous.
class BundleFiles : public Files {
  public:
    using Post = std::function<void(std::function<void()>)>;
    // Larger files are refused: the app loads small packaged lists and logos only.
    static constexpr std::uintmax_t kMaxBytes = std::uintmax_t{1} << 20;

    // `bundle` may be null (no bundle): every load then fails with an input/output error.
    BundleFiles(std::shared_ptr<const rt::ByteSource> bundle, Post post);

    void load(const std::string& name, std::function<void(std::string)> onComplete,
              std::function<void(LoadError)> onError) override;

  private:
    std::shared_ptr<const rt::ByteSource> _bundle;
    Post _post;
};

}  // namespace platform
