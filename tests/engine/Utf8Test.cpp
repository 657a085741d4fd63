// UTF-8 decoding for the fonts: every well-formed length, and bad bytes that must not stop
// or derail the rest of the text.
#include "engine/core/PrintableText.h"
#include "engine/render/Utf8.h"

#include <gtest/gtest.h>

using engine::decodeUtf8;

namespace {

TEST(Utf8Test, TextDecodesToItsCodePoints) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> codePoints;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"ascii", "a1 ", {'a', '1', ' '}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE6\xAD\xA3\xE5\x9C\xA8", {0x6B63, 0x5728}},  // 正在
        {"four bytes", "\xF0\x9F\x98\x80x", {0x1F600, 'x'}},
        {"a lone continuation byte",
         "a\x80"
         "b",
         {'a', 0xFFFD, 'b'}},
        {"a sequence cut short",
         "\xE6\xAD"
         "a",
         {0xFFFD, 0xFFFD, 'a'}},
        {"a sequence cut by the end", "a\xE6\xAD", {'a', 0xFFFD, 0xFFFD}},
        {"an overlong form", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"a surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"beyond Unicode", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8(c.text), c.codePoints);
    }
}

}  // namespace

namespace {

TEST(PrintableTextTest, ControlBytesAndBrokenUtf8AreEscapedAndLongTextsCut) {
    struct Case {
        std::string text;
        size_t max;
        std::string shown;
    } cases[] = {
        {"plain 名字 ✓", 100, "plain 名字 ✓"},
        {std::string("a\0b", 3), 100, "a\\x00b"},
        {"tab\there\n", 100, "tab\\x09here\\x0a"},
        {"\x7f", 100, "\\x7f"},
        {"\xc2\x85", 100, "\\xc2\\x85"},  // NEL, a C1 control written in UTF-8
        {"\xc2\xa0", 100, "\xc2\xa0"},    // the first character after them is text
        {"\xff\xfe", 100, "\\xff\\xfe"},
        {"\xe5\x90", 100, "\\xe5\\x90"},  // a character cut short
        {"back\\slash", 100, "back\\slash"},
        {"abcdef", 3, "abc... (6 bytes)"},
        {"ab名c", 4, "ab... (6 bytes)"},  // never inside a character
        {"abc", 3, "abc"},
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::printableText(c.text, c.max), c.shown) << c.text;
}

TEST(Utf8PrefixTest, KeepsWholeCharactersAndSaysWhetherItCut) {
    struct Case {
        std::string text;
        size_t characters;
        std::string prefix;
        bool cut;
    } cases[] = {
        {"WWWWWWWWW", 8, "WWWWWWWW", true},
        {"WWWWWWWW", 8, "WWWWWWWW", false},
        {"小明小明小明小明小明", 8, "小明小明小明小明", true},
        {"a\xff"
         "b",
         2, "a\xff", true},  // a stray byte is one character
        {"", 8, "", false},
        {"abc", 0, "", true},
    };
    for (const auto& c : cases) {
        bool cut = false;
        EXPECT_EQ(engine::utf8Prefix(c.text, c.characters, &cut), c.prefix) << c.text;
        EXPECT_EQ(cut, c.cut) << c.text;
    }
}

}  // namespace
