#include "orvendel/rank/RankAnswer.h"

#include <gtest/gtest.h>

using namespace orvendel;

namespace {

// With c characters, the first c - 1 bytes are kept. "12名" has 3 characters and keeps 2 bytes,
// "12"; "第1名" also keeps 2, which are only part of its first character. Empty text stays empty.
// The value with a zero byte is given its length, since a plain literal would end at that byte.
TEST(RankTextTest, DropsTheLastCharacterAndNeverRunsPastTheText) {
    struct Case {
        std::string value, text;
    } cases[] = {
        {"12名", "12"},  // digits and a three-byte character
        {"7位", "7"},
        {"345\xF0\x9F\x8F\x86", "345"},  // a four-byte character
        {"12", "1"},                     // only characters are counted, not what they are
        {"名", ""},                      // one character gives the empty text
        {"x", ""},
        {"", ""},
        {"第1名", "\xE7\xAC"},  // c - 1 bytes, not c - 1 characters: it may cut a character
        // Not UTF-8: each stray byte counts as one character.
        {"12\xE5\xB0", "12\xE5"},
        {"\xFF", ""},
        {std::string("9\0", 2), "9"},
    };
    for (const auto& c : cases) EXPECT_EQ(rankText(c.value), c.text) << c.value;
}

// List needs both fields, and its rank may be a number or a text. UserRank accepts even null.
// Scores wants a whole number, also when spelled as text: "-3" passes, but a leading space, an
// empty text or a number as large as 18446744073709551615 does not.
TEST(RankAnswerTest, TakesWhatEachKindNeedsAndSaysWhyNot) {
    struct Case {
        std::string body;
        RankAnswerKind kind;
        std::string error;  // empty: ok
    } cases[] = {
        {R"({"nowUserRank":"5名","dataList":[]})", RankAnswerKind::List, ""},
        {R"({"nowUserRank":12,"dataList":[{"index":1}]})", RankAnswerKind::List, ""},
        {R"({"nowUserRank":"5名"})", RankAnswerKind::List, "the answer has no dataList"},
        {R"({"nowUserRank":"5名","dataList":{}})", RankAnswerKind::List, "dataList is not a list"},
        {R"({"nowUserRank":null,"dataList":[]})", RankAnswerKind::List,
         "nowUserRank is neither a number nor a text: null"},
        {R"({"dataList":[]})", RankAnswerKind::List, "the answer has no nowUserRank"},
        {R"([1,2])", RankAnswerKind::List, "the answer is not a JSON object"},
        {"", RankAnswerKind::UserRank, "the answer is not JSON"},
        {"{\"nowUserRank\":\"\xFF\"}", RankAnswerKind::UserRank, "the answer is not JSON"},
        {R"({"nowUserRank":null})", RankAnswerKind::UserRank, ""},
        {R"({"nowUserRank":"-3"})", RankAnswerKind::Scores, ""},
        {R"({"nowUserRank":" 3"})", RankAnswerKind::Scores,
         "nowUserRank is not a whole number: \" 3\""},
        {R"({"nowUserRank":""})", RankAnswerKind::Scores,
         "nowUserRank is not a whole number: \"\""},
        {R"({"nowUserRank":1e300})", RankAnswerKind::Scores,
         "nowUserRank is not a whole number: 1e+300"},
        {R"({"nowUserRank":18446744073709551615})", RankAnswerKind::Scores,
         "nowUserRank is not a whole number: 18446744073709551615"},
    };
    for (const auto& c : cases) {
        RankAnswer a = parseRankAnswer(c.body, c.kind);
        // The expected error doubles as the expected outcome: an empty one means the body must be
        // accepted.
        EXPECT_EQ(a.ok, c.error.empty()) << c.body;
        EXPECT_EQ(a.error, c.error) << c.body;
    }
}

TEST(RankAnswerTest, AListsRankTextIsTakenFromTheNumbersSpellingToo) {
    RankAnswer a = parseRankAnswer(R"({"nowUserRank":12,"dataList":[{"index":1,"value":3}]})",
                                   RankAnswerKind::List);
    ASSERT_TRUE(a.ok);
    // The number 12 is spelled "12" and then loses its last character like any rank text, while
    // the UserRank kind below keeps 12 whole.
    EXPECT_EQ(a.extras.rankText, "1");
    EXPECT_EQ(a.extras.dataList.dump(), R"([{"index":1,"value":3}])");
    RankAnswer user = parseRankAnswer(R"({"nowUserRank":12})", RankAnswerKind::UserRank);
    EXPECT_EQ(user.extras.nowUserRank, 12);
}

TEST(RankAnswerTest, ALongBadValueIsCutInItsErrorAtACharacterBoundary) {
    // Parentheses matter here: they make 59 copies of the letter, where braces would make a string
    // of two characters.
    std::string value(59, 'a');
    RankAnswer a =
        parseRankAnswer(R"({"nowUserRank":")" + value + R"(名名"})", RankAnswerKind::Scores);
    // In quotes the value takes 1 + 59 + 3 + 3 + 1 = 67 bytes. The error keeps the first 60, so
    // neither 名 is split and the closing quote is gone.
    EXPECT_EQ(a.error, "nowUserRank is not a whole number: \"" + value + "...");
}

}  // namespace

namespace {

std::string nested(size_t levels, const std::string& inside) {
    return std::string(levels, '[') + inside + std::string(levels, ']');
}

// Deep answers are refused before they are built, whatever field holds the depth and for every
// kind; brackets inside texts are not nesting.
TEST(RankAnswerTest, AnswersNestedDeeperThanTheBoundAreRefusedUnread) {
    const std::string tooDeep = "the answer nests deeper than 32 levels";
    struct Case {
        std::string body;
        std::string error;  // empty: ok
    } cases[] = {
        // The answer object is the first level: 31 more reach the bound exactly.
        {R"({"nowUserRank":)" + nested(31, "1") + "}", ""},
        {R"({"nowUserRank":)" + nested(32, "1") + "}", tooDeep},
        {R"({"nowUserRank":)" + nested(100000, "") + "}", tooDeep},
        {R"({"nowUserRank":1,"dataList":[)" + nested(60000, R"({"a":1})") + "]}", tooDeep},
        // Unbalanced or not JSON at all: still refused by depth, never parsed.
        {std::string(200000, '{'), tooDeep},
        // Brackets and escaped quotes inside a text do not nest.
        {R"({"nowUserRank":")" + std::string(100000, '[') + R"(\"[["})", ""},
    };
    for (const auto& c : cases) {
        RankAnswer a = parseRankAnswer(c.body, RankAnswerKind::UserRank);
        EXPECT_EQ(a.error, c.error) << c.body.substr(0, 40);
        EXPECT_EQ(a.ok, c.error.empty());
    }
    // The score answer prints a bad value in its error: a deep one never gets that far.
    RankAnswer scores =
        parseRankAnswer(R"({"nowUserRank":)" + nested(100000, "") + "}", RankAnswerKind::Scores);
    EXPECT_EQ(scores.error, tooDeep);
}

TEST(RankAnswerTest, ABadValueIsNamedWithoutPrintingItWhole) {
    std::string longList = "[";
    for (int i = 0; i < 100000; ++i) longList += "1,";
    longList += "1]";
    struct Case {
        std::string rank, error;
    } cases[] = {
        {longList, "nowUserRank is not a whole number: a list of 100001 values"},
        {R"({"a":[1],"b":2})", "nowUserRank is not a whole number: an object of 2 fields"},
        {"\"" + std::string(1000000, 'x') + "\"",
         "nowUserRank is not a whole number: \"" + std::string(60, 'x') + "..."},
        {R"("a\u0000b")", "nowUserRank is not a whole number: \"a\\u0000b\""},
    };
    for (const auto& c : cases) {
        RankAnswer a = parseRankAnswer(R"({"nowUserRank":)" + c.rank + "}", RankAnswerKind::Scores);
        EXPECT_EQ(a.error, c.error) << c.rank.substr(0, 40);
    }
}

}  // namespace

namespace {

// Entries past the bound are counted but never kept, whatever they are; other lists of the
// answer are not entries.
TEST(RankAnswerTest, AListKeepsTheFirstEntriesUpToTheBoundAndCountsThemAll) {
    struct Case {
        std::string list;
        size_t max;
        std::string kept;
        size_t counted;
    } cases[] = {
        {R"([{"index":1},{"index":2},{"index":3}])", 2, R"([{"index":1},{"index":2}])", 3},
        {R"([1,[2,[3]],{"a":[4]},"x",null])", 3, R"([1,[2,[3]],{"a":[4]}])", 5},
        {R"([1,2])", 2, "[1,2]", 2},
        {"[]", 0, "[]", 0},
        {"[{}]", 0, "[]", 1},
    };
    for (const auto& c : cases) {
        const std::string body =
            R"({"other":[9,9,9],"nowUserRank":"1名","dataList":)" + c.list + R"(,"more":[7]})";
        RankAnswer a = parseRankAnswer(body, RankAnswerKind::List, c.max);
        ASSERT_TRUE(a.ok) << a.error;
        EXPECT_EQ(a.extras.dataList.dump(), c.kept) << c.list;
        EXPECT_EQ(a.listEntries, c.counted) << c.list;
    }
}

}  // namespace
