/*
 * Drives sharing and feedback mail through a headless app and checks the external event that
 * results: its kind, its text, and the link or mail fields. The app tests call opened once before
 * the action and drop the result, then call it again and judge what that second call returns. The
 * platform kind and the supported services go in through the configuration when the app is built.
 * One test needs no app and asks the link and message functions directly, with a fresh set of
 * settings.
 */
#include <gtest/gtest.h>

#include "app/Constants.h"
#include "app/utils/ShareCoding.h"
#include "test_credits_support.h"

namespace app::testing::credits {
namespace {

using Kind = platform::ExternalEvent::Kind;

// One platform kind with the phrase it puts in the message; iosLink says which of the two store
// link constants must travel with it.
struct ShareCase {
    const char* platformKind;
    const char* phrase;
    bool iosLink;
};

class ShareMessage : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareMessage, PhraseAndLinkFollowThePlatformKind) {
    const ShareCase& c = GetParam();
    AppHarness app(fixture(),
                   [&](platform::HeadlessConfig& config) { config.platformKind = c.platformKind; });
    opened(app);
    // The image is empty, since only the kind, message and link of the event are compared.
    auto image = std::make_shared<const rt::Image>();
    ShareCoding::shareGenericMessageWithImage(app.session(), image);
    auto events = opened(app);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Share);
    // Part of the message is the description as switched for the platform.
    std::string expected = "Tarsilo Arabic-English" + std::string(c.phrase) +
                           app.session().constants.strDescription +
                           ", Play 'Tarsilo Arabic-English'";
    EXPECT_EQ(events[0].message, expected);
    EXPECT_EQ(events[0].link, c.iosLink ? app.session().constants.strApplicationURL_IOS
                                        : app.session().constants.strApplicationURL);
}

// Three phrases but two links: Linux and Windows share a phrase that names no particular store,
// yet they expect the iOS link, so wording and link are separate choices.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShareMessage,
    ::testing::Values(ShareCase{"Android", " - A good app on android play store! ", false},
                      ShareCase{"iOS", " - A good app on app store! ", true},
                      ShareCase{"Linux", " - A good app on store! ", true},
                      ShareCase{"Windows", " - A good app on store! ", true}));

TEST(ShareLinks, AndroidAndOtherKindsSendDifferentStorePages) {
    // A fresh set of settings holds the defaults, whatever apps ran before in this process.
    const Constants settings;
    EXPECT_EQ(ShareCoding::shareLink(settings, "Android"), settings.strApplicationURL);
    EXPECT_EQ(ShareCoding::shareLink(settings, "Linux"), settings.strApplicationURL_IOS);
    EXPECT_NE(settings.strApplicationURL, settings.strApplicationURL_IOS);
    // On Android the description ends with its trailing blank; the link travels separately.
    EXPECT_EQ(ShareCoding::shareMessage(settings, "Android"),
              "Tarsilo Arabic-English - A good app on android play store! " +
                  settings.strDescription + ", Play 'Tarsilo Arabic-English'");
    // "Get it at " is ten characters long, blank included. A description shorter than that would
    // make substr throw rather than merely fail the comparison.
    EXPECT_EQ(settings.strDescription.substr(settings.strDescription.size() - 10), "Get it at ");
}

TEST(ShareUnsupported, ShareDoesNothing) {
    AppHarness app(fixture(), [](platform::HeadlessConfig& c) { c.shareSupported = false; });
    opened(app);
    ShareCoding::shareGenericMessageWithImage(app.session(), std::make_shared<const rt::Image>());
    // With sharing unsupported there is no fallback either, unlike mail, which then turns into a
    // link.
    EXPECT_TRUE(opened(app).empty());
}

struct MailCase {
    bool shareSupported;
    const char* platformKind;
};

class FeedbackMail : public ::testing::TestWithParam<MailCase> {};

// The composer or the bare mail link, chosen on the share service's support alone.
TEST_P(FeedbackMail, ComposerOnlyWhereTheShareServiceIsSupported) {
    MailCase c = GetParam();
    AppHarness app(fixture(), [&](platform::HeadlessConfig& config) {
        config.shareSupported = c.shareSupported;
        config.platformKind = c.platformKind;
        // Rating is off in every case, the composer cases included, so the composer cannot depend
        // on it.
        config.ratingSupported = false;
    });
    opened(app);
    ShareCoding::showEmailComposer(app.session(), "Subject line", "Body text");
    auto events = opened(app);
    ASSERT_EQ(events.size(), 1u);
    if (c.shareSupported) {
        EXPECT_EQ(events[0].kind, Kind::Mail);
        EXPECT_EQ(events[0].to, app.session().constants.strEmail);
        EXPECT_EQ(events[0].subject, "Subject line");
        EXPECT_EQ(events[0].body, "Body text");
        EXPECT_EQ(events[0].cc, "");
        EXPECT_EQ(events[0].bcc, "");
        EXPECT_TRUE(events[0].html);
    } else {
        EXPECT_EQ(events[0].kind, Kind::Url);
        // The whole link is compared, so the subject and body passed in must not appear in it.
        EXPECT_EQ(events[0].url, "mailto:" + app.session().constants.strEmail);
        EXPECT_EQ(events[0].window, "_blank");
    }
}

// Android comes with both settings, and neither Linux nor iOS gets its usual kind-based treatment:
// Linux has the composer and iOS the link, as support alone decides.
INSTANTIATE_TEST_SUITE_P(Support, FeedbackMail,
                         ::testing::Values(MailCase{true, "Android"}, MailCase{false, "Android"},
                                           MailCase{true, "Linux"}, MailCase{false, "iOS"}));

}  // namespace
}  // namespace app::testing::credits
