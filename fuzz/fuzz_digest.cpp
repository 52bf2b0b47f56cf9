// The digest files of title discovery: the input is the digest of the first title under the
// second maker folder, then (after a file separator) the second title's under the first.
#include "fuzz_input.h"
#include "gamedata/gamedata.h"
#include "platform/file.h"

namespace {

class TitleBox final : public tarvox::ITitleBox {
  public:
    bool AddTitle(const char*, int) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    using namespace tarvox;
    static const std::string known = fuzz::ScratchFolder() + "/known";
    const std::vector<std::string_view> digests = fuzz::SplitFiles(data, size, 2);
    const std::string first = known + "/Brannoch/Digests/" + GameTitleTable[0] + ".loc";
    const std::string second = known + "/Keldor/Digests/" + GameTitleTable[1] + ".loc";
    fuzz::WriteScratchFile(first, digests[0]);
    fuzz::WriteScratchFile(second, digests.size() > 1 ? digests[1] : std::string_view());

    TitleDiscovery discovery;
    TitleBox box;
    DiscoverTitles(FromSystemPath(known).c_str(), discovery, &box, [](const std::string&) {});
    // The title load's next step: the assets folder under each install folder found.
    CStringBufferA assets;
    for (int title = 0; title < kGameTitleCount; ++title)
        if (!discovery.installFolders[title].Empty())
            assets.Format("%s\\Resources\\Assets", discovery.installFolders[title].Text());
    return 0;
}
