// One board's entries in rank order, as an order-statistic set: sorted blocks of a few hundred
// entries, a sorted array of each block's first entry (with their values apart, so that the
// search among blocks reads 8 bytes an entry and mostly stays in cache), and the number of
// entries before each block. A place costs two binary searches and one read, O(log n), over
// contiguous memory (few cache misses at a million entries, unlike a tree of one node per
// entry); the first N entries are read straight from the first blocks. A change moves at most
// one block's tail and the counts of the blocks after it.
#pragma once

#include "server/Clock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rankserver {

template <class Owner>
class RankBoard {
public:
    struct Entry {
        std::int64_t value;
        TimeMs at;
        std::int64_t seq;
        Owner* owner;
    };

    // Higher value first, then the earlier score, then the lower sequence number.
    static bool before(const Entry& a, const Entry& b) {
        if (a.value != b.value) return a.value > b.value;
        if (a.at != b.at) return a.at < b.at;
        return a.seq < b.seq;
    }

    std::size_t size() const { return size_; }

    void insert(const Entry& e) {
        if (blocks_.empty()) {
            blocks_.push_back({e});
            firsts_.push_back(e);
            firstValues_.push_back(e.value);
            rebuildSums();
            ++size_;
            return;
        }
        std::size_t b = blockOf(e);
        std::vector<Entry>& block = blocks_[b];
        auto at = lowerBound(block, e);
        block.insert(at, e);
        setFirst(b);
        add(b, 1);
        ++size_;
        if (block.size() > 2 * BLOCK) split(b);
    }

    // False when the entry was not there.
    bool erase(const Entry& e) {
        if (blocks_.empty()) return false;
        std::size_t b = blockOf(e);
        std::vector<Entry>& block = blocks_[b];
        auto at = lowerBound(block, e);
        if (at == block.end() || at->seq != e.seq || before(e, *at)) return false;
        block.erase(at);
        add(b, -1);
        --size_;
        if (block.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
            firsts_.erase(firsts_.begin() + static_cast<std::ptrdiff_t>(b));
            firstValues_.erase(firstValues_.begin() + static_cast<std::ptrdiff_t>(b));
            rebuildSums();
        } else {
            setFirst(b);
            if (block.size() < BLOCK / 4 && blocks_.size() > 1) merge(b);
        }
        return true;
    }

    // How many entries rank before `e` (its place from 0 when it is on the board).
    std::size_t rankOf(const Entry& e) const {
        if (blocks_.empty()) return 0;
        std::size_t b = blockOf(e);
        const std::vector<Entry>& block = blocks_[b];
        return prefix(b) + static_cast<std::size_t>(lowerBound(block, e) - block.begin());
    }

    // Calls `visit(entry)` for the first `count` entries in rank order.
    template <class Visit>
    void first(std::size_t count, Visit&& visit) const {
        for (const std::vector<Entry>& block : blocks_) {
            for (const Entry& e : block) {
                if (count == 0) return;
                --count;
                visit(e);
            }
        }
    }

    void clear() {
        blocks_.clear();
        firsts_.clear();
        firstValues_.clear();
        starts_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t BLOCK = 256;

    template <class Block>
    static auto lowerBound(Block& block, const Entry& e) {
        std::size_t lo = 0, hi = block.size();
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (before(block[mid], e)) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return block.begin() + static_cast<std::ptrdiff_t>(lo);
    }

    void setFirst(std::size_t b) {
        firsts_[b] = blocks_[b].front();
        firstValues_[b] = firsts_[b].value;
    }

    // The last block whose first entry does not rank after `e` (the first block when none).
    std::size_t blockOf(const Entry& e) const {
        std::size_t lo = 0, hi = firsts_.size();
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            // The value decides unless it is equal; only then is the whole entry read.
            const std::int64_t v = firstValues_[mid];
            if (v != e.value ? e.value > v : before(e, firsts_[mid])) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo == 0 ? 0 : lo - 1;
    }

    void split(std::size_t b) {
        std::vector<Entry>& block = blocks_[b];
        std::vector<Entry> tail(block.begin() + static_cast<std::ptrdiff_t>(BLOCK), block.end());
        block.resize(BLOCK);
        firsts_.insert(firsts_.begin() + static_cast<std::ptrdiff_t>(b + 1), tail.front());
        firstValues_.insert(firstValues_.begin() + static_cast<std::ptrdiff_t>(b + 1),
                            tail.front().value);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(tail));
        rebuildSums();
    }

    void merge(std::size_t b) {
        std::size_t left = b + 1 < blocks_.size() ? b : b - 1;
        std::vector<Entry>& into = blocks_[left];
        std::vector<Entry>& from = blocks_[left + 1];
        into.insert(into.end(), from.begin(), from.end());
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(left + 1));
        firsts_.erase(firsts_.begin() + static_cast<std::ptrdiff_t>(left + 1));
        firstValues_.erase(firstValues_.begin() + static_cast<std::ptrdiff_t>(left + 1));
        if (blocks_[left].size() > 2 * BLOCK) {
            split(left);
        } else {
            rebuildSums();
        }
    }

    // The entries before each block.
    void rebuildSums() {
        starts_.assign(blocks_.size(), 0);
        std::size_t total = 0;
        for (std::size_t k = 0; k < blocks_.size(); ++k) {
            starts_[k] = total;
            total += blocks_[k].size();
        }
    }
    void add(std::size_t b, int delta) {
        for (std::size_t k = b + 1; k < starts_.size(); ++k) {
            starts_[k] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts_[k]) + delta);
        }
    }
    // Entries in the blocks before `b`.
    std::size_t prefix(std::size_t b) const { return starts_[b]; }

    std::vector<std::vector<Entry>> blocks_;
    std::vector<Entry> firsts_;
    std::vector<std::int64_t> firstValues_;
    std::vector<std::size_t> starts_;
    std::size_t size_ = 0;
};

}  // namespace rankserver
