// Rank lists as JSON, kept while the board they were built from stays the same. Each entry
// remembers the board's version when it was built and is reused only under that version, so a
// write to one tag leaves every other tag's lists in place. The cache holds at most a set number
// of bytes: the oldest entries go first, and a list larger than the whole bound is not kept.
#pragma once

#include "server/RankIndex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <tuple>

namespace rankserver {

class ListCache {
public:
    using Json = std::shared_ptr<const std::string>;

    // `maxBytes`: the bound on the lists' text and their keys together.
    explicit ListCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

    // The list of `count` entries of the board, when one was kept under `version`.
    Json find(Board board, const std::string& appTag, std::size_t count, std::uint64_t version);
    // Keeps `json` as that list under `version`, in place of an older one.
    void put(Board board, const std::string& appTag, std::size_t count, std::uint64_t version,
             Json json);

    // What the kept entries take, as counted against the bound.
    std::size_t bytes() const;
    std::size_t entries() const;
    std::uint64_t hits() const { return hits_.load(); }
    std::uint64_t misses() const { return misses_.load(); }

private:
    using Key = std::tuple<Board, std::string, std::size_t>;
    struct Entry {
        std::uint64_t version;
        Json json;
        std::size_t bytes;
        std::list<const Key*>::iterator age;
    };
    static std::size_t cost(const Key& key, const std::string& json);
    void dropLocked(std::map<Key, Entry>::iterator it);

    const std::size_t maxBytes_;
    mutable std::shared_mutex mutex_;
    std::map<Key, Entry> entries_;
    // Keys oldest first (by when they were put), for eviction.
    std::list<const Key*> ages_;
    std::size_t bytes_ = 0;
    std::atomic<std::uint64_t> hits_{0};
    std::atomic<std::uint64_t> misses_{0};
};

}  // namespace rankserver
