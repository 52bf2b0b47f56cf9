// The demo title: an installed title with a discovery tree, several packs and real-looking
// content (see demo_content.h).
#pragma once

#include <string>

namespace tarvox::titlegen {

// Writes the demo install under `outdir`: outdir/userdata (point XDG_DATA_HOME here),
// outdir/install/<title>/Resources/Assets with the packs, and outdir/assets leading to them.
bool WriteDemoTitle(const std::string& outdir, std::string& error);

}  // namespace tarvox::titlegen
