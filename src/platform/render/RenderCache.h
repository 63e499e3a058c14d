#pragma once
// What the renderer keeps on the GPU between frames: the built-in shapes, models, pictures and
// the merged static geometry of the active scene, each refreshed when its source changes and
// dropped when nobody holds the source any more.
#include <cstddef>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderGpu.h"

namespace hh {

class Material;
class Mesh;
class MeshRenderer;
class Scene;
class Texture;

class RenderCache {
public:
    struct TextureEntry {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        GLuint texture = 0;
        GLuint framebuffer = 0;
        GLuint depth = 0;
        int width = 0, height = 0;
        bool mipmapped = false;
    };
    // Static renderers merged by look: one buffer per (texture, emissive, material); colours
    // and texture repeats go into the vertices.
    struct Batch {
        std::shared_ptr<Texture> texture;
        std::shared_ptr<Material> material;
        bool emissive = false;
        GpuMesh mesh;
    };

    void makeWhite();
    GLuint white() const { return white_; }

    const GpuMesh* shapeMesh(const MeshRenderer& r);
    // The GPU side of a picture, made or refreshed as needed; null for none.
    TextureEntry* textureEntry(const std::shared_ptr<Texture>& texture);
    // The picture's GL name, or the white one when there is none (or it cannot be uploaded).
    GLuint textureOrWhite(const std::shared_ptr<Texture>& texture);
    const TextureEntry* findTexture(const Texture& texture) const;
    std::size_t textureBytes() const;

    // Rebuilds the merge when it no longer matches the scene's static renderers (those drawn
    // at this quality). Without materials (the plain look) renderers that differ only in their
    // material share a buffer, so the plain look keeps its draw count.
    void refreshBatches(const Scene& scene, const std::vector<MeshRenderer*>& statics, bool byMaterial);
    void markBatchesDirty() { batchesDirty_ = true; }
    const std::vector<Batch>& batches() const { return batches_; }
    // Goes up each time the batches are merged again.
    std::uint64_t batchGeneration() const { return batchGeneration_; }
    // True when `r` is drawn as part of a merge rather than on its own.
    bool inBatch(const MeshRenderer& r) const;

    void collectUnused();
    void releaseBatches();
    void release();
    // Drops every GL name without deleting it, for a context that has gone with its objects:
    // each is made again when next asked for.
    void forget();

private:
    void upload(TextureEntry& e, const Texture& texture);
    void makeTarget(TextureEntry& e, const Texture& texture);
    static void releaseTexture(TextureEntry& e);
    bool batchesStale(const Scene& scene, const std::vector<MeshRenderer*>& statics) const;
    void buildBatches(const Scene& scene, const std::vector<MeshRenderer*>& statics, bool byMaterial);

    GLuint white_ = 0;
    std::map<std::tuple<int, float, float, float>, GpuMesh> shapes_;
    struct ModelEntry {
        std::weak_ptr<Mesh> source;
        std::uint64_t version = 0;
        GpuMesh mesh;
    };
    std::unordered_map<const Mesh*, ModelEntry> models_;
    std::unordered_map<const Texture*, TextureEntry> textures_;

    std::vector<Batch> batches_;
    const Scene* batchedScene_ = nullptr;
    std::uint64_t batchGeneration_ = 0;
    std::size_t batchedCount_ = 0;
    bool batchesDirty_ = true;
    bool batchedByMaterial_ = false;
};

}  // namespace hh
