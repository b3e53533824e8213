#pragma once
// The primer's own bundle opened on the reader, for tests that go through its pages.
#include <gtest/gtest.h>

#include <memory>

#include "test_shell_support.h"

namespace app::testing {

class RealReader : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        app = std::make_unique<AppHarness>(AppHarness::realBundle());
        app->advance(500);
        app->click("btnPlay");
        app->advance(800);
    }
    // Shows page `p`, past the tap guard of its entry, with nothing of its sound kept.
    rt::Clip& toPage(int p) {
        rt::Clip* con = app->clip("mcCon");
        con->gotoAndStop(p);
        app->lectern()->refreshPage();
        app->advance(400);
        app->takeSounds();
        return *con;
    }
    int pages() const { return app->clip("mcCon")->totalFrames(); }
    std::unique_ptr<AppHarness> app;
};

}  // namespace app::testing
