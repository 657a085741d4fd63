/*
 * Decodes UTF-8 strictly, one character at a time; the whole-text decoder and the prefix cutter
 * both step by the byte length it returns, so their character counts agree.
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

Utf8Char utf8CharAt(std::string_view text, size_t at) {
    static constexpr uint32_t kLeadMask[4] = {0x7F, 0x1F, 0x0F, 0x07};
    // Overlong forms are not text.
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (at >= text.size()) return {};
    auto lead = static_cast<unsigned char>(text[at]);
    int extra = followers(lead);
    // A sequence cut off by the end of the text is malformed: E2 82 as the last two bytes gives
    // U+FFFD twice.
    bool ok = extra >= 0 && at + static_cast<size_t>(extra) < text.size();
    uint32_t cp = ok ? lead & kLeadMask[extra] : 0;
    for (int k = 1; ok && k <= extra; ++k) {
        auto c = static_cast<unsigned char>(text[at + static_cast<size_t>(k)]);
        ok = (c & 0xC0) == 0x80;
        cp = (cp << 6) | (c & 0x3F);
    }
    // `ok` comes first because `extra` may be -1 here. C0 80 decodes to 0, below 0x80, so it is
    // refused.
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) return {0xFFFD, 1, false};
    return {cp, static_cast<size_t>(extra) + 1, true};
}

std::vector<uint32_t> decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    // One code point per byte is the upper bound, so `out` never regrows.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8CharAt(text, i);
        out.push_back(c.codePoint);
        i += c.bytes;
    }
    return out;
}

std::string_view utf8Prefix(std::string_view text, size_t characters, bool* cut) {
    size_t i = 0;
    // Before the end `bytes` is at least 1, so `i` always advances.
    for (size_t n = 0; n < characters && i < text.size(); ++n) i += utf8CharAt(text, i).bytes;
    if (cut) *cut = i < text.size();
    return text.substr(0, i);
}

}  // namespace engine
