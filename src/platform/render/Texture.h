#pragma once
// A picture: decoded or procedural RGBA pixels, or a target that a camera draws into.
// The renderer uploads it (and re-uploads when `version` changes); the interface shows it.
#include <cstdint>
#include <vector>

#include "platform/core/Asset.h"

namespace hh {

class Texture : public Asset {
public:
    int width = 0;
    int height = 0;
    // RGBA8, row by row from the top; empty for a render target.
    std::vector<std::uint8_t> pixels;
    // A camera draws into it (the map); the renderer owns its GPU storage.
    bool renderTarget = false;
    // Bumped whenever the pixels change, so the GPU copy is refreshed.
    std::uint64_t version = 1;
    // GPU name given by the renderer; 0 until uploaded (and always 0 headless).
    unsigned gpuName = 0;
};

}  // namespace hh
