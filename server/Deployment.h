// The store and rank index that the options name, opened as the server and its operator tools
// both use them.
#pragma once

#include "server/RankIndex.h"
#include "server/ServerOptions.h"
#include "server/Store.h"

#include <memory>

namespace rankserver {

struct Deployment {
    std::unique_ptr<Store> store;
    // The store's own tables as ranks, when it has them (PostgreSQL).
    TableRanks* tables = nullptr;
    std::unique_ptr<RankIndex> index;

    // Opens the store (creating the SQLite data folder when missing) and makes the index.
    // Throws StoreError when the store cannot be opened.
    static Deployment open(const ServerOptions& options);
};

}  // namespace rankserver
