/*
 * Finds the installed titles by reading a digest file for each and taking its content as the
 * install folder. DiscoverTitles and DiscoverInstalledTitles both build a list of search folders
 * and hand it to DiscoverTitlesIn, which turns it into digest roots, tries each title against them
 * in order and enters a hit in the discovery, the log and the title box. titleToLoad stays -1
 * until the whole title table has been gone through.
 */
#include "gamedata/discovery.h"

#include "gamedata/paths.h"
#include "gamedata/windows_path_map.h"
#include "platform/platform.h"

namespace tarvox {

namespace {

// The makers in the order their folders are read: the second maker folder wins.
const char* const kMakers[] = {"Brannoch", "Keldor"};

bool FormMakerFolder(CStringBufferA& folder, const char* knownFolder, const char* maker) {
    if (folder.Format("%s\\%s\\", knownFolder, maker) <= 0) return false;
    return NormalisePath(folder.Text(), folder);
}

// A folder the maker folders sit in, and the search folder it belongs to.
struct DigestRoot {
    // Points into the folder list given to DigestRoots, so the roots must not outlive that list.
    const SearchFolder* source;
    std::string knownFolder;
};

// The per-user data folders of a prefix, as Windows names them, in user name order.
void AddPrefixRoots(const SearchFolder& prefix, std::vector<DigestRoot>& roots) {
    const std::string users = ResolveNoCase(prefix.path, "drive_c\\users");
    for (const std::string& user : ListFolder(users.c_str())) {
        const std::string lowIntegrity = ResolveNoCase(users + "\\" + user, "AppData\\LocalLow");
        // A user without this folder adds no root; the others share the prefix as their source, so
        // the log names the prefix for a hit under any of them.
        if (IsFolder(lowIntegrity)) roots.push_back({&prefix, lowIntegrity});
    }
}

// Keeps the search order, with a prefix expanded in place: a plain folder followed by a prefix
// with two such users gives three roots, the plain folder first.
std::vector<DigestRoot> DigestRoots(const std::vector<SearchFolder>& folders) {
    std::vector<DigestRoot> roots;
    for (const SearchFolder& folder : folders) {
        if (folder.IsPrefix())
            AddPrefixRoots(folder, roots);
        else
            roots.push_back({&folder, folder.path});
    }
    return roots;
}

// Inside a prefix, names are found as Windows finds them, without regard to case.
bool ReadDigest(const DigestRoot& root, const char* title, CStringBufferA& path, CStringBufferA& content) {
    // After a miss, path holds the last name tried, so it names a digest only when this returns
    // true.
    for (const char* maker : kMakers) {
        if (root.source->IsPrefix()) {
            CStringBufferA relative;
            relative.Format("%s\\Digests\\%s.loc", maker, title);
            path.Assign(ResolveNoCase(root.knownFolder, relative.Text()).c_str());
        } else {
            CStringBufferA makerFolder;
            FormMakerFolder(makerFolder, root.knownFolder.c_str(), maker);
            path.Format("%s\\Digests\\%s.loc", makerFolder.Text(), title);
        }
        if (ReadWholeFile(path.Text(), content)) return true;
    }
    return false;
}

std::string Shown(const char* programPath) { return ToSystemPath(programPath); }

}  // namespace

bool ReadWholeFile(const char* path, CStringBufferA& text) {
    text.Clear(false);
    File file;
    if (!path || !file.OpenForRead(path)) return false;
    std::uint64_t size = 0;
    // The bound keeps length + 1 below from wrapping: a size of 0xFFFFFFFF would reserve 0 bytes.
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

bool DiscoverTitlesIn(const std::vector<SearchFolder>& folders, TitleDiscovery& discovery, ITitleBox* titleBox,
                      const LogLineSink& log) {
    discovery.titleToLoad = -1;
    if (folders.empty()) return false;
    // Only the first folder is looked at, and its maker folders are formed even without a title
    // box.
    if (folders.front().kind == SearchFolderKind::UserData) {
        const char* known = folders.front().path.c_str();
        if (!FormMakerFolder(discovery.firstMakerFolder, known, "Keldor") ||
            !FormMakerFolder(discovery.secondMakerFolder, known, "Brannoch"))
            return false;
    }
    if (!titleBox) return true;

    const std::vector<DigestRoot> roots = DigestRoots(folders);
    CStringBufferA path, content, line;
    int firstFound = -1;
    for (int i = 0; GameTitleTable[i]; ++i) {
        const char* title = GameTitleTable[i];
        const DigestRoot* root = nullptr;
        // Root order outranks maker order: a Keldor digest in the first root beats a Brannoch one
        // in the second.
        for (const DigestRoot& candidate : roots) {
            if (!ReadDigest(candidate, title, path, content)) continue;
            root = &candidate;
            break;
        }
        if (!root) continue;

        CStringBufferA& folder = discovery.installFolders[i];
        NormalisePath(content.Text(), folder);
        if (root->source->IsPrefix()) {
            std::string native, reason;
            if (!MapWindowsPath(root->source->path, folder.Text(), native, reason)) {
                line.Format("Left out game \"%s\": its digest %s names %s, which cannot be mapped to a folder (%s)",
                            title, Shown(path.Text()).c_str(), folder.Text(), reason.c_str());
                if (log) log(line.Text());
                // The search of the roots is already over, so a digest in a later root is not
                // tried; the emptied folder marks the title as not found.
                folder.Clear(false);
                continue;
            }
            folder.Assign(native.c_str());
        }
        discovery.foundIn[i] = *root->source;
        discovery.digestFiles[i] = path.Text();
        line.Format("Found game \"%s\" at %s (%s)", title, Shown(folder.Text()).c_str(),
                    DescribeSearchFolder(*root->source).c_str());
        if (log) log(line.Text());
        // A box out of space ends discovery at once, and no title is loaded.
        if (!titleBox->AddTitle(title, i)) return true;
        // Rows are visited in table order, so hits in rows 2 and 5 give 2, whichever folders held
        // them.
        if (firstFound < 0) firstFound = i;
    }
    discovery.titleToLoad = firstFound;
    return true;
}

bool DiscoverTitles(const char* knownFolder, TitleDiscovery& discovery, ITitleBox* titleBox, const LogLineSink& log) {
    // Reset here too, since a null or empty folder returns before DiscoverTitlesIn is called.
    discovery.titleToLoad = -1;
    if (!knownFolder || !*knownFolder) return false;
    return DiscoverTitlesIn({SearchFolder{SearchFolderKind::UserData, knownFolder}}, discovery, titleBox, log);
}

bool DiscoverInstalledTitles(TitleDiscovery& discovery, ITitleBox* titleBox, const LogLineSink& log,
                             const std::vector<std::string>& dataFolders) {
    const DiscoverySettings settings = DiscoverySettingsFromEnvironment(dataFolders);
    return DiscoverTitlesIn(ListSearchFolders(settings, log), discovery, titleBox, log);
}

}  // namespace tarvox
