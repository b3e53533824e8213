#pragma once
#include <string>
#include <vector>

#include "platform/Services.h"

namespace rt {
class Library;
}

namespace app {

struct AwaitingItem {
    std::string soundId;
    int page = 0;  // the frame of the content clip that first shows it
};

// The items whose recording waits for a human (the book's voice cannot say them as taught),
// in the order of the book: by the first page that places them, then as the page lists them.
std::vector<AwaitingItem> itemsAwaitingVoice(const rt::Library& library,
                                             const platform::OwnVoices& voices);

}  // namespace app
