// The typed entries that a preference store holds: one value a key, of one of three types.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

// A boolean, an integer or a text; the alternative is the entry's type.
using PreferenceValue = std::variant<bool, int64_t, std::string>;
// Every entry by key, in key order (so a file written twice from one state is the same).
using PreferenceEntries = std::map<std::string, PreferenceValue>;

}  // namespace engine
