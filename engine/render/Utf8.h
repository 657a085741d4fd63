// UTF-8 text to Unicode code points, the client's one decoder: for fonts that look glyphs up
// by code point, for counting characters, and for the hosts' UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// One character of a text: its code point and length in bytes. A malformed sequence is one
// byte long, with the code point U+FFFD and `wellFormed` false.
struct Utf8Char {
    uint32_t codePoint = 0;
    size_t bytes = 0;  // 0 past the end of the text
    bool wellFormed = false;
};
Utf8Char utf8CharAt(std::string_view text, size_t at);

// The first `characters` characters of `text` (counted as decodeUtf8 counts them), never
// ending inside one; `cut` (if given) tells whether anything was left off.
std::string_view utf8Prefix(std::string_view text, size_t characters, bool* cut = nullptr);

// The code points of `text`; a malformed sequence gives one U+FFFD and decoding goes on at
// the next byte.
std::vector<uint32_t> decodeUtf8(std::string_view text);

}  // namespace engine
