// Surface materials: Lambert and Phong.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fbx/fbx_math.h"
#include "fbx/fbx_object.h"
#include "fbx/fbx_property.h"

namespace tarvox::fbx {

class FbxFileTexture;

// Base of the materials. Texture links are kept here by property name, while the colours and
// factors live in the derived classes.
class FbxSurfaceMaterial : public FbxObject {
  public:
    virtual const char* GetShadingModel() const = 0;

    // Connects the texture to the property of that file name ("DiffuseColor", "NormalMap",
    // "SpecularColor", "EmissiveColor"); the texture must also be in the scene's texture list.
    void ConnectTexture(const char* property, const FbxFileTexture* texture) {
        // Each call appends: connecting the same property twice gives two entries, in call order.
        // property is copied into a string and must not be null.
        textures_.emplace_back(property, texture);
    }
    const std::vector<std::pair<std::string, const FbxFileTexture*>>& ConnectedTextures() const { return textures_; }

  protected:
    using FbxObject::FbxObject;

  private:
    // The texture pointers are not owned; each texture must stay alive as long as the material's
    // links are read.
    std::vector<std::pair<std::string, const FbxFileTexture*>> textures_;
};

class FbxSurfaceLambert : public FbxSurfaceMaterial {
  public:
    static FbxSurfaceLambert* Create(FbxManager* manager, const char* name);
    static FbxSurfaceLambert* Create(FbxObject* container, const char* name);
    const char* GetShadingModel() const override { return "Lambert"; }

    FbxPropertyT<FbxDouble3> Emissive{FbxDouble3(0.0, 0.0, 0.0)};
    FbxPropertyT<FbxDouble> EmissiveFactor{1.0};
    FbxPropertyT<FbxDouble3> Ambient{FbxDouble3(0.2, 0.2, 0.2)};
    FbxPropertyT<FbxDouble> AmbientFactor{1.0};
    FbxPropertyT<FbxDouble3> Diffuse{FbxDouble3(0.8, 0.8, 0.8)};
    FbxPropertyT<FbxDouble> DiffuseFactor{1.0};
    FbxPropertyT<FbxDouble3> TransparentColor{FbxDouble3(0.0, 0.0, 0.0)};
    FbxPropertyT<FbxDouble> TransparencyFactor{0.0};

  protected:
    // The inherited constructors are protected, so outside code goes through Create, and the
    // manager needs friendship to construct the object.
    friend class FbxManager;
    using FbxSurfaceMaterial::FbxSurfaceMaterial;
};

// A Phong material is also a Lambert one, so a cast to FbxSurfaceLambert succeeds for both; code
// that tells them apart must test for Phong first or compare GetShadingModel.
class FbxSurfacePhong : public FbxSurfaceLambert {
  public:
    static FbxSurfacePhong* Create(FbxManager* manager, const char* name);
    static FbxSurfacePhong* Create(FbxObject* container, const char* name);
    const char* GetShadingModel() const override { return "Phong"; }

    FbxPropertyT<FbxDouble3> Specular{FbxDouble3(0.2, 0.2, 0.2)};
    FbxPropertyT<FbxDouble> SpecularFactor{1.0};
    FbxPropertyT<FbxDouble> Shininess{20.0};
    FbxPropertyT<FbxDouble3> Reflection{FbxDouble3(0.0, 0.0, 0.0)};
    FbxPropertyT<FbxDouble> ReflectionFactor{0.0};

  private:
    friend class FbxManager;
    using FbxSurfaceLambert::FbxSurfaceLambert;
};

}  // namespace tarvox::fbx
