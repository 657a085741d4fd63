// UTF-8 text to Unicode code points, for fonts that look glyphs up by code point.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// The code points of `text`; a malformed sequence gives one U+FFFD and decoding goes on at
// the next byte.
std::vector<uint32_t> decodeUtf8(std::string_view text);

}  // namespace engine
