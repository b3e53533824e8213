#pragma once
#include <stdexcept>

namespace rt {

// A fault in the bundle: the message is one line naming the file, the symbol and the fault.
class BundleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace rt
