#pragma once
#include <stdexcept>
#include <string>

namespace rt {

// A fault in the bundle: the message is one line naming the file, the symbol and the fault.
// Names in it come from the bundle itself, so a line break in one is shown as "\n" or "\r".
class BundleError : public std::runtime_error {
  public:
    explicit BundleError(const std::string& message);
};

}  // namespace rt
