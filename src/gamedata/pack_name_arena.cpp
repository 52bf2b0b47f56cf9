/*
 * Takes over whole name blocks without copying their characters.
 */
#include "gamedata/pack_name_arena.h"

#include <new>
#include <utility>

namespace tarvox {

bool PackNameArena::Adopt(std::vector<char>&& block) {
    try {
        // Growing blocks_ moves the inner vectors, so pointers into their texts hold.
        blocks_.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace tarvox
