#pragma once
#include <memory>
#include <vector>

#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace app {

class Session;

// The letter drill: every visit deals the tiles of `mcRandomAlim` distinct letters at random
// (a tile's frame k shows letter k), and a tapped tile plays the segment of its letter on the
// alphabet reel of the main timeline.
class m4 : public rt::Clip {
  public:
    m4();

    // A whole number from `lower` to `upper`, each equally likely, from the session's random
    // source.
    static int randomRange(Session& session, int lower, int upper);
    // Draws a number from the pool without replacement; 0 once the pool is empty, and for a
    // drill outside any app's tree.
    int getUniqueIndex();
    void clickHandler(rt::Event& e);

    const std::vector<int>& pool() const { return allIndexDummy; }

  protected:
    explicit m4(int poolSize);
    // The reel the tiles play, looked up once at set-up.
    virtual rt::Clip* findReel() const;

  private:
    void setUp();

    int _poolSize;
    std::vector<int> allIndexDummy;
    std::weak_ptr<rt::Node> mcSound;
};

}  // namespace app
