/*
 * Pins down how one key and one value, both text, become fields of a ServiceSettings. The tests
 * hand words and patterns to platform::applySetting, then compare the result with a default-made
 * or hand-written object through fields(). One test walks settingTable() and uses split() to turn
 * a key's listed words into values to try, so that test follows the table as it grows. The pattern
 * test keeps a single settings object across its calls, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/ServiceSettings.h"

namespace {

using platform::ServiceSettings;

// Ties the members into a tuple of references, so two settings compare without an operator== and a
// failure covers them together. A member not listed here is not compared, so a new setting belongs
// here too. The tuple must not outlive its argument: with a temporary ServiceSettings{} it is good
// only within the same expression.
auto fields(const ServiceSettings& s) {
    return std::tie(s.coreSupported, s.ratingSupported, s.ratingStore, s.retrieveOk, s.retrieveId,
                    s.retrieveCode, s.retrieveText, s.shareSupported, s.trackingSupported,
                    s.trackingAnswer, s.storeFailWrites, s.parentGate, s.safeArea.top,
                    s.safeArea.right, s.safeArea.bottom, s.safeArea.left, s.captureFile);
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        size_t at = text.find(separator, from);
        // For the last part `at` is npos, and the huge count is cut off at the end of the text.
        // "on|off" gives "on" and "off"; an empty text gives one empty part.
        parts.emplace_back(text.substr(from, at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

TEST(Settings, ABadKeyOrValueIsOneLineThatNamesIt) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"volume", "3", "--set: unknown key 'volume'"},
        {"core.supported", "yes", "--set core.supported: bad value 'yes' (expected true or false)"},
        {"store.failWrites", "", "--set store.failWrites: bad value '' (expected true or false)"},
        {"parent.gate", "true", "--set parent.gate: bad value 'true' (expected on or off)"},
        {"rating.store", "Steam",
         "--set rating.store: bad value 'Steam' (expected GooglePlay, AppStore, Amazon or Other)"},
        {"rating.retrieve", "error:nocode",
         "--set rating.retrieve: bad value 'error:nocode' (expected ok:ID or error:CODE:TEXT)"},
        {"tracking.answer", "sure",
         "--set tracking.answer: bad value 'sure' (expected denied, authorized, restricted or "
         "notDetermined)"},
        {"display.safe", "1,2,3",
         "--set display.safe: bad value '1,2,3' (expected TOP,RIGHT,BOTTOM,LEFT, each 0 to 400 "
         "design units)"},
        {"capture.file", "", "--set capture.file: bad value '' (expected the path of a WAV file)"},
    };
    for (const auto& [key, value, message] : cases) {
        ServiceSettings settings;
        std::string error;
        EXPECT_FALSE(platform::applySetting(settings, key, value, error)) << key;
        EXPECT_EQ(error, message);
        // A refused value must leave the settings as they were, not half changed.
        EXPECT_EQ(fields(settings), fields(ServiceSettings{})) << key;
    }
}

// Where a key's values are words, each is taken, and the first is what the settings start with.
TEST(Settings, EveryListedValueIsTakenAndTheFirstIsTheDefault) {
    int keysWithWords = 0;
    for (const platform::Setting& setting : platform::settingTable()) {
        // These three keys take patterns, not a list of words, so their listed text cannot be
        // split and tried.
        if (setting.key == "rating.retrieve" || setting.key == "display.safe" ||
            setting.key == "capture.file")
            continue;
        ++keysWithWords;
        std::vector<std::string> values = split(setting.values, '|');
        // Two words are needed: values[0] is read below, and the last word has to differ from the
        // default.
        ASSERT_GE(values.size(), 2u) << setting.key;
        ServiceSettings settings;
        std::string error;
        for (const std::string& value : values)
            EXPECT_TRUE(platform::applySetting(settings, std::string(setting.key), value, error))
                << setting.key << "=" << value;
        // The words went into the same object in turn, so the last one stands, and it must have
        // moved some field off its default.
        EXPECT_NE(fields(settings), fields(ServiceSettings{})) << setting.key;
        if (setting.key == "rating.store") continue;  // unset stands for the platform's own
        EXPECT_TRUE(platform::applySetting(settings, std::string(setting.key), values[0], error));
        EXPECT_EQ(fields(settings), fields(ServiceSettings{})) << setting.key;
    }
    // Fails when a key with words joins or leaves the table, and keeps an empty table from
    // passing.
    EXPECT_EQ(keysWithWords, 8);
}

TEST(Settings, PatternValuesAreRead) {
    ServiceSettings settings;
    std::string error;
    // Only the first colon after the code separates, so the text keeps its own colon: code "7",
    // text "off:line".
    ASSERT_TRUE(platform::applySetting(settings, "rating.retrieve", "error:7:off:line", error));
    EXPECT_EQ(std::tie(settings.retrieveOk, settings.retrieveCode, settings.retrieveText),
              std::make_tuple(false, std::string("7"), std::string("off:line")));
    ASSERT_TRUE(platform::applySetting(settings, "rating.retrieve", "ok:id.x", error));
    EXPECT_EQ(std::tie(settings.retrieveOk, settings.retrieveId),
              std::make_tuple(true, std::string("id.x")));
    ASSERT_TRUE(platform::applySetting(settings, "display.safe", "44,0,34.5,400", error));
    // The earlier error's code and text outlast the later ok, so they are expected here. 0 and 400
    // are both within range, and 34.5 shows that fractions are read.
    EXPECT_EQ(fields(settings), fields(ServiceSettings{.retrieveId = "id.x",
                                                       .retrieveCode = "7",
                                                       .retrieveText = "off:line",
                                                       .safeArea = {44, 0, 34.5, 400}}));
    // Above the range, below it, an empty part, and one part too many.
    for (const char* bad : {"1,2,3,401", "1,2,-3,4", "1,,3,4", "1,2,3,4,5"})
        EXPECT_FALSE(platform::applySetting(settings, "display.safe", bad, error)) << bad;
    ASSERT_TRUE(platform::applySetting(settings, "capture.file", "/tmp/a b.wav", error));
    EXPECT_EQ(settings.captureFile, "/tmp/a b.wav");
}

TEST(Settings, TheWindowHostTakesOnlyTheParentGate) {
    std::vector<std::string_view> window;
    for (const platform::Setting& setting : platform::settingTable())
        if (setting.window) window.push_back(setting.key);
    EXPECT_EQ(window, std::vector<std::string_view>{"parent.gate"});
    // Compares addresses, so findSetting must return the table's own row, and moving parent.gate
    // from index 8 breaks this.
    EXPECT_EQ(platform::findSetting("parent.gate"), &platform::settingTable()[8]);
    EXPECT_EQ(platform::findSetting("parent"), nullptr);
}

}  // namespace
