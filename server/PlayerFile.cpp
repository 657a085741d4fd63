/*
 * Turns one player record into a line of six tab-separated fields and back again. Writing escapes
 * the characters that would break a line apart, so parsing can split on raw tabs first and undo
 * the escapes field by field afterwards. Parsing then holds the fields against the given limits
 * and throws BadLine at the first one that fails, so a record comes back only from a line that
 * passed to its end. No state is kept between calls.
 */
#include "server/PlayerFile.h"

#include "server/Utf8Text.h"

#include <charconv>
#include <vector>

namespace rankserver {

namespace {

// `atLineStart` is true for the tag alone: a '#' opening the line would make parse skip the player
// as a comment. A text that is literally \N has its backslash doubled, so it cannot be read back
// as an absent field.
void appendField(std::string& out, const std::optional<std::string>& field, bool atLineStart) {
    if (!field) {
        out += "\\N";
        return;
    }
    for (std::size_t i = 0; i < field->size(); ++i) {
        char c = (*field)[i];
        switch (c) {
            case '\\':
                out += "\\\\";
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
            case '#':
                if (atLineStart && i == 0) {
                    out += "\\#";
                } else {
                    out.push_back(c);
                }
                break;
            default:
                out.push_back(c);
        }
    }
}

// A value of 120 posted at 5000 becomes 120@5000; the sequence number is left out.
void appendScore(std::string& out, const ScoreRecord& s) {
    out += std::to_string(s.value);
    out.push_back('@');
    out += std::to_string(s.at);
}

// `what` names the field in the error text. The test for \N looks at the raw field, before any
// escape is undone: \N gives nothing, \\N gives the two characters \N, and an empty field gives an
// empty string rather than nothing.
std::optional<std::string> unescaped(std::string_view field, const char* what) {
    if (field == "\\N") return std::nullopt;
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // Steps onto the escaped character, so a doubled backslash is used up as a pair: in \\t
        // the pair gives one backslash and the t after it stays a plain t.
        if (++i == field.size())
            throw PlayerFile::BadLine(std::string(what) + " ends in a backslash");
        switch (field[i]) {
            case '\\':
                out.push_back('\\');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case '#':
                out.push_back('#');
                break;
            default:
                throw PlayerFile::BadLine(std::string(what) + " holds an unknown escape \\" +
                                          std::string(1, field[i]));
        }
    }
    return out;
}

// from_chars alone would take a minus sign and stop quietly at the first stray character, hence
// the digit test and the check of `end`. A leading zero is refused unless it is the whole number:
// 0 passes, 007 does not. The largest 64-bit value has 19 digits; a 19-digit number above it comes
// back as an error in `ec`.
std::int64_t whole(std::string_view text, std::int64_t max, const char* what) {
    std::int64_t v = 0;
    bool digits = !text.empty() && text.size() <= 19 && (text.size() == 1 || text[0] != '0');
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!digits || ec != std::errc() || end != text.data() + text.size() || v > max) {
        throw PlayerFile::BadLine(std::string(what) + " is not a whole number from 0 to " +
                                  std::to_string(max));
    }
    return v;
}

ScoreRecord score(std::string_view text, const ServiceLimits& limits, const char* what) {
    // Splits at the first '@'. In 5@6@7 the rest, 6@7, goes to whole(), which refuses it.
    std::size_t at = text.find('@');
    if (at == std::string_view::npos)
        throw PlayerFile::BadLine(std::string(what) + " is not VALUE@MS");
    ScoreRecord s;
    s.value = whole(text.substr(0, at), limits.maxScore, what);
    s.at = whole(text.substr(at + 1), PlayerFile::MAX_TIME_MS, what);
    return s;
}

}  // namespace

const char* PlayerFile::header() {
    return "# rank-server players: tag, imei, name, words, best, recent (VALUE@MS, oldest first)";
}

std::string PlayerFile::line(const PlayerRecord& p) {
    std::string out;
    appendField(out, p.appTag, true);
    out.push_back('\t');
    appendField(out, p.imei, false);
    out.push_back('\t');
    appendField(out, p.name, false);
    out.push_back('\t');
    appendField(out, p.words, false);
    out.push_back('\t');
    if (p.best) {
        appendScore(out, *p.best);
    } else {
        out += "\\N";
    }
    out.push_back('\t');
    // No recent scores leave the field empty rather than \N, but its tab is already written, so
    // parse still counts six fields.
    for (std::size_t i = 0; i < p.recent.size(); ++i) {
        if (i) out.push_back(' ');
        appendScore(out, p.recent[i]);
    }
    return out;
}

std::optional<PlayerRecord> PlayerFile::parse(std::string_view text, const ServiceLimits& limits) {
    // Takes lines that end in CR LF. A carriage return that belongs to a field was written as \r,
    // so none is lost here.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // Comes before the length check, so a comment of any length is skipped, not refused.
    if (text.empty() || text[0] == '#') return std::nullopt;
    if (text.size() > MAX_LINE_BYTES) {
        throw BadLine("longer than " + std::to_string(MAX_LINE_BYTES) + " bytes");
    }
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        std::size_t tab = text.find('\t', start);
        // At the last field `tab` is npos, which substr takes as "to the end". A line ending in a
        // tab thus yields an empty last field, as a player without recent scores needs.
        fields.push_back(text.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 6) {
        throw BadLine("has " + std::to_string(fields.size()) +
                      " fields, not 6 (tag, imei, name, words, best, recent)");
    }
    PlayerRecord p;
    std::optional<std::string> tag = unescaped(fields[0], "the tag");
    std::optional<std::string> imei = unescaped(fields[1], "the imei");
    if (!tag || !imei) throw BadLine("the tag and the imei cannot be absent");
    // The pointers lead into `tag` and `imei`, so both checks must be done before the strings are
    // moved into the record below.
    for (const std::string* key : {&*tag, &*imei}) {
        const char* what = key == &*tag ? "the tag" : "the imei";
        // Keys are limited in bytes, the name and the words in characters.
        if (key->empty() || key->size() > limits.maxKeyBytes || !Utf8Text::characters(*key) ||
            Utf8Text::hasControlOrBidi(*key)) {
            throw BadLine(std::string(what) + " is empty, longer than " +
                          std::to_string(limits.maxKeyBytes) +
                          " bytes, not UTF-8 or holds a control character");
        }
    }
    p.appTag = std::move(*tag);
    p.imei = std::move(*imei);
    p.name = unescaped(fields[2], "the name");
    // An absent name passes unchecked; a name that is present but empty is refused.
    if (p.name) {
        std::optional<std::size_t> n = Utf8Text::characters(*p.name);
        if (!n || *n == 0 || *n > limits.maxNameChars || Utf8Text::hasControlOrBidi(*p.name)) {
            throw BadLine("the name is empty, longer than " + std::to_string(limits.maxNameChars) +
                          " characters, not UTF-8 or holds a control or bidirectional character");
        }
    }
    p.words = unescaped(fields[3], "the words");
    // Unlike the name, the words may be present and empty.
    if (p.words) {
        std::optional<std::size_t> n = Utf8Text::characters(*p.words);
        if (!n || *n > limits.maxWordsChars) {
            throw BadLine("the words are longer than " + std::to_string(limits.maxWordsChars) +
                          " characters or not UTF-8");
        }
    }
    if (fields[4] != "\\N") p.best = score(fields[4], limits, "the best score");
    std::string_view recent = fields[5];
    // A doubled space leaves an empty piece, which score() refuses for want of an '@'. A single
    // space at the end would leave no piece to refuse, so it has its own check.
    while (!recent.empty()) {
        std::size_t space = recent.find(' ');
        p.recent.push_back(score(recent.substr(0, space), limits, "a recent score"));
        recent = space == std::string_view::npos ? std::string_view() : recent.substr(space + 1);
        if (space != std::string_view::npos && recent.empty()) {
            throw BadLine("the recent scores end in a space");
        }
    }
    // As values never rise, equal ones stand next to each other, and comparing with the score two
    // places back finds a third: 90 70 70 passes, 70 70 70 fails at i = 2. Equal times are
    // allowed.
    for (std::size_t i = 1; i < p.recent.size(); ++i) {
        const ScoreRecord& before = p.recent[i - 1];
        const ScoreRecord& s = p.recent[i];
        if (s.value > before.value || s.at < before.at) {
            throw BadLine("the recent scores are not oldest first with values that never rise");
        }
        if (i >= 2 && p.recent[i - 2].value == s.value) {
            throw BadLine("more than two recent scores of the value " + std::to_string(s.value));
        }
    }
    // The first recent score is the highest, so it alone is held against the best. With equal
    // values the best must not be the later one: best 90@2000 beside recent 90@1000 is refused.
    if (!p.recent.empty()) {
        const ScoreRecord& head = p.recent.front();
        if (!p.best || p.best->value < head.value ||
            (p.best->value == head.value && p.best->at > head.at)) {
            throw BadLine("a recent score beats the best score");
        }
    }
    return p;
}

}  // namespace rankserver
