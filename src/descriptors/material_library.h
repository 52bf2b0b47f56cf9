// The material library: the input layouts and material definitions of "materials_3.xml", keyed
// by name hash. One library lives for the whole run; a title load fills it.
#pragma once

#include <cstdint>

#include "descriptors/input_layout.h"
#include "descriptors/material_definition.h"
#include "descriptors/name_hash_map.h"
#include "foundation/byte_buffer.h"
#include "foundation/read_result.h"
#include "foundation/xml.h"

namespace tarvox {

struct MaterialLibrary {
    TNameHashMap<InputLayout> inputLayouts;        // keyed by the layout's nameHash
    TNameHashMap<MaterialDefinition> definitions;  // keyed by the definition's nameHash

    MaterialLibrary() = default;
    // The definitions go first: their draw styles point into the layouts.
    ~MaterialLibrary() {
        definitions.Destroy();
        inputLayouts.Destroy();
    }
    MaterialLibrary(const MaterialLibrary&) = delete;
    MaterialLibrary& operator=(const MaterialLibrary&) = delete;
};

// Parses the whole material file and adds its layouts and definitions to the library (a name met
// again replaces the entry), then resolves every draw style's layout, old definitions included.
// Fails, saying why (with the line of a parse error), when the text does not parse or its root is
// not an "Object" of class "MaterialDefinitionCollection" (nothing is added then); succeeds
// otherwise, even when single layouts or definitions were left out.
ReadResult LoadMaterialLibrary(MaterialLibrary& library, const ByteBuffer& buffer);

// LoadMaterialLibrary in two steps, so that the document can be parsed on another thread while
// the library is in use: the parse of the file's text, then the library's fill from it.
struct MaterialDocument {
    TXMLRef<IXML> document;
    ReadResult parsed;  // why the text did not parse; the document is then not to be used
};
MaterialDocument ParseMaterialDocument(const ByteBuffer& buffer);
// The same from a stream (the entry read from its pack as the parse goes).
MaterialDocument ParseMaterialDocument(IStream* stream);
ReadResult FillMaterialLibrary(MaterialLibrary& library, const MaterialDocument& parsed);

// The layout stored under NoCaseNameHash(name), or null. Names are not compared beyond hashes.
const InputLayout* FindInputLayout(const MaterialLibrary& library, const char* name);
// The definition whose nameHash is `hash` (a palette material's definitionHash), or null.
const MaterialDefinition* FindMaterialDefinition(const MaterialLibrary& library, std::uint32_t hash);

// Another title's load empties the layouts first, then the definitions.
void ClearInputLayouts(MaterialLibrary& library);
void ClearMaterialDefinitions(MaterialLibrary& library);

}  // namespace tarvox
