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

    Engine& engine_;
    bool failed_ = false;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
    int screenLocation_ = -1, atlasSizeLocation_ = -1;
    std::uint64_t atlasVersion_ = 0;
    struct Uploaded {
        std::weak_ptr<Texture> source;
        unsigned name = 0;
        std::uint64_t version = 0;
    };
    std::map<const Texture*, Uploaded> textures_;
    int drawCalls_ = 0;
};

}  // namespace hh
