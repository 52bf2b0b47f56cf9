// Loading an actor into the preview: its descriptor, model and palette from the packs, one pair
// of GPU buffers per mesh with its diffuse texture, the description text and the framing.
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <cstddef>
#include <new>

#include "descriptors/descriptors.h"
#include "formats/formats.h"
#include "preview/gl_render_window.h"
#include "preview/preview_surface.h"
#include "scene/input_layout_choice.h"
#include "scene/material_textures.h"

namespace tarvox {

namespace {

// The three glVertexAttribPointer calls describe 3 + 3 + 2 floats of 4 bytes, 32 in all; padding
// or an extra field would break that layout and stops the build here.
static_assert(sizeof(PreviewVertex) == 32, "the vertex layout is 32 bytes: position, normal, texture coordinate");

// The model is read into records that own heap blocks; they go in every case.
struct ModelScope {
    Model model;
    ~ModelScope() { DestroyModel(model); }
};

// The GPU reads indices unchecked, so an index past the vertices refuses the mesh.
bool IndicesInRange(const PreviewMesh& mesh) {
    // With 4 vertices the indices 0 to 3 pass and 4 fails; a mesh without indices passes.
    for (std::uint32_t i = 0; i < mesh.indexCount; ++i)
        if (mesh.indices[i] >= mesh.vertexCount) return false;
    return true;
}

}  // namespace

// Replaces the shown actor. The old one is dropped before anything is read, so a failed load
// leaves no model, and every return after a successful MakeCurrent has to call DoneCurrent.
bool CRenderWindow::LoadActor(const char* actorName, const MaterialLibrary* library) {
    const bool current = MakeCurrent();
    UnloadActor();
    Render();
    // Asked to show nothing, the description goes with the model.
    if (actorName == nullptr) infoText_.Clear(false);
    if (library == nullptr || store_ == nullptr || gl_ == nullptr || !current || actorName == nullptr) {
        if (current) DoneCurrent();
        return false;
    }

    ActorRuntime descriptor;
    ModelScope read;
    MaterialPalette embeddedPalette;
    MaterialPalette separatePalette;
    // Each step needs the one before it: the descriptor names the model file, and reading the
    // model also fills the embedded palette. The first failure skips the rest.
    bool ok = store_->ReadEntry(actorName, descriptorBuffer_) && ParseActorRuntime(descriptor, descriptorBuffer_) &&
              store_->ReadEntry(descriptor.fileName.Text(), modelBuffer_) &&
              ReadModel(read.model, modelBuffer_, embeddedPalette);
    const MaterialPalette* palette = &embeddedPalette;
    // A palette named by the descriptor takes the place of the embedded one. If it cannot be read
    // the load fails; there is no falling back to the embedded palette.
    if (ok && !descriptor.paletteName.Empty()) {
        ok = store_->ReadEntry(descriptor.paletteName.Text(), paletteBuffer_);
        if (ok) {
            ByteCursor reader(paletteBuffer_, 0);
            ok = ReadPalette(separatePalette, reader).Ok();
        }
        palette = &separatePalette;
    }
    if (!ok) {
        DoneCurrent();
        return false;
    }

    // The text is rewritten only once all the files have been read.
    infoText_.Clear(false);
    infoText_.AppendFormat("Info for %s\r\n\r\n", actorName);
    const Model& model = read.model;
    for (std::uint32_t i = 0; i < model.meshes.size(); ++i) {
        // The mesh index also picks the palette material, so mesh 2 uses material 2.
        infoText_.AppendFormat("-- Textures for mesh %u\r\n", i);
        // A mesh without its palette material cannot be shown, as it cannot be converted.
        const PaletteMaterial* material = PaletteMaterialAt(*palette, i);
        if (material == nullptr || !AddPreviewMesh(*material, model.meshes[i], *library)) {
            // Meshes added before the failing one go too. This must come before DoneCurrent, since
            // FreeMesh deletes GL objects only while the context is current.
            UnloadActor();
            DoneCurrent();
            return false;
        }
    }

    // The bounds hold the three minimum coordinates first, then the three maximum ones.
    const Vector3 minimum{model.bounds[0], model.bounds[1], model.bounds[2]};
    const Vector3 maximum{model.bounds[3], model.bounds[4], model.bounds[5]};
    camera_.FrameBounds(minimum, maximum, fovX_, fovY_);
    const Vector3 centre{minimum.x + (maximum.x - minimum.x) * 0.5f, minimum.y + (maximum.y - minimum.y) * 0.5f,
                         minimum.z + (maximum.z - minimum.z) * 0.5f};
    // Moves the middle of the bounds to the origin. With x from -2 to 6 the centre is -2 + 8 * 0.5
    // = 2, and after the shift by -2 the model spans -4 to 4.
    centring_ = MatrixTranslation(-centre.x, -centre.y, -centre.z);
    DoneCurrent();
    return true;
}

// Converts and checks the mesh in memory before any GL object is made, and links it into the list
// only at the end, so a failure never leaves a half-built mesh there. The caller must have the
// context current.
bool CRenderWindow::AddPreviewMesh(const PaletteMaterial& material, const ModelMesh& mesh,
                                   const MaterialLibrary& library) {
    const InputLayout* layout = ChooseInputLayout(library, material);
    if (layout == nullptr || gl_ == nullptr) return false;
    PreviewMesh built;
    if (!BuildPreviewMesh(built, mesh, layout) || !IndicesInRange(built)) return false;

    auto* buffers = new (std::nothrow) MeshBuffers();
    if (buffers == nullptr) return false;
    QOpenGLExtraFunctions& gl = *gl_;
    // Old errors are dropped so that the check after the uploads speaks for this mesh alone.
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint ids[2] = {0, 0};
    gl.glGenBuffers(2, ids);
    GLuint vertexArray = 0;
    gl.glGenVertexArrays(1, &vertexArray);
    buffers->vertexBuffer = ids[0];
    buffers->indexBuffer = ids[1];
    buffers->vertexArray = vertexArray;
    // The vertex array is bound first because it records the attribute setup and the index buffer
    // binding made below.
    gl.glBindVertexArray(vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, ids[0]);
    // The cast comes before the product, so it is computed in GLsizeiptr: 1000 vertices take 32000
    // bytes. An empty mesh passes null, as it has no first element to point to.
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(PreviewVertex)) * built.vertexCount,
                    built.vertexCount != 0 ? &built.vertices[0] : nullptr, GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ids[1]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(std::uint32_t)) * built.indexCount,
                    built.indexCount != 0 ? &built.indices[0] : nullptr, GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(PreviewVertex));
    gl.glEnableVertexAttribArray(kAttributePosition);
    gl.glVertexAttribPointer(kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(PreviewVertex, position)));
    gl.glEnableVertexAttribArray(kAttributeNormal);
    gl.glVertexAttribPointer(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(PreviewVertex, normal)));
    gl.glEnableVertexAttribArray(kAttributeTexCoord);
    gl.glVertexAttribPointer(kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(PreviewVertex, uv)));
    // The vertex array is unbound first, so that later index buffer bindings cannot change it.
    // Clearing GL_ARRAY_BUFFER does it no harm, since each attribute already keeps its own buffer.
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // FreeMesh copes with a partial set, because GL ignores the id 0 when deleting.
    if (gl.glGetError() != GL_NO_ERROR || ids[0] == 0 || ids[1] == 0 || vertexArray == 0) {
        FreeMesh(buffers);
        return false;
    }
    buffers->indexCount = built.indexCount;

    // This loop only writes the description, leaving out parameters whose texture the palette
    // lacks. Just the diffuse texture is loaded, below.
    for (const MaterialParameter& parameter : material.parameters) {
        if (!IsTextureParameter(parameter)) continue;
        const PaletteTexture* texture = FindPaletteTexture(material, TextureParameterHash(parameter));
        if (texture != nullptr) infoText_.AppendFormat("%s\r\n", texture->name.Text());
    }
    const char* name = FindDiffuseTextureName(material);
    if (name != nullptr) buffers->texture = GetTexture(name);

    (lastMesh_ != nullptr ? lastMesh_->next : firstMesh_) = buffers;
    // Appending at the tail keeps the list in the order of the model's meshes.
    lastMesh_ = buffers;
    ++meshCount_;
    return true;
}

std::uint32_t CRenderWindow::GetTexture(const char* name) { return textures_.GetTexture(name); }

// Leaves the mesh's texture alone, since it came from textures_, which UnloadActor empties. The
// list is not updated either, so the caller must unlink the mesh.
void CRenderWindow::FreeMesh(MeshBuffers* mesh) {
    // Without the context its objects are gone already.
    const bool current = gl_ != nullptr && surface_ != nullptr && surface_->context() != nullptr &&
                         QOpenGLContext::currentContext() == surface_->context();
    if (current) {
        const GLuint ids[2] = {mesh->vertexBuffer, mesh->indexBuffer};
        gl_->glDeleteBuffers(2, ids);
        const GLuint vertexArray = mesh->vertexArray;
        gl_->glDeleteVertexArrays(1, &vertexArray);
    }
    delete mesh;
}

// Works on an empty list too, so LoadActor can call it at the start and again after a failure. The
// context should be current, or the GL deletions are skipped.
void CRenderWindow::UnloadActor() {
    textures_.Empty();
    while (firstMesh_ != nullptr) {
        // The link is read before FreeMesh deletes the record that holds it.
        MeshBuffers* next = firstMesh_->next;
        FreeMesh(firstMesh_);
        firstMesh_ = next;
    }
    // AddPreviewMesh appends through lastMesh_, so a stale value would make it write into a freed
    // mesh.
    lastMesh_ = nullptr;
    meshCount_ = 0;
}

}  // namespace tarvox
