// Whether a JPEG file's bytes hold together without decoding its pixels, for the plainest
// kind: one baseline (or extended) Huffman-coded scan of every component, its tables defined
// before it, ending at the end-of-image marker. The marker segments are read field by field;
// the entropy-coded data is only walked (the decoder takes damage there as a warning, never as
// a failure). A file of any other kind, or one that fails, may still decode: a caller that must
// know decodes it.
#pragma once

#include <string_view>

namespace engine {

class JpegCheck {
public:
    // The whole file; its start marker and size already read (ImageHeader).
    static bool holdsTogether(std::string_view bytes);
};

}  // namespace engine
