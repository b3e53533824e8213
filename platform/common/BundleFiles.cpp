/*
 * Reads the file at once inside load, but hands the outcome to `_post`, so the callbacks run when
 * the poster runs them.
 */
#include "platform/common/BundleFiles.h"

#include <utility>

namespace platform {

BundleFiles::BundleFiles(std::shared_ptr<const rt::ByteSource> bundle, Post post)
    : _bundle(std::move(bundle)), _post(std::move(post)) {}

void BundleFiles::load(const std::string& name, std::function<void(std::string)> onComplete,
                       std::function<void(LoadError)> onError) {
    // Moves `onError` out, so it can be used only once per load; each caller returns straight
    // after it.
    auto fail = [&](LoadError error) {
        _post([onError = std::move(onError), error] {
            if (onError) onError(error);
        });
    };
    // Names come from content: one that leads out of the bundle is refused, not looked up.
    if (!_bundle ? rt::normalBundleName(name).empty() : _bundle->refuses(name))
        return fail(LoadError::Security);
    auto bytes = _bundle ? _bundle->read(name) : std::nullopt;
    // A file of exactly 1048576 bytes still passes; one byte more fails with the same error as a
    // missing file.
    if (!bytes || bytes->size() > kMaxBytes) return fail(LoadError::IO);
    // Without `mutable` the captured bytes would be const, and the move below would copy them.
    _post([onComplete = std::move(onComplete), b = std::move(*bytes)]() mutable {
        if (onComplete) onComplete(std::move(b));
    });
}

}  // namespace platform
