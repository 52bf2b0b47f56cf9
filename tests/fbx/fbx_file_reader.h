// A strict reader of binary FBX (below version 7500) for checking what the writer lays out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvox::fbx::test {

struct FbxValue {
    char type = 0;
    std::int64_t i = 0;       // Y C I L
    double d = 0.0;           // F D
    std::string s;            // S R
    std::vector<double> da;   // f d
    std::vector<std::int64_t> ia;  // i l b
    std::uint32_t encoding = 0;
};

struct FbxNodeRecord {
    std::string name;
    std::vector<FbxValue> props;
    std::vector<FbxNodeRecord> children;

    const FbxNodeRecord* Child(const std::string& childName) const;
    std::vector<const FbxNodeRecord*> All(const std::string& childName) const;
    // The "P" record of a Properties70 child, by property name.
    const FbxNodeRecord* Property(const std::string& propertyName) const;
};

struct FbxFile {
    std::uint32_t version = 0;
    FbxNodeRecord root;  // its children are the top-level records
};

// False with the first malformation named: wrong header, an end offset or
// property length that does not match, a nested list without its null
// record, an array that does not inflate to its declared size.
bool ReadFbxFile(const std::vector<unsigned char>& bytes, FbxFile& file, std::string& error);

}  // namespace tarvox::fbx::test
