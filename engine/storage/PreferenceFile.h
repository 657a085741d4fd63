// The preference file's bytes: a version line (the program's preference magic text, then the
// format version), one entry a line, and a checksum line.
//
//   myapp-prefs 1
//   b IsOnMusic true
//   i highScore 12
//   s name Li\sMing
//   crc32 1a2b3c4d
//
// Keys and texts escape the backslash, the space and every control character, so that an
// entry is always one line of exactly three fields. The checksum is the CRC-32 of every byte
// before its own line: a file cut short or changed anywhere does not pass. Such a file is
// damaged but not lost: every complete entry line that still reads cleanly is kept (a value
// edited by hand reads as edited; signed values have their own check above this layer).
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

    struct Decoded {
        PreferenceEntries entries;  // every entry that reads cleanly
        std::string damage;         // empty for a sound file, else a short reason ("bad checksum")
    };
    // The entries of a whole file. A file of another format or version gives no entries; a
    // damaged one gives the entries of its complete lines that read cleanly (a later line
    // wins over an earlier one of the same key).
    static Decoded decode(std::string_view bytes);
};

}  // namespace engine
