// UTF-8 text to Unicode code points, the client's one decoder: for fonts that look glyphs up
// by code point, for counting characters, and for the hosts' UTF-16.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// The code points of `text`; a malformed sequence gives one U+FFFD and decoding goes on at
// the next byte.
std::vector<uint32_t> decodeUtf8(std::string_view text);

}  // namespace engine
