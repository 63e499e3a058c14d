#pragma once
// Draws the interface's quads with OpenGL (3.3 core, shaders within the ES 3.0 subset): one
// draw call a batch, the distance atlas and the batch's picture bound together.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/core/Engine.h"

namespace hh {

class Fonts;
class Texture;
struct UiDrawList;

class UiRenderer : public Service {
public:
    explicit UiRenderer(Engine& engine);
    ~UiRenderer() override;
    // Needs the window's GL context current; does nothing headless.
    void draw(const UiDrawList& list, const Fonts& fonts);
    void shutdown() override;
    int drawCallsLastFrame() const { return drawCalls_; }

private:
    bool ensureResources();
    unsigned textureFor(const std::shared_ptr<Texture>& texture);
    void release();
    // Drops every GL name without deleting it (the context has gone, or had them freed).
    void forget();
    // False while the window's context is lost; after it came back, forgets the old names.
    bool followContext();

    Engine& engine_;
    bool failed_ = false;
    // The vertices of a list already uploaded are kept; two, for the persistent scene's
    // interface and the active one's, drawn in turn each frame.
    struct VertexSlot {
        unsigned vao = 0, vbo = 0;
        std::uint64_t version = 0;  // the UiDrawList's; 0: nothing uploaded
        std::uint64_t lastUse = 0;
    };
    VertexSlot& slotFor(const UiDrawList& list);

    unsigned program_ = 0, atlas_ = 0;
    VertexSlot slots_[2];
    std::uint64_t draws_ = 0;
    int screenLocation_ = -1, atlasSizeLocation_ = -1;
    std::uint64_t atlasVersion_ = 0;
    struct Uploaded {
        std::weak_ptr<Texture> source;
        unsigned name = 0;
        std::uint64_t version = 0;
    };
    std::map<const Texture*, Uploaded> textures_;
    int drawCalls_ = 0;
    std::uint64_t contextGeneration_ = 0;  // the window's, which the names above belong to
};

}  // namespace hh
