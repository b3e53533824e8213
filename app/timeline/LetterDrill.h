#pragma once
#include <memory>
#include <vector>

#include "app/AppBound.h"
#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace app {

// A letter drill: every visit deals the tiles of `mcRandomAlim` distinct letters at random
// (a tile's frame k shows letter k), and a tapped tile plays the segment of its letter on the
// drill's reel.
class LetterDrill : public rt::Clip, public AppBound {
  public:
    enum class Reel {
        Alphabet,  // the alphabet reel `mcAlifBaTaSnd` of the main timeline
        Page,      // the holder's page reel `mcSound1`
    };
    struct Layout {
        // How many letters the tiles are dealt from.
        int letters = 30;
        Reel reel = Reel::Alphabet;
    };

    LetterDrill() : LetterDrill(Layout{}) {}
    explicit LetterDrill(Layout layout);

    const Layout& layout() const { return _layout; }

    // A whole number from `lower` to `upper`, each equally likely, from the app's random
    // source.
    static int randomRange(AppContext& app, int lower, int upper);
    // Draws a number from the pool without replacement; 0 once the pool is empty, and for a
    // drill outside any app's tree.
    int drawFromPool();
    void clickHandler(rt::Event& e);

    const std::vector<int>& pool() const { return _pool; }

  private:
    void setUp();
    // The reel the tiles play, looked up once at set-up.
    rt::Clip* findReel() const;

    Layout _layout;
    std::vector<int> _pool;
    std::weak_ptr<rt::Node> _reel;
};

}  // namespace app
