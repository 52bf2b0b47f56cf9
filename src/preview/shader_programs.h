// The preview's three techniques as GLSL programs built from the shader resources: textured
// and plain lit surfaces, and red normal lines drawn by a geometry shader.
#pragma once

#include <QOpenGLShaderProgram>
#include <memory>

namespace tarvox {

// Vertex attribute locations of the 32-byte preview vertex.
constexpr int kAttributePosition = 0;
constexpr int kAttributeNormal = 1;
constexpr int kAttributeTexCoord = 2;

struct PreviewProgram {
    std::unique_ptr<QOpenGLShaderProgram> program;
    int world = -1;
    int view = -1;
    int viewInverse = -1;
    int projection = -1;
    int diffuseTexture = -1;
};

struct PreviewShaders {
    PreviewProgram textured;  // "Render_Textured"
    PreviewProgram plain;     // "Render"
    PreviewProgram normals;   // "Render_Normals"
};

// Needs the context current. A program that does not compile or link is reported on the
// debugger output with the compiler's text, and the whole set fails.
bool BuildPreviewShaders(PreviewShaders& shaders);

}  // namespace tarvox
