/*
 * Checks JsonTree against nlohmann's parser by writing both trees into one text form and comparing
 * the strings, and then checks iteration and member lookup on a tree directly. The two `written`
 * overloads have to keep exactly the same format, since the comparison sees only their output.
 * Texts that must be refused go to both parsers as well, so a text belongs in either list only
 * while the two agree on it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/JsonTree.h"

using rt::JsonTree;
using rt::JsonValue;

namespace {

// Seventeen significant digits tell any two different doubles apart, so a rounding error in the
// last bit shows in the text. The longest results, such as -1.7976931348623157e+308, take 24
// characters and fit the buffer.
std::string number(double v) {
    char out[32];
    std::snprintf(out, sizeof out, "%.17g", v);
    return out;
}

// One written form for both parsers' trees, members in document order.
std::string written(const JsonValue& v) {
    switch (v.type()) {
        case JsonValue::Type::Null:
            return "null";
        case JsonValue::Type::Boolean:
            return v.boolean() ? "true" : "false";
        case JsonValue::Type::Number:
            return number(v.number());
        case JsonValue::Type::String:
            // The decoded text goes out without escaping, here and in the other overload, so what
            // is compared is the decoded bytes and not each parser's way of escaping them.
            return "\"" + std::string(v.string()) + "\"";
        case JsonValue::Type::Array:
        case JsonValue::Type::Object: {
            std::string out = v.isArray() ? "[" : "{";
            for (const JsonValue& e : v) {
                // The opening bracket alone makes the size 1, so the first element gets no comma
                // and each later one does.
                if (out.size() > 1) out += ",";
                if (v.isObject()) out += "\"" + std::string(e.key()) + "\":";
                out += written(e);
            }
            return out + (v.isArray() ? "]" : "}");
        }
    }
    return {};
}

// The ordered type keeps members as they stand in the text; plain nlohmann::json would sort them
// by key and could differ from the other tree.
std::string written(const nlohmann::ordered_json& v) {
    // Integers are read as doubles too, so 5 and 5.0 are written alike and the comparison does not
    // tell them apart.
    if (v.is_number()) return number(v.get<double>());
    if (v.is_string()) return "\"" + v.get<std::string>() + "\"";
    if (v.is_array() || v.is_object()) {
        std::string out = v.is_array() ? "[" : "{";
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (out.size() > 1) out += ",";
            if (v.is_object()) out += "\"" + it.key() + "\":";
            out += written(*it);
        }
        return out + (v.is_array() ? "]" : "}");
    }
    // After a successful parse only null, true and false are left, and dump writes them as the
    // same words as the other overload.
    return v.dump();
}

// Every document here is read alike by this parser and by nlohmann's, the one the app used
// before: valid ones to the same tree, the others refused by both.
TEST(JsonTree, ReadsWhatAStrictParserReads) {
    const std::vector<std::string> valid = {
        "0",
        "-7",
        "  17  ",
        "-12.5e3",
        "1E-2",
        "1e+2",
        "true",
        "false",
        "null",
        "[]",
        "{}",
        "[[[]],{}]",
        R"({"a": [1, [2, 3], {"b": null}], "c": {"d": {"e": "f"}}, "g": 5})",
        "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
        R"("\u0628\u064e and \u00e9")",
        R"("\ud83d\ude00")",
        "\"\xd8\xa8\xd9\x8e\xf0\x9f\x98\x80\"",
        "\"a\\u0000b\"",
        "\n\t\r [1,2 , 3\n]",
    };
    for (const auto& text : valid) {
        SCOPED_TRACE(text);
        std::string ours;
        try {
            JsonTree tree(text);
            ours = written(tree.root());
        } catch (const rt::JsonError& e) {
            // A refusal is recorded and the loop goes on, so one text does not hide the others;
            // `continue` keeps the empty `ours` from being compared too.
            ADD_FAILURE() << "refused: " << e.what();
            continue;
        }
        EXPECT_EQ(ours, written(nlohmann::ordered_json::parse(text)));
    }
    // The byte strings at the end are malformed UTF-8: a stray byte, an overlong form, an encoded
    // surrogate, a cut-off sequence and a code point above U+10FFFF. 9e999 is refused because it
    // overflows a double, whereas a number too small for one is read as zero.
    const std::vector<std::string> invalid = {
        "",
        "   ",
        "{",
        "[1,]",
        R"({"a": 1,})",
        "[1 2]",
        R"({"a" 1})",
        "{1: 2}",
        "01",
        "1.",
        ".5",
        "+1",
        "1e",
        "-",
        "tru",
        "nul",
        "[1] 2",
        "9e999",
        "-1e400",
        "\"abc",
        R"("\x")",
        R"("\u12")",
        R"("\ud800")",
        R"("\ud800\u0041")",
        R"("\udc00")",
        "\"a\tb\"",
        "\"\xff\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xe2\x82\"",
        "\"\xf4\x90\x80\x80\"",
    };
    for (const auto& text : invalid) {
        SCOPED_TRACE(text);
        // The tree is built inside the macro, so the constructor itself must throw, not a later
        // call to root().
        EXPECT_THROW(JsonTree tree(text), rt::JsonError);
        EXPECT_FALSE(nlohmann::ordered_json::accept(text));
    }
}

TEST(JsonTree, MembersAreFoundPastWhatTheOthersHold) {
    JsonTree tree(R"({"a": [1, [2, 3], {"x": 9}], "b": {"x": 4}, "c": 3.0, "d": 3, "c": 1e0})");
    const JsonValue& root = tree.root();
    std::vector<std::string> keys;
    for (const JsonValue& m : root) keys.emplace_back(m.key());
    // Iteration and size keep both members named "c"; only find settles on one of them.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c", "d", "c"}));
    EXPECT_EQ(root.size(), 5u);
    ASSERT_NE(root.find("a"), nullptr);
    EXPECT_EQ(root.find("a")->size(), 3u);
    EXPECT_EQ(root.find("x"), nullptr);  // only the top level's own members
    ASSERT_NE(root.find("b"), nullptr);
    EXPECT_EQ(root.find("b")->find("x")->number(), 4);
    EXPECT_EQ(root.find("a")->find("x"), nullptr);  // an array has no members
    // A name given twice: the last.
    EXPECT_EQ(root.find("c")->number(), 1);
    // The last "c" is written 1e0. Its value is whole, but the exponent makes it a non-integer,
    // while "d", written as plain 3, is one.
    EXPECT_FALSE(root.find("c")->isInteger());
    EXPECT_TRUE(root.find("d")->isInteger());
    EXPECT_EQ(JsonTree("1e-400").root().number(), 0);  // below a double's least: zero
}

}  // namespace
