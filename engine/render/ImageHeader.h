// The size that an image file declares in its header, read before anything is decoded, so
// that a file declaring a huge picture is refused before it costs any memory. PNG and JPEG,
// the formats of the game's assets, are read; any other format is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct ImageHeader {
    // The largest image accepted, each side and in all: a phone's usual texture limit, and
    // 64 MB decoded.
    static constexpr int kMaxSide = 8192;
    static constexpr long long kMaxPixels = 4096LL * 4096LL;

    const char* format = "";  // "PNG" or "JPEG"
    int width = 0;            // px, as declared
    int height = 0;           // px, as declared

    // The declared size of an image file's bytes (the whole file), or nothing with a short
    // reason in `error` when the format is not PNG or JPEG, the header is damaged, or a PNG's
    // chunks do not fit in the file.
    static std::optional<ImageHeader> read(std::string_view bytes, std::string& error);
    // Whether the declared size is within the limits above.
    bool withinLimits() const;
};

}  // namespace engine
