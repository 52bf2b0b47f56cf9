/*
 * Passes the request to WriteDemoInstall and returns its result and error unchanged.
 */
#include "titlegen/demo_title.h"

#include "titlegen/demo_content.h"

namespace tarvox::titlegen {

bool WriteDemoTitle(const std::string& outdir, std::string& error) { return WriteDemoInstall(outdir, error); }

}  // namespace tarvox::titlegen
