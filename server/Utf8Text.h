// Checks on texts that players send: well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF), its length in characters as the rank screen counts them, and the
// characters a name must not hold (controls, and bidirectional embeddings, overrides and
// isolates, which would reorder the rank list around the name).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace rankserver {

class Utf8Text {
public:
    // The number of characters, or nothing when `text` is not well-formed UTF-8.
    static std::optional<std::size_t> characters(std::string_view text);
    // Whether well-formed `text` holds a C0 or C1 control, DEL, or a bidirectional
    // embedding, override or isolate (U+202A..U+202E, U+2066..U+2069).
    static bool hasControlOrBidi(std::string_view text);
};

}  // namespace rankserver
