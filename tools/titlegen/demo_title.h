// The demo title: a small pack set that shows what the tool reads.
#pragma once

#include <string>

namespace tarvox::titlegen {

// Writes the demo title's packs into outdir/assets/ (created when missing).
bool WriteDemoTitle(const std::string& outdir, std::string& error);

}  // namespace tarvox::titlegen
