// The UTF-8 <-> UTF-16 conversion the JNI bridge hands texts through.
#include "host/android/Utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16Test, ValidTextsRoundTrip) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The explicit length 3 keeps the text past its embedded NUL; built from the bare literal, the
    // string would end after "a". The emoji is one four-byte sequence in UTF-8 but two units, a
    // surrogate pair, in UTF-16.
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"é", u"\u00e9"},
        {"当前设备非ios或者android", u"当前设备非ios或者android"},
        {"😀", u"\xD83D\xDE00"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},  // U+10FFFF, the last character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(host::utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(host::utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(Utf16Test, BrokenUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // Each rejected byte gives its own U+FFFD, so the cut-off E4 B8 gives two, and decoding
    // resumes at the very next byte, which keeps the z after a lone E4.
    const Case cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated at the end", "a\xE4\xB8", u"a\uFFFD\uFFFD"},
        {"lead without continuation", "\xE4z", u"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"never a lead", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checked one way only: U+FFFD encodes as EF BF BD, so the broken bytes can't come back.
        EXPECT_EQ(host::utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(Utf16Test, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(host::utf16ToUtf8(u"a\xD800"), "a\uFFFD");
    EXPECT_EQ(host::utf16ToUtf8(u"\xDC00z"), "\uFFFDz");
    // The first D800 has no low half after it and is replaced alone; the second still pairs with
    // DC00.
    EXPECT_EQ(host::utf16ToUtf8(u"\xD800\xD800\xDC00"), "\uFFFD\U00010000");
}

}  // namespace
