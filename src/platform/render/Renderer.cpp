#include "platform/render/Renderer.h"

#include "platform/render/Gl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderShaders.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace hh {

bool WritePng(const PixelImage& image, const std::filesystem::path& file) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        LogWarning("RENDER: no picture to write to {}", file.string());
        return false;
    }
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        LogWarning("RENDER: cannot write the picture {}", file.string());
        return false;
    }
    return true;
}

namespace {

// Vertex layout of every buffer: position, normal, uv, colour.
struct GpuVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Vector4 color;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    // The box round the vertices, in the space they were given in.
    Vector3 boundsMin{0.0f}, boundsMax{0.0f};

    void upload(const std::vector<GpuVertex>& vertices, const std::vector<std::uint32_t>& indices) {
        boundsMin = boundsMax = vertices.empty() ? Vector3(0.0f) : vertices.front().position;
        for (const auto& v : vertices) {
            boundsMin = glm::min(boundsMin, v.position);
            boundsMax = glm::max(boundsMax, v.position);
        }
        if (!vao) {
            glGenVertexArrays(1, &vao);
            glGenBuffers(1, &vbo);
            glGenBuffers(1, &ebo);
        }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
        glBindVertexArray(0);
        indexCount = static_cast<GLsizei>(indices.size());
    }
    void release() {
        if (!vao) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
        vao = vbo = ebo = 0;
        indexCount = 0;
    }
};

// Appends a mesh placed by `model`, with its look baked into the vertices.
void AppendMesh(const MeshData& data, const Matrix4& model, Vector4 color, float uvScale,
                std::vector<GpuVertex>& vertices, std::vector<std::uint32_t>& indices) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    for (const auto& v : data.vertices) {
        Vector3 n = normalMatrix * v.normal;
        if (glm::length(n) > 0) n = glm::normalize(n);
        vertices.push_back({Vector3(model * Vector4(v.position, 1.0f)), n, v.uv * uvScale, color});
    }
    for (auto i : data.indices) indices.push_back(base + i);
}

GLuint Compile(GLenum stage, const char* body) {
    const GLuint shader = glCreateShader(stage);
    const char* parts[] = {gl::kShaderVersion, body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        LogError("RENDER: shader does not compile: {}", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A linked program of the two stages; 0 (logged) when either fails.
GLuint Link(const char* vertexBody, const char* fragmentBody) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        LogError("RENDER: shader does not link: {}", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The six planes of what a view-projection matrix keeps (GL clip space), each (n, d) with
// n . p + d >= 0 inside. Not normalised: only signs are compared.
struct Frustum {
    Vector4 planes[6];

    explicit Frustum(const Matrix4& m) {
        const glm::mat4 t = glm::transpose(m);  // rows of m as columns
        for (int axis = 0; axis < 3; ++axis) {
            planes[axis * 2] = t[3] + t[axis];
            planes[axis * 2 + 1] = t[3] - t[axis];
        }
    }

    // False only when the box (local corners lo..hi placed by `model`) lies wholly outside
    // one plane: what it leaves out could never show.
    bool mayShow(const Matrix4& model, Vector3 lo, Vector3 hi) const {
        const Vector3 localCentre = (lo + hi) * 0.5f, localHalf = (hi - lo) * 0.5f;
        const Vector3 centre(model * Vector4(localCentre, 1.0f));
        const glm::mat3 basis(model);
        const Vector3 half = glm::abs(basis[0]) * localHalf.x + glm::abs(basis[1]) * localHalf.y +
                             glm::abs(basis[2]) * localHalf.z;
        for (const Vector4& p : planes) {
            const Vector3 n(p);
            if (glm::dot(n, centre) + p.w + glm::dot(glm::abs(n), half) < 0.0f) return false;
        }
        return true;
    }
};

// True when `over` hides all of `under`: both draw on the screen, `over` after it, clearing
// colour over a rectangle that holds all of `under`'s.
bool Covers(const Camera& over, const Camera& under) {
    if (over.targetTexture || under.targetTexture || over.clearFlags != CameraClear::Color) return false;
    const Vector4 a = over.pixelRect(), b = under.pixelRect();
    const auto x0 = [](const Vector4& r) { return static_cast<GLint>(r.x); };
    const auto y0 = [](const Vector4& r) { return static_cast<GLint>(r.y); };
    const auto x1 = [](const Vector4& r) { return static_cast<GLint>(r.x) + static_cast<GLsizei>(r.z); };
    const auto y1 = [](const Vector4& r) { return static_cast<GLint>(r.y) + static_cast<GLsizei>(r.w); };
    return x0(a) <= x0(b) && y0(a) <= y0(b) && x1(a) >= x1(b) && y1(a) >= y1(b);
}

Vector4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Vector3 ToVec3(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace

struct Renderer::Impl {
    Window* window = nullptr;
    GLuint program = 0;
    std::unordered_map<std::string, GLint> uniforms;
    GLuint whiteTexture = 0;

    struct Batch {
        std::shared_ptr<Texture> texture;
        bool emissive = false;
        GpuMesh mesh;
    };
    std::vector<Batch> batches;
    const Scene* batchedScene = nullptr;
    std::uint64_t batchGeneration = 0;
    size_t batchedCount = 0;
    bool batchesDirty = true;

    std::map<std::tuple<int, float, float, float>, GpuMesh> shapes;
    struct ModelEntry {
        std::weak_ptr<Mesh> source;
        std::uint64_t version = 0;
        GpuMesh mesh;
    };
    std::unordered_map<const Mesh*, ModelEntry> models;

    struct TextureEntry {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        GLuint texture = 0;
        GLuint framebuffer = 0;
        GLuint depth = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<const Texture*, TextureEntry> textures;

    // The brightness pass, made on its first use.
    GLuint gammaProgram = 0;
    GLint gammaUniform = -1;
    GLuint frameTexture = 0;
    GLuint emptyVao = 0;
    glm::ivec2 frameSize{0, 0};
    bool gammaBroken = false;

    // Draws the back buffer again through the curve c^(1/gamma).
    void applyGamma(glm::ivec2 size, float gamma) {
        if (gammaBroken) return;
        if (!gammaProgram) {
            gammaProgram = Link(shaders::kGammaVertex, shaders::kGammaFragment);
            if (!gammaProgram) {
                gammaBroken = true;  // logged by Link; the picture stays as drawn
                return;
            }
            gammaUniform = glGetUniformLocation(gammaProgram, "u_inverseGamma");
            glGenVertexArrays(1, &emptyVao);
            glGenTextures(1, &frameTexture);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, frameTexture);
        if (frameSize != size) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            frameSize = size;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(gammaProgram);
        glUniform1i(glGetUniformLocation(gammaProgram, "u_frame"), 0);
        glUniform1f(gammaUniform, 1.0f / gamma);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
    }

    void releaseGamma() {
        if (gammaProgram) glDeleteProgram(gammaProgram);
        if (frameTexture) glDeleteTextures(1, &frameTexture);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        gammaProgram = frameTexture = emptyVao = 0;
        frameSize = {0, 0};
    }

    GLint uniform(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        const GLint loc = glGetUniformLocation(program, name);
        uniforms.emplace(name, loc);
        return loc;
    }

    bool buildProgram() {
        program = Link(shaders::kSceneVertex, shaders::kSceneFragment);
        if (!program) return false;
        const std::uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return true;
    }

    const GpuMesh* shapeMesh(const MeshRenderer& r) {
        if (r.shape == MeshShape::Model) {
            if (!r.mesh) return nullptr;
            auto& entry = models[r.mesh.get()];
            if (entry.source.lock() != r.mesh || entry.version != r.mesh->version) {
                entry.source = r.mesh;
                entry.version = r.mesh->version;
                std::vector<GpuVertex> vertices;
                std::vector<std::uint32_t> indices;
                AppendMesh(BuildModel(*r.mesh), Matrix4(1.0f), Vector4(1.0f), 1.0f, vertices, indices);
                entry.mesh.upload(vertices, indices);
            }
            return &entry.mesh;
        }
        const auto key = std::make_tuple(static_cast<int>(r.shape), r.size.x, r.size.y, r.size.z);
        auto it = shapes.find(key);
        if (it == shapes.end()) {
            std::vector<GpuVertex> vertices;
            std::vector<std::uint32_t> indices;
            AppendMesh(BuildShape(r.shape, r.size), Matrix4(1.0f), Vector4(1.0f), 1.0f, vertices, indices);
            it = shapes.emplace(key, GpuMesh{}).first;
            it->second.upload(vertices, indices);
        }
        return &it->second;
    }

    // The GPU side of a picture, made or refreshed as needed.
    TextureEntry* textureEntry(const std::shared_ptr<Texture>& tex) {
        if (!tex) return nullptr;
        auto& e = textures[tex.get()];
        if (e.source.lock() != tex) {
            releaseTexture(e);
            e = TextureEntry{};
            e.source = tex;
        }
        if (tex->renderTarget) {
            if (tex->width <= 0 || tex->height <= 0) tex->width = tex->height = 512;
            if (!e.framebuffer || e.width != tex->width || e.height != tex->height) makeTarget(e, *tex);
        } else if (!e.texture || e.version != tex->version) {
            upload(e, *tex);
        }
        tex->gpuName = e.texture;
        return &e;
    }

    void upload(TextureEntry& e, const Texture& tex) {
        e.version = tex.version;
        const size_t expected = static_cast<size_t>(std::max(tex.width, 0)) * static_cast<size_t>(std::max(tex.height, 0)) * 4;
        if (expected == 0 || tex.pixels.size() != expected) {
            LogWarningOnce("render.texture." + tex.assetName(), "RENDER: texture \"{}\" has {} bytes for {}x{} pixels; drawn white",
                           tex.assetName(), tex.pixels.size(), tex.width, tex.height);
            if (e.texture) glDeleteTextures(1, &e.texture);
            e.texture = 0;
            return;
        }
        if (!e.texture) glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width, tex.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        e.width = tex.width;
        e.height = tex.height;
    }

    void makeTarget(TextureEntry& e, const Texture& tex) {
        releaseTexture(e);
        e.width = tex.width;
        e.height = tex.height;
        glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &e.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, e.width, e.height);
        glGenFramebuffers(1, &e.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, e.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, e.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            LogWarning("RENDER: the driver refuses a {}x{} render target", e.width, e.height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    static void releaseTexture(TextureEntry& e) {
        if (e.framebuffer) glDeleteFramebuffers(1, &e.framebuffer);
        if (e.depth) glDeleteRenderbuffers(1, &e.depth);
        if (e.texture) glDeleteTextures(1, &e.texture);
        e.framebuffer = e.depth = e.texture = 0;
    }

    // Drops GPU copies of pictures and models nobody holds any more.
    void collectUnused() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                releaseTexture(it->second);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = models.begin(); it != models.end();) {
            if (it->second.source.expired()) {
                it->second.mesh.release();
                it = models.erase(it);
            } else {
                ++it;
            }
        }
    }

    void releaseBatches() {
        for (auto& b : batches) b.mesh.release();
        batches.clear();
        batchedScene = nullptr;
        batchedCount = 0;
        batchesDirty = true;
    }

    // Static renderers merged by look: one buffer per (texture, emissive); colours and texture
    // repeats go into the vertices.
    void buildBatches(const Scene& scene, const std::vector<MeshRenderer*>& renderers) {
        for (auto& b : batches) b.mesh.release();
        batches.clear();
        ++batchGeneration;
        batchedCount = 0;
        struct Pending {
            std::shared_ptr<Texture> texture;
            bool emissive;
            std::vector<GpuVertex> vertices;
            std::vector<std::uint32_t> indices;
        };
        std::vector<Pending> pending;
        for (MeshRenderer* r : renderers) {
            if (!r->isStatic) continue;
            MeshData data;
            if (r->shape == MeshShape::Model) {
                if (!r->mesh) continue;
                data = BuildModel(*r->mesh);
            } else {
                data = BuildShape(r->shape, r->size);
            }
            auto it = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) {
                return p.texture == r->texture && p.emissive == r->emissive;
            });
            if (it == pending.end()) it = pending.insert(pending.end(), Pending{r->texture, r->emissive, {}, {}});
            AppendMesh(data, r->transform().localToWorld(), ToVec4(r->color), r->textureScale, it->vertices, it->indices);
            r->batchGeneration = batchGeneration;
            ++batchedCount;
        }
        for (auto& p : pending) {
            Batch b;
            b.texture = p.texture;
            b.emissive = p.emissive;
            b.mesh.upload(p.vertices, p.indices);
            batches.push_back(std::move(b));
        }
        batchedScene = &scene;
        batchesDirty = false;
    }

    // True when the merge no longer matches the scene's static renderers.
    bool batchesStale(const Scene& scene, const std::vector<MeshRenderer*>& renderers) const {
        if (batchesDirty || batchedScene != &scene) return true;
        size_t live = 0;
        for (MeshRenderer* r : renderers) {
            if (!r->isStatic) continue;
            if (r->batchGeneration != batchGeneration) return true;
            ++live;
        }
        return live != batchedCount;
    }
};

Renderer::Renderer(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->window = engine.findService<Window>();
    if (!impl_->window || !impl_->window->isOpen()) {
        LogWarning("RENDER: no open window; nothing will be drawn");
        impl_->window = nullptr;
        return;
    }
    if (!impl_->buildProgram()) impl_->window = nullptr;
}

// The window (and its GL context) may go before this service: GPU objects are freed while
// the engine shuts down, when every service still exists.
Renderer::~Renderer() = default;

void Renderer::shutdown() {
    if (!ready()) return;
    impl_->releaseBatches();
    for (auto& [key, mesh] : impl_->shapes) mesh.release();
    for (auto& [key, entry] : impl_->models) entry.mesh.release();
    for (auto& [key, entry] : impl_->textures) Impl::releaseTexture(entry);
    impl_->releaseGamma();
    glDeleteTextures(1, &impl_->whiteTexture);
    glDeleteProgram(impl_->program);
    impl_->program = 0;
    impl_->window = nullptr;
}

bool Renderer::ready() const { return impl_->window && impl_->program; }

void Renderer::sceneLoaded(Scene&) { impl_->batchesDirty = true; }

void Renderer::sceneUnloading(Scene&) {
    if (!ready()) return;
    impl_->releaseBatches();
}

void Renderer::captureNextFrame(std::optional<std::filesystem::path> file) {
    captureNext_ = true;
    captureFile_ = std::move(file);
}

void Renderer::endFrame() {
    if (!ready()) return;
    render();
    if (captureNext_) {
        captured_ = readBackBuffer();
        if (captureFile_ && WritePng(captured_, *captureFile_)) LogInfo("RENDER: wrote {}", captureFile_->string());
        captureNext_ = false;
        captureFile_.reset();
    }
    impl_->window->present();
}

void Renderer::render() {
    if (!ready()) return;
    const auto started = std::chrono::steady_clock::now();
    Impl& d = *impl_;
    stats_ = {};
    Scene& scene = engine_.activeScene();
    Scene& persistent = engine_.persistentScene();
    const glm::ivec2 drawable = d.window->drawableSize();
    Camera::setScreenSize(Vector2(drawable));

    // What there is to draw: live renderers, cameras and lights of both scenes.
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    for (Scene* s : {&scene, &persistent}) {
        for (auto* r : s->findComponents<MeshRenderer>())
            if (r->enabled()) renderers.push_back(r);
        for (auto* c : s->findComponents<Camera>())
            if (c->enabled()) cameras.push_back(c);
        for (auto* l : s->findComponents<Light>())
            if (l->enabled()) lights.push_back(l);
    }
    // Only the active scene's static geometry is merged; persistent objects draw one by one.
    std::vector<MeshRenderer*> sceneStatics;
    for (auto* r : renderers)
        if (r->isStatic && &r->scene() == &scene) sceneStatics.push_back(r);
    if (d.batchesStale(scene, sceneStatics)) d.buildBatches(scene, sceneStatics);

    // Pictures first, so that this frame's interface shows this frame's map; then by depth.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        const bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });

    const RenderSettings* settings = scene.findSystem<RenderSettings>();
    const RenderSettings defaults(scene);
    if (!settings) settings = &defaults;

    glUseProgram(d.program);
    glUniform1i(d.uniform("u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glUniform3fv(d.uniform("u_ambient"), 1, glm::value_ptr(ToVec3(settings->ambientColor)));
    glUniform1i(d.uniform("u_fogOn"), settings->fog ? 1 : 0);
    glUniform3fv(d.uniform("u_fogColor"), 1, glm::value_ptr(ToVec3(settings->fogColor)));
    glUniform1f(d.uniform("u_fogStart"), settings->fogStart);
    glUniform1f(d.uniform("u_fogEnd"), settings->fogEnd);

    // The flashlight: the first spot light.
    const Light* spot = nullptr;
    for (auto* l : lights)
        if (l->kind == LightType::Spot) {
            spot = l;
            break;
        }
    glUniform1i(d.uniform("u_spotOn"), spot ? 1 : 0);
    if (spot) {
        const float half = glm::radians(std::clamp(spot->spotAngle, 1.0f, 179.0f) * 0.5f);
        glUniform3fv(d.uniform("u_spotPosition"), 1, glm::value_ptr(spot->transform().position()));
        glUniform3fv(d.uniform("u_spotDirection"), 1, glm::value_ptr(spot->transform().forward()));
        glUniform3fv(d.uniform("u_spotColor"), 1, glm::value_ptr(ToVec3(spot->color) * spot->intensity));
        glUniform1f(d.uniform("u_spotRange"), std::max(spot->range, 1e-3f));
        glUniform1f(d.uniform("u_spotCosOuter"), std::cos(half));
        // The last fifth of the cone fades out.
        glUniform1f(d.uniform("u_spotCosInner"), std::cos(half * 0.8f));
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    bool screenCleared = false;
    for (size_t index = 0; index < cameras.size(); ++index) {
        Camera* camera = cameras[index];
        // A view that a later one paints over wholly (the hiding view over the player's) would
        // only be overwritten.
        if (culling_ && std::any_of(cameras.begin() + static_cast<std::ptrdiff_t>(index) + 1, cameras.end(),
                        [&](const Camera* over) { return Covers(*over, *camera); })) {
            ++stats_.coveredCameras;
            continue;
        }
        Vector4 rect = camera->pixelRect();
        if (camera->targetTexture) {
            auto* entry = d.textureEntry(camera->targetTexture);
            if (!entry || !entry->framebuffer) continue;
            glBindFramebuffer(GL_FRAMEBUFFER, entry->framebuffer);
            // The picture is drawn upside down (below): so is its viewport.
            rect = camera->pixelRect();  // after textureEntry, which may size the texture
            rect.y = static_cast<float>(entry->height) - rect.y - rect.w;
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            screenCleared = screenCleared || camera->clearFlags == CameraClear::Color;
        }
        const auto x = static_cast<GLint>(rect.x), y = static_cast<GLint>(rect.y);
        const auto w = static_cast<GLsizei>(rect.z), h = static_cast<GLsizei>(rect.w);
        glViewport(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        const Color& bg = camera->backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glDepthMask(GL_TRUE);
        glClear(camera->clearFlags == CameraClear::Color ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        ++stats_.cameras;

        const Vector3 eye = camera->transform().position();
        const Frustum frustum(camera->projectionMatrix() * camera->viewMatrix());
        auto outOfView = [&](const Matrix4& model, const GpuMesh& mesh) {
            if (!culling_ || frustum.mayShow(model, mesh.boundsMin, mesh.boundsMax)) return false;
            ++stats_.culled;
            return true;
        };
        // Pictures are stored top row first like every other texture, so the interface shows
        // them the same way: draw them upside down, which turns the winding round too.
        Matrix4 projection = camera->projectionMatrix();
        if (camera->targetTexture) projection = glm::scale(Matrix4(1.0f), Vector3(1, -1, 1)) * projection;
        glFrontFace(camera->targetTexture ? GL_CW : GL_CCW);
        glUniformMatrix4fv(d.uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(projection * camera->viewMatrix()));
        glUniform3fv(d.uniform("u_cameraPosition"), 1, glm::value_ptr(eye));

        // The point lights that reach nearest to this camera.
        std::vector<const Light*> points;
        for (auto* l : lights)
            if (l->kind == LightType::Point && l->intensity > 0.0f && l->range > 0.0f) points.push_back(l);
        auto reach = [&](const Light* l) { return glm::distance(l->transform().position(), eye) - l->range; };
        std::stable_sort(points.begin(), points.end(), [&](auto* a, auto* b) { return reach(a) < reach(b); });
        if (points.size() > kMaxPointLights) points.resize(kMaxPointLights);
        Vector3 pos[kMaxPointLights], col[kMaxPointLights];
        float range[kMaxPointLights];
        for (size_t i = 0; i < points.size(); ++i) {
            pos[i] = points[i]->transform().position();
            col[i] = ToVec3(points[i]->color) * points[i]->intensity;
            range[i] = points[i]->range;
        }
        const auto count = static_cast<GLsizei>(points.size());
        glUniform1i(d.uniform("u_pointCount"), count);
        if (count > 0) {
            glUniform3fv(d.uniform("u_pointPosition"), count, glm::value_ptr(pos[0]));
            glUniform3fv(d.uniform("u_pointColor"), count, glm::value_ptr(col[0]));
            glUniform1fv(d.uniform("u_pointRange"), count, range);
        }
        stats_.pointLights = count;

        // Static geometry: placed in world space already.
        const Matrix4 identity(1.0f);
        const glm::mat3 identity3(1.0f);
        glUniformMatrix4fv(d.uniform("u_model"), 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(d.uniform("u_normalMatrix"), 1, GL_FALSE, glm::value_ptr(identity3));
        glUniform4f(d.uniform("u_tint"), 1, 1, 1, 1);
        glUniform1f(d.uniform("u_uvScale"), 1.0f);
        for (auto& b : d.batches) {
            if (outOfView(identity, b.mesh)) continue;
            auto* tex = d.textureEntry(b.texture);
            glBindTexture(GL_TEXTURE_2D, tex && tex->texture ? tex->texture : d.whiteTexture);
            glUniform1i(d.uniform("u_emissive"), b.emissive ? 1 : 0);
            glBindVertexArray(b.mesh.vao);
            glDrawElements(GL_TRIANGLES, b.mesh.indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            ++stats_.staticBatches;
        }
        // Everything else one by one.
        for (MeshRenderer* r : renderers) {
            if (r->isStatic && r->batchGeneration == d.batchGeneration && &r->scene() == &scene) continue;
            const GpuMesh* mesh = d.shapeMesh(*r);
            if (!mesh || mesh->indexCount == 0) continue;
            // A picture never samples itself while being drawn.
            if (r->texture && r->texture == camera->targetTexture) continue;
            const Matrix4 model = r->transform().localToWorld();
            if (outOfView(model, *mesh)) continue;
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix4fv(d.uniform("u_model"), 1, GL_FALSE, glm::value_ptr(model));
            glUniformMatrix3fv(d.uniform("u_normalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
            glUniform4fv(d.uniform("u_tint"), 1, glm::value_ptr(ToVec4(r->color)));
            glUniform1f(d.uniform("u_uvScale"), r->textureScale);
            glUniform1i(d.uniform("u_emissive"), r->emissive ? 1 : 0);
            auto* tex = d.textureEntry(r->texture);
            glBindTexture(GL_TEXTURE_2D, tex && tex->texture ? tex->texture : d.whiteTexture);
            glBindVertexArray(mesh->vao);
            glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            ++stats_.dynamicDraws;
        }
    }

    // No camera drew on the screen: start from black, not from last frame's leftovers.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
    if (!screenCleared) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glFrontFace(GL_CCW);

    // The overlay pass starts from a plain 2D state: the whole window, no depth, no culling,
    // alpha blending.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    stats_.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    for (Scene* s : {&scene, &persistent})
        for (size_t i = 0; i < s->systems().size(); ++i) s->systems()[i]->drawOverlay(drawable.x, drawable.y);
    if (gamma_ != 1.0f && drawable.x > 0 && drawable.y > 0) d.applyGamma(drawable, gamma_);

    d.collectUnused();
}

unsigned Renderer::textureName(const std::shared_ptr<Texture>& texture) {
    if (!ready() || !texture) return 0;
    auto* entry = impl_->textureEntry(texture);
    return entry ? entry->texture : 0;
}

void Renderer::setGamma(float gamma) {
    gamma_ = std::isfinite(gamma) ? std::clamp(gamma, kMinGamma, kMaxGamma) : 1.0f;
}

void Renderer::finish() const {
    if (ready()) glFinish();
}

PixelImage Renderer::readBackBuffer() const {
    PixelImage image;
    if (!ready()) return image;
    const glm::ivec2 size = impl_->window->drawableSize();
    image.width = size.x;
    image.height = size.y;
    image.rgba.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> bottomUp(image.rgba.size());
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = static_cast<size_t>(size.x) * 4;
    for (int y = 0; y < size.y; ++y)
        std::copy_n(bottomUp.data() + static_cast<size_t>(size.y - 1 - y) * row, row, image.rgba.data() + static_cast<size_t>(y) * row);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the screen is opaque
    return image;
}

PixelImage Renderer::readTexture(const Texture& target) const {
    PixelImage image;
    if (!ready()) return image;
    auto it = impl_->textures.find(&target);
    if (it == impl_->textures.end() || !it->second.framebuffer) return image;
    const auto& e = it->second;
    image.width = e.width;
    image.height = e.height;
    image.rgba.resize(static_cast<size_t>(e.width) * static_cast<size_t>(e.height) * 4);
    // Stored top row first already (see the camera pass).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, e.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, e.width, e.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return image;
}

}  // namespace hh
