// Doubles as decimal text and back, the same on every build: std::to_chars/from_chars where
// the C++ library has them for floating point, and an equivalent elsewhere (the page's
// library has only the integer ones).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The shortest decimal text that reads back as exactly `value` (to_chars's form).
std::string shortestDecimal(double value);

// The whole of `text` as a number in from_chars's general format (no leading spaces or '+',
// no hex); nothing when any of it is left over or it is out of range.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace engine
