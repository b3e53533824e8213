/*
 * Checks the letter drills, which deal numbers from a pool of 30 to their tiles and play a tile's
 * letter when it is tapped. The first tests run whole pages of the sound fixture and read the deal
 * back from the tiles' current frames. The later ones replace the random source with a fixed list,
 * so that each draw can be worked out by hand. A tile's frame number is its letter, and "_" plus
 * that number is the label played on the reel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/timeline/LetterDrill.h"
#include "test_sound_fixture.h"

using app::Lectern;
using app::testing::SoundReader;
using Events = std::vector<std::string>;

namespace {

// Children that are not clips are skipped, so the result can be shorter than the list of children,
// as on page 8. The order is that of the children.
std::vector<int> tileFrames(const SoundReader& app) {
    std::vector<int> frames;
    for (const auto& child : app.node("mcCon.mcDrill.mcRandomAlim")->children())
        if (rt::Clip* tile = child->asClip()) frames.push_back(tile->currentFrame());
    return frames;
}

// Both ends are included; the set is empty when from is greater than to.
std::set<int> range(int from, int to) {
    std::set<int> out;
    for (int k = from; k <= to; ++k) out.insert(k);
    return out;
}

TEST(Drill, ThirtyTilesShowEachLetterOnceAndEveryVisitDealsAgain) {
    SoundReader app;
    app.page(4);
    std::vector<int> first = tileFrames(app);
    ASSERT_EQ(first.size(), 30u);
    // Thirty tiles whose frames form the set 1..30 leave no room for a repeat, and the thirty
    // draws empty the pool.
    EXPECT_EQ(std::set<int>(first.begin(), first.end()), range(1, 30));
    EXPECT_TRUE(dynamic_cast<app::LetterDrill*>(app.clip("mcCon.mcDrill"))->pool().empty());

    app.page(3);
    app.page(4);
    std::vector<int> second = tileFrames(app);
    EXPECT_EQ(std::set<int>(second.begin(), second.end()), range(1, 30));
    // Both deals hold the same 30 numbers, so only their order can differ; that is why the vectors
    // are compared and not the sets.
    EXPECT_NE(first, second);
}

TEST(Drill, AChildThatIsNotAClipUsesUpADraw) {
    SoundReader app;
    app.page(8);
    std::vector<int> tiles = tileFrames(app);
    ASSERT_EQ(tiles.size(), 5u);
    std::set<int> shown(tiles.begin(), tiles.end());
    EXPECT_EQ(shown.size(), tiles.size()) << "two tiles show the same letter";
    const auto& pool = dynamic_cast<app::LetterDrill*>(app.clip("mcCon.mcDrill"))->pool();
    // Six children, six draws: one number went to the shape and is neither shown nor left.
    EXPECT_EQ(pool.size(), 24u);
    // Taking a number out closes the gap without moving a last element into it, so what remains
    // stays in ascending order.
    EXPECT_TRUE(std::is_sorted(pool.begin(), pool.end()));
    for (int n : pool) EXPECT_EQ(shown.count(n), 0u) << n;
}

TEST(Drill, ATilePlaysItsLetterOnTheAlphabetReel) {
    SoundReader app;
    app.page(8);
    rt::Clip* tile = app.clip("mcCon.mcDrill.mcRandomAlim.t2");
    std::string label = "_" + std::to_string(tile->currentFrame());
    // Drops the events recorded so far, so that what is read next comes from the tap.
    app.sounds();
    app.click("mcCon.mcDrill.mcRandomAlim.t2");
    Events got = app.sounds();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "stopAll");
    // Only the first and last events are fixed here; others may come between them. The small drill
    // below must give exactly two.
    EXPECT_EQ(got.back(), "play mcAlifSnd:" + label);
    EXPECT_EQ(app.session().sound.segment, label);
    EXPECT_EQ(tile->currentFrame(), std::stoi(label.substr(1))) << "a tap moved the tile";
}

TEST(Drill, TheSmallDrillPlaysItsPageReel) {
    SoundReader app;
    app.page(6);
    std::vector<int> tiles = tileFrames(app);
    EXPECT_EQ(std::set<int>(tiles.begin(), tiles.end()), range(1, 13));
    rt::Clip* tile = app.clip("mcCon.mcDrill.mcRandomAlim.t0");
    std::string label = "_" + std::to_string(tile->currentFrame());
    app.sounds();
    app.click("mcCon.mcDrill.mcRandomAlim.t0");
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndMatra:" + label}));
    EXPECT_EQ(app.session().sound.segment, label);
}

// A random source that answers from a list.
class ListRandom : public platform::Random {
  public:
    explicit ListRandom(std::vector<double> values) : _values(std::move(values)) {}
    double next() override { return _values.at(_next++); }

  private:
    std::vector<double> _values;
    size_t _next = 0;
};

// Each use is a fresh session whose random source answers from the list, with its own main
// timeline for a drill to stand on.
class WithRandom : public ::testing::Test {
  protected:
    // Tears down from the top: the main timeline refers to the session, and the session holds a
    // plain pointer to the random source. Replacing the source first would leave the old session
    // pointing at freed memory.
    void use(std::vector<double> values) {
        _root.reset();
        _session.reset();
        _random = std::make_unique<ListRandom>(std::move(values));
        platform::Services s;
        s.random = _random.get();
        _session = std::make_unique<app::Session>(s);
        _root = std::make_shared<Lectern>(*_session);
    }
    app::Session& session() { return *_session; }
    // A drill on the main timeline, set up.
    std::shared_ptr<app::LetterDrill> placeDrill() {
        // The context is bound before the drill enters its first frame, because set-up is where
        // tiles are dealt and drawing needs the session's random source.
        auto drill = std::make_shared<app::LetterDrill>();
        drill->bindApp(_session->context);
        _root->addChild(drill);
        drill->enterFirstFrame();
        return drill;
    }

  private:
    // Declared in order of dependence, so that destruction, which runs in reverse, removes the
    // timeline first and the random source last.
    std::unique_ptr<ListRandom> _random;
    std::unique_ptr<app::Session> _session;
    std::shared_ptr<Lectern> _root;
};

// The expected values follow lower + floor(r * (upper - lower + 1)). For 0..9, 0.0999 gives
// floor(0.999) = 0 and 0.1 gives 1; for 1..30, 0.999999 gives 29 + 1 = 30, so the upper bound is
// reached but not passed.
TEST_F(WithRandom, RandomRangeCoversItsBoundsEvenly) {
    struct Case {
        double r;
        int lower, upper, expected;
    } cases[] = {{0.0, 1, 30, 1},   {0.999999, 1, 30, 30}, {0.5, 0, 9, 5},
                 {0.0999, 0, 9, 0}, {0.1, 0, 9, 1},        {0.7, 4, 4, 4}};
    for (const Case& c : cases) {
        use({c.r});
        EXPECT_EQ(app::LetterDrill::randomRange(session().context, c.lower, c.upper), c.expected)
            << c.r << " in " << c.lower << ".." << c.upper;
    }
}

TEST_F(WithRandom, DrawsTakeFromThePoolAndCloseTheGap) {
    // A drill without tiles draws nothing at set-up, so its pool is whole.
    use({0.999, 0.0, 0.5});
    auto drill = placeDrill();
    ASSERT_EQ(drill->pool().size(), 30u);
    // Position floor(0.999 * 30) = 29 is the last and holds 30; the next draw, 0.0, takes position
    // 0, which holds 1.
    EXPECT_EQ(drill->drawFromPool(), 30);
    EXPECT_EQ(drill->drawFromPool(), 1);
    // 28 left, 2..29: position floor(0.5 * 28) = 14 holds 16.
    EXPECT_EQ(drill->drawFromPool(), 16);
    std::vector<int> left = drill->pool();
    EXPECT_EQ(left.size(), 27u);
    EXPECT_TRUE(std::is_sorted(left.begin(), left.end()));
    EXPECT_EQ(std::count(left.begin(), left.end(), 16), 0);
}

TEST_F(WithRandom, AnEmptyPoolGivesNothingInsteadOfReadingPastIt) {
    // Exactly 30 zeros: each takes the front of the pool, so the draws come out as 1, 2, 3 and so
    // on. The 31st must return 0 without asking for a random number, since the list would throw.
    std::vector<double> values(30, 0.0);
    use(values);
    auto drill = placeDrill();
    for (int k = 1; k <= 30; ++k) ASSERT_EQ(drill->drawFromPool(), k);
    EXPECT_EQ(drill->drawFromPool(), 0);
}

}  // namespace
