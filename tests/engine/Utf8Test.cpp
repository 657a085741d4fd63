// UTF-8 decoding for the fonts: every well-formed length, and bad bytes that must not stop
// or derail the rest of the text.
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
