// UTF-8 <-> UTF-16, for handing texts to Java and back. JNI's own "UTF" functions use Java's
// modified UTF-8, which spells characters outside the BMP (and NUL) differently from real
// UTF-8, so the bridge goes through UTF-16, which Java strings are made of.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Each byte that does not start a well-formed UTF-8 sequence becomes one U+FFFD, as in
// engine::decodeUtf8.
std::u16string utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace host
