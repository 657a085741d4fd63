/*
 * Walks UTF-8 text one code point at a time, with a single strict decoder beneath both public
 * checks. Each check starts at offset 0 and lets the decoder move the offset on, stopping at the
 * first malformed sequence: the count then gives nothing, the control check gives true. No state
 * is kept between calls.
 */
#include "server/Utf8Text.h"

#include <cstdint>

namespace rankserver {

namespace {

// Decodes the character at `i` and moves past it; false when the bytes are not well-formed.
bool next(std::string_view s, std::size_t& i, std::uint32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        i += 1;
        return true;
    }
    std::size_t len;
    std::uint32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    // A character cut off by the end of the text fails here, before its missing bytes are read.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}

}  // namespace

std::optional<std::size_t> Utf8Text::characters(std::string_view text) {
    std::size_t count = 0;
    std::uint32_t cp;
    for (std::size_t i = 0; i < text.size(); ++count) {
        if (!next(text, i, cp)) return std::nullopt;
    }
    return count;
}

bool Utf8Text::hasControlOrBidi(std::string_view text) {
    std::uint32_t cp;
    for (std::size_t i = 0; i < text.size();) {
        if (!next(text, i, cp)) return true;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
        if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) return true;
    }
    return false;
}

}  // namespace rankserver
