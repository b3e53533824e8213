/*
 * Checks how key and value settings change what the headless host's services answer, refuse,
 * record or write to disk. Tests that need a host build it through a helper that applies the
 * settings first, then call the services and read the outcome from return values, exceptions,
 * callbacks or the host's recorder. Answers that come later wait in the host's posted work until
 * the test runs it. The last test applies bad settings straight to a config, without a host.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/common/SqliteStore.h"
#include "platform/headless/HeadlessHost.h"
#include "runtime/Stage.h"

namespace fs = std::filesystem;
using platform::HeadlessConfig;
using platform::HeadlessHost;
using platform::ServiceError;

namespace {

using Sets = std::vector<std::pair<std::string, std::string>>;

// The --set pairs of one case: none when the value is empty (the default).
Sets one(const std::string& key, const std::string& value) {
    return value.empty() ? Sets{} : Sets{{key, value}};
}

// A host made with the given --set pairs, its store in a folder of its own.
class Configured {
  public:
    explicit Configured(const Sets& sets, const std::string& platformKind = "Linux") {
        static int serial = 0;
        // The process id keeps test processes running side by side apart, and the serial number
        // does the same for hosts made in one process, so no two of them share a store folder.
        _dir = fs::temp_directory_path() /
               ("lectern-headless-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // A folder left by an earlier process with the same id would bring old values into the
        // test.
        fs::remove_all(_dir);
        HeadlessConfig config;
        config.platformKind = platformKind;
        config.dataDir = _dir.string();
        config.settingsAndroidId = "com.example.settings";
        // The settings must be in before the host is built from the config. A refused pair marks
        // the test as failed but does not stop the constructor, so the host is made all the same.
        for (const auto& [key, value] : sets) {
            std::string error;
            EXPECT_TRUE(config.apply(key, value, error)) << key << "=" << value << ": " << error;
        }
        _host = std::make_unique<HeadlessHost>(config, std::map<std::string, double>{});
        _host->attach(_stage);
    }
    ~Configured() {
        // The host has to go before its folder does. Left to the member's own destructor, it would
        // be destroyed after remove_all, with the folder already gone.
        _host.reset();
        fs::remove_all(_dir);
    }
    HeadlessHost& host() { return *_host; }
    platform::Services services() { return _host->services(); }

  private:
    fs::path _dir;
    // Declared before the host, so it is built earlier and destroyed later than the host it is
    // attached to.
    rt::Stage _stage{750, 1334, 60};
    std::unique_ptr<HeadlessHost> _host;
};

TEST(HeadlessSet, DefaultsAreASupportedDesktop) {
    Configured c(Sets{});
    auto s = c.services();
    EXPECT_TRUE(s.device->coreSupported());
    EXPECT_NO_THROW(s.device->coreInit());
    EXPECT_EQ(s.device->platformKind(), "Linux");
    EXPECT_TRUE(s.rating->isSupported());
    EXPECT_EQ(s.rating->installerStore(), platform::InstallerStore::Other);
    EXPECT_TRUE(s.share->isSupported());
    EXPECT_TRUE(s.tracking->supported());
    EXPECT_EQ(s.tracking->status(), platform::TrackingStatus::NotDetermined);
}

TEST(HeadlessSet, CoreUnsupported) {
    Configured c(one("core.supported", "false"));
    EXPECT_FALSE(c.services().device->coreSupported());
    EXPECT_THROW(c.services().device->coreInit(), ServiceError);
}

TEST(HeadlessSet, WithoutTheRatingServiceEveryCallFails) {
    Configured c(one("rating.supported", "false"));
    platform::Rating* r = c.services().rating;
    // Each call sits in its own lambda, so one that does not throw is reported by its index and
    // the rest still run. Even isSupported throws here, so it cannot be used to ask whether the
    // service is there.
    std::vector<std::function<void()>> calls = {
        [&] { r->isSupported(); },
        [&] { r->installerStore(); },
        [&] { r->setApplicationId("x", platform::AppIdKind::Android); },
        [&] { r->retrieveApplicationId(); },
        [&] { r->onIdRetrieved([](const std::string&) {}); },
        [&] { r->onIdError([](const std::string&, const std::string&) {}); },
        [&] { r->setLaunchesUntilPrompt(3); },
        [&] { r->setDaysUntilReminding(3); },
        [&] { r->applicationLaunched(); },
        [&] { r->showRatingDialog(); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_THROW(calls[i](), ServiceError) << "call " << i;
    EXPECT_TRUE(c.host().recorder().takeExternal().empty());
}

TEST(HeadlessSet, InstallerStoreFollowsThePlatformUnlessSet) {
    using S = platform::InstallerStore;
    // An empty set leaves the choice to the platform, and a named store wins even where it does
    // not fit: iOS with GooglePlay gives GooglePlay.
    struct Case {
        std::string platformKind, set;
        S expected;
    } cases[] = {
        {"Android", "", S::GooglePlay},
        {"iOS", "", S::AppStore},
        {"Linux", "", S::Other},
        {"Android", "Amazon", S::Amazon},
        {"iOS", "GooglePlay", S::GooglePlay},
    };
    for (const auto& k : cases) {
        Configured c(one("rating.store", k.set), k.platformKind);
        EXPECT_EQ(c.services().rating->installerStore(), k.expected)
            << k.platformKind << " " << k.set;
        EXPECT_EQ(c.services().device->platformKind(), k.platformKind);
    }
}

// The retrieval answers after the call, never inside it, as the store's service does.
TEST(HeadlessSet, RetrievalAnswersLaterWithTheConfiguredResult) {
    // Nothing after "ok:" means the settings id from the config, as with no setting at all. An
    // error is split at its next colon, so "error:E42:no network" gives the code E42 and the text
    // "no network".
    struct Case {
        std::string set;  // empty: the default
        std::string expected;
    } cases[] = {
        {"", "id:com.example.settings"},
        {"ok:", "id:com.example.settings"},
        {"ok:other.id", "id:other.id"},
        {"error:E42:no network", "error:E42/no network"},
    };
    for (const auto& k : cases) {
        Configured c(one("rating.retrieve", k.set));
        platform::Rating* r = c.services().rating;
        std::string answer;
        r->onIdRetrieved([&](const std::string& id) { answer = "id:" + id; });
        r->onIdError([&](const std::string& code, const std::string& text) {
            answer = "error:" + code + "/" + text;
        });
        r->retrieveApplicationId();
        // Still empty, as the answer is waiting in the posted work; runPosted delivers it to the
        // listener that fits.
        EXPECT_EQ(answer, "") << k.set;
        c.host().runPosted();
        EXPECT_EQ(answer, k.expected) << k.set;
    }
}

TEST(HeadlessSet, AddressesAndTheRatingDialogAreRecordedWithTheirTime) {
    Configured c(Sets{});
    c.host().advance(250);
    c.services().browser->open("https://example.org/a", "_top");
    // Adds to the 250 ms already passed, so the dialog is stamped 300.
    c.host().advance(50);
    c.services().rating->showRatingDialog();
    auto events = c.host().recorder().takeExternal();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, platform::ExternalEvent::Kind::Url);
    EXPECT_EQ(events[0].url, "https://example.org/a");
    EXPECT_EQ(events[0].window, "_top");
    EXPECT_DOUBLE_EQ(events[0].t, 250);
    EXPECT_EQ(events[1].kind, platform::ExternalEvent::Kind::Rate);
    EXPECT_DOUBLE_EQ(events[1].t, 300);
}

TEST(HeadlessSet, ShareUnsupportedRefusesShareAndMail) {
    Configured c(one("share.supported", "false"));
    platform::Share* s = c.services().share;
    // Unlike with the rating service, asking is still allowed when sharing is off; the two sending
    // calls throw, and they record nothing.
    EXPECT_FALSE(s->isSupported());
    EXPECT_THROW(s->share({}), ServiceError);
    EXPECT_THROW(s->composeMail({}), ServiceError);
    EXPECT_TRUE(c.host().recorder().takeExternal().empty());
}

TEST(HeadlessSet, ShareAndMailAreRecordedWithTheirFields) {
    Configured c(Sets{});
    platform::ShareRequest share;
    share.message = "Learn to read";
    share.link = "https://example.org/app";
    auto image = std::make_shared<platform::Image>();
    // Width and height differ, so that swapping them would show.
    image->width = 30;
    image->height = 20;
    share.image = image;
    c.services().share->share(share);
    platform::MailRequest mail;
    mail.to = "help@example.org";
    mail.subject = "Feedback";
    mail.body = "<b>hi</b>";
    mail.cc = "cc@example.org";
    mail.html = true;
    c.services().share->composeMail(mail);
    auto events = c.host().recorder().takeExternal();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, platform::ExternalEvent::Kind::Share);
    EXPECT_EQ(events[0].message, "Learn to read");
    EXPECT_EQ(events[0].link, "https://example.org/app");
    EXPECT_TRUE(events[0].hasImage);
    EXPECT_EQ(events[0].imageWidth, 30);
    EXPECT_EQ(events[0].imageHeight, 20);
    EXPECT_EQ(events[1].kind, platform::ExternalEvent::Kind::Mail);
    EXPECT_EQ(events[1].to, "help@example.org");
    EXPECT_EQ(events[1].cc, "cc@example.org");
    EXPECT_EQ(events[1].body, "<b>hi</b>");
    EXPECT_TRUE(events[1].html);
}

TEST(HeadlessSet, TrackingAnswerArrivesLaterAndBecomesTheStatus) {
    using T = platform::TrackingStatus;
    struct Case {
        std::string set;
        T expected;
    } cases[] = {{"", T::Denied},
                 {"authorized", T::Authorized},
                 {"restricted", T::Restricted},
                 {"notDetermined", T::NotDetermined}};
    for (const auto& k : cases) {
        Configured c(one("tracking.answer", k.set));
        platform::Tracking* t = c.services().tracking;
        // Optional, to tell no answer yet from an answer of NotDetermined, which the last case
        // gives.
        std::optional<T> answer;
        t->requestAuthorization([&](T s) { answer = s; });
        EXPECT_FALSE(answer.has_value());
        c.host().runPosted();
        ASSERT_TRUE(answer.has_value()) << k.set;
        EXPECT_EQ(*answer, k.expected) << k.set;
        // The answer also replaces the starting status: with no setting, NotDetermined turns into
        // Denied.
        EXPECT_EQ(t->status(), k.expected) << k.set;
    }
}

TEST(HeadlessSet, TrackingUnsupported) {
    Configured c(one("tracking.supported", "false"));
    platform::Tracking* t = c.services().tracking;
    EXPECT_FALSE(t->supported());
    EXPECT_THROW(t->status(), ServiceError);
    EXPECT_THROW(t->requestAuthorization([](platform::TrackingStatus) {}), ServiceError);
}

TEST(HeadlessSet, FailedWritesLeaveNothingOnDiskAndSaySo) {
    for (bool fail : {false, true}) {
        Configured c(one("store.failWrites", fail ? "true" : "false"));
        auto store = c.services().store->open("shelf");
        store->set("arrBookMe", "[true,false]");
        EXPECT_EQ(store->flush(), !fail);
        // The value stays readable in memory whether or not the flush worked, so a failed save
        // loses nothing while the store is open.
        EXPECT_EQ(store->get("arrBookMe"), std::optional<std::string>("[true,false]"));
        // Reads the file itself, as the store's own get still gives the value after a failed write
        // and would hide the failure.
        auto onDisk =
            platform::SqliteStore::readFromDisk(c.host().store().fileFor("shelf"), "arrBookMe");
        EXPECT_EQ(onDisk, fail ? std::nullopt : std::optional<std::string>("[true,false]"));
    }
}

TEST(HeadlessSet, BadKeysAndValuesAreRefusedByName) {
    // "error:nocode" has no second colon to end its code, so it is refused. The empty value for
    // store.failWrites does reach apply, which is called directly here; one() would have dropped
    // the pair.
    struct Case {
        std::string key, value, mustMention;
    } cases[] = {
        {"core.supported", "yes", "core.supported"},
        {"rating.store", "Steam", "rating.store"},
        {"rating.retrieve", "maybe", "rating.retrieve"},
        {"rating.retrieve", "error:nocode", "rating.retrieve"},
        {"tracking.answer", "sure", "tracking.answer"},
        {"store.failWrites", "", "store.failWrites"},
        {"parent.gate", "true", "parent.gate"},
        {"volume", "3", "volume"},
    };
    for (const auto& k : cases) {
        HeadlessConfig config;
        std::string error;
        EXPECT_FALSE(config.apply(k.key, k.value, error)) << k.key << "=" << k.value;
        EXPECT_NE(error.find(k.mustMention), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
