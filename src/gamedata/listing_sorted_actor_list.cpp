/*
 * Keeps the lines of an actor list and puts off sorting them: adding a line only marks the list
 * unsorted, and Lines sorts before it returns, while a presorted batch taken into an empty list
 * needs no sort.
 */
#include <algorithm>
#include <new>

#include "gamedata/ascii_case.h"
#include "gamedata/listing.h"

namespace tarvox {

bool ActorNameLess(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(FoldAsciiCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldAsciiCase(b[i]));
        if (x != y) return x < y;
    }
    // With equal bytes up to the shorter length, the shorter name comes first: "elf" before
    // "ELF2".
    return a.size() < b.size();
}

bool SortedActorList::AddLine(const char* name, const PackEntry* entry) {
    if (!name || lines_.size() >= maxLines_) return false;
    try {
        lines_.push_back({name, entry});
    } catch (const std::bad_alloc&) {
        return false;
    }
    sorted_ = false;
    return true;
}

bool SortedActorList::TakeSortedLines(std::vector<ActorLine>& lines) {
    if (!lines_.empty() || lines.size() > maxLines_) return false;
    // The caller's vector is left with the empty contents, and no line is copied.
    lines_.swap(lines);
    sorted_ = true;
    return true;
}

void SortedActorList::Clear() {
    lines_.clear();
    sorted_ = true;
}

const std::vector<ActorLine>& SortedActorList::Lines() const {
    if (!sorted_) {
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const ActorLine& a, const ActorLine& b) { return ActorNameLess(a.name, b.name); });
        sorted_ = true;
    }
    return lines_;
}

}  // namespace tarvox
