/*
 * Tests how TextField filters, limits and deletes text. The text is UTF-8 and the caret is a byte
 * offset, so expected caret values count bytes, while the character limit counts whole characters.
 * Most tests call the field directly; the last sends typing, pointer and key events through the
 * stage, where focus decides whether the field gets them.
 */
#include "runtime/TextField.h"
#include "tests/runtime/RenderFixture.h"

namespace rt::testing {
namespace {

TEST(TextFieldEditing, RestrictionAcceptsRangesSinglesAndExclusions) {
    struct Case {
        const char* restrict;
        std::u32string allowed, refused;
    };
    // The refused characters include the direct neighbours of a range: '/' and ':' stand just
    // before '0' and just after '9'. A leading '^' starts from everything allowed, while "a-z^q"
    // takes q back out of a range. A backslash makes '-' and '^' plain characters.
    const Case cases[] = {
        {"", U"a5 ب", U""},      {"0-9", U"0459", U"a/:-ب"}, {"a-cx", U"abcx", U"dwyA"},
        {"^0-9", U"aZب", U"07"}, {"a-z^q", U"apr", U"qA1"},  {"\\-\\^", U"-^", U"a\\"},
        {"ا-ي", U"ابي", U"a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restrict);
        TextField t;
        t.setRestrict(c.restrict);
        EXPECT_EQ(t.restrictChars(), c.restrict);
        for (char32_t ch : c.allowed) EXPECT_TRUE(t.allows(ch)) << static_cast<uint32_t>(ch);
        for (char32_t ch : c.refused) EXPECT_FALSE(t.allows(ch)) << static_cast<uint32_t>(ch);
    }
}

TEST(TextFieldEditing, InsertFiltersAndMovesTheCaretInBytes) {
    TextField t;
    t.setRestrict("0-9");
    t.insertText("a1b2\n3");
    EXPECT_EQ(t.text(), "123");
    EXPECT_EQ(t.caret(), 3u);
    t.setCaret(1);
    t.insertText("9");
    EXPECT_EQ(t.text(), "1923");
    EXPECT_EQ(t.caret(), 2u);
    unsigned v = t.version();
    t.insertText("xyz");
    EXPECT_EQ(t.text(), "1923");
    EXPECT_EQ(t.version(), v) << "nothing accepted, nothing changed";
}

TEST(TextFieldEditing, TypingStopsAtTheCharacterLimit) {
    // With "7" and a limit of 2, typing "56" has room for the 5 alone. Refused characters use up
    // no room, so "0x0y7z9" gives "007". A limit of 0 means no limit.
    struct Case {
        int limit;
        const char* before;
        const char* typed;
        const char* after;
    } cases[] = {
        {2, "", "12345", "12"},    {2, "7", "56", "75"}, {2, "75", "1", "75"},
        {3, "", "0x0y7z9", "007"}, {2, "ب", "😀😀", "ب😀"}, {0, "", "12345", "12345"},
        {2, "123", "4", "123"},  // text set by code stays as it is, typing adds nothing
    };
    for (const Case& c : cases) {
        TextField t;
        t.setRestrict(std::string(c.typed).find("x") != std::string::npos ? "0-9" : "");
        t.setText(c.before);
        // The limit is set after the text, so the "123" case starts over its limit of 2.
        t.setMaxChars(c.limit);
        t.insertText(c.typed);
        EXPECT_EQ(t.text(), c.after) << c.limit << " " << c.before << " + " << c.typed;
    }
}

TEST(TextFieldEditing, DeleteBackwardRemovesOneWholeCharacter) {
    TextField t;
    t.setText("aب😀");  // 1, 2 and 4 bytes
    EXPECT_EQ(t.caret(), t.text().size());
    // The last step repeats the empty text: deleting at the start changes nothing.
    const std::pair<std::string, size_t> steps[] = {{"aب", 3}, {"a", 1}, {"", 0}, {"", 0}};
    for (const auto& [text, caret] : steps) {
        t.deleteBackward();
        EXPECT_EQ(t.text(), text);
        EXPECT_EQ(t.caret(), caret);
    }
}

TEST(TextFieldEditing, CaretNeverSplitsACharacterAndBadBytesAreDropped) {
    TextField t;
    t.setText("بت");
    t.setCaret(3);  // inside the second letter
    EXPECT_EQ(t.caret(), 2u);
    t.setCaret(99);
    EXPECT_EQ(t.caret(), 4u);
    t.setCaret(1);
    EXPECT_EQ(t.caret(), 0u);
    t.setCaret(2);
    t.deleteBackward();
    EXPECT_EQ(t.text(), "ت");
    // 0xff can't start a character, 0xc3 lacks its second byte and 0xe2 0x82 its third. The "("
    // right after 0xc3 must survive.
    t.insertText(std::string("\xff\xc3(x\xe2\x82", 6));
    EXPECT_EQ(t.text(), "(xت");
}

TEST(TextFieldEditing, StageTypingAndBackspaceGoToTheFocusedInput) {
    Canvas cv;
    auto t = std::make_shared<TextField>();
    TextStyle st;
    st.input = true;
    st.restrict = "0-9";
    st.width = 100;
    st.height = 40;
    t->setStyle(st);
    cv.root().addChild(t);
    cv.stage->typeText("4");
    EXPECT_EQ(t->text(), "") << "not focused yet";
    cv.stage->pointerDown(10, 10);
    cv.stage->pointerUp(10, 10);
    cv.stage->typeText("4a2");
    EXPECT_EQ(t->text(), "42");
    cv.stage->keyDown(8);
    EXPECT_EQ(t->text(), "4");
    EXPECT_EQ(t->width(), 100);
    // The reported width is the box times the scale, here 100 * 2.
    t->setScaleX(2);
    EXPECT_EQ(t->width(), 200);
    t->setWidth(60);
    EXPECT_EQ(t->boxWidth(), 60) << "width sets the box, not the scale";
    EXPECT_EQ(t->scaleX(), 2);
}

}  // namespace
}  // namespace rt::testing
