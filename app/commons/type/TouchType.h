#pragma once
#include <string>

namespace app {

// The names of the touch source's input modes.
struct TouchType {
    static const std::string TUIO;
    static const std::string PQLABS;
    static const std::string MOUSE;
    static const std::string MSMULTITOUCH;
    static const std::string DEFAULT;
};

}  // namespace app
