// Pieces the preview tests share: titles written into packs in a temporary folder and opened
// as a title load opens them, small models made with the title generator, and a shown preview
// control with its render window.
#pragma once

#include <QApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "descriptors/descriptors.h"
#include "gamedata/asset_store.h"
#include "preview/gl_render_window.h"
#include "preview/preview.h"
#include "preview/preview_control.h"
#include "preview/preview_surface.h"
#include "titlegen/demo_content.h"
#include "titlegen/model_writer.h"
#include "titlegen/pack_writer.h"
#include "titlegen/palette_writer.h"

namespace tarvox::previewtest {

// A fresh folder below the test's temporary directory, removed with the object.
class TempFolder {
  public:
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = ::testing::TempDir() + "tarvox_preview_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// A title on disk: its packs opened and its material file loaded.
class PackTitle {
  public:
    bool LoadDemo(std::string& error) {
        titlegen::PackSet set;
        return titlegen::BuildDemoPacks(set, error) && Open(set, error);
    }

    bool LoadEntries(const std::map<std::string, std::string>& entries, std::string& error) {
        return Open(titlegen::OnePackSet(entries), error);
    }

    AssetStore store;
    MaterialLibrary materials;

  private:
    bool Open(const titlegen::PackSet& set, std::string& error) {
        if (!titlegen::WritePackSet(set, folder_.Path(), error)) return false;
        if (!store.OpenPacks(folder_.Path().c_str())) {
            error = store.OpenFailure();
            return false;
        }
        ByteBuffer buffer;
        if (store.ReadEntry("materials_3.xml", buffer) && !LoadMaterialLibrary(materials, buffer)) {
            error = "the material file does not load";
            return false;
        }
        return true;
    }

    TempFolder folder_;
};

// "<ActorRuntime>" text naming a model and, when given, a separate palette.
inline std::string ActorXml(const std::string& model, const std::string& palette = "") {
    std::string xml = "<ActorRuntime>\n <Base fileName=\"" + model + "\"";
    if (!palette.empty()) xml += " paletteName=\"" + palette + "\"";
    return xml + "/>\n</ActorRuntime>\n";
}

// A material file with one layout (position, normal, one UV set) under the definition "Plain".
inline std::string PlainMaterialsXml() {
    return "<?xml version=\"1.0\"?>\n<Object class=\"MaterialDefinitionCollection\">\n"
           " <array name=\"InputLayouts\">\n"
           "  <Object class=\"InputLayout\" Name=\"PlainLayout\">\n   <Array Name=\"entries\">\n"
           "    <object Class=\"LayoutEntry\" Type=\"Float3\" usage=\"Position\" Stream=\"0\" UsageIndex=\"0\"/>\n"
           "    <object Class=\"LayoutEntry\" Type=\"Float3\" usage=\"Normal\" Stream=\"0\" UsageIndex=\"0\"/>\n"
           "    <object Class=\"LayoutEntry\" Type=\"Float2\" usage=\"Texcoord\" Stream=\"0\" UsageIndex=\"0\"/>\n"
           "   </Array>\n  </Object>\n </array>\n"
           " <array name=\"MaterialDefinitions\">\n"
           "  <Object class=\"MaterialDefinition\" Name=\"Plain\">\n   <array Name=\"DrawStyles\">\n"
           "    <object Class=\"DrawStyle\" Effect=\"fx\" InputLayout=\"PlainLayout\" Name=\"normal\"/>\n"
           "   </array>\n  </Object>\n </array>\n</Object>\n";
}

// A square of edge 2 in the z = 0 plane, facing +z (clockwise seen from +z, as models are), with
// every normal `normal`; `reversed` winds it the other way.
inline titlegen::MeshData SquareMesh(titlegen::Vec3f normal = {0, 0, 1}, bool reversed = false) {
    titlegen::MeshData mesh;
    mesh.layout = {{0, titlegen::VertexType::Float3, titlegen::VertexUsage::Position, 0},
                   {0, titlegen::VertexType::Float3, titlegen::VertexUsage::Normal, 0},
                   {0, titlegen::VertexType::Float2, titlegen::VertexUsage::Texcoord, 0}};
    const titlegen::Vec3f corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh.vertices.uvs.resize(1);
    for (const titlegen::Vec3f& corner : corners) {
        mesh.vertices.positions.push_back(corner);
        mesh.vertices.normals.push_back(normal);
        mesh.vertices.uvs[0].push_back({(corner.x + 1) * 0.5f, (1 - corner.y) * 0.5f});
    }
    // Clockwise seen from the +z side, as the models' front faces are.
    mesh.indices =
        reversed ? std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3} : std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2};
    mesh.drawCalls = {titlegen::DrawAll(4)};
    return mesh;
}

inline std::string ModelBytes(const titlegen::ModelData& model) {
    std::string bytes;
    std::string error;
    EXPECT_TRUE(titlegen::WriteModel(model, bytes, error)) << error;
    return bytes;
}

// A model of `meshes` squares whose embedded palette has one "Plain" material per entry of
// `materials`, each with its texture parameters (name -> texture), and the palette's textures.
struct SquareModel {
    std::vector<titlegen::MeshData> meshes;
    std::vector<std::vector<std::pair<std::string, std::string>>> materials;
    std::vector<std::string> textures;

    std::string Palette() const {
        titlegen::PaletteData palette;
        palette.textures = textures;
        for (const auto& parameters : materials) {
            titlegen::PaletteMaterialData material = titlegen::MaterialNamed("Plain");
            for (const auto& [parameter, texture] : parameters)
                material.parameters.push_back(titlegen::TextureParameter(parameter, texture));
            palette.materials.push_back(material);
        }
        return titlegen::WritePalette(palette);
    }

    std::string Bytes(bool embedPalette = true) const {
        titlegen::ModelData model;
        model.meshes = meshes;
        if (embedPalette) model.palette = Palette();
        return ModelBytes(model);
    }
};

// A top-level widget holding a preview control of the given size, shown. Usable() is false
// when the platform gives the control no OpenGL surface or context, which fails a test.
class ShownPreview {
  public:
    explicit ShownPreview(int width = 320, int height = 240) : top_(std::make_unique<QWidget>()) {
        top_->resize(width, height);
        control_ = CreatePreviewControl(top_.get());
        control_->setGeometry(0, 0, width, height);
        top_->show();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        window_ = QueryRenderWindow(control_);
    }
    ~ShownPreview() {
        if (window_ != nullptr) window_->Release();
    }
    ShownPreview(const ShownPreview&) = delete;
    ShownPreview& operator=(const ShownPreview&) = delete;

    bool Usable() const {
        PreviewSurface* surface = Surface();
        return window_ != nullptr && surface != nullptr && surface->context() != nullptr &&
               surface->context()->isValid();
    }

    IRenderWindow* Window() const { return window_; }
    CRenderWindow* Render() const { return static_cast<CRenderWindow*>(window_); }
    QImage Frame() const { return Surface()->grabFramebuffer(); }
    QWidget* Control() const { return control_; }
    // Where the mouse goes; null without OpenGL.
    PreviewSurface* Surface() const {
        auto* preview = qobject_cast<PreviewControl*>(control_);
        return preview != nullptr ? preview->surface() : nullptr;
    }
    // Destroys the control (and with it the control's reference); the top-level widget stays.
    void DestroyControl() {
        delete control_;
        control_ = nullptr;
    }

  private:
    std::unique_ptr<QWidget> top_;
    QWidget* control_ = nullptr;
    IRenderWindow* window_ = nullptr;
};

// The drawing tests fail, never skip, when the control got no OpenGL context.
#define TARVOX_REQUIRE_GL(preview) ASSERT_TRUE((preview).Usable()) << "the preview control got no OpenGL context"

}  // namespace tarvox::previewtest
