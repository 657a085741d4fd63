#include "engine/render/ImageHeader.h"

#include <cstdint>

namespace engine {

namespace {

uint32_t bigEndian(std::string_view b, size_t at, size_t count) {
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

std::optional<ImageHeader> png(std::string_view b, std::string& error) {
    // The first chunk must be IHDR, 13 bytes long: width and height come first in it.
    if (b.size() < 24 || bigEndian(b, 8, 4) != 13 || b.substr(12, 4) != "IHDR") {
        error = "PNG without its IHDR header";
        return std::nullopt;
    }
    uint32_t w = bigEndian(b, 16, 4);
    uint32_t h = bigEndian(b, 20, 4);
    // A PNG's sides are 1 to 2^31 - 1.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) {
        error = "PNG with an impossible size";
        return std::nullopt;
    }
    // Every chunk must lie inside the file, up to IEND: a chunk that claims to run past the
    // end makes the decoder read (and checksum) up to 2 GB that are not there.
    size_t at = 8;
    for (;;) {
        if (b.size() - at < 12) {
            error = "PNG cut short before its end chunk";
            return std::nullopt;
        }
        uint32_t length = bigEndian(b, at, 4);
        if (length > b.size() - at - 12) {
            error = "PNG with a chunk that runs past the end of the file";
            return std::nullopt;
        }
        std::string_view type = b.substr(at + 4, 4);
        at += 12 + length;
        if (type == "IEND") break;
    }
    return ImageHeader{"PNG", static_cast<int>(w), static_cast<int>(h)};
}

bool isStartOfFrame(unsigned char m) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

std::optional<ImageHeader> jpeg(std::string_view b, std::string& error) {
    size_t at = 2;
    for (;;) {
        // Markers may be padded with any number of 0xFF bytes.
        if (at >= b.size() || static_cast<unsigned char>(b[at]) != 0xFF) break;
        while (at < b.size() && static_cast<unsigned char>(b[at]) == 0xFF) ++at;
        if (at >= b.size()) break;
        unsigned char marker = static_cast<unsigned char>(b[at++]);
        // Markers that stand alone, without a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) break;
        if (at + 2 > b.size()) break;
        uint32_t length = bigEndian(b, at, 2);
        if (length < 2) break;
        if (isStartOfFrame(marker)) {
            if (length < 7 || at + 7 > b.size()) break;
            uint32_t h = bigEndian(b, at + 3, 2);
            uint32_t w = bigEndian(b, at + 5, 2);
            // A zero height means "given later" (DNL), which the decoder does not take.
            if (w == 0 || h == 0) {
                error = "JPEG with an impossible size";
                return std::nullopt;
            }
            return ImageHeader{"JPEG", static_cast<int>(w), static_cast<int>(h)};
        }
        at += length;
    }
    error = "JPEG without a frame header";
    return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> ImageHeader::read(std::string_view bytes, std::string& error) {
    if (bytes.starts_with(kPngSignature)) return png(bytes, error);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8)
        return jpeg(bytes, error);
    error = "not a PNG or JPEG image";
    return std::nullopt;
}

bool ImageHeader::withinLimits() const {
    return width <= kMaxSide && height <= kMaxSide &&
           static_cast<long long>(width) * height <= kMaxPixels;
}

}  // namespace engine
