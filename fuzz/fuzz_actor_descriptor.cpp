// The actor runtime descriptor (".adr"), parsed twice into one record: aliases append.
#include "descriptors/descriptors.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    using namespace tarvox;
    const ByteBuffer buffer = fuzz::BufferOf(data, size);
    ActorRuntime record;
    if (fuzz::Succeeded(ParseActorRuntime(record, buffer), size))
        (void)fuzz::Succeeded(ParseActorRuntime(record, buffer), size);
    return 0;
}
