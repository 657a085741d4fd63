// Outside text made fit for one console line: what a server, a file or a player sent may
// hold control bytes, broken UTF-8 or megabytes, and a console line must stay one readable
// line that cannot drive the terminal.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace engine {

// `text` with every control byte (below 0x20, and 0x7F), every C1 control character
// (U+0080 to U+009F) and every byte that is not part of well-formed UTF-8 written as \xNN;
// other characters, backslashes included, stay as they are. A text longer than `maxBytes`
// keeps its first characters up to that many bytes of the original and then says how long it
// was: "... (N bytes)".
std::string printableText(std::string_view text,
                          size_t maxBytes = std::numeric_limits<size_t>::max());

}  // namespace engine
