#include "gamedata/paths.h"

#include <cstdint>

namespace tarvox {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::uint64_t NormalisedLength(const char* source) {
    std::uint64_t length = 0;
    bool pending = false;
    for (const char* p = source; *p != '\0'; ++p) {
        if (IsSeparator(*p)) {
            pending = true;
            continue;
        }
        length += pending ? 2 : 1;
        pending = false;
    }
    return length;
}

// Writing forwards is safe over the source itself: every byte written stands for at least one
// byte already read.
std::uint32_t WriteNormalised(const char* source, char* out) {
    std::uint32_t length = 0;
    bool pending = false;
    for (const char* p = source; *p != '\0'; ++p) {
        const char c = *p;
        if (IsSeparator(c)) {
            pending = true;
            continue;
        }
        if (pending) out[length++] = '\\';
        out[length++] = c;
        pending = false;
    }
    return length;
}

}  // namespace

bool NormalisePath(const char* source, CStringBufferA& destination) {
    if (source == nullptr) return false;
    const std::uint64_t length = NormalisedLength(source);
    if (length >= UINT32_MAX) return false;
    const auto storage = reinterpret_cast<std::uintptr_t>(destination.Text());
    const auto at = reinterpret_cast<std::uintptr_t>(source);
    const bool inPlace = destination.Capacity() != 0 && at >= storage && at < storage + destination.Capacity();
    if (length == 0) {
        destination.Clear(false);
        return true;
    }
    if (!inPlace && !destination.Reserve(static_cast<std::uint32_t>(length) + 1)) return false;
    // In place, the result is never longer than the text it comes from, so it already fits.
    destination.SetLength(WriteNormalised(source, destination.Data()));
    return true;
}

}  // namespace tarvox
