/*
 * Compiles and links the preview's GLSL programs from Qt resources and looks up their uniform
 * locations. BuildPreviewShaders registers the resources, then runs BuildProgram for each
 * technique and stops at the first failure. The set is all or nothing: a failure resets every
 * program, so callers never see a partial set.
 */
#include "preview/shader_programs.h"

#include <initializer_list>
#include <utility>

#include "foundation/debug_print.h"

// The shader resources live in a static library, whose resource table nothing else refers to;
// it is registered here (outside any namespace, as the registration requires).
static void RegisterShaderResources() { Q_INIT_RESOURCE(preview); }

namespace tarvox {

namespace {

using Stage = std::pair<QOpenGLShader::ShaderTypeBit, const char*>;

// Works on a local program and writes to out only after a successful link, so a failure leaves out
// as it was.
bool BuildProgram(PreviewProgram& out, std::initializer_list<Stage> stages) {
    auto program = std::make_unique<QOpenGLShaderProgram>();
    for (const Stage& stage : stages) {
        if (!program->addShaderFromSourceFile(stage.first, QString::fromLatin1(stage.second))) {
            DebugPrintW(u"%S\n", program->log().toUtf8().constData());
            return false;
        }
    }
    // Attribute locations take effect at link time, so they must be bound before link. They have
    // to match the ones AddPreviewMesh sets up in its vertex arrays.
    program->bindAttributeLocation("inPosition", kAttributePosition);
    program->bindAttributeLocation("inNormal", kAttributeNormal);
    program->bindAttributeLocation("inTexCoord", kAttributeTexCoord);
    if (!program->link()) {
        DebugPrintW(u"%S\n", program->log().toUtf8().constData());
        return false;
    }
    // A uniform the linked program does not use gives -1, and GL ignores values set at that
    // location.
    out.world = program->uniformLocation("World");
    out.view = program->uniformLocation("View");
    out.viewInverse = program->uniformLocation("ViewInverse");
    out.projection = program->uniformLocation("Projection");
    out.diffuseTexture = program->uniformLocation("TxDiffuse");
    out.program = std::move(program);
    return true;
}

}  // namespace

bool BuildPreviewShaders(PreviewShaders& shaders) {
    // A static initialiser runs once, so later calls skip the registration. It must precede the
    // builds, which open the ":/shaders" paths.
    static const bool registered = (RegisterShaderResources(), true);
    (void)registered;
    const bool built = BuildProgram(shaders.textured,  // "Render_Textured"
                                    {{QOpenGLShader::Vertex, ":/shaders/render.vert"},
                                     {QOpenGLShader::Fragment, ":/shaders/lighting.glsl"},
                                     {QOpenGLShader::Fragment, ":/shaders/render_textured.frag"}}) &&
                       BuildProgram(shaders.plain,  // "Render"
                                    {{QOpenGLShader::Vertex, ":/shaders/render.vert"},
                                     {QOpenGLShader::Fragment, ":/shaders/lighting.glsl"},
                                     {QOpenGLShader::Fragment, ":/shaders/render.frag"}}) &&
                       BuildProgram(shaders.normals,  // "Render_Normals"
                                    {{QOpenGLShader::Vertex, ":/shaders/normals.vert"},
                                     {QOpenGLShader::Geometry, ":/shaders/normals.geom"},
                                     {QOpenGLShader::Fragment, ":/shaders/normals.frag"}});
    // Programs built before the failing one are released here.
    if (!built) shaders = PreviewShaders{};
    return built;
}

}  // namespace tarvox
