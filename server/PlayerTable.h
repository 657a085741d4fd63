// Finds a tag's players by identifier in one flat array: open addressing with linear probing,
// each slot the key's hash and a pointer to the player, which keeps a copy of a short key in
// itself. A look-up reads one slot (its neighbours share the cache line) and the player it
// wants, rather than a bucket, a chain of nodes and the key's own buffer. The players live
// elsewhere (their addresses stay); the table only points at them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace rankserver {

// `Player` gives its identifier through `key()`.
template <class Player>
class PlayerTable {
public:
    Player* find(std::string_view key) const {
        if (slots_.empty()) return nullptr;
        const std::uint64_t h = hashOf(key);
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.hash == 0) return nullptr;
            if (s.hash == h && s.player->key() == key) return s.player;
        }
    }

    // `player` must not be in the table yet.
    void insert(Player* player) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        place(Slot{hashOf(player->key()), player});
        ++size_;
    }

    void erase(std::string_view key) {
        if (slots_.empty()) return;
        const std::uint64_t h = hashOf(key);
        std::size_t i = h & mask();
        for (;; i = (i + 1) & mask()) {
            if (slots_[i].hash == 0) return;
            if (slots_[i].hash == h && slots_[i].player->key() == key) break;
        }
        // Moves back the slots after the hole that would no longer be found past it.
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask(); slots_[j].hash != 0; j = (j + 1) & mask()) {
            std::size_t home = slots_[j].hash & mask();
            // Whether `home` lies cyclically in (hole, j]: then the slot stays.
            bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!stays) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Slot{};
        --size_;
    }

    void clear() {
        slots_.clear();
        size_ = 0;
    }
    std::size_t size() const { return size_; }

private:
    struct Slot {
        std::uint64_t hash = 0;  // 0: empty
        Player* player = nullptr;
    };

    static std::uint64_t hashOf(std::string_view key) {
        std::uint64_t h = std::hash<std::string_view>()(key);
        return h == 0 ? 1 : h;
    }
    std::size_t mask() const { return slots_.size() - 1; }

    void place(const Slot& slot) {
        std::size_t i = slot.hash & mask();
        while (slots_[i].hash != 0) i = (i + 1) & mask();
        slots_[i] = slot;
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& s : old) {
            if (s.hash != 0) place(s);
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace rankserver
