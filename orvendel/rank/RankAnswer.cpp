#include "orvendel/rank/RankAnswer.h"

#include "engine/render/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace orvendel {

namespace {

using Json = nlohmann::json;

// nowUserRank "as a number": a whole JSON number, or a text holding one in decimal.
std::optional<int64_t> wholeNumber(const Json& v) {
    // The library counts unsigned values as integers too, and its parser stores non-negative ones
    // as unsigned. So -3 is taken here, while 12 goes to the next branch, where values above the
    // int64_t maximum are refused instead of wrapping.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    // Spellings with a fraction or exponent arrive here: 12.0 and 1.2e1 give 12, 12.5 gives
    // nothing. The range is tested before the cast, which is undefined for values that do not fit.
    if (v.is_number_float()) {
        double d = v.get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9.2233720368547758e18 ||
            d >= 9.2233720368547758e18)
            return std::nullopt;
        return static_cast<int64_t>(d);
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        int64_t n = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return std::nullopt;
        return n;
    }
    return std::nullopt;
}

// nowUserRank "as text": a text as it is, a number in its JSON spelling.
std::optional<std::string> asText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return std::nullopt;
}

// How deeply arrays and objects nest in `body`, stopping as soon as it passes `limit`. A plain
// scan of the bytes (strings and their escapes skipped), so that no deep answer is ever
// built, printed or freed by recursion.
size_t nestingDepth(std::string_view body, size_t limit) {
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                deepest = std::max(deepest, ++depth);
                if (deepest > limit) return deepest;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

// A prefix of `text` of at most `max` bytes that ends on a character boundary.
std::string_view prefix(std::string_view text, size_t max) {
    if (text.size() <= max) return text;
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// A value for an error line: short enough to stay one readable line, and made without
// printing the whole value (a text is cut before it is quoted; a list or an object is only
// named with its size).
std::string shown(const Json& v) {
    constexpr size_t kMax = 60;
    if (v.is_array()) return "a list of " + std::to_string(v.size()) + " values";
    if (v.is_object()) return "an object of " + std::to_string(v.size()) + " fields";
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        std::string_view cut = prefix(s, kMax);
        std::string text =
            Json(std::string(cut)).dump(-1, ' ', false, Json::error_handler_t::replace);
        if (cut.size() < s.size()) {
            text.pop_back();  // the closing quote: the text goes on
            text += "...";
        }
        return text;
    }
    return v.dump();
}

}  // namespace

std::string rankText(std::string_view value) {
    const size_t characters = engine::decodeUtf8(value).size();
    // With no characters, the subtraction below would wrap to the largest size_t.
    if (characters == 0) return {};
    return std::string(value.substr(0, characters - 1));
}

RankAnswer parseRankAnswer(std::string_view body, RankAnswerKind kind, size_t maxEntries) {
    RankAnswer answer;
    if (nestingDepth(body, kMaxNesting) > kMaxNesting) {
        answer.error = "the answer nests deeper than " + std::to_string(kMaxNesting) + " levels";
        return answer;
    }
    // Entries of dataList past maxEntries are read but never kept: a list of a million
    // entries costs no more memory than one of maxEntries.
    bool inList = false;
    std::string key;
    size_t entries = 0;
    Json::parser_callback_t keepEntry = [&](int depth, Json::parse_event_t event, Json& value) {
        using Event = Json::parse_event_t;
        if (depth == 1) {
            if (event == Event::key) key = value.get<std::string>();
            if (event == Event::array_start && key == "dataList") {
                inList = true;
                entries = 0;
            } else if (event == Event::array_end || event == Event::object_start ||
                       event == Event::value) {
                inList = false;
            }
            return true;
        }
        if (!inList || depth != 2) return true;
        if (event != Event::object_start && event != Event::array_start && event != Event::value)
            return true;
        return ++entries <= maxEntries;
    };
    Json doc = Json::parse(body.begin(), body.end(), keepEntry, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        answer.error = "the answer is not JSON";
        return answer;
    }
    if (!doc.is_object()) {
        answer.error = "the answer is not a JSON object";
        return answer;
    }
    auto rank = doc.find("nowUserRank");
    if (rank == doc.end()) {
        answer.error = "the answer has no nowUserRank";
        return answer;
    }
    switch (kind) {
        case RankAnswerKind::Scores: {
            auto n = wholeNumber(*rank);
            if (!n || *n == std::numeric_limits<int64_t>::max()) {
                answer.error = "nowUserRank is not a whole number: " + shown(*rank);
                return answer;
            }
            answer.extras.rank = *n + 1;
            break;
        }
        case RankAnswerKind::List: {
            auto text = asText(*rank);
            if (!text) {
                answer.error = "nowUserRank is neither a number nor a text: " + shown(*rank);
                return answer;
            }
            auto list = doc.find("dataList");
            if (list == doc.end() || !list->is_array()) {
                answer.error =
                    list == doc.end() ? "the answer has no dataList" : "dataList is not a list";
                return answer;
            }
            answer.listEntries = entries;
            answer.extras.rankText = rankText(*text);
            answer.extras.dataList = std::move(*list);
            break;
        }
        case RankAnswerKind::UserRank:
            answer.extras.nowUserRank = std::move(*rank);
            break;
    }
    answer.ok = true;
    return answer;
}

}  // namespace orvendel
