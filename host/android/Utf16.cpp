/*
 * Converts text both ways one code point at a time, with a small appender for each encoding. UTF-8
 * input is decoded by the engine and re-encoded here; UTF-16 input is decoded in the loop, which
 * joins surrogate pairs before writing bytes.
 */
#include "host/android/Utf16.h"

#include "engine/render/Utf8.h"

#include <cstdint>

namespace host {

namespace {
constexpr char32_t replacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    // The 20 bits left after the subtraction split into two halves of ten. U+1F600 leaves 0xF600,
    // giving 0xD83D and 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    // The engine's decoder: the same replacement rules as every other text of the game.
    std::u16string out;
    // Enough for the whole result: no sequence yields more UTF-16 units than it had bytes.
    out.reserve(text.size());
    for (std::uint32_t c : engine::decodeUtf8(text)) appendUtf16(out, c);
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // A lone unit needs at most three bytes, and a pair needs four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the end
        // falls through to the replacement.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = replacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace host
