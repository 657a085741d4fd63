// The preference file's bytes: a version line, one entry a line, and a checksum line.
//
//   plimzo-prefs 1
//   b IsOnMusic true
//   i highScore 12
//   s name Li\sMing
//   crc32 1a2b3c4d
//
// Keys and texts escape the backslash, the space and every control character, so that an
// entry is always one line of exactly three fields. The checksum is the CRC-32 of every byte
// before its own line: a file cut short or changed anywhere does not pass.
#pragma once

#include "engine/storage/PreferenceEntries.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PreferenceFile {
public:
    // The format version this build writes and the only one it reads.
    static constexpr int version = 1;

    static std::string encode(const PreferenceEntries& entries);
    // The entries of a whole file, or nothing with a short reason ("bad checksum") in `error`.
    static std::optional<PreferenceEntries> decode(std::string_view bytes, std::string& error);
};

}  // namespace engine
