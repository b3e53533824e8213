/*
 * These tests check the order in which a host core passes input, app state changes and posted
 * callbacks to a stage. A small core subclass writes its hooks and the stage's listeners into one
 * list, and each listener also posts a callback, so the list shows when posted work is run. Input
 * and state changes run what was posted before they return, while callbacks posted from outside
 * wait for runPosted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/HostCore.h"
#include "runtime/Clip.h"
#include "runtime/Stage.h"

namespace {

// A core driving a bare stage, noting in `seen` what its hooks and the stage's listeners ran.
struct Core : platform::HostCore {
    rt::Stage stage{750, 1334, 60};
    std::shared_ptr<rt::Clip> root = std::make_shared<rt::Clip>();
    std::vector<std::string> seen;

    // The stage gets its root before the core is pointed at it. Nothing is passed to provide, yet
    // services().post is usable afterwards, and it is the only service these tests need.
    Core() {
        stage.setRoot(root);
        _stage = &stage;
        provide({});
    }
    void beforeInput() override { seen.push_back("before"); }
    void wentToBackground() override { seen.push_back("hook background"); }
    void cameToForeground() override { seen.push_back("hook foreground"); }
    // A listener on the whole display that notes the event and posts a callback.
    void listen(rt::EventType type, const std::string& name) {
        stage.addEventListener(
            type, "probe",
            [this, name](rt::Event&) {
                seen.push_back(name);
                // The second entry appears only when the posted callback runs, which tells a core
                // that runs its queue from one that leaves it waiting.
                services().post([this, name] { seen.push_back(name + " posted"); });
            },
            root);
    }
};

TEST(HostCore, InputReachesTheStageAfterTheHostsTurnAndWhatItPostsRunsBeforeItReturns) {
    struct Case {
        rt::EventType type;
        std::function<void(platform::HostCore&)> send;
    };
    const std::vector<Case> cases = {
        {rt::EventType::PointerDown, [](platform::HostCore& h) { h.pointerDown(10, 10); }},
        {rt::EventType::PointerMove, [](platform::HostCore& h) { h.pointerMove(10, 10); }},
        {rt::EventType::PointerUp, [](platform::HostCore& h) { h.pointerUp(10, 10); }},
        {rt::EventType::KeyDown, [](platform::HostCore& h) { h.key(65); }},
        {rt::EventType::NamedKey, [](platform::HostCore& h) { h.namedKey("back"); }},
        {rt::EventType::Wheel, [](platform::HostCore& h) { h.wheel(10, 10, 1); }},
    };
    for (const Case& c : cases) {
        const std::string name = rt::eventTypeName(c.type);
        // A new core for each kind of input keeps the listeners and background state of one case
        // out of the next.
        Core core;
        core.listen(c.type, name);
        c.send(core);
        // The test never calls runPosted here, so the last entry proves that the input call itself
        // ran the queue.
        EXPECT_EQ(core.seen, (std::vector<std::string>{"before", name, name + " posted"})) << name;

        core.background();
        // Going to the background adds entries of its own. Clearing them leaves only what the
        // input causes, which must be nothing, not even the beforeInput hook.
        core.seen.clear();
        c.send(core);
        EXPECT_TRUE(core.seen.empty()) << name << " reached an app in the background";
        core.foreground();
        core.seen.clear();
        c.send(core);
        EXPECT_EQ(core.seen.size(), 3u) << name << " after coming back";
    }
}

TEST(HostCore, APhonesLifeTellsTheAppOnceThenTheHost) {
    Core core;
    core.listen(rt::EventType::Deactivate, "deactivate");
    core.listen(rt::EventType::Activate, "activate");
    core.background();
    // A repeated call changes nothing: neither the listeners nor the hook may run a second time.
    // The same holds for foreground below.
    core.background();
    EXPECT_TRUE(core.inBackground());
    core.foreground();
    core.foreground();
    EXPECT_FALSE(core.inBackground());
    EXPECT_EQ(core.seen,
              (std::vector<std::string>{"deactivate", "deactivate posted", "hook background",
                                        "activate", "activate posted", "hook foreground"}));
}

TEST(HostCore, PostedCallbacksWaitForTheirTurnAndRunInOrderWithWhatTheyPost) {
    Core core;
    auto post = core.services().post;
    post([&] {
        core.seen.push_back("first");
        // Posted while the queue is being run, this goes behind what is already waiting, so it
        // comes after "second" but within the same runPosted call.
        post([&] { core.seen.push_back("third"); });
    });
    post([&] { core.seen.push_back("second"); });
    EXPECT_TRUE(core.seen.empty());
    core.runPosted();
    EXPECT_EQ(core.seen, (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace
