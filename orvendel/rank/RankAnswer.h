// Reading the rank service's answers: the JSON body of a status-200 answer turned into the
// values the callbacks receive. Pure functions over the body's bytes, so that they can be
// driven directly (tests, fuzzing): they never throw and never read past the text.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace orvendel {

// The values a "success" callback receives besides target and status; which of them are
// filled depends on the operation (see GameNet.h).
struct RankExtras {
    int64_t rank = 0;  // braskSetScores: nowUserRank as a number, plus 1
    std::string
        rankText;  // getSevenDayRank, getRank: nowUserRank's text without its last character
    nlohmann::json dataList;     // getSevenDayRank, getRank: the entries, an array, unchanged
    nlohmann::json nowUserRank;  // getUserRank: the value as received (number or text)
};

// Which fields an answer must carry.
enum class RankAnswerKind {
    Scores,    // nowUserRank, a whole number or its decimal text
    List,      // nowUserRank (number or text) and dataList (an array)
    UserRank,  // nowUserRank, any value
};

struct RankAnswer {
    bool ok = false;
    std::string error;  // why not, in a few words, when !ok
    RankExtras extras;
    // A list answer: how many entries its dataList held, those left out (see maxEntries)
    // included.
    size_t listEntries = 0;
};

// The deepest nesting of lists and objects an answer may have: the service's answers nest
// three levels (the answer, its dataList, an entry), and a deeper one is refused unread.
inline constexpr size_t kMaxNesting = 32;

// Decodes `body` as JSON and takes out what `kind` needs. A body that is not JSON, is not an
// object, nests deeper than kMaxNesting, or lacks (or mistypes) a needed field gives !ok
// with the reason.
// A list answer keeps the first `maxEntries` entries of dataList and leaves out the rest while
// it is read.
RankAnswer parseRankAnswer(std::string_view body, RankAnswerKind kind,
                           size_t maxEntries = std::numeric_limits<size_t>::max());

// The rank text rule: count the UTF-8 characters c of `value` and keep its first c - 1 bytes
// ("12名" gives "12"; one character gives ""). A byte that does not belong to a well-formed
// character counts as one character, so the result never runs past the text.
std::string rankText(std::string_view value);

}  // namespace orvendel
