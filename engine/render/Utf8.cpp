/*
 * Decodes strictly: the lead byte sets the length, each following byte adds six bits, and the
 * result must lie in the range that its length may encode.
 */
#include "engine/render/Utf8.h"

namespace engine {

namespace {
// Bytes that follow a lead byte, or -1 for a byte that cannot start a character.
int followers(unsigned char lead) {
    if (lead < 0x80) return 0;
    if ((lead >> 5) == 0x6) return 1;
    if ((lead >> 4) == 0xE) return 2;
    if ((lead >> 3) == 0x1E) return 3;
    return -1;
}
}  // namespace

std::vector<uint32_t> decodeUtf8(std::string_view text) {
    static constexpr uint32_t kLeadMask[4] = {0x7F, 0x1F, 0x0F, 0x07};
    // Overlong forms are not text.
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        int extra = followers(lead);
        // Tested before any following byte is read, so a character cut off by the end counts as
        // malformed.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        uint32_t cp = ok ? lead & kLeadMask[extra] : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            ok = (c & 0xC0) == 0x80;
            // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace engine
