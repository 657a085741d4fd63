#include "engine/render/JpegCheck.h"

#include <array>
#include <cstdint>

namespace engine {

namespace {

unsigned byteAt(std::string_view b, size_t at) {
    return static_cast<unsigned char>(b[at]);
}

unsigned word(std::string_view b, size_t at) {
    return (byteAt(b, at) << 8) | byteAt(b, at + 1);
}

// Quantisation tables: precision and id a byte, then 64 entries of one or two bytes.
bool readQuantTables(std::string_view s, std::array<bool, 4>& defined) {
    for (size_t at = 0; at < s.size();) {
        const unsigned pq = byteAt(s, at) >> 4, tq = byteAt(s, at) & 0x0F;
        const size_t size = 1 + 64 * (pq + 1);
        if (pq > 1 || tq > 3 || s.size() - at < size) return false;
        defined[tq] = true;
        at += size;
    }
    return true;
}

// Huffman tables: class and id a byte, sixteen code counts, then the values.
bool readHuffmanTables(std::string_view s, std::array<bool, 8>& defined) {
    for (size_t at = 0; at < s.size();) {
        if (s.size() - at < 17) return false;
        const unsigned tc = byteAt(s, at) >> 4, th = byteAt(s, at) & 0x0F;
        size_t count = 0;
        for (size_t i = 1; i <= 16; ++i) count += byteAt(s, at + i);
        if (tc > 1 || th > 3 || count > 256 || s.size() - at - 17 < count) return false;
        defined[tc * 4 + th] = true;
        at += 17 + count;
    }
    return true;
}

}  // namespace

bool JpegCheck::holdsTogether(std::string_view b) {
    std::array<bool, 4> quant{};
    std::array<bool, 8> huffman{};  // DC 0-3, AC 0-3
    struct Component {
        unsigned id, tq;
    };
    std::array<Component, 3> components{};
    unsigned componentCount = 0;
    bool frame = false, scanned = false;
    size_t at = 2;  // after the start-of-image marker
    for (;;) {
        if (b.size() - at < 2 || byteAt(b, at) != 0xFF) return false;
        while (at < b.size() && byteAt(b, at) == 0xFF) ++at;
        if (at >= b.size()) return false;
        const unsigned marker = byteAt(b, at++);
        if (marker == 0xD9) return scanned;  // end of image
        // Only the markers of one plain scan and the segments around it.
        if (scanned || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 ||
            marker == 0x00 || b.size() - at < 2)
            return false;
        const unsigned length = word(b, at);
        if (length < 2 || b.size() - at < length) return false;
        const std::string_view s = b.substr(at + 2, length - 2);
        at += length;
        if (marker == 0xDB) {
            if (!readQuantTables(s, quant)) return false;
        } else if (marker == 0xC4) {
            if (!readHuffmanTables(s, huffman)) return false;
        } else if (marker == 0xC0 || marker == 0xC1) {
            // Eight bits, one or three components, sampling factors 1 to 4.
            if (frame || s.size() < 6 || byteAt(s, 0) != 8) return false;
            componentCount = byteAt(s, 5);
            if ((componentCount != 1 && componentCount != 3) || s.size() != 6 + 3 * componentCount)
                return false;
            for (unsigned i = 0; i < componentCount; ++i) {
                const unsigned h = byteAt(s, 7 + 3 * i) >> 4, v = byteAt(s, 7 + 3 * i) & 0x0F;
                const unsigned tq = byteAt(s, 8 + 3 * i);
                if (h < 1 || h > 4 || v < 1 || v > 4 || tq > 3) return false;
                components[i] = {byteAt(s, 6 + 3 * i), tq};
            }
            frame = true;
        } else if (marker == 0xDA) {
            // One scan of every component in frame order, with tables defined, all coefficients.
            if (!frame || s.empty() || byteAt(s, 0) != componentCount ||
                s.size() != 4 + 2 * componentCount)
                return false;
            for (unsigned i = 0; i < componentCount; ++i) {
                const unsigned id = byteAt(s, 1 + 2 * i), td = byteAt(s, 2 + 2 * i) >> 4,
                               ta = byteAt(s, 2 + 2 * i) & 0x0F;
                if (id != components[i].id || td > 3 || ta > 3 || !huffman[td] ||
                    !huffman[4 + ta] || !quant[components[i].tq])
                    return false;
            }
            const size_t spectrum = 1 + 2 * componentCount;
            if (byteAt(s, spectrum) != 0 || byteAt(s, spectrum + 1) != 63 ||
                byteAt(s, spectrum + 2) != 0)
                return false;
            // The entropy-coded data runs to the next marker that is neither a stuffed zero
            // nor a restart.
            while (at + 1 < b.size() && (byteAt(b, at) != 0xFF || byteAt(b, at + 1) == 0x00 ||
                                         (byteAt(b, at + 1) >= 0xD0 && byteAt(b, at + 1) <= 0xD7) ||
                                         byteAt(b, at + 1) == 0xFF))
                ++at;
            scanned = true;
        } else if ((marker >= 0xC0 && marker <= 0xCF) || marker == 0xDC || marker == 0xDE ||
                   marker == 0xDF) {
            // Progressive, lossless, arithmetic-coded and hierarchical frames, and a height
            // given after the scan: not read here.
            return false;
        }
        // Anything else (application data, comments, restart interval) is skipped.
    }
}

}  // namespace engine
