#pragma once
// Draws the scene into the window at the end of every windowed frame: cameras in depth order
// (those with a target texture first, so the interface can show their pictures), then every
// scene system's overlay (active scene, then persistent), then shows the frame.
//
// A camera's picture (its target texture) is stored like every uploaded texture, top row
// first: texture coordinate v = 0 is the top of the picture for both.
//
// Needs an open Window; without one it stays idle and says so once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/RenderQuality.h"

namespace hh {

class Camera;
struct Frustum;
struct SceneUniforms;
struct GradeLook;
class Texture;

// RGBA8 pixels, rows from the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};
// False (logged) when the file cannot be written.
bool WritePng(const PixelImage& image, const std::filesystem::path& file);

// What the last frame cost.
struct RenderStats {
    int drawCalls = 0;      // scene geometry draws (the overlay counts its own)
    int staticBatches = 0;  // merged static geometry buffers drawn, over all cameras
    int dynamicDraws = 0;   // renderers drawn one by one, over all cameras
    int cameras = 0;
    int culled = 0;          // buffers and renderers left out as wholly outside a camera's view
    int coveredCameras = 0;  // cameras left out because a later one paints over all they draw
    int pointLights = 0;     // used by the last camera (at most kMaxPointLights)
    // Lamps summed over the lit draws, each lighting every pixel of its draw: from medium up a
    // draw has only those that reach it.
    int lampDraws = 0;
    int shadowDraws = 0;         // draws into the flashlight's shadow map
    bool shadowMapKept = false;  // the map was kept from an earlier frame: nothing in it moved
    int depthDraws = 0;          // the richer look's depth-first pass, so each pixel is lit once
    // Triangles sent for the cameras' passes, depth-first ones included (not the shadow map's):
    // a software renderer shades every vertex of each on the submitting thread.
    std::int64_t triangles = 0;
    double cpuMilliseconds = 0.0;  // submitting the scene's draws, without the swap
    // The GPU's time for the scene and the passes over it, from a timer query of an earlier
    // frame (negative until one is in, or when GPU timing is off or not offered).
    double gpuMilliseconds = -1.0;
    double overlayMilliseconds = 0.0;      // submitting the overlays (the interface, the brightness)
    double overlayGpuMilliseconds = -1.0;  // the GPU's time for them, like gpuMilliseconds
    double presentMilliseconds = 0.0;      // showing the frame (the swap)
    std::size_t textureBytes = 0;          // pictures held on the GPU, mipmaps included
};

// The held torch's beam following the view a little late, `dt` seconds on: it closes on the
// view in about a tenth of a second and is never more than kMaxTorchLagDegrees behind it, so
// a whip-round in one frame (a swipe) has the beam along the new view at once. Both unit.
constexpr float kMaxTorchLagDegrees = 8.0f;
Vector3 FollowView(Vector3 beam, Vector3 view, float dt);

class Renderer : public Service {
public:
    static constexpr int kMaxPointLights = 8;

    explicit Renderer(Engine& engine);
    ~Renderer() override;

    int order() const override { return 100; }
    void endFrame() override;
    void sceneLoaded(Scene& scene) override;
    void sceneUnloading(Scene& scene) override;
    // Frees the GPU objects while the window's context still exists.
    void shutdown() override;

    bool ready() const;
    // Draws the frame into the back buffer without showing it.
    void render();
    const RenderStats& stats() const { return stats_; }
    // The GL name of a picture, uploaded (or re-uploaded after a change of `version`) on the
    // way; 0 when it cannot be. For the interface, which draws pictures in the overlay pass.
    unsigned textureName(const std::shared_ptr<Texture>& texture);
    // Waits until the GPU has drawn everything submitted (for timing).
    void finish() const;

    // Each camera leaves out what lies wholly outside its view, and a screen camera that a
    // later one paints over wholly is left out: neither changes a pixel. Off draws everything,
    // for checks that compare the two.
    void setCulling(bool on) { culling_ = on; }
    bool culling() const { return culling_; }

    // How much is drawn (see RenderQuality); low draws the plain look.
    void setQuality(RenderQuality quality);
    RenderQuality quality() const { return quality_; }

    // Times the scene's drawing on the GPU with timer queries (for benchmarks).
    void setGpuTiming(bool on) { gpuTiming_ = on; }

    // Brightness of the final image, interface included: each channel c (0..1) shows as
    // c^(1/gamma). 1 leaves the picture untouched and costs nothing; above 1 lifts the dark
    // greys, below 1 deepens them. Held to kMinGamma..kMaxGamma.
    static constexpr float kMinGamma = 0.5f;
    static constexpr float kMaxGamma = 2.0f;
    void setGamma(float gamma);
    float gamma() const { return gamma_; }

    // The next frame's pixels are kept (capturedFrame) and, with a file, written as PNG.
    void captureNextFrame(std::optional<std::filesystem::path> file = std::nullopt);
    const PixelImage& capturedFrame() const { return captured_; }
    // The back buffer as drawn so far.
    PixelImage readBackBuffer() const;
    // The picture a camera drew into `target`, top row first (empty before it was drawn).
    PixelImage readTexture(const Texture& target) const;

private:
    struct Impl;
    struct Frame;
    // True when the GPU can take draws now. After the browser gave back a lost context the GPU
    // objects are made again first: the old ones went with the old context.
    bool followContext();
    // The steps of a frame, in order.
    Frame gatherFrame();
    void prepareLook(Frame& frame);
    void drawShadows(Frame& frame);
    void startScenePass(Frame& frame);
    void setRichUniforms(Frame& frame);
    void drawCameras(Frame& frame);
    void drawCamera(Frame& frame, Camera& camera);
    void drawDepthFirst(Frame& frame, const Camera& camera, const Frustum& frustum, const Matrix4& viewProjection);
    // With `depthOnly`, positions alone (the richer look's first pass): no looks, no counts.
    void drawBatches(Frame& frame, const Camera& camera, const Frustum& frustum, const SceneUniforms& u,
                     bool depthOnly);
    void drawRenderers(Frame& frame, const Camera& camera, const Frustum& frustum, const SceneUniforms& u,
                       bool depthOnly);
    void drawMotes(Frame& frame, const Camera& camera);
    void lightDraw(Frame& frame, const SceneUniforms& u, Vector3 lo, Vector3 hi);
    void sent(Frame& frame, int indices);
    void flushNow(Frame& frame);
    void finishScenePass(Frame& frame);
    void drawOverlays(Frame& frame);
    GradeLook gradeLook(const Frame& frame) const;
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    float gamma_ = 1.0f;
    bool culling_ = true;
    bool gpuTiming_ = false;
    RenderQuality quality_ = RenderQuality::Low;
    PixelImage captured_;
    bool captureNext_ = false;
    std::optional<std::filesystem::path> captureFile_;
};

}  // namespace hh
