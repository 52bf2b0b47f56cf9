#include "gamedata/discovery.h"

#include "gamedata/paths.h"
#include "platform/platform.h"

namespace tarvox {

namespace {

bool FormMakerFolder(CStringBufferA& folder, const char* knownFolder, const char* maker) {
    if (folder.Format("%s\\%s\\", knownFolder, maker) <= 0) return false;
    return NormalisePath(folder.Text(), folder);
}

// The digest under the second maker folder wins; the first maker folder's is the fallback.
bool ReadDigest(const TitleDiscovery& discovery, const char* title, CStringBufferA& path, CStringBufferA& content) {
    path.Format("%s\\Digests\\%s.loc", discovery.secondMakerFolder.Text(), title);
    if (ReadWholeFile(path.Text(), content)) return true;
    path.Format("%s\\Digests\\%s.loc", discovery.firstMakerFolder.Text(), title);
    return ReadWholeFile(path.Text(), content);
}

}  // namespace

bool ReadWholeFile(const char* path, CStringBufferA& text) {
    text.Clear(false);
    File file;
    if (!path || !file.OpenForRead(path)) return false;
    std::uint64_t size = 0;
    if (!file.Size(&size) || size >= 0xFFFFFFFFull) return false;
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    if (!text.Reserve(length + 1)) return false;
    std::size_t read = 0;
    if (!file.ReadAt(0, text.Data(), length, &read) || read != length) {
        text.Clear(false);
        return false;
    }
    text.SetLength(length);
    return true;
}

bool DiscoverTitles(const char* knownFolder, TitleDiscovery& discovery, ITitleBox* titleBox, const LogLineSink& log) {
    discovery.titleToLoad = -1;
    if (!knownFolder || !*knownFolder) return false;
    if (!FormMakerFolder(discovery.firstMakerFolder, knownFolder, "Keldor") ||
        !FormMakerFolder(discovery.secondMakerFolder, knownFolder, "Brannoch"))
        return false;
    if (!titleBox) return true;

    CStringBufferA path, content, line;
    int firstFound = -1;
    for (int i = 0; GameTitleTable[i]; ++i) {
        const char* title = GameTitleTable[i];
        if (!ReadDigest(discovery, title, path, content)) continue;
        CStringBufferA& folder = discovery.installFolders[i];
        NormalisePath(content.Text(), folder);
        line.Format("Found game \"%s\" at %s", title, folder.Text());
        if (log) log(line.Text());
        // A box out of space ends discovery at once, and no title is loaded.
        if (!titleBox->AddTitle(title, i)) return true;
        if (firstFound < 0) firstFound = i;
    }
    discovery.titleToLoad = firstFound;
    return true;
}

bool DiscoverInstalledTitles(TitleDiscovery& discovery, ITitleBox* titleBox, const LogLineSink& log) {
    const std::string known = UserDataFolder();
    return DiscoverTitles(known.c_str(), discovery, titleBox, log);
}

}  // namespace tarvox
