/*
 * Turns the bytes of a texture file into a mipmapped OpenGL 2D texture and returns its id, with 0
 * standing for every failure. CreateTexture picks the path by content: DDS data is parsed and its
 * stored levels are uploaded, and other data is decoded by QImage and gets a generated mipmap
 * chain. Both paths run between BindNewTexture, which clears old GL errors, and FinishTexture,
 * which reads the new ones, so a failed upload leaves no texture behind. SetContext must come
 * first, and that context must be current whenever a texture is made or released.
 */
#include "preview/gl_texture_factory.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <algorithm>
#include <cstdint>
#include <string>

#include "textures/dds_reader.h"

namespace tarvox {

namespace {

constexpr GLenum kCompressedRgbaDxt1 = 0x83F1;
constexpr GLenum kCompressedRgbaDxt3 = 0x83F2;
constexpr GLenum kCompressedRgbaDxt5 = 0x83F3;

// Gives 0 for kRgba8, which has no compressed format; UploadDds asks only after ruling that format
// out.
GLenum CompressedFormat(DdsFormat format) {
    switch (format) {
        case DdsFormat::kDxt1:
            return kCompressedRgbaDxt1;
        case DdsFormat::kDxt3:
            return kCompressedRgbaDxt3;
        case DdsFormat::kDxt5:
            return kCompressedRgbaDxt5;
        case DdsFormat::kRgba8:
            break;
    }
    return 0;
}

// Linear filtering within and between levels, wrapping in both directions.
void SetSampling(QOpenGLExtraFunctions& gl, GLint lastLevel) {
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The mipmap filter needs every level up to this one. A DDS file may stop before 1x1, and
    // without the limit such a texture would be incomplete and not sample properly.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lastLevel);
}

// GL can hold several error flags, and each glGetError call clears one. The count is bounded
// because a lost context may report an error on every call.
void ClearErrors(QOpenGLExtraFunctions& gl) {
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
}

// A new texture bound to the 2D target, with the error flags cleared so that the upload's own
// errors can be told; 0 when none can be made.
GLuint BindNewTexture(QOpenGLExtraFunctions& gl) {
    ClearErrors(gl);
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    if (texture != 0) gl.glBindTexture(GL_TEXTURE_2D, texture);
    return texture;
}

// Unbinds the texture; deletes it and gives 0 when its upload raised an error.
GLuint FinishTexture(QOpenGLExtraFunctions& gl, GLuint texture) {
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    if (gl.glGetError() == GL_NO_ERROR) return texture;
    gl.glDeleteTextures(1, &texture);
    return 0;
}

}  // namespace

void GlTextureFactory::SetContext(QOpenGLContext* context) {
    context_ = context;
    // A null context leaves gl_ null, which makes Current false and so turns creation and release
    // into no-ops.
    gl_ = context != nullptr ? context->extraFunctions() : nullptr;
    hasS3tc_ = context != nullptr && context->hasExtension("GL_EXT_texture_compression_s3tc");
}

bool GlTextureFactory::Current() const { return gl_ != nullptr && QOpenGLContext::currentContext() == context_; }

std::uint32_t GlTextureFactory::CreateTexture(const std::uint8_t* bytes, std::uint32_t size) {
    if (!Current() || bytes == nullptr || size == 0) return 0;
    if (!IsDdsFile(bytes, size)) return UploadImage(bytes, size);
    DdsImage image;
    if (!ReadDds(image, bytes, size)) return 0;
    return UploadDds(image);
}

std::uint32_t GlTextureFactory::UploadDds(const DdsImage& image) {
    const bool compressed = image.format != DdsFormat::kRgba8;
    // Blocks are never decompressed here, so without the extension a compressed file gives no
    // texture.
    if (compressed && !hasS3tc_) return 0;
    QOpenGLExtraFunctions& gl = *gl_;
    const GLuint texture = BindNewTexture(gl);
    if (texture == 0) return 0;
    // Rows are read with no padding between them; the default of 4 is put back after the loop.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint level = 0;
    for (const DdsLevel& data : image.levels) {
        const auto w = static_cast<GLsizei>(data.width);
        const auto h = static_cast<GLsizei>(data.height);
        if (compressed)
            gl.glCompressedTexImage2D(GL_TEXTURE_2D, level, CompressedFormat(image.format), w, h, 0,
                                      static_cast<GLsizei>(data.bytes.size()), data.bytes.data());
        else
            gl.glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.bytes.data());
        ++level;
    }
    // After the loop level equals the number of levels, so 5 levels give a last level of 4. With
    // no levels this passes -1, which GL rejects with an error, and FinishTexture then deletes the
    // texture.
    SetSampling(gl, level - 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return FinishTexture(gl, texture);
}

std::uint32_t GlTextureFactory::UploadImage(const std::uint8_t* bytes, std::uint32_t size) {
    QImage image;
    // loadFromData takes an int length, so larger sizes are refused before the cast could turn
    // them negative.
    if (size > static_cast<std::uint32_t>(INT32_MAX) || !image.loadFromData(bytes, static_cast<int>(size))) return 0;
    if (image.width() > static_cast<int>(kMaxDdsEdge) || image.height() > static_cast<int>(kMaxDdsEdge)) return 0;
    // This format stores bytes in the order R, G, B, A on any machine, which is what GL_RGBA with
    // GL_UNSIGNED_BYTE reads.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) return 0;
    QOpenGLExtraFunctions& gl = *gl_;
    const GLuint texture = BindNewTexture(gl);
    if (texture == 0) return 0;
    // Rows of an RGBA image are whole words, and QImage pads each to one.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.constBits());
    // A decoded picture has one level; the chain below it is made here, as image loaders do.
    gl.glGenerateMipmap(GL_TEXTURE_2D);
    GLint lastLevel = 0;
    // Counts the halvings of the longer edge down to 1, matching the generated chain: 256x64 gives
    // 8, so levels 0 to 8, and 1x1 gives 0.
    for (int edge = std::max(image.width(), image.height()); edge > 1; edge /= 2) ++lastLevel;
    SetSampling(gl, lastLevel);
    return FinishTexture(gl, texture);
}

void GlTextureFactory::ReleaseTexture(std::uint32_t texture) {
    if (!Current() || texture == 0) return;
    const GLuint id = texture;
    gl_->glDeleteTextures(1, &id);
}

}  // namespace tarvox
