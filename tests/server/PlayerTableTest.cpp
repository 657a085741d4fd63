// The flat table that finds a tag's players, against a std::map: many inserts and removals in
// a random order, so that runs of occupied slots form, wrap around the end and are closed up
// again by removals, with every key present and absent looked up along the way.
#include "server/PlayerTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

struct Item {
    std::string id;
    std::string_view key() const { return id; }
};

TEST(PlayerTableTest, FindsEveryKeyThroughInsertsAndRemovals) {
    std::mt19937 rng(5);
    rankserver::PlayerTable<Item> table;
    std::map<std::string, std::unique_ptr<Item>> model;
    auto check = [&](const char* when) {
        ASSERT_EQ(table.size(), model.size()) << when;
        for (const auto& [key, item] : model)
            ASSERT_EQ(table.find(key), item.get()) << when << " " << key;
        for (int i = 0; i < 300; ++i) {
            std::string absent = "absent" + std::to_string(i);
            ASSERT_EQ(table.find(absent), nullptr) << when;
        }
    };
    EXPECT_EQ(table.find("none"), nullptr);
    table.erase("none");
    for (int round = 0; round < 6; ++round) {
        // Grow by some hundreds, then take most of them out again, in random order.
        for (int i = 0; i < 700; ++i) {
            std::string key = "86" + std::to_string(rng() % 5000);
            if (model.count(key)) continue;
            auto item = std::make_unique<Item>(Item{key});
            table.insert(item.get());
            model[key] = std::move(item);
        }
        check("after inserts");
        for (int i = 0; i < 500 && !model.empty(); ++i) {
            auto it = model.begin();
            std::advance(it, static_cast<long>(rng() % model.size()));
            table.erase(it->first);
            model.erase(it);
        }
        check("after removals");
    }
    while (!model.empty()) {
        table.erase(model.begin()->first);
        model.erase(model.begin());
    }
    check("emptied");
}

}  // namespace
