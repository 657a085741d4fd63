/*
 * Makes arbitrary bytes fit for a one-line message by escaping control characters and malformed
 * UTF-8 and cutting long text.
 */
#include "engine/core/PrintableText.h"

#include "engine/render/Utf8.h"

#include <algorithm>

namespace engine {

std::string printableText(std::string_view text, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 16);
    size_t i = 0;
    while (i < text.size()) {
        const Utf8Char c = utf8CharAt(text, i);
        // Tested before appending, so a character is never split. The limit counts input bytes: an
        // escaped byte grows to four characters, as 0x0A becomes \x0a.
        if (i + c.bytes > maxBytes) break;
        const bool control = c.codePoint < 0x20 || c.codePoint == 0x7F ||
                             (c.codePoint >= 0x80 && c.codePoint <= 0x9F);
        if (c.wellFormed && !control) {
            out.append(text.substr(i, c.bytes));
        } else {
            for (size_t k = 0; k < c.bytes; ++k) {
                const auto byte = static_cast<unsigned char>(text[i + k]);
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
        }
        i += c.bytes;
    }
    // Input is left over only when the limit ended the loop; the count given is the whole text's.
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace engine
