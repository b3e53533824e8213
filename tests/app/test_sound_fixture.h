#pragma once
#include <string>
#include <vector>

#include "AppHarness.h"
#include "app/timeline/ContentClip.h"
#include "app/timeline/SoundReel.h"

namespace app::testing {

// The sound reader fixture on its reader screen, its controls wired, the recorder emptied.
class SoundReader : public AppHarness {
  public:
    SoundReader() : AppHarness(fixture("sound/reader")) {
        advance(500);
        click("btnPlay");
        advance(800);
        sounds();
    }

    rt::Clip* con() const { return clip("mcCon"); }
    // The page change the navigation makes: the content clip to frame `k`.
    void page(int k) {
        con()->gotoAndStop(k);
        lectern()->refreshPage();
    }

    // The sound actions since the previous call, as "play ID", "stop ID" and "stopAll".
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto& e : host().recorder().takeSounds()) {
            switch (e.kind) {
                case platform::SoundEvent::Kind::Play:
                    out.push_back("play " + e.id);
                    break;
                case platform::SoundEvent::Kind::Stop:
                    out.push_back("stop " + e.id);
                    break;
                case platform::SoundEvent::Kind::StopAll:
                    out.push_back("stopAll");
                    break;
            }
        }
        return out;
    }
};

}  // namespace app::testing
