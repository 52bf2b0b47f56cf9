/*
 * Answers element size queries by forwarding the type to ElementTypeSize.
 */
#include "formats/vertex_decode.h"

namespace tarvox {

std::uint32_t ElementSize(std::uint32_t type) { return ElementTypeSize(type); }

}  // namespace tarvox
