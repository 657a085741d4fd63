// The order-statistic set behind every board, against a sorted array: enough entries, ties and
// removals that blocks split and merge many times, and every place and the first entries
// checked along the way.
#include "server/RankBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Owner {};
using Board = rankserver::RankBoard<Owner>;
using Entry = Board::Entry;

TEST(RankBoardTest, PlacesAndFirstEntriesMatchASortedArrayThroughSplitsAndMerges) {
    std::mt19937 rng(31);
    Board board;
    std::vector<Entry> model;
    std::vector<Owner> owners(1);
    std::int64_t seq = 0;
    auto check = [&](const char* when) {
        ASSERT_EQ(board.size(), model.size()) << when;
        for (int k = 0; k < 200 && !model.empty(); ++k) {
            std::size_t i = rng() % model.size();
            ASSERT_EQ(board.rankOf(model[i]), i) << when << " entry " << i;
        }
        // An entry not on the board: the number of entries before it.
        Entry probe{static_cast<std::int64_t>(rng() % 50),
                    static_cast<rankserver::TimeMs>(rng() % 100), -1, owners.data()};
        auto at = std::lower_bound(model.begin(), model.end(), probe, Board::before);
        EXPECT_EQ(board.rankOf(probe), static_cast<std::size_t>(at - model.begin())) << when;
        std::vector<Entry> first;
        board.first(700, [&](const Entry& e) { first.push_back(e); });
        ASSERT_EQ(first.size(), std::min<std::size_t>(700, model.size())) << when;
        for (std::size_t i = 0; i < first.size(); ++i)
            ASSERT_EQ(first[i].seq, model[i].seq) << when;
    };
    auto insert = [&] {
        // Few values, many ties of value and of time: the tie rules decide most places.
        Entry e{static_cast<std::int64_t>(rng() % 50), static_cast<rankserver::TimeMs>(rng() % 100),
                ++seq, owners.data()};
        board.insert(e);
        model.insert(std::lower_bound(model.begin(), model.end(), e, Board::before), e);
    };
    auto erase = [&] {
        std::size_t i = rng() % model.size();
        ASSERT_TRUE(board.erase(model[i]));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (int i = 0; i < 20000; ++i) {
        insert();
        if (i % 2000 == 1999) check("growing");
    }
    // Mostly removals (blocks shrink and merge), then refilled.
    for (int i = 0; i < 19000; ++i) {
        if (rng() % 10 < 8) {
            erase();
        } else {
            insert();
        }
        if (i % 1900 == 1899) check("shrinking");
    }
    while (!model.empty()) erase();
    check("emptied");
    EXPECT_FALSE(board.erase(Entry{1, 1, 1, owners.data()}));
    for (int i = 0; i < 3000; ++i) insert();
    check("refilled");
}

}  // namespace
