/*
 * Checks which requests the credits overlay's links and the donation form hand to the platform,
 * and how a link clip looks while pressed. Tests drive the harness with taps and then read the
 * opened requests through opened(). Each read yields just what came since the previous one, so a
 * test empties it before the taps it means to count. Donation requests are decoded back into an
 * address and a key-value map, which lets tests compare the meaning of a query apart from the
 * order of its keys.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/Constants.h"
#include "app/timeline/DonationForm.h"
#include "app/timeline/LinkClip.h"
#include "app/utils/FormEncoding.h"
#include "test_credits_support.h"

namespace app::testing::credits {
namespace {

struct LinkCase {
    const char* platformKind;
    bool paraShown, spriteShown;
    bool islamicIos;  // islamicApps opens strMoreApps_IOS, else strMoreApps
};

class LinkClips : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkClips, VisibilityAndAddressesFollowThePlatformKind) {
    const LinkCase& c = GetParam();
    AppHarness app(fixture(), [&](platform::HeadlessConfig& cfg) {
        cfg.platformKind = c.platformKind;
        pastTheGate(cfg);
    });
    openWiredReader(app);
    app.click("btnHelp");
    app.frames(1);
    app.advance(600);
    // Discards whatever was opened on the way here, so that the count of two below covers the two
    // link taps alone.
    opened(app);
    CreditsScreen* o = overlay(app);
    EXPECT_TRUE(o->childByName("islamicApps")->visible());
    EXPECT_TRUE(o->childByName("mcYouTube")->visible());
    EXPECT_EQ(o->childByName("paraApps")->visible(), c.paraShown);
    EXPECT_EQ(o->childByName("sprite211")->visible(), c.spriteShown);

    // The tap order fixes the event order: events[0] belongs to this tap and events[1] to the
    // next.
    tapNode(app, o->childByName("islamicApps")->childByName("btnIslamicAppsOstrel"));
    tapNode(app, o->childByName("mcYouTube")->childByName("btnYoutube"));
    auto events = opened(app);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].url, c.islamicIos ? app.session().constants.strMoreApps_IOS
                                          : app.session().constants.strMoreApps);
    EXPECT_EQ(events[0].window, "_blank");
    EXPECT_EQ(events[1].url, app.session().constants.VIDEO_SERVICE_URL + "/channel/" +
                                 app.session().constants.VIDEO_CHANNEL_ID +
                                 "?view_as=subscriber&sub_confirmation=1");
    if (c.paraShown) {
        tapNode(app, o->childByName("paraApps")->childByName("btnParaApps"));
        events = opened(app);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].url, app.session().constants.strMoreAppsMarlock);
    }
}

// Linux shows the same clips as Android but expects the iOS address, so visibility and address
// cannot both hang on one Android-or-not test.
INSTANTIATE_TEST_SUITE_P(Kinds, LinkClips,
                         ::testing::Values(LinkCase{"Android", true, false, false},
                                           LinkCase{"iOS", false, true, true},
                                           LinkCase{"Linux", true, false, true}));

TEST(LinkPress, WholeClipScalesAndStaysUntilAReleaseOnIt) {
    AppHarness app(fixture());
    openWiredReader(app);
    app.click("btnHelp");
    app.advance(CreditsScreen::kFadeMs + 20);
    rt::Node* clip = overlay(app)->childByName("islamicApps");
    // A press on the clip's plain part, not its control.
    rt::Rect b = clip->stageBounds();
    // Ten units inside the right edge and fifty below the top.
    double x = b.x + b.w - 10, y = b.y + 50;
    app.down(x, y);
    EXPECT_DOUBLE_EQ(clip->scaleX(), 1.1);
    // This release lands away from the clip, which stays at 1.1; only the second press, released
    // on the clip itself, brings it back to 1.
    app.up(700, 1300);
    EXPECT_DOUBLE_EQ(clip->scaleX(), 1.1);
    app.down(x, y);
    app.up(x, y);
    EXPECT_DOUBLE_EQ(clip->scaleX(), 1);
    EXPECT_DOUBLE_EQ(clip->scaleY(), 1);
}

TEST(FormEncoding, ReservedBytesAreEscaped) {
    // A literal plus must become %2B, since a bare plus stands for a space. Bytes above ASCII are
    // escaped one by one with upper-case hex digits.
    const std::pair<const char*, const char*> cases[] = {
        {"10 USD", "10+USD"}, {"_s-xclick", "_s-xclick"}, {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"50%", "50%25"},     {"\xd9\xa1", "%D9%A1"},     {"", ""}};
    for (auto [in, out] : cases) EXPECT_EQ(formEncode(in), out) << in;
}

// Reverses form encoding in one pass. Decoded output is never scanned again, so "c%2Bd" gives
// "c+d" and its plus does not turn into a space.
std::string formDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size()) {
            // The two hex digits give one byte: "%26" is 38, which is '&'. std::stoi throws if no
            // hex digit follows the percent sign.
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The request's query, decoded, with its address before the "?".
std::pair<std::string, std::map<std::string, std::string>> decodeRequest(const std::string& url) {
    size_t q = url.find('?');
    std::map<std::string, std::string> query;
    std::string rest = url.substr(q + 1);
    size_t start = 0;
    // Splitting comes before decoding, so an escaped "%26" inside a value cannot end its pair. The
    // <= also admits an empty last pair, so a trailing '&' would add an empty key and fail an
    // exact comparison of the map.
    while (start <= rest.size()) {
        size_t end = rest.find('&', start);
        if (end == std::string::npos) end = rest.size();
        std::string pair = rest.substr(start, end - start);
        size_t eq = pair.find('=');
        query[formDecode(pair.substr(0, eq))] = formDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return {url.substr(0, q), query};
}

// GoogleTest builds a new fixture for each test, so an amount chosen or a form hidden in one test
// does not reach the next.
struct Donation : ::testing::Test {
    AppHarness app{fixture()};
    DonationForm* form() { return app.at<DonationForm>("mcPopup"); }
    void SetUp() override {
        openWiredReader(app);
        // Clears earlier requests, so submit() returns only its own and the close test can expect
        // none.
        opened(app);
    }
    std::vector<platform::ExternalEvent> submit() {
        tapNode(app, form()->childByName("submit"));
        return opened(app);
    }
};

TEST_F(Donation, DefaultRequestDecodesToItsFiveKeys) {
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->amountGroup()->name(), "colorGrp");
    EXPECT_EQ(form()->amountGroup()->size(), 6u);
    auto events = submit();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, "_top");
    auto [address, query] = decodeRequest(events[0].url);
    EXPECT_EQ(address, app.session().constants.PAYMENT_HOST + "/cgi-bin/webscr");
    const std::map<std::string, std::string> expected{
        {"cmd", "_s-xclick"},
        {"hosted_button_id", app.session().constants.PAYMENT_BUTTON_ID},
        {"on0", "Donate amount"},
        {"os0", "10 USD"},
        {"currency_code", "USD"}};
    // Comparing whole maps fails on an extra key as well as on a missing or wrong one.
    EXPECT_EQ(query, expected);
    EXPECT_FALSE(form()->visible());
}

// The last amount contains '&', which unescaped would cut os0 short at "Other ". The raw text is
// checked for the escape and the decoded value for the round trip.
TEST_F(Donation, TheLastTappedAmountIsSentEncoded) {
    tapNode(app, form()->childByName("rb3"));
    tapNode(app, form()->childByName("rb6"));
    EXPECT_EQ(form()->amount, "Other & more");
    auto events = submit();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].url.find("os0=Other+%26+more"), std::string::npos);
    EXPECT_EQ(decodeRequest(events[0].url).second.at("os0"), "Other & more");
}

// What the form sends is the amount it shows chosen, from the moment it opens.
TEST_F(Donation, TheAmountShownChosenIsTheOneSent) {
    // The empty name taps nothing, so the first round checks the amount chosen by default.
    for (const char* tapped : {"", "rb2", "rb5"}) {
        SCOPED_TRACE(tapped);
        // Submitting hides the form, so each round after the first has to show it again.
        form()->setVisible(true);
        if (*tapped) tapNode(app, form()->childByName(tapped));
        std::vector<rt::Clip*> on;
        for (int i = 1; i <= DonationForm::kAmounts; ++i)
            if (auto* rb = form()->child<rt::Clip>("rb" + std::to_string(i));
                rb && rb->currentFrameLabel() == "on")
                on.push_back(rb);
        // Exactly one button may show "on"; a second would mean that the previous choice was not
        // cleared.
        ASSERT_EQ(on.size(), 1u);
        if (*tapped) {
            EXPECT_EQ(on[0]->name(), tapped);
        }
        auto events = submit();
        ASSERT_EQ(events.size(), 1u);
        // The expected amount comes from the lit button's own "value" property, not from the
        // form's amount field, which ties the request to what is displayed.
        EXPECT_EQ(decodeRequest(events[0].url).second.at("os0"), on[0]->prop("value"));
    }
}

TEST_F(Donation, CloseHidesWithoutSending) {
    tapNode(app, form()->childByName("btnClose"));
    EXPECT_FALSE(form()->visible());
    EXPECT_TRUE(opened(app).empty());
}

}  // namespace
}  // namespace app::testing::credits
