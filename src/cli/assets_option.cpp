/*
 * Turns --assets or --title into a folder of packs and opens it. UsageError and Failure print
 * their message and return the exit code, so a caller only hands on whatever is not kExitOk.
 */
#include "cli/assets_option.h"

#include <filesystem>
#include <system_error>

#include "cli/title_load.h"
#include "gamedata/gamedata.h"
#include "platform/platform.h"

namespace tarvox::cli {

int ResolveAssetsFolder(const Arguments& args, std::string& folder) {
    const bool byFolder = args.Has("assets");
    const bool byTitle = args.Has("title");
    if (byFolder && byTitle) return UsageError("give either --assets DIR or --title NAME, not both");
    if (!byFolder && !byTitle) return UsageError("the title's data is missing: give --assets DIR or --title NAME");
    if (byFolder) {
        folder = args.Value("assets");
        // Has is also true for "--assets=", so the empty value is caught here.
        if (folder.empty()) return UsageError("--assets needs a folder");
        return kExitOk;
    }
    std::string error;
    // --data-dir is read on this path alone; beside --assets it changes nothing.
    if (!FindTitleAssets(args.Value("title"), args.Values("data-dir"), folder, error)) return Failure(error);
    return kExitOk;
}

bool FindTitleAssets(const std::string& title, const std::vector<std::string>& dataFolders, std::string& folder,
                     std::string& error) {
    TitleDiscovery discovery;
    int index = -1;
    // index starts at -1, which is no position, so installFolders may be read only after the
    // search has succeeded.
    if (!FindInstalledTitle(title, dataFolders, discovery, index, error)) return false;
    CStringBufferA assets;
    assets.Format("%s\\Resources\\Assets", discovery.installFolders[index].Text());
    // The folder is handed on as the user would type it.
    folder = ToSystemPath(assets.Text());
    return true;
}

int OpenTitleAssets(const Arguments& args, AssetStore& store) {
    std::string folder;
    if (const int code = ResolveAssetsFolder(args, folder); code != kExitOk) return code;
    std::error_code ec;
    // With an error_code a failing query gives false instead of throwing, and is reported like a
    // missing folder.
    if (!std::filesystem::is_directory(folder, ec)) return Failure(folder + ": no such folder");
    if (!store.OpenPacks(folder.c_str()))
        return Failure("cannot open the packs in " + folder + ": " + store.OpenFailure());
    // OpenPacks can succeed without having opened a pack, so the count is tested on its own.
    if (store.PackCount() == 0) return Failure(folder + ": no packs (assets_000.pack is missing)");
    return kExitOk;
}

}  // namespace tarvox::cli
