// The walks over a title's pack index: the initial listing (actors and rigs), the full actor
// listing and the filtered one. The actor list is whatever shows them: the window's list box
// or the command-line tool's sorted list below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "gamedata/asset_store.h"
#include "gamedata/rig_catalog.h"

namespace tarvox {

// A line of an actor list: the full entry name with the entry it came from.
struct ActorLine {
    std::string name;
    const PackEntry* entry = nullptr;  // valid while the title's packs stay open
};

// A list of actor lines.
class IActorList {
  public:
    virtual ~IActorList() = default;
    // False when the list is out of space; the line is then dropped.
    virtual bool AddLine(const char* name, const PackEntry* entry) = 0;
    virtual void Clear() = 0;

    // A list that keeps its lines in ActorNameLess order, stably, may take a whole listing's
    // lines at once, sorted so already: the listing then makes and sorts them while other work
    // of the load goes on. TakesSortedLines says whether to make them; TakeSortedLines is true
    // when the list took them all, and otherwise they are added one by one as before.
    virtual bool TakesSortedLines() const { return false; }
    virtual bool TakeSortedLines(std::vector<ActorLine>&) { return false; }
};

// Keeps its lines sorted without regard to ASCII case; lines whose names compare equal that way
// keep the order they were added in.
class SortedActorList final : public IActorList {
  public:
    // A list that takes at most `maxLines` lines and refuses the rest.
    explicit SortedActorList(std::size_t maxLines = SIZE_MAX) : maxLines_(maxLines) {}

    bool AddLine(const char* name, const PackEntry* entry) override;
    void Clear() override;
    bool TakesSortedLines() const override { return true; }
    // Takes them when the list is empty and they all fit.
    bool TakeSortedLines(std::vector<ActorLine>& lines) override;

    const std::vector<ActorLine>& Lines() const;
    std::size_t Count() const { return lines_.size(); }

  private:
    // Sorting waits until the lines are looked at, so a listing of many actors costs one sort.
    mutable std::vector<ActorLine> lines_;
    mutable bool sorted_ = true;
    std::size_t maxLines_;
};

// Case-insensitive (ASCII) ordering of actor names, bytes compared unsigned.
bool ActorNameLess(const std::string& a, const std::string& b);

// The working state of the initial listing; rig files are read into `buffer`.
struct ListingContext {
    ByteBuffer buffer{8192};
    CStringBufferA rigName;
};

// A rig file of the index, read and parsed on one of the pool's lanes.
struct RigFile {
    const char* name = nullptr;
    const PackEntry* entry = nullptr;
    bool isRig = false;   // read whole and in the rig format
    bool parsed = false;  // and its parse succeeded
    Rig rig;
};

// The initial listing made without touching a list or catalog: the actor entries and the rig
// files, read and parsed, in index order. It can be made while other work of the load goes on,
// and entered once the load has got that far.
struct GatheredListing {
    struct Actor {
        const char* name;
        const PackEntry* entry;
    };
    std::vector<Actor> actors;
    std::vector<RigFile> rigs;
    // Set by the caller when the list TakesSortedLines: the actors are then also made into
    // lines in ActorNameLess order (stably), for TakeSortedLines.
    bool sortLines = false;
    std::vector<ActorLine> sortedLines;
};

// Whether the name's last four characters (the whole name when shorter) equal `extension`
// without regard to ASCII case.
bool HasExtension(const char* name, const char* extension);

// Every ".adr" entry becomes an actor line; every ".mrn" entry that is a network file and parses
// becomes the rig named after it (a rig met again is parsed anew; one whose parse fails is
// removed). Nothing stops the walk early.
void ListGameData(ListingContext& context, const AssetStore& store, RigCatalog& catalog, IActorList& actors);

// ListGameData in two steps: the listing gathered (false, with nothing gathered, when memory for
// it runs out), then entered into the catalog and the list exactly as ListGameData enters it.
bool GatherGameData(ListingContext& context, const AssetStore& store, GatheredListing& gathered);
void EnterGameData(ListingContext& context, GatheredListing& gathered, RigCatalog& catalog, IActorList& actors);

// Adds every ".adr" entry; the caller has emptied the list.
void ListActors(const AssetStore& store, IActorList& actors);

// Empties the list, then adds every ".adr" entry whose full name matches `pattern`
// (MatchWildcard); the search forms the pattern "*text*".
void SearchActors(const AssetStore& store, IActorList& actors, const char* pattern);

}  // namespace tarvox
