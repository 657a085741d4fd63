/*
 * Writes the entry map as checksummed text lines and reads it back. The text is a header of magic
 * and version, one line of type, key and value for each entry, and a last line with the CRC of all
 * before it. Escaping keeps spaces and line breaks out of keys and texts, which is what lets a
 * line be split at its spaces. Decoding gives up on a foreign header or another version; past the
 * header it notes damage and still keeps each line that parses.
 */
#include "engine/storage/PreferenceFile.h"

#include "engine/core/Application.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

// The trailing space is part of the label: with eight digits and a line break the whole line is 6
// + 8 + 1 = 15 bytes, the size that decode demands.
constexpr std::string_view kChecksumLabel = "crc32 ";

// zlib's CRC-32 (the one of zip and PNG): what every file written so far carries.
uint32_t checksumOf(std::string_view bytes) {
    return static_cast<uint32_t>(
        ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Pads with zeros, so 0x1a2b gives "00001a2b"; decode relies on the fixed width.
std::string hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// "a b" becomes "a\sb". Bytes from 0x80 up pass unchanged, so UTF-8 text stays as it is; the
// unsigned type keeps them from comparing as negative.
void escapeInto(std::string& out, std::string_view text) {
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case ' ':
                out += "\\s";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    // Four characters and the terminator.
                    char code[5];
                    std::snprintf(code, sizeof code, "\\x%02x", c);
                    out += code;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

// Lower case only, as escapeInto and hex8 write it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses escapeInto. An unknown or cut escape fails the whole field, so no half-read text is
// returned.
std::optional<std::string> unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        // A raw control character could only come from damage: the writer escapes them all.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
            case '\\':
                out += '\\';
                break;
            case 's':
                out += ' ';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                // Both digits must lie inside the field: with 'x' at i, the second one is at i +
                // 2.
                if (i + 2 >= field.size()) return std::nullopt;
                int hi = hexDigit(field[i + 1]);
                int lo = hexDigit(field[i + 2]);
                if (hi < 0 || lo < 0) return std::nullopt;
                out += static_cast<char>(hi * 16 + lo);
                // Moves to the second digit; the loop's own step then passes it.
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

template <typename T>
bool parseWhole(std::string_view text, T& value, int base = 10) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character it cannot use, so the end is checked to refuse
    // "12x". By then `value` already holds 12: it counts only when this returns true. A number out
    // of range fails through `ec`.
    return ec == std::errc() && end == text.data() + text.size();
}

std::optional<PreferenceValue> parseValue(char type, std::string_view field) {
    if (type == 'b') {
        if (field == "true") return PreferenceValue(true);
        if (field == "false") return PreferenceValue(false);
        return std::nullopt;
    }
    if (type == 'i') {
        int64_t n = 0;
        if (!parseWhole(field, n)) return std::nullopt;
        return PreferenceValue(n);
    }
    if (type == 's') {
        auto text = unescape(field);
        if (!text) return std::nullopt;
        return PreferenceValue(std::move(*text));
    }
    return std::nullopt;
}

// Splits "type key value" at its two spaces; the value may be empty, nothing else may.
bool splitEntry(std::string_view line, std::string_view& type, std::string_view& key,
                std::string_view& value) {
    size_t first = line.find(' ');
    if (first == std::string_view::npos) return false;
    size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return false;
    // Spaces inside keys and texts are written as "\s", so a third space can only mean damage.
    if (line.find(' ', second + 1) != std::string_view::npos) return false;
    type = line.substr(0, first);
    key = line.substr(first + 1, second - first - 1);
    value = line.substr(second + 1);
    return true;
}

}  // namespace

std::string PreferenceFile::encode(const PreferenceEntries& entries) {
    std::string out;
    out += Application::description().preferenceMagic;
    // Follows the magic with no separator added, and decode reads all the rest of the header line
    // as the number.
    out += std::to_string(version);
    out += '\n';
    for (const auto& [key, value] : entries) {
        if (const bool* b = std::get_if<bool>(&value)) {
            out += "b ";
            escapeInto(out, key);
            out += *b ? " true" : " false";
        } else if (const int64_t* n = std::get_if<int64_t>(&value)) {
            out += "i ";
            escapeInto(out, key);
            out += ' ';
            out += std::to_string(*n);
        } else {
            out += "s ";
            escapeInto(out, key);
            out += ' ';
            escapeInto(out, std::get<std::string>(value));
        }
        out += '\n';
    }
    // Covers the header and each entry with its line break, but not the checksum line; decode must
    // hash the same range.
    uint32_t sum = checksumOf(out);
    out += kChecksumLabel;
    out += hex8(sum);
    out += '\n';
    return out;
}

PreferenceFile::Decoded PreferenceFile::decode(std::string_view bytes) {
    Decoded out;
    const std::string_view magic = Application::description().preferenceMagic;
    if (bytes.empty()) {
        out.damage = "the file is empty";
        return out;
    }
    size_t headerEnd = bytes.find('\n');
    std::string_view header = bytes.substr(0, headerEnd);
    // A file cut inside the magic is reported as truncated, not as something foreign.
    if (headerEnd == std::string_view::npos && magic.starts_with(header)) {
        out.damage = "the file is truncated";
        return out;
    }
    int fileVersion = 0;
    // The magic is tested first, so the header is long enough for substr.
    if (!header.starts_with(magic) || !parseWhole(header.substr(magic.size()), fileVersion)) {
        out.damage = "not a preference file";
        return out;
    }
    if (fileVersion != version) {
        out.damage = "unsupported format version " + std::to_string(fileVersion);
        return out;
    }
    // The checksum line comes last, so a file cut anywhere loses it or no longer matches it.
    size_t checksumStart =
        bytes.size() >= 2 ? bytes.rfind('\n', bytes.size() - 2) : std::string_view::npos;
    // The search skips the final line break and finds the one before it; the last line starts just
    // after that, or at 0 when there is none.
    checksumStart = checksumStart == std::string_view::npos ? 0 : checksumStart + 1;
    std::string_view checksumLine = bytes.substr(checksumStart);
    uint32_t stored = 0;
    std::string_view body;
    // The first test catches a file whose last line is the header itself, with no checksum line
    // after it.
    if (checksumStart <= headerEnd || !bytes.ends_with('\n') ||
        !checksumLine.starts_with(kChecksumLabel) ||
        checksumLine.size() != kChecksumLabel.size() + 9 ||
        !parseWhole(checksumLine.substr(kChecksumLabel.size(), 8), stored, 16)) {
        out.damage = "the file is truncated (no checksum line)";
        // Only lines that end in a line break are whole; the last one may be cut anywhere.
        size_t lastBreak = bytes.rfind('\n');
        // Runs up to and including the last break: with breaks at 10 and 40 it takes 30 bytes from
        // 11. With no break at all, both positions are npos, the start wraps to 0 and the length
        // is 0, so the body is empty.
        body = bytes.substr(headerEnd + 1, lastBreak - headerEnd);
    } else {
        // A mismatch does not end decoding: the lines are still read one by one.
        if (checksumOf(bytes.substr(0, checksumStart)) != stored) out.damage = "bad checksum";
        body = bytes.substr(headerEnd + 1, checksumStart - headerEnd - 1);
    }

    int lineNumber = 1;
    int badLines = 0;
    int firstBad = 0;
    while (!body.empty()) {
        ++lineNumber;
        size_t end = body.find('\n');
        std::string_view line = body.substr(0, end);
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        std::string_view type, key, field;
        std::optional<std::string> keyText;
        std::optional<PreferenceValue> value;
        // parseValue sees just one character, so without the size test a type such as "bool" would
        // pass as 'b'.
        if (splitEntry(line, type, key, field) && type.size() == 1) {
            keyText = unescape(key);
            value = parseValue(type[0], field);
        }
        if (!keyText || !value) {
            if (badLines++ == 0) firstBad = lineNumber;
            continue;
        }
        // When a key occurs twice, the later line wins.
        out.entries[std::move(*keyText)] = std::move(*value);
    }
    if (badLines > 0) {
        std::string lines = badLines == 1
                                ? "bad entry on line " + std::to_string(firstBad)
                                : std::to_string(badLines) + " bad entries, the first on line " +
                                      std::to_string(firstBad);
        out.damage = out.damage.empty() ? lines : out.damage + ", " + lines;
    }
    return out;
}

}  // namespace engine
