#pragma once
#include <string>

namespace app {

// What the app keeps of its sound across screens.
struct SoundState {
    // The page reels repeat the segment chosen last.
    bool looping = true;
    // The label of the sound segment chosen last; never reset while the app runs.
    std::string segment = "_1";
    // The exercise sound's playback channel; -1 is a channel that plays nothing.
    int exerciseChannel = -1;
};

}  // namespace app
