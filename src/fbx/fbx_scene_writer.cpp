#include "fbx/fbx_exporter.h"

namespace tarvox::fbx {

bool WriteFbxScene(const FbxScene&, const FbxIOSettings*, const FbxWriteOptions&, std::vector<unsigned char>&,
                   std::string& error) {
    error = "The binary writer is not built yet.";
    return false;
}

}  // namespace tarvox::fbx
