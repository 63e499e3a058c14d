/*
 * Draws a UiDrawList with OpenGL and owns the GL objects this takes: one shader program, the glyph
 * atlas texture, two vertex buffers and a cache of uploaded pictures. draw() first checks that a
 * context is there and matches the one the stored names came from, then builds the program on
 * first use, uploads what changed and issues one draw call for each batch that has vertices.
 * Versions decide the uploads: the atlas, the pictures and the vertex lists each carry a number
 * that is compared with the one last sent. When the context is lost or replaced, the names are
 * dropped without deletion, and the next usable draw() builds everything again.
 */
#include "platform/ui/UiRenderer.h"

#include <SDL.h>
#include "platform/render/Gl.h"

#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"

namespace hh {
namespace {

// Written in the common subset of GLSL 3.30 and GLSL ES 3.00: only the version line differs.
constexpr const char* kVertexShader = R"(
uniform vec2 uScreen;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
out vec2 vUv;
out vec4 vColor;
out float vTextured;
void main() {
    vUv = aUv;
    vColor = aColor;
    vTextured = aTextured;
    vec2 ndc = aPosition / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// The atlas holds distances (0.5 on the outline): the edge is smoothed over one screen pixel's
// worth of distance at any size. The worn face moves the edge by noise fixed to the atlas's
// texels, so a title erodes the same at every size.
constexpr const char* kFragmentShader = R"(
precision highp float;
uniform sampler2D uAtlas;
uniform sampler2D uPicture;
uniform vec2 uAtlasSize;
in vec2 vUv;
in vec4 vColor;
in float vTextured;
out vec4 fragColor;
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
    vec4 picture = texture(uPicture, vUv);
    float distance = texture(uAtlas, vUv).r;
    float halfWidth = max(fwidth(distance) * 0.5, 0.004);
    // The wear's noise only for the worn face: most of the interface is panels and plain text.
    float edge = 0.5;
    if (vTextured > 1.5) {
        vec2 texel = vUv * uAtlasSize;
        edge += 0.015 + 0.12 * (noise(texel * 0.22) - 0.5) + 0.05 * (noise(texel * 0.9) - 0.5);
    }
    float coverage = smoothstep(edge - halfWidth, edge + halfWidth, distance);
    fragColor = vTextured > 0.5 && vTextured < 1.5 ? vColor * picture : vec4(vColor.rgb, vColor.a * coverage);
}
)";

GLuint compile(GLenum kind, const char* body) {
    // GLSL wants the version line before all else, so it goes in as the first of two strings; the
    // null lengths mean that both end in a zero byte.
    const char* sources[] = {gl::kShaderVersion, body};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        LogWarning("UI: interface shader does not compile: {}", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

UiRenderer::UiRenderer(Engine& engine) : engine_(engine) {}

// After shutdown() the names are zero and the cache is empty, so this second release deletes
// nothing.
UiRenderer::~UiRenderer() { release(); }

void UiRenderer::shutdown() { release(); }

void UiRenderer::forget() {
    // Names of a dead context mean nothing in a new one and could even match objects created
    // there, so they are zeroed instead of deleted. A zero program_ is also what makes
    // ensureResources() build again.
    program_ = atlas_ = 0;
    for (VertexSlot& slot : slots_) slot = {};
    textures_.clear();
    atlasVersion_ = 0;
}

// Without a Window service there is no generation to follow, and the names held are taken as
// valid.
bool UiRenderer::followContext() {
    const Window* window = engine_.findService<Window>();
    if (!window) return true;
    if (window->contextLost()) return false;
    if (window->contextGeneration() != contextGeneration_) {
        contextGeneration_ = window->contextGeneration();
        forget();
        failed_ = false;  // a new context may build what the old one refused
    }
    return true;
}

// The checks run from left to right: no GL call is made unless a context is current.
// followContext() also acts here: if the context was replaced, it has already forgotten the old
// names, and the deletions below find only zeros.
void UiRenderer::release() {
    // The window may already have closed its context, or lost it; then everything is freed.
    if (engine_.headless() || !SDL_GL_GetCurrentContext() || !followContext()) {
        forget();
        return;
    }
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.name);
    textures_.clear();
    if (atlas_) glDeleteTextures(1, &atlas_);
    for (VertexSlot& slot : slots_) {
        if (slot.vbo) glDeleteBuffers(1, &slot.vbo);
        if (slot.vao) glDeleteVertexArrays(1, &slot.vao);
        slot = {};
    }
    if (program_) glDeleteProgram(program_);
    program_ = atlas_ = 0;
}

bool UiRenderer::ensureResources() {
    // program_ doubles as the sign that everything below exists, so each failing path must leave
    // it 0.
    if (program_) return true;
    if (failed_) return false;
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        // Remembered so that a shader that fails is not compiled, and logged, again each frame;
        // only a new context clears it.
        failed_ = true;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // A shader attached to a program is only marked for deletion, and goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        LogWarning("UI: interface shader does not link; the interface will not show");
        glDeleteProgram(program_);
        program_ = 0;
        failed_ = true;
        return false;
    }
    glUseProgram(program_);
    // Sampler uniforms hold texture unit numbers: draw() must bind the atlas on unit 0 and the
    // picture on unit 1.
    glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);
    glUniform1i(glGetUniformLocation(program_, "uPicture"), 1);
    screenLocation_ = glGetUniformLocation(program_, "uScreen");
    atlasSizeLocation_ = glGetUniformLocation(program_, "uAtlasSize");

    // Each vertex array remembers its own buffer and attribute layout, so binding the array is
    // enough to draw later. The attribute numbers 0 to 3 must match the locations in the vertex
    // shader, and the offsets the fields of UiVertex.
    for (VertexSlot& slot : slots_) {
        glGenVertexArrays(1, &slot.vao);
        glGenBuffers(1, &slot.vbo);
        glBindVertexArray(slot.vao);
        glBindBuffer(GL_ARRAY_BUFFER, slot.vbo);
        const GLsizei stride = sizeof(UiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, textured)));
        slot.version = 0;
    }
    glBindVertexArray(0);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // The default minifying filter expects mipmaps, and a texture without them would count as
    // incomplete; linear needs just the one level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new texture has no image yet; resetting the version lets draw() see that the fonts'
    // atlas differs and upload it.
    atlasVersion_ = 0;
    return true;
}

unsigned UiRenderer::textureFor(const std::shared_ptr<Texture>& texture) {
    if (!texture) return atlas_;  // any texture will do: atlas-only batches never sample it
    // A camera's picture lives on the GPU already.
    if (texture->renderTarget) return texture->gpuName;
    // Four bytes a pixel: a 64x32 picture needs 8192. With fewer, glTexImage2D would read past the
    // end of the buffer. The cast makes the product a size_t before it can overflow an int.
    if (texture->pixels.size() < static_cast<std::size_t>(texture->width) * texture->height * 4) return atlas_;
    Uploaded& up = textures_[texture.get()];
    // The map is keyed by address, and a new texture may get the address of one that died. The
    // weak pointer tells them apart, and it also differs for an entry just created, which is
    // filled in here.
    if (up.source.lock() != texture) {
        if (up.name) glDeleteTextures(1, &up.name);
        up = {texture, 0, 0};
    }
    if (!up.name) {
        glGenTextures(1, &up.name);
        glBindTexture(GL_TEXTURE_2D, up.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Covers the first upload as well as later changes of the pixels. The size is given anew each
    // time, so a picture may change its dimensions.
    if (up.version != texture->version) {
        glBindTexture(GL_TEXTURE_2D, up.name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->pixels.data());
        up.version = texture->version;
    }
    return up.name;
}

UiRenderer::VertexSlot& UiRenderer::slotFor(const UiDrawList& list) {
    ++draws_;
    VertexSlot* slot = nullptr;
    for (VertexSlot& s : slots_)
        if (list.version != 0 && s.version == list.version) slot = &s;
    // No slot holds this version, so the one used longest ago is overwritten. With lists A and B
    // drawn in turn, a rebuilt A finds its own old slot, since B's was used after it, and B stays
    // uploaded.
    if (!slot) slot = slots_[0].lastUse <= slots_[1].lastUse ? &slots_[0] : &slots_[1];
    slot->lastUse = draws_;
    glBindVertexArray(slot->vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
    // Versions are never reused, so the same one is the same quads.
    if (slot->version != list.version || list.version == 0) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                     list.vertices.data(), GL_STATIC_DRAW);
        slot->version = list.version;
    }
    return *slot;
}

void UiRenderer::draw(const UiDrawList& list, const Fonts& fonts) {
    // Reset before the early returns, so that a frame which draws nothing reports 0.
    drawCalls_ = 0;
    if (engine_.headless() || list.vertices.empty() || !SDL_GL_GetCurrentContext()) return;
    // The order matters: followContext() zeroes the names of a replaced context, and
    // ensureResources() would otherwise take the old program_ for a usable one.
    if (!followContext() || !ensureResources()) return;
    // Textures whose asset has gone.
    std::erase_if(textures_, [](auto& entry) {
        if (!entry.second.source.expired()) return false;
        glDeleteTextures(1, &entry.second.name);
        return true;
    });

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    if (atlasVersion_ != fonts.atlasVersion()) {
        // Rows have one byte a pixel, while GL by default expects each to start at a multiple of
        // four: a 510-wide atlas would be read as if its rows were 512 long. The default is put
        // back for other uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, fonts.atlasWidth(), fonts.atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     fonts.atlasPixels().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        atlasVersion_ = fonts.atlasVersion();
    }

    glViewport(0, 0, list.width, list.height);
    // The quads all lie at one depth and rely on list order alone, later ones covering earlier
    // ones.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is added with factor one so that the target's own opacity survives: alpha 0.5 over an
    // opaque pixel gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLocation_, static_cast<float>(list.width), static_cast<float>(list.height));
    glUniform2f(atlasSizeLocation_, static_cast<float>(fonts.atlasWidth()), static_cast<float>(fonts.atlasHeight()));
    // Called for what it binds: the draws below read from the vertex array it leaves bound.
    slotFor(list);
    for (const UiBatch& batch : list.batches) {
        if (batch.vertexCount == 0) continue;
        // Unit 1 must be active before textureFor(), which may bind a texture to upload it and
        // would otherwise replace the atlas on unit 0.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, textureFor(batch.texture));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glDrawArrays(GL_TRIANGLES, batch.firstVertex, batch.vertexCount);
        ++drawCalls_;
    }
    // A picture shown here may be a camera's, drawn into next frame while the scene samples
    // this unit: WebGL refuses that draw when the picture is still bound.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace hh
