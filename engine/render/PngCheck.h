// Whether a PNG file's bytes hold together without decoding its pixels: every chunk's
// checksum, the header's fields, the chunks a picture needs in the order they must come. A
// file that passes is one the decoder reads (barring a deflate stream or row filters that
// are wrong while every checksum is right, which only a faulty encoder writes); one that
// fails may still decode (the decoder forgives some faults), so a caller that must know
// decodes it. Costs a checksum pass over the file, a small part of decoding it.
#pragma once

#include <string_view>

namespace engine {

class PngCheck {
public:
    // The whole file; its signature and header already read (ImageHeader).
    static bool holdsTogether(std::string_view bytes);
};

}  // namespace engine
