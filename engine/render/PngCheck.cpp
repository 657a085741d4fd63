#include "engine/render/PngCheck.h"

#include <zlib.h>

#include <cstdint>

namespace engine {

namespace {

uint32_t bigEndian(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The bit depths allowed with each colour type.
bool validDepth(unsigned colourType, unsigned depth) {
    switch (colourType) {
        case 0:  // grey
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:  // palette
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:  // RGB
        case 4:  // grey and alpha
        case 6:  // RGBA
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

bool isCritical(std::string_view type) {
    return type[0] >= 'A' && type[0] <= 'Z';
}

}  // namespace

bool PngCheck::holdsTogether(std::string_view b) {
    constexpr size_t kSignature = 8;
    if (b.size() < kSignature + 12 + 13) return false;
    bool header = false, palette = false, data = false, dataEnded = false;
    unsigned colourType = 0;
    for (size_t at = kSignature;;) {
        if (b.size() - at < 12) return false;
        const uint32_t length = bigEndian(b, at);
        if (length > b.size() - at - 12) return false;
        const std::string_view type = b.substr(at + 4, 4);
        const std::string_view body = b.substr(at + 8, length);
        // The checksum covers the type and the data.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0),
                                reinterpret_cast<const Bytef*>(b.data() + at + 4), length + 4);
        const bool crcRight = crc == bigEndian(b, at + 8 + length);
        at += 12 + length;
        // A damaged ancillary chunk is skipped by the decoder; a damaged critical one is fatal.
        if (!isCritical(type)) {
            if (data) dataEnded = true;
            continue;
        }
        if (!crcRight) return false;
        if (type == "IHDR") {
            if (header || length != 13) return false;
            header = true;
            colourType = static_cast<unsigned char>(body[9]);
            const auto depth = static_cast<unsigned char>(body[8]);
            // Compression and filter method 0, no or Adam7 interlacing.
            if (!validDepth(colourType, depth) || body[10] != 0 || body[11] != 0 ||
                static_cast<unsigned char>(body[12]) > 1)
                return false;
        } else if (type == "PLTE" && header) {
            // Up to 256 entries of three bytes, before the data; grey pictures have none.
            if (palette || data || length == 0 || length % 3 != 0 || length > 768 ||
                colourType == 0 || colourType == 4)
                return false;
            palette = true;
        } else if (type == "IDAT" && header) {
            // The data chunks run back to back.
            if (dataEnded || (colourType == 3 && !palette)) return false;
            if (!data) {
                if (length < 2) return false;
                // The deflate stream's own header: method 8, a window the decoder takes, and
                // its check bits.
                const auto cmf = static_cast<unsigned char>(body[0]);
                const auto flg = static_cast<unsigned char>(body[1]);
                if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 ||
                    (flg & 0x20) != 0)
                    return false;
            }
            data = true;
        } else {
            // The end, or a critical chunk before the header or one the decoder does not know.
            return type == "IEND" && data;
        }
        if (data && type != "IDAT") dataEnded = true;
    }
}

}  // namespace engine
