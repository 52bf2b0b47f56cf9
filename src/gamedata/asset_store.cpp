#include "gamedata/asset_store.h"

#include <cstdio>
#include <new>

#include "foundation/string_buffer.h"
#include "gamedata/hash_name.h"
#include "gamedata/pack_directory.h"
#include "gamedata/paths.h"

namespace tarvox {

std::string PackPath(const char* folder, std::uint32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "\\assets_%.3u.pack", number);
  return std::string(folder) + name;
}

// Adds the entries of one pack's directory to the index.
class AssetStore::Indexer final : public PackDirectoryVisitor {
 public:
  Indexer(AssetStore& store, FileHandle file, std::uint32_t number) : store_(store), file_(file), number_(number) {}

  bool Visit(const PackDirectoryRecord& record, std::string& error) override {
    const std::uint32_t hash = HashNameBytes(record.name, record.nameLength);
    const PackEntry place{file_, number_, record.dataOffset, record.dataLength};
    const std::uint32_t found = store_.index_.FindBytes(record.name, record.nameLength, hash);
    if (found < store_.index_.Count()) {
      store_.index_.ValueAt(found) = place;
      return true;
    }
    const char* copy = store_.names_.Store(record.name, record.nameLength);
    if (copy == nullptr) return OutOfMemory(error);
    CStringA key;
    key.Refer(copy);
    if (store_.index_.InsertHashed(std::move(key), hash, place) == nullptr) return OutOfMemory(error);
    return true;
  }

 private:
  static bool OutOfMemory(std::string& error) {
    error = "not enough memory for the name index";
    return false;
  }

  AssetStore& store_;
  FileHandle file_;
  std::uint32_t number_;
};

AssetStore::~AssetStore() {
  ClosePacks();
  index_.Destroy();
}

bool AssetStore::OpenPacks(const char* assetsFolder) {
  openFailure_.clear();
  if (assetsFolder == nullptr) {
    openFailure_ = "no assets folder";
    return false;
  }
  ClosePacks();
  TStringBufferA<261> folder;
  if (!NormalisePath(assetsFolder, folder)) {
    openFailure_ = "not enough memory for the folder name";
    return false;
  }
  for (std::uint32_t number = 0;; ++number) {
    bool found = false;
    if (!OpenPack(PackPath(folder.Text(), number), number, found)) {
      ClosePacks();
      return false;
    }
    if (!found || number == UINT32_MAX) return true;
  }
}

bool AssetStore::OpenPack(const std::string& path, std::uint32_t number, bool& found) {
  File file(OpenFileForRead(path.c_str()));
  found = file.IsOpen();
  if (!found) return true;
  char name[32];
  std::snprintf(name, sizeof name, "assets_%.3u.pack", number);
  auto* node = new (std::nothrow) File(std::move(file));
  if (node == nullptr) {
    openFailure_ = std::string(name) + ": not enough memory";
    return false;
  }
  try {
    packs_.emplace_back(node);
  } catch (const std::bad_alloc&) {
    delete node;
    openFailure_ = std::string(name) + ": not enough memory";
    return false;
  }
  Indexer indexer(*this, node->Handle(), number);
  std::string error;
  if (!ReadPackDirectory(*node, indexer, error)) {
    openFailure_ = std::string(name) + ": " + error;
    return false;
  }
  return true;
}

void AssetStore::ClosePacks() {
  index_.Clear();
  names_.Clear();
  packs_.clear();
}

const PackEntry* AssetStore::FindEntry(const char* name) const {
  if (name == nullptr) return nullptr;
  const std::uint32_t index = index_.Find(name);
  return index < index_.Count() ? &index_.ValueAt(index) : nullptr;
}

bool AssetStore::ReadEntry(const char* name, ByteBuffer& buffer) const {
  const PackEntry* entry = FindEntry(name);
  return entry != nullptr && ReadPackEntry(entry, buffer);
}

bool AssetStore::ReadPackEntry(const PackEntry* entry, ByteBuffer& buffer) {
  if (entry == nullptr) return false;
  if (!buffer.Resize(entry->length)) return false;
  if (entry->length == 0) return true;
  std::size_t got = 0;
  if (!ReadFileAt(entry->file, entry->offset, buffer.Data(), entry->length, &got)) return false;
  return got == entry->length;
}

}  // namespace tarvox
