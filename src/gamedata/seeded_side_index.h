// The side index of TStringHashMap: entry indexes under a 64-bit seeded hash of their keys, in
// one open-addressed table (linear probing, at most half full). A key may stand several times,
// for different indexes.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

namespace tarvox {

class SeededSideIndex {
  public:
    bool Empty() const { return used_ == 0; }
    void Clear() {
        slots_.clear();
        used_ = 0;
    }

    // False when memory for growing runs out (the index is then unchanged).
    bool Add(std::uint64_t key, std::uint32_t index) {
        if ((used_ + 1) * 2 > slots_.size() && !Grow()) return false;
        Place(slots_, key, index);
        ++used_;
        return true;
    }

    // Calls visit(index) for every index under the key.
    template <class Visit>
    void ForEach(std::uint64_t key, Visit&& visit) const {
        if (slots_.empty()) return;
        for (std::size_t at = Home(slots_, key); slots_[at].full; at = Next(slots_, at))
            if (slots_[at].key == key) visit(slots_[at].index);
    }

    void Renumber(std::uint64_t key, std::uint32_t from, std::uint32_t to) {
        const std::size_t at = Locate(key, from);
        if (at < slots_.size()) slots_[at].index = to;
    }

    void Remove(std::uint64_t key, std::uint32_t index) {
        std::size_t hole = Locate(key, index);
        if (hole >= slots_.size()) return;
        slots_[hole].full = false;
        --used_;
        // Moves back what a probe would no longer reach past the hole.
        for (std::size_t at = Next(slots_, hole); slots_[at].full; at = Next(slots_, at)) {
            const std::size_t home = Home(slots_, slots_[at].key);
            const bool reachable = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
            if (reachable) continue;
            slots_[hole] = slots_[at];
            slots_[at].full = false;
            hole = at;
        }
    }

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t index = 0;
        bool full = false;
    };

    static std::size_t Home(const std::vector<Slot>& table, std::uint64_t key) {
        return static_cast<std::size_t>(key) & (table.size() - 1);
    }
    static std::size_t Next(const std::vector<Slot>& table, std::size_t at) { return (at + 1) & (table.size() - 1); }

    static void Place(std::vector<Slot>& table, std::uint64_t key, std::uint32_t index) {
        std::size_t at = Home(table, key);
        while (table[at].full) at = Next(table, at);
        table[at] = Slot{key, index, true};
    }

    std::size_t Locate(std::uint64_t key, std::uint32_t index) const {
        if (slots_.empty()) return slots_.size();
        for (std::size_t at = Home(slots_, key); slots_[at].full; at = Next(slots_, at))
            if (slots_[at].key == key && slots_[at].index == index) return at;
        return slots_.size();
    }

    bool Grow() {
        try {
            std::vector<Slot> table(slots_.empty() ? 64 : slots_.size() * 2);
            for (const Slot& slot : slots_)
                if (slot.full) Place(table, slot.key, slot.index);
            slots_.swap(table);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace tarvox
