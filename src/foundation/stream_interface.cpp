/*
 * Shared answers for simple read-only streams: one function hands out interface pointers with a
 * counted reference, the other fills in a Stat record.
 */
#include <cstring>

#include "foundation/stream.h"

namespace tarvox {

HRESULT QueryStreamInterface(IStream* stream, const Guid& iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IStream || iid == IID_IUnknown) {
        *object = stream;
        stream->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT StatReadOnlyStream(StatStg* statistics, std::uint64_t size) {
    if (statistics == nullptr) return E_POINTER;
    // Zeroing first leaves the name null and the times empty.
    std::memset(statistics, 0, sizeof(*statistics));
    statistics->type = STGTY_STREAM;
    statistics->size = size;
    statistics->mode = STGM_READ;
    return S_OK;
}

}  // namespace tarvox
