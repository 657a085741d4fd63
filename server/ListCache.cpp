/*
 * Serves finished JSON lists from a map guarded by a shared mutex. A look-up holds the lock shared
 * and bumps the atomic hit or miss count; a put holds it alone, drops the entry it replaces and
 * then evicts from the front of the age list. The map, the age list and the byte total change
 * together under that lock.
 */
#include "server/ListCache.h"

#include <mutex>

namespace rankserver {

std::size_t ListCache::cost(const Key& key, const std::string& json) {
    // The text and the key, plus what a map node and a list node take besides.
    constexpr std::size_t NODE_OVERHEAD = 160;
    return json.size() + std::get<1>(key).size() + NODE_OVERHEAD;
}

ListCache::Json ListCache::find(Board board, const std::string& appTag, std::size_t count,
                                std::uint64_t version) {
    {
        std::shared_lock lock(mutex_);
        auto it = entries_.find(Key{board, appTag, count});
        if (it != entries_.end() && it->second.version == version) {
            ++hits_;
            return it->second.json;
        }
    }
    ++misses_;
    return nullptr;
}

void ListCache::put(Board board, const std::string& appTag, std::size_t count,
                    std::uint64_t version, Json json) {
    Key key{board, appTag, count};
    std::size_t bytes = cost(key, *json);
    std::unique_lock lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // A list built under an older version than the one kept must not replace it.
        if (it->second.version > version) return;
        dropLocked(it);
    }
    if (bytes > maxBytes_) return;
    // With a bound of 1000, 900 bytes held and 300 coming, the oldest go until at most 700 remain.
    while (bytes_ + bytes > maxBytes_ && !ages_.empty()) {
        dropLocked(entries_.find(*ages_.front()));
    }
    auto [at, inserted] =
        entries_.emplace(std::move(key), Entry{version, std::move(json), bytes, {}});
    (void)inserted;
    at->second.age = ages_.insert(ages_.end(), &at->first);
    bytes_ += bytes;
}

void ListCache::dropLocked(std::map<Key, Entry>::iterator it) {
    // The entry goes last: it holds the size and the age iterator used here, and its key is what
    // the age list points at.
    bytes_ -= it->second.bytes;
    ages_.erase(it->second.age);
    entries_.erase(it);
}

std::size_t ListCache::bytes() const {
    std::shared_lock lock(mutex_);
    return bytes_;
}

std::size_t ListCache::entries() const {
    std::shared_lock lock(mutex_);
    return entries_.size();
}

}  // namespace rankserver
