/*
 * Makes textures in three ways: decoded from an image file, painted as a checkerboard, or left
 * without pixels as a target for a camera. All three only fill in a Texture in memory and make no
 * GL calls. The stb_image code is compiled in here with static linkage, so it can't clash with
 * another copy in the program.
 */
#include "platform/render/TextureLoad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace hh {

std::shared_ptr<Texture> LoadTexture(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA whatever the file holds, which the byte count below relies on;
    // `channels` only receives the file's own count.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        LogWarning("TEXTURE: cannot read {}: {}", file.string(), stbi_failure_reason());
        return nullptr;
    }
    auto tex = std::make_shared<Texture>();
    tex->setAssetName(file.stem().string());
    tex->width = w;
    tex->height = h;
    tex->pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The pixels were copied above, so the decoder's buffer has to be freed here.
    stbi_image_free(data);
    return tex;
}

namespace {

std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::shared_ptr<Texture> MakeCheckerTexture(int size, int cells, Color a, Color b) {
    size = std::max(size, 1);
    // At most one cell a texel, and at least one in all.
    cells = std::clamp(cells, 1, size);
    auto tex = std::make_shared<Texture>();
    tex->setAssetName("checker");
    tex->width = tex->height = size;
    tex->pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    const std::uint8_t ca[4] = {Channel(a.r), Channel(a.g), Channel(a.b), Channel(a.a)};
    const std::uint8_t cb[4] = {Channel(b.r), Channel(b.g), Channel(b.b), Channel(b.a)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Multiplying before dividing spreads an uneven split: 10 texels in 3 cells give
            // widths of 4, 3 and 3.
            const bool first = ((x * cells / size) + (y * cells / size)) % 2 == 0;
            std::memcpy(&tex->pixels[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4],
                        first ? ca : cb, 4);
        }
    return tex;
}

std::shared_ptr<Texture> MakeRenderTexture(int width, int height) {
    auto tex = std::make_shared<Texture>();
    tex->setAssetName("render target");
    // Sizes of zero or less become 1.
    tex->width = std::max(width, 1);
    tex->height = std::max(height, 1);
    tex->renderTarget = true;
    return tex;
}

}  // namespace hh
