#include "platform/render/Renderer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LitShaders.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostPass.h"
#include "platform/render/RenderCache.h"
#include "platform/render/RenderGpu.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderShaders.h"
#include "platform/render/ShadowMap.h"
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

Vector3 FollowView(Vector3 beam, Vector3 view, float dt) {
    constexpr float kFollowRate = 14.0f;  // 1/s: how fast the beam closes on the view
    const float follow = 1.0f - std::exp(-kFollowRate * std::clamp(dt, 0.0f, 0.25f));
    const float cosine = std::clamp(glm::dot(beam, view), -1.0f, 1.0f);
    const float behind = std::min(std::acos(cosine) * (1.0f - follow), glm::radians(kMaxTorchLagDegrees));
    if (!(behind > 1e-6f)) return view;
    // Turned along the great circle from the beam to the view: a straight blend of two nearly
    // opposite directions would leave the beam where it was for frames.
    Vector3 away = beam - view * cosine;
    if (glm::length(away) < 1e-4f)
        away = glm::cross(view, std::abs(view.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
    return glm::normalize(view * std::cos(behind) + glm::normalize(away) * std::sin(behind));
}

namespace {

// The flashlight is held in the right hand, below the eye, and follows the view a little late.
constexpr float kTorchRight = 0.3f, kTorchBelow = 0.15f;  // from the eye (scene units)
constexpr float kShadowNear = 0.6f;                       // past the held item, which would black out the beam
constexpr int kMoteCount = 450;
// A view that holds no torch (the hiding view under a bed) sees the room by the faint ambient,
// moon and lamp light alone: the eye, adapted to the dark, takes it in this much brighter.
constexpr float kDarkAdaptedExposure = 1.8f;

// Texture units of the lit program.
enum Unit : GLint { kUnitBase = 0, kUnitAlbedo = 1, kUnitSurface = 2, kUnitShadow = 3, kUnitGrade = 4 };

void Bind(GLint unit, GLuint texture) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
}

// A slow wobble between 0 and 1 (two detuned sines; cheap and never repeats audibly).
float FlickerNoise(double time, float seed) {
    const double t = time * 7.0 + static_cast<double>(seed) * 13.1;
    const double v = std::sin(t) * 0.5 + std::sin(t * 2.37 + 1.3) * 0.3 + std::sin(t * 5.71 + 0.4) * 0.2;
    return static_cast<float>(v * 0.5 + 0.5);
}

// Two timer queries taking turns, so that reading one never waits for the GPU. WebGL2 has no
// timer queries (only a disjoint-timer extension): there the figure stays -1.
struct GpuTimer {
    GLuint queries[2] = {0, 0};
    bool pending[2] = {false, false};
    int turn = 0;
    double lastMilliseconds = -1.0;

    void begin() {
#ifndef __EMSCRIPTEN__
        if (!queries[0]) glGenQueries(2, queries);
        if (pending[turn]) {
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(queries[turn], GL_QUERY_RESULT, &nanoseconds);
            lastMilliseconds = static_cast<double>(nanoseconds) / 1e6;
            pending[turn] = false;
        }
        glBeginQuery(GL_TIME_ELAPSED, queries[turn]);
#endif
    }

    void end() {
#ifndef __EMSCRIPTEN__
        glEndQuery(GL_TIME_ELAPSED);
        pending[turn] = true;
        turn = 1 - turn;
#endif
    }

    void release() {
        if (queries[0]) glDeleteQueries(2, queries);
        *this = GpuTimer{};
    }
};

// What the shadow map was last drawn from: while the torch and every caster in its cone stay
// where they were, the map is kept, which spares its pass and the wait for it.
struct ShadowSource {
    Matrix4 viewProjection{0.0f};
    std::uint64_t batchGeneration = 0;
    std::vector<std::pair<const GpuMesh*, Matrix4>> casters;
    bool operator==(const ShadowSource&) const = default;
};

}  // namespace

struct Renderer::Impl {
    Window* window = nullptr;
    RenderCache cache;
    PostPass post;
    ShadowMap shadow;
    std::optional<ShadowSource> shadowSource;  // what the map holds; none before its first drawing
    // The lit program comes in two: the high look's with the torch's shadows, and without.
    GLuint plainProgram = 0, litProgram = 0, shadowedProgram = 0, depthProgram = 0, moteProgram = 0, emptyVao = 0;
    SceneUniforms plain, lit, shadowed, depth, mote;
    // The materials' maps are read from their nearest mip level: a software renderer pays
    // twice for blending two, and under the torch and the grain the step between levels does
    // not show (a few pixels in ten thousand move by more than 8 levels in 255).
    GLuint materialSampler = 0;

    // The held torch's smoothed direction, per scene.
    Vector3 torchDirection{0.0f, 0.0f, -1.0f};
    const Scene* torchScene = nullptr;

    // Timer queries for the scene's passes and for the overlays.
    GpuTimer sceneTimer, overlayTimer;

    // The window's context generation that the GPU objects below belong to.
    std::uint64_t contextGeneration = 0;
    bool firstFrameSinceRestore = false;

    bool buildPrograms() {
        plainProgram = LinkProgram(shaders::kSceneVertex, shaders::kSceneFragment);
        if (!plainProgram) return false;
        plain.locate(plainProgram);
        // The richer looks fall back to the plain one when the driver refuses them (logged).
        litProgram = LinkProgram(shaders::kLitVertex,
                                 {shaders::kLitFragment, shaders::kGradeFunctions, shaders::kLitFragmentBody});
        if (litProgram) lit.locate(litProgram);
        shadowedProgram = LinkProgram(shaders::kLitVertex, {shaders::kShadowedDefines, shaders::kLitFragment,
                                                            shaders::kGradeFunctions, shaders::kLitFragmentBody});
        if (shadowedProgram) shadowed.locate(shadowedProgram);
        depthProgram = LinkProgram(shaders::kLitVertex, shaders::kDepthFragment);
        if (depthProgram) depth.locate(depthProgram);
        moteProgram = LinkProgram(shaders::kMoteVertex, shaders::kMoteFragment);
        if (moteProgram) mote.locate(moteProgram);
        glGenVertexArrays(1, &emptyVao);
        glGenSamplers(1, &materialSampler);
        glSamplerParameteri(materialSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glSamplerParameteri(materialSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(materialSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(materialSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
        cache.makeWhite();
        return true;
    }

    void release() {
        cache.release();
        post.release();
        shadow.release();
        shadowSource.reset();
        for (GLuint p : {plainProgram, litProgram, shadowedProgram, depthProgram, moteProgram})
            if (p) glDeleteProgram(p);
        plainProgram = litProgram = shadowedProgram = depthProgram = moteProgram = 0;
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        if (materialSampler) glDeleteSamplers(1, &materialSampler);
        emptyVao = materialSampler = 0;
        sceneTimer.release();
        overlayTimer.release();
    }

    // For a context that has gone with its objects: the names are dropped, not deleted.
    void forget() {
        cache.forget();
        post = PostPass{};
        shadow = ShadowMap{};
        shadowSource.reset();
        plainProgram = litProgram = shadowedProgram = depthProgram = moteProgram = emptyVao = materialSampler = 0;
        plain = lit = shadowed = depth = mote = SceneUniforms{};
        sceneTimer = GpuTimer{};
        overlayTimer = GpuTimer{};
    }

    bool contextChanged() const {
        return window && (window->contextLost() || window->contextGeneration() != contextGeneration);
    }
};

// The point lights a camera's draws may use, nearest reach first, and which of them the lit
// program holds now (a mask; none at first).
struct CameraLamps {
    int count = 0;
    Vector3 position[Renderer::kMaxPointLights]{}, color[Renderer::kMaxPointLights]{};
    float range[Renderer::kMaxPointLights]{};
    unsigned uploaded = ~0u;
    unsigned all() const { return (1u << count) - 1u; }
};

// What one frame draws, gathered once at its start.
struct Renderer::Frame {
    Scene* scene = nullptr;
    Scene* persistent = nullptr;
    glm::ivec2 drawable{0, 0};
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    const RenderSettings* settings = nullptr;
    std::optional<RenderSettings> defaults;

    bool rich = false;  // medium quality and up, with the lit program
    GLuint program = 0;
    const SceneUniforms* u = nullptr;

    const Light* spot = nullptr;  // the flashlight: the first spot light
    Vector3 spotPosition{0.0f}, spotDirection{0.0f, 0.0f, -1.0f};
    bool shadowOn = false;
    Matrix4 shadowMatrix{1.0f};
    bool darkAdapted = false;  // the screen is seen from a view without the torch

    CameraLamps lamps;          // the camera being drawn's
    bool lampsPerDraw = false;  // each draw lit by the lamps that reach it alone
    int sinceFlush = 0;         // triangles sent since the last flush

    bool screenCleared = false;
    std::chrono::steady_clock::time_point started;
};

Renderer::Renderer(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->window = engine.findService<Window>();
    if (!impl_->window || !impl_->window->isOpen()) {
        LogWarning("RENDER: no open window; nothing will be drawn");
        impl_->window = nullptr;
        return;
    }
    impl_->contextGeneration = impl_->window->contextGeneration();
    if (!impl_->buildPrograms()) impl_->window = nullptr;
}

// The window (and its GL context) may go before this service: GPU objects are freed while
// the engine shuts down, when every service still exists.
Renderer::~Renderer() = default;

void Renderer::shutdown() {
    if (!ready()) return;
    if (impl_->contextChanged()) impl_->forget();
    else impl_->release();
    impl_->window = nullptr;
}

bool Renderer::ready() const { return impl_->window && impl_->plainProgram; }

bool Renderer::followContext() {
    Impl& d = *impl_;
    if (!ready() || d.window->contextLost()) return false;
    if (!d.contextChanged()) return true;
    d.contextGeneration = d.window->contextGeneration();
    d.forget();
    if (!d.buildPrograms()) {
        LogWarning("RENDER: the shaders do not build again in the new context; nothing will be drawn");
        return false;
    }
    LogInfo("RENDER: the GPU objects are made again for the new context");
    d.firstFrameSinceRestore = true;
    return true;
}

void Renderer::sceneLoaded(Scene&) { impl_->cache.markBatchesDirty(); }

void Renderer::sceneUnloading(Scene&) {
    if (!followContext()) return;
    impl_->cache.releaseBatches();
}

void Renderer::setQuality(RenderQuality quality) {
    if (quality == quality_) return;
    quality_ = quality;
    impl_->cache.markBatchesDirty();
}

void Renderer::captureNextFrame(std::optional<std::filesystem::path> file) {
    captureNext_ = true;
    captureFile_ = std::move(file);
}

void Renderer::endFrame() {
    if (!followContext()) return;
    render();
    if (captureNext_) {
        captured_ = readBackBuffer();
        if (captureFile_ && WritePng(captured_, *captureFile_)) LogInfo("RENDER: wrote {}", captureFile_->string());
        captureNext_ = false;
        captureFile_.reset();
    }
    const auto shown = std::chrono::steady_clock::now();
    impl_->window->present();
    stats_.presentMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shown).count();
    if (std::exchange(impl_->firstFrameSinceRestore, false))
        LogInfo("RENDER: the first frame since the context came back is drawn");
}

void Renderer::render() {
    if (!ready()) return;
    Frame frame = gatherFrame();
    if (gpuTiming_) impl_->sceneTimer.begin();
    prepareLook(frame);
    if (frame.shadowOn) drawShadows(frame);
    startScenePass(frame);
    drawCameras(frame);
    finishScenePass(frame);
    if (gpuTiming_) {
        impl_->sceneTimer.end();
        stats_.gpuMilliseconds = impl_->sceneTimer.lastMilliseconds;
    }
    const auto submitted = std::chrono::steady_clock::now();
    stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(submitted - frame.started).count();
    if (gpuTiming_) impl_->overlayTimer.begin();
    drawOverlays(frame);
    if (gpuTiming_) {
        impl_->overlayTimer.end();
        stats_.overlayGpuMilliseconds = impl_->overlayTimer.lastMilliseconds;
    }
    stats_.overlayMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - submitted).count();
    impl_->cache.collectUnused();
    stats_.textureBytes = impl_->cache.textureBytes();
}

// Live renderers, cameras and lights of both scenes; the merge brought up to date; cameras
// with pictures first (so this frame's interface shows this frame's map), then by depth.
Renderer::Frame Renderer::gatherFrame() {
    Frame frame;
    frame.started = std::chrono::steady_clock::now();
    stats_ = {};
    frame.scene = &engine_.activeScene();
    frame.persistent = &engine_.persistentScene();
    frame.drawable = impl_->window->drawableSize();
    Camera::setScreenSize(Vector2(frame.drawable));
    for (Scene* s : {frame.scene, frame.persistent}) {
        for (auto* r : s->findComponents<MeshRenderer>())
            if (r->enabled() && r->minQuality <= quality_ && quality_ <= r->maxQuality) frame.renderers.push_back(r);
        for (auto* c : s->findComponents<Camera>())
            if (c->enabled()) frame.cameras.push_back(c);
        for (auto* l : s->findComponents<Light>())
            if (l->enabled()) frame.lights.push_back(l);
    }
    frame.rich = quality_ != RenderQuality::Low && impl_->litProgram;
    // Only the active scene's static geometry is merged; persistent objects draw one by one.
    std::vector<MeshRenderer*> statics;
    for (auto* r : frame.renderers)
        if (r->isStatic && !(r->mapOnly && frame.rich) && &r->scene() == frame.scene) statics.push_back(r);
    impl_->cache.refreshBatches(*frame.scene, statics, frame.rich);
    std::stable_sort(frame.cameras.begin(), frame.cameras.end(), [](const Camera* a, const Camera* b) {
        const bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    frame.settings = frame.scene->findSystem<RenderSettings>();
    if (!frame.settings) frame.settings = &frame.defaults.emplace(*frame.scene);
    for (auto* l : frame.lights)
        if (l->kind == LightType::Spot) {
            frame.spot = l;
            break;
        }
    // The screen's last camera is the one seen (the hiding view paints over the player's).
    const auto seen = std::find_if(frame.cameras.rbegin(), frame.cameras.rend(),
                                   [](const Camera* c) { return c->targetTexture == nullptr && !c->unlit; });
    frame.darkAdapted =
        frame.spot && seen != frame.cameras.rend() && &(*seen)->gameObject() != &frame.spot->gameObject();
    return frame;
}

// Where the flashlight is this frame. The plain look shines it from the eye along the view; the
// richer ones from the hand, following the view a little late.
void Renderer::prepareLook(Frame& frame) {
    Impl& d = *impl_;
    frame.program = frame.rich ? d.litProgram : d.plainProgram;
    frame.u = frame.rich ? &d.lit : &d.plain;
    if (!frame.spot) return;
    const Transform& t = frame.spot->transform();
    frame.spotPosition = t.position();
    frame.spotDirection = t.forward();
    if (!frame.rich) return;
    frame.spotPosition += t.right() * kTorchRight - t.up() * kTorchBelow;
    if (frame.spot->aimDistance > 0.0f) {
        const Vector3 toAim = t.position() + t.forward() * frame.spot->aimDistance - frame.spotPosition;
        if (glm::length(toAim) > 1e-3f) frame.spotDirection = glm::normalize(toAim);
    }
    const float dt = engine_.time().unscaledDeltaTime();
    // Aimed at a point (the catch brings it onto the face that lunges in), the hand holds the
    // beam there: lagging, it would leave the face dark just when it fills the view.
    if (frame.spot->aimDistance > 0.0f || d.torchScene != frame.scene ||
        !std::isfinite(glm::dot(d.torchDirection, d.torchDirection))) {
        d.torchDirection = frame.spotDirection;
        d.torchScene = frame.scene;
    }
    d.torchDirection = FollowView(d.torchDirection, frame.spotDirection, dt);
    frame.spotDirection = d.torchDirection;
    frame.shadowOn = quality_ == RenderQuality::High && d.depthProgram && d.shadowedProgram;
}

// Depth seen from the torch, for its shadows: everything solid in its cone but what it holds.
void Renderer::drawShadows(Frame& frame) {
    Impl& d = *impl_;
    const float range = std::max(frame.spot->range, kShadowNear + 0.1f);
    const float fov = glm::radians(std::clamp(frame.spot->spotAngle * 1.1f, 10.0f, 170.0f));
    const Vector3 up = std::abs(frame.spotDirection.y) > 0.99f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Matrix4 view = glm::lookAt(frame.spotPosition, frame.spotPosition + frame.spotDirection, up);
    const Matrix4 viewProjection = glm::perspective(fov, 1.0f, kShadowNear, range) * view;
    // Clip space to the map's 0..1.
    const Matrix4 toMap = glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));
    frame.shadowMatrix = toMap * viewProjection;
    const Frustum frustum(viewProjection);
    const Matrix4 identity(1.0f);
    ShadowSource source{viewProjection, d.cache.batchGeneration(), {}};
    for (const auto& b : d.cache.batches()) {
        if (b.emissive || (b.material && !b.material->castsShadow)) continue;
        if (frustum.mayShow(identity, b.mesh.boundsMin, b.mesh.boundsMax))
            source.casters.emplace_back(&b.mesh, identity);
    }
    for (MeshRenderer* r : frame.renderers) {
        if (d.cache.inBatch(*r) || r->mapOnly || r->emissive || r->color.a < 0.5f ||
            (r->material && !r->material->castsShadow))
            continue;
        const GpuMesh* mesh = d.cache.shapeMesh(*r);
        if (!mesh || mesh->indexCount == 0) continue;
        const Matrix4 model = r->transform().localToWorld();
        if (frustum.mayShow(model, mesh->boundsMin, mesh->boundsMax)) source.casters.emplace_back(mesh, model);
    }
    if (d.shadowSource == source) {
        stats_.shadowMapKept = true;
        return;
    }
    d.shadowSource.reset();
    if (!d.shadow.begin()) {
        frame.shadowOn = false;
        return;
    }
    glUseProgram(d.depthProgram);
    glUniformMatrix4fv(d.depth.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // the far faces of solid boxes: no shadow acne on the lit ones
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    for (const auto& [mesh, model] : source.casters) {
        glUniformMatrix4fv(d.depth.model, 1, GL_FALSE, glm::value_ptr(model));
        mesh->draw();
        ++stats_.shadowDraws;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    d.shadowSource = std::move(source);
}

// The program and what stays the same for every camera: ambient, fog, the flashlight and
// the richer look's maps.
void Renderer::startScenePass(Frame& frame) {
    Impl& d = *impl_;
    if (frame.shadowOn) {
        frame.program = d.shadowedProgram;
        frame.u = &d.shadowed;
    }
    const SceneUniforms& u = *frame.u;
    const RenderSettings& s = *frame.settings;
    glUseProgram(frame.program);
    glUniform1i(u.texture, kUnitBase);
    glActiveTexture(GL_TEXTURE0);
    glUniform3fv(u.ambient, 1, glm::value_ptr(ToVec3(s.ambientColor)));
    glUniform1i(u.fogOn, s.fog ? 1 : 0);
    glUniform3fv(u.fogColor, 1, glm::value_ptr(ToVec3(s.fogColor)));
    glUniform1f(u.fogStart, s.fogStart);
    glUniform1f(u.fogEnd, s.fogEnd);
    glUniform1i(u.spotOn, frame.spot ? 1 : 0);
    if (frame.spot) {
        const float half = glm::radians(std::clamp(frame.spot->spotAngle, 1.0f, 179.0f) * 0.5f);
        glUniform3fv(u.spotPosition, 1, glm::value_ptr(frame.spotPosition));
        glUniform3fv(u.spotDirection, 1, glm::value_ptr(frame.spotDirection));
        glUniform3fv(u.spotColor, 1, glm::value_ptr(ToVec3(frame.spot->color) * frame.spot->intensity));
        glUniform1f(u.spotRange, std::max(frame.spot->range, 1e-3f));
        glUniform1f(u.spotCosOuter, std::cos(half));
        // The last fifth of the cone fades out.
        glUniform1f(u.spotCosInner, std::cos(half * 0.8f));
    }
    const float spotRange = frame.spot ? std::max(frame.spot->range, 1e-3f) : 1.0f;
    const float cone =
        frame.spot ? 1.0f - std::cos(glm::radians(std::clamp(frame.spot->spotAngle, 1.0f, 179.0f) * 0.5f)) : 1.0f;
    glUniform4f(u.reciprocals, 1.0f / std::max(cone, 1e-4f), 1.0f / (spotRange * spotRange), 1.0f / spotRange,
                1.0f / std::max(s.fogEnd - s.fogStart, 1e-4f));
    if (frame.rich) setRichUniforms(frame);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
}

// The richer look's maps and grade, the same for every camera.
void Renderer::setRichUniforms(Frame& frame) {
    Impl& d = *impl_;
    const SceneUniforms& u = *frame.u;
    const RenderSettings& s = *frame.settings;
    glUniform1i(u.albedo, kUnitAlbedo);
    glUniform1i(u.surface, kUnitSurface);
    for (const GLint unit : {kUnitAlbedo, kUnitSurface}) glBindSampler(static_cast<GLuint>(unit), d.materialSampler);
    glUniform1i(u.shadowMap, kUnitShadow);
    glUniform3fv(u.moonColor, 1, glm::value_ptr(ToVec3(s.moonColor)));
    glUniform1i(u.grade, kUnitGrade);
    glActiveTexture(GL_TEXTURE0 + kUnitGrade);
    glBindTexture(GL_TEXTURE_3D, d.post.gradeTable());
    glActiveTexture(GL_TEXTURE0);
    const GradeLook look = gradeLook(frame);
    glUniform1f(u.exposure, look.exposure);
    const float vignetteFrom = 0.2f - look.vignette * 0.15f, vignetteTo = 0.75f - look.vignette * 0.4f;
    glUniform2f(u.vignette, vignetteFrom, 1.0f / std::max(vignetteTo - vignetteFrom, 1e-4f));
    glUniform1f(u.grain, look.grain);
    glUniform1f(u.frameSeed, static_cast<float>(look.frameSeed % 65536u));
    glUniform2f(u.screenInverse, 1.0f / static_cast<float>(std::max(frame.drawable.x, 1)),
                1.0f / static_cast<float>(std::max(frame.drawable.y, 1)));
    if (frame.shadowOn) {
        Bind(kUnitShadow, d.shadow.texture());
        glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(frame.shadowMatrix));
    }
}

GradeLook Renderer::gradeLook(const Frame& frame) const {
    GradeLook look;
    look.exposure = frame.settings->exposure * (frame.darkAdapted ? kDarkAdaptedExposure : 1.0f);
    look.vignette = frame.settings->tension;
    look.frameSeed = static_cast<std::uint32_t>(engine_.time().frameCount());
    return look;
}

void Renderer::drawCameras(Frame& frame) {
    for (size_t index = 0; index < frame.cameras.size(); ++index) {
        Camera* camera = frame.cameras[index];
        // A view that a later one paints over wholly (the hiding view over the player's) would
        // only be overwritten.
        const auto later = frame.cameras.begin() + static_cast<std::ptrdiff_t>(index) + 1;
        if (culling_ &&
            std::any_of(later, frame.cameras.end(), [&](const Camera* over) { return Covers(*over, *camera); })) {
            ++stats_.coveredCameras;
            continue;
        }
        drawCamera(frame, *camera);
    }
}

namespace {

// Binds where the camera draws and clears its rectangle; false when its picture cannot be made.
bool BindCameraTarget(RenderCache& cache, const Camera& camera, bool& screenCleared) {
    Vector4 rect = camera.pixelRect();
    if (camera.targetTexture) {
        auto* entry = cache.textureEntry(camera.targetTexture);
        if (!entry || !entry->framebuffer) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, entry->framebuffer);
        // The picture is drawn upside down (see drawCamera): so is its viewport.
        rect = camera.pixelRect();  // after textureEntry, which may size the texture
        rect.y = static_cast<float>(entry->height) - rect.y - rect.w;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        screenCleared = screenCleared || camera.clearFlags == CameraClear::Color;
    }
    const auto x = static_cast<GLint>(rect.x), y = static_cast<GLint>(rect.y);
    const auto w = static_cast<GLsizei>(rect.z), h = static_cast<GLsizei>(rect.w);
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    const Color& bg = camera.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    glDepthMask(GL_TRUE);
    glClear(camera.clearFlags == CameraClear::Color ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return true;
}

// The point lights that reach nearest to the eye, at most kMaxPointLights; with `view`, only
// those whose reach comes into it (every pixel pays for each lamp, and one that reaches no
// point in sight adds nothing). A flickering lamp dips from noise when `flicker` is on.
CameraLamps GatherPointLights(const std::vector<Light*>& lights, Vector3 eye, const Frustum* view, bool flicker,
                              double time) {
    std::vector<const Light*> points;
    const Matrix4 identity(1.0f);
    for (auto* l : lights) {
        if (l->kind != LightType::Point || l->intensity <= 0.0f || l->range <= 0.0f) continue;
        const Vector3 at = l->transform().position();
        if (view && !view->mayShow(identity, at - Vector3(l->range), at + Vector3(l->range))) continue;
        points.push_back(l);
    }
    auto reach = [&](const Light* l) { return glm::distance(l->transform().position(), eye) - l->range; };
    std::stable_sort(points.begin(), points.end(), [&](auto* a, auto* b) { return reach(a) < reach(b); });
    if (points.size() > Renderer::kMaxPointLights) points.resize(Renderer::kMaxPointLights);
    CameraLamps lamps;
    lamps.count = static_cast<int>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Light& l = *points[i];
        lamps.position[i] = l.transform().position();
        float intensity = l.intensity;
        if (flicker && l.flicker > 0.0f) {
            const float n = FlickerNoise(time, lamps.position[i].x * 0.37f + lamps.position[i].z * 0.71f);
            intensity *= 1.0f - std::clamp(l.flicker, 0.0f, 1.0f) * glm::smoothstep(0.45f, 0.9f, n);
        }
        lamps.color[i] = ToVec3(l.color) * intensity;
        lamps.range[i] = l.range;
    }
    return lamps;
}

// The camera's lamps whose reach comes into the world box lo..hi, as a mask. A lamp adds
// exactly nothing past its range, so leaving it out of a draw it cannot reach changes no bit;
// the margin covers the pixels' positions, interpolated a hair past the box.
unsigned LampsReaching(const CameraLamps& lamps, Vector3 lo, Vector3 hi) {
    constexpr float kMargin = 0.05f;
    unsigned mask = 0;
    for (int i = 0; i < lamps.count; ++i) {
        const Vector3 p = lamps.position[i];
        const Vector3 away = p - glm::clamp(p, lo - kMargin, hi + kMargin);
        if (glm::dot(away, away) < lamps.range[i] * lamps.range[i]) mask |= 1u << i;
    }
    return mask;
}

// Sends the lamps of `mask` to the program, in the camera's order; nothing when it holds them.
int UploadPointLights(const SceneUniforms& u, CameraLamps& lamps, unsigned mask) {
    if (mask == lamps.uploaded) return std::popcount(mask);
    Vector3 pos[Renderer::kMaxPointLights], col[Renderer::kMaxPointLights];
    float range[Renderer::kMaxPointLights];
    GLsizei count = 0;
    for (int i = 0; i < lamps.count; ++i) {
        if (!(mask & (1u << i))) continue;
        pos[count] = lamps.position[i];
        col[count] = lamps.color[i];
        range[count] = lamps.range[i];
        ++count;
    }
    glUniform1i(u.pointCount, count);
    if (count > 0 && u.lamps >= 0) {
        Vector4 packed[Renderer::kMaxPointLights * 2];
        for (GLsizei i = 0; i < count; ++i) {
            packed[i * 2] = Vector4(pos[i], 1.0f / (range[i] * range[i]));
            packed[i * 2 + 1] = Vector4(col[i], 0.0f);
        }
        glUniform4fv(u.lamps, count * 2, glm::value_ptr(packed[0]));
    } else if (count > 0) {
        glUniform3fv(u.pointPosition, count, glm::value_ptr(pos[0]));
        glUniform3fv(u.pointColor, count, glm::value_ptr(col[0]));
        glUniform1fv(u.pointRange, count, range);
    }
    lamps.uploaded = mask;
    return count;
}

// The world box round a model's local box lo..hi.
std::pair<Vector3, Vector3> WorldBox(const Matrix4& model, Vector3 lo, Vector3 hi) {
    Vector3 wlo(std::numeric_limits<float>::max()), whi(-std::numeric_limits<float>::max());
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 c((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const Vector3 w(model * Vector4(c, 1.0f));
        wlo = glm::min(wlo, w);
        whi = glm::max(whi, w);
    }
    return {wlo, whi};
}

}  // namespace

void Renderer::drawCamera(Frame& frame, Camera& camera) {
    Impl& d = *impl_;
    const SceneUniforms& u = *frame.u;
    if (!BindCameraTarget(d.cache, camera, frame.screenCleared)) return;
    ++stats_.cameras;
    const Vector3 eye = camera.transform().position();
    const Frustum frustum(camera.projectionMatrix() * camera.viewMatrix());
    // Pictures are stored top row first like every other texture, so the interface shows
    // them the same way: draw them upside down, which turns the winding round too.
    Matrix4 projection = camera.projectionMatrix();
    if (camera.targetTexture) projection = glm::scale(Matrix4(1.0f), Vector3(1, -1, 1)) * projection;
    glFrontFace(camera.targetTexture ? GL_CW : GL_CCW);
    const Matrix4 viewProjection = projection * camera.viewMatrix();
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(u.cameraPosition, 1, glm::value_ptr(eye));
    glUniform1i(u.unlit, camera.unlit ? 1 : 0);
    // Pictures (the map) stay as drawn; the screen is graded as it is lit.
    glUniform1i(u.gradeOn, camera.targetTexture ? 0 : 1);
    // The plain look keeps every lamp for every draw, so that it draws what it always has to
    // the bit; the richer ones light each draw by the lamps that reach it.
    frame.lamps = GatherPointLights(frame.lights, eye, frame.rich && culling_ ? &frustum : nullptr, frame.rich,
                                    engine_.time().realtimeSinceStartup());
    frame.lampsPerDraw = frame.rich && culling_;
    stats_.pointLights = frame.lamps.count;
    UploadPointLights(u, frame.lamps, frame.lamps.all());
    if (frame.rich && d.depthProgram) drawDepthFirst(frame, camera, frustum, viewProjection);
    drawBatches(frame, camera, frustum, u, false);
    drawRenderers(frame, camera, frustum, u, false);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    if (frame.shadowOn && frame.spot && &frame.spot->gameObject() == &camera.gameObject() && !camera.targetTexture)
        drawMotes(frame, camera);
}

namespace {

void SetMaterial(const SceneUniforms& u, RenderCache& cache, const Material* m, bool rich) {
    if (!rich) return;
    glUniform1i(u.materialOn, m ? 1 : 0);
    if (!m) return;
    Bind(kUnitAlbedo, cache.textureOrWhite(m->albedo));
    Bind(kUnitSurface, cache.textureOrWhite(m->surface));
    glUniform2f(u.materialScale, m->scale.x, m->scale.y);
    glUniform2f(u.materialOffset, m->offset.x, m->offset.y);
    glUniform1f(u.specular, m->specular);
}

}  // namespace

// The lit shader is dear on a phone (and in software): depth first, with a shader that writes
// nothing else, so that the lit pass shades each pixel once, whatever the overdraw.
void Renderer::drawDepthFirst(Frame& frame, const Camera& camera, const Frustum& frustum,
                              const Matrix4& viewProjection) {
    Impl& d = *impl_;
    glUseProgram(d.depthProgram);
    glUniformMatrix4fv(d.depth.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawBatches(frame, camera, frustum, d.depth, true);
    drawRenderers(frame, camera, frustum, d.depth, true);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    flushNow(frame);  // the depth is filled while the lit pass is sent
    glUseProgram(frame.program);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
}

// Static geometry: placed in world space already.
void Renderer::drawBatches(Frame& frame, const Camera& camera, const Frustum& frustum, const SceneUniforms& u,
                           bool depthOnly) {
    Impl& d = *impl_;
    const Matrix4 identity(1.0f);
    const glm::mat3 identity3(1.0f);
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(identity3));
    glUniform4f(u.tint, 1, 1, 1, 1);
    glUniform1f(u.uvScale, 1.0f);
    if (frame.rich && camera.unlit) return;  // the map draws only its own renderers
    for (const auto& b : d.cache.batches()) {
        if (culling_ && !frustum.mayShow(identity, b.mesh.boundsMin, b.mesh.boundsMax)) {
            stats_.culled += depthOnly ? 0 : 1;
            continue;
        }
        if (b.texture && b.texture == camera.targetTexture) continue;
        if (depthOnly) {
            b.mesh.draw();
            sent(frame, b.mesh.indexCount);
            ++stats_.depthDraws;
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, d.cache.textureOrWhite(b.texture));
        if (frame.lampsPerDraw) lightDraw(frame, u, b.mesh.boundsMin, b.mesh.boundsMax);
        else stats_.lampDraws += frame.lamps.count;
        glUniform1i(u.emissive, b.emissive ? 1 : 0);
        SetMaterial(u, d.cache, b.material.get(), frame.rich);
        b.mesh.draw();
        sent(frame, b.mesh.indexCount);
        ++stats_.drawCalls;
        ++stats_.staticBatches;
    }
}

// Everything else one by one.
void Renderer::drawRenderers(Frame& frame, const Camera& camera, const Frustum& frustum, const SceneUniforms& u,
                             bool depthOnly) {
    Impl& d = *impl_;
    // From medium up the map draws only what is made for it, and nothing else does.
    const bool mapView = frame.rich && camera.unlit;
    for (MeshRenderer* r : frame.renderers) {
        if (d.cache.inBatch(*r) || (frame.rich && r->mapOnly != mapView)) continue;
        if (!camera.drawsLayer(r->gameObject().layer())) continue;
        const GpuMesh* mesh = d.cache.shapeMesh(*r);
        if (!mesh || mesh->indexCount == 0) continue;
        // A picture never samples itself while being drawn.
        if (r->texture && r->texture == camera.targetTexture) continue;
        const Matrix4 model = r->transform().localToWorld();
        if (culling_ && !frustum.mayShow(model, mesh->boundsMin, mesh->boundsMax)) {
            stats_.culled += depthOnly ? 0 : 1;
            continue;
        }
        if (depthOnly) {
            glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
            mesh->draw();
            sent(frame, mesh->indexCount);
            ++stats_.depthDraws;
            continue;
        }
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4fv(u.tint, 1, glm::value_ptr(ToVec4(r->color)));
        glUniform1f(u.uvScale, r->textureScale);
        glUniform1i(u.emissive, r->emissive ? 1 : 0);
        if (frame.lampsPerDraw) {
            const auto [lo, hi] = WorldBox(model, mesh->boundsMin, mesh->boundsMax);
            lightDraw(frame, u, lo, hi);
        } else {
            stats_.lampDraws += frame.lamps.count;
        }
        SetMaterial(u, d.cache, r->material.get(), frame.rich);
        glBindTexture(GL_TEXTURE_2D, d.cache.textureOrWhite(r->texture));
        mesh->draw();
        sent(frame, mesh->indexCount);
        ++stats_.drawCalls;
        ++stats_.dynamicDraws;
    }
}

// From medium up a draw is lit by the lamps that reach its box (world space) alone.
void Renderer::lightDraw(Frame& frame, const SceneUniforms& u, Vector3 lo, Vector3 hi) {
    stats_.lampDraws += UploadPointLights(u, frame.lamps, LampsReaching(frame.lamps, lo, hi));
}

// Mesa's software renderer shades the vertices and bins the triangles on this thread, and its
// drawing threads start on them only when the scene is flushed: without a flush the frame is
// all vertex work, then all pixel work. Flushed every few thousand triangles from medium up,
// the pixels of what was sent are filled while the next is sent (a GPU takes the flush as a
// hint; the plain look is sent as it always was).
void Renderer::flushNow(Frame& frame) {
    if (!frame.rich) return;
    glFlush();
    frame.sinceFlush = 0;
}

void Renderer::sent(Frame& frame, int indices) {
    constexpr int kFlushTriangles = 4000;
    stats_.triangles += indices / 3;
    frame.sinceFlush += indices / 3;
    if (frame.sinceFlush >= kFlushTriangles) flushNow(frame);
}

// Dust in the beam, added over the scene without writing depth.
void Renderer::drawMotes(Frame& frame, const Camera& camera) {
    Impl& d = *impl_;
    if (!d.moteProgram) return;
    const SceneUniforms& m = d.mote;
    glUseProgram(d.moteProgram);
    const Matrix4 viewProjection = camera.projectionMatrix() * camera.viewMatrix();
    glUniformMatrix4fv(m.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(m.cameraPosition, 1, glm::value_ptr(camera.transform().position()));
    glUniform3fv(m.spotPosition, 1, glm::value_ptr(frame.spotPosition));
    glUniform3fv(m.spotDirection, 1, glm::value_ptr(frame.spotDirection));
    glUniform3fv(m.spotColor, 1, glm::value_ptr(ToVec3(frame.spot->color) * frame.spot->intensity));
    const float half = glm::radians(std::clamp(frame.spot->spotAngle, 1.0f, 179.0f) * 0.5f);
    glUniform1f(m.spotCosOuter, std::cos(half));
    glUniform1f(m.time, static_cast<float>(std::fmod(engine_.time().time(), 10000.0)));
    glUniform1f(m.pointScale, camera.pixelRect().w * 0.004f);
    gl::EnablePointSize();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(d.emptyVao);
    glDrawArrays(GL_POINTS, 0, kMoteCount);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUseProgram(frame.program);
}

// No camera drew on the screen: start from black, not from last frame's leftovers. High then
// lays its colour fringes over the edges.
void Renderer::finishScenePass(Frame& frame) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frame.drawable.x, frame.drawable.y);
    if (!frame.screenCleared) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    for (const GLint unit : {kUnitAlbedo, kUnitSurface}) glBindSampler(static_cast<GLuint>(unit), 0);
    glFrontFace(GL_CCW);
    if (quality_ == RenderQuality::High && frame.rich) impl_->post.fringe(frame.drawable, gradeLook(frame).fringe);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The overlay pass starts from a plain 2D state: the whole window, no depth, no culling, alpha
// blending. The brightness curve then goes over everything.
void Renderer::drawOverlays(Frame& frame) {
    glViewport(0, 0, frame.drawable.x, frame.drawable.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (Scene* s : {frame.scene, frame.persistent})
        for (size_t i = 0; i < s->systems().size(); ++i)
            s->systems()[i]->drawOverlay(frame.drawable.x, frame.drawable.y);
    if (gamma_ != 1.0f && frame.drawable.x > 0 && frame.drawable.y > 0) impl_->post.applyGamma(frame.drawable, gamma_);
}

unsigned Renderer::textureName(const std::shared_ptr<Texture>& texture) {
    if (!ready() || !texture) return 0;
    auto* entry = impl_->cache.textureEntry(texture);
    return entry ? entry->texture : 0;
}

void Renderer::setGamma(float gamma) { gamma_ = std::isfinite(gamma) ? std::clamp(gamma, kMinGamma, kMaxGamma) : 1.0f; }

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
        std::copy_n(bottomUp.data() + static_cast<size_t>(size.y - 1 - y) * row, row,
                    image.rgba.data() + static_cast<size_t>(y) * row);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the screen is opaque
    return image;
}

PixelImage Renderer::readTexture(const Texture& target) const {
    PixelImage image;
    if (!ready()) return image;
    const auto* found = impl_->cache.findTexture(target);
    if (!found || !found->framebuffer) return image;
    const auto& e = *found;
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
