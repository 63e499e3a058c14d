/*
 * Keeps the GPU copies of meshes and textures that renderers point to, and merges static renderers
 * into batches. Meshes and textures are found by address, with a weak pointer to tell a new object
 * at a reused address from the old one, and a version to notice changed contents. Batches are
 * rebuilt as a whole: each build raises a generation number and stamps it on the renderers it
 * took, and later checks compare those stamps. Calls that upload or delete need the GL context to
 * be current.
 */
#include "platform/render/RenderCache.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace hh {

namespace {

// From medium up the house's geometry is merged by material and by chunk of the house, so a
// chunk out of view is left out whole and each chunk is lit by the lamps that reach it alone
// (every pixel pays for each lamp of its draw). A room or so: smaller ones would cost more
// draws than they spare. Renderers go by the chunk their origin lies in.
constexpr float kChunkWidth = 4.0f, kChunkHeight = 3.0f;  // metres

// Floor, not a plain cast, which rounds towards zero and would make the chunks around the origin
// twice as wide. The point (5, 2, -1) lies in chunk (1, 0, -1).
glm::ivec3 ChunkOf(Vector3 at) { return glm::ivec3(glm::floor(at / Vector3(kChunkWidth, kChunkHeight, kChunkWidth))); }

}  // namespace

// Multiplying by white changes nothing, so untextured surfaces can go through the same shader. It
// must exist before textureOrWhite is used.
void RenderCache::makeWhite() {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Gives the mesh in its own space, in white and at texture scale 1, so renderers that differ in
// place or colour can share it. Null means a Model without a mesh.
const GpuMesh* RenderCache::shapeMesh(const MeshRenderer& r) {
    std::vector<GpuVertex> vertices;
    std::vector<std::uint32_t> indices;
    if (r.shape == MeshShape::Model) {
        if (!r.mesh) return nullptr;
        auto& entry = models_[r.mesh.get()];
        // A new entry has an empty source and version check to fail, so first use and refresh take
        // the same path.
        if (entry.source.lock() != r.mesh || entry.version != r.mesh->version) {
            entry.source = r.mesh;
            entry.version = r.mesh->version;
            AppendMesh(BuildModel(*r.mesh), Matrix4(1.0f), Vector4(1.0f), 1.0f, vertices, indices);
            entry.mesh.upload(vertices, indices);
        }
        return &entry.mesh;
    }
    // The exact size is part of the key: equal boxes share one mesh, and every new size adds
    // another. No asset owns these, so collectUnused leaves them alone.
    const auto key = std::make_tuple(static_cast<int>(r.shape), r.size.x, r.size.y, r.size.z);
    auto it = shapes_.find(key);
    if (it == shapes_.end()) {
        AppendMesh(BuildShape(r.shape, r.size), Matrix4(1.0f), Vector4(1.0f), 1.0f, vertices, indices);
        it = shapes_.emplace(key, GpuMesh{}).first;
        it->second.upload(vertices, indices);
    }
    return &it->second;
}

RenderCache::TextureEntry* RenderCache::textureEntry(const std::shared_ptr<Texture>& tex) {
    if (!tex) return nullptr;
    auto& e = textures_[tex.get()];
    // True for a fresh entry and for one left by a destroyed texture whose address was reused; the
    // old GL objects go before the entry is reset.
    if (e.source.lock() != tex) {
        releaseTexture(e);
        e = TextureEntry{};
        e.source = tex;
    }
    if (tex->renderTarget) {
        // A target without a size becomes 512 by 512, written back to the texture so that its
        // other readers see the same size.
        if (tex->width <= 0 || tex->height <= 0) tex->width = tex->height = 512;
        // Targets are remade when their size changes; their version is not looked at, since their
        // pixels come from drawing.
        if (!e.framebuffer || e.width != tex->width || e.height != tex->height) makeTarget(e, *tex);
    } else if (!e.texture || e.version != tex->version) {
        upload(e, *tex);
    }
    tex->gpuName = e.texture;
    return &e;
}

GLuint RenderCache::textureOrWhite(const std::shared_ptr<Texture>& texture) {
    const TextureEntry* e = textureEntry(texture);
    // White stands in both for no texture and for one whose pixels were refused.
    return e && e->texture ? e->texture : white_;
}

// Looks up without creating or uploading, so the entry can be older than the texture's present
// version.
const RenderCache::TextureEntry* RenderCache::findTexture(const Texture& texture) const {
    auto it = textures_.find(&texture);
    return it == textures_.end() ? nullptr : &it->second;
}

std::size_t RenderCache::textureBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, e] : textures_) {
        if (!e.texture) continue;
        const std::size_t level = static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height) * 4;
        // A full mipmap chain adds about a third: 256 by 256 takes 262144 bytes alone and 349525
        // with its levels. Depth buffers are not counted.
        bytes += e.mipmapped ? level * 4 / 3 : level;
    }
    return bytes;
}

void RenderCache::upload(TextureEntry& e, const Texture& tex) {
    e.version = tex.version;
    const size_t expected =
        static_cast<size_t>(std::max(tex.width, 0)) * static_cast<size_t>(std::max(tex.height, 0)) * 4;
    // GL reads width * height * 4 bytes whatever the vector holds, so a short one would be read
    // past its end. A 3 by 2 picture needs exactly 24.
    if (expected == 0 || tex.pixels.size() != expected) {
        LogWarningOnce("render.texture." + tex.assetName(),
                       "RENDER: texture \"{}\" has {} bytes for {}x{} pixels; drawn white", tex.assetName(),
                       tex.pixels.size(), tex.width, tex.height);
        if (e.texture) glDeleteTextures(1, &e.texture);
        // With no name the entry is tried again on the next request, which is why the warning is
        // logged just once.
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
    e.mipmapped = true;
}

// Leaves the window's framebuffer bound, so a caller about to draw into the target must bind it
// afterwards.
void RenderCache::makeTarget(TextureEntry& e, const Texture& tex) {
    releaseTexture(e);
    e.width = tex.width;
    e.height = tex.height;
    glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Targets have no mipmaps, so the filter must not ask for them.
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
    // Left bound, the target would meet itself in the next draw into it: WebGL refuses that.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void RenderCache::releaseTexture(TextureEntry& e) {
    if (e.framebuffer) glDeleteFramebuffers(1, &e.framebuffer);
    if (e.depth) glDeleteRenderbuffers(1, &e.depth);
    if (e.texture) glDeleteTextures(1, &e.texture);
    // Zeroed names make a second call harmless and tell textureEntry that the objects must be made
    // again.
    e.framebuffer = e.depth = e.texture = 0;
}

void RenderCache::collectUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            releaseTexture(it->second);
            // erase returns the next entry; advancing an erased iterator would be undefined.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = models_.begin(); it != models_.end();) {
        if (it->second.source.expired()) {
            it->second.mesh.release();
            it = models_.erase(it);
        } else {
            ++it;
        }
    }
}

void RenderCache::releaseBatches() {
    for (auto& b : batches_) b.mesh.release();
    batches_.clear();
    // With no scene recorded, inBatch answers false for every renderer until the next build.
    batchedScene_ = nullptr;
    batchedCount_ = 0;
    batchesDirty_ = true;
}

void RenderCache::release() {
    releaseBatches();
    for (auto& [key, mesh] : shapes_) mesh.release();
    for (auto& [key, entry] : models_) entry.mesh.release();
    for (auto& [key, entry] : textures_) releaseTexture(entry);
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

// Makes no delete calls of its own, unlike release: the names are treated as already gone. The
// white texture has to be made again as well.
void RenderCache::forget() {
    // The interface reads a camera picture's name from the picture itself.
    for (auto& [key, entry] : textures_)
        if (auto texture = entry.source.lock()) texture->gpuName = 0;
    textures_.clear();
    models_.clear();
    shapes_.clear();
    batches_.clear();
    batchedScene_ = nullptr;
    batchedCount_ = 0;
    batchesDirty_ = true;  // the generation goes on, so no renderer counts as merged by mistake
    white_ = 0;
}

// The stamp alone is not enough: the renderer must still be static and belong to the scene that
// was merged.
bool RenderCache::inBatch(const MeshRenderer& r) const {
    return r.isStatic && r.batchGeneration == batchGeneration_ && &r.scene() == batchedScene_;
}

void RenderCache::refreshBatches(const Scene& scene, const std::vector<MeshRenderer*>& statics, bool byMaterial) {
    // The two ways of merging group renderers differently, so a switch makes the present batches
    // useless.
    if (byMaterial != batchedByMaterial_) batchesDirty_ = true;
    if (batchesStale(scene, statics)) buildBatches(scene, statics, byMaterial);
}

bool RenderCache::batchesStale(const Scene& scene, const std::vector<MeshRenderer*>& statics) const {
    if (batchesDirty_ || batchedScene_ != &scene) return true;
    for (MeshRenderer* r : statics)
        if (r->batchGeneration != batchGeneration_) return true;
    // A renderer that left changes no stamp among the rest; the count alone shows it. Moving or
    // recolouring one is not noticed here.
    return statics.size() != batchedCount_;
}

void RenderCache::buildBatches(const Scene& scene, const std::vector<MeshRenderer*>& statics, bool byMaterial) {
    for (auto& b : batches_) b.mesh.release();
    batches_.clear();
    // Raised before stamping, so that every stamp from earlier builds stops matching at once.
    ++batchGeneration_;
    batchedCount_ = 0;
    struct Pending {
        Batch look;
        glm::ivec3 chunk{0};
        std::vector<GpuVertex> vertices;
        std::vector<std::uint32_t> indices;
    };
    // Looks keep the order they first came in, each look's chunks together: what lies exactly
    // over something else of another look is drawn after it as before.
    std::vector<Pending> pending;
    for (MeshRenderer* r : statics) {
        // Stamped and counted before the skip below; otherwise a model without a mesh would look
        // new on each check and force a rebuild every time.
        r->batchGeneration = batchGeneration_;
        ++batchedCount_;
        if (r->shape == MeshShape::Model && !r->mesh) continue;  // nothing to draw, ever
        // Left null when not merging by material, so renderers that differ in material alone fall
        // into one batch.
        const std::shared_ptr<Material> material = byMaterial ? r->material : nullptr;
        const MeshData data = r->shape == MeshShape::Model ? BuildModel(*r->mesh) : BuildShape(r->shape, r->size);
        const Matrix4 model = r->transform().localToWorld();
        // Column 3 of the matrix is the world position of the renderer's origin.
        const glm::ivec3 chunk = byMaterial ? ChunkOf(Vector3(model[3])) : glm::ivec3(0);
        const auto sameLook = [&](const Pending& p) {
            return p.look.texture == r->texture && p.look.emissive == r->emissive && p.look.material == material;
        };
        auto it = std::find_if(pending.begin(), pending.end(),
                               [&](const Pending& p) { return sameLook(p) && p.chunk == chunk; });
        if (it == pending.end()) {
            // Searching backwards finds the look's last group, and base() points just past it.
            // With groups A, B and a new chunk of A, the order becomes A, A, B.
            const auto last = std::find_if(pending.rbegin(), pending.rend(), sameLook);
            it = pending.insert(last == pending.rend() ? pending.end() : last.base(), Pending{});
            it->look.texture = r->texture;
            it->look.material = material;
            it->look.emissive = r->emissive;
            it->chunk = chunk;
        }
        // Position, colour and texture scale are baked into the vertices, so colours can differ
        // within a batch, and later changes show only after a rebuild.
        AppendMesh(data, model, ToVec4(r->color), r->textureScale, it->vertices, it->indices);
    }
    for (auto& p : pending) {
        // Uploaded while the lists still exist; they are dropped with `pending`, and the batch
        // keeps the GPU mesh and its look.
        p.look.mesh.upload(p.vertices, p.indices);
        batches_.push_back(std::move(p.look));
    }
    batchedScene_ = &scene;
    batchedByMaterial_ = byMaterial;
    batchesDirty_ = false;
}

}  // namespace hh
