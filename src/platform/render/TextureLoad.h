#pragma once
// Making pictures: decoded from an image file or drawn by code.
#include <filesystem>
#include <memory>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace hh {

// PNG, JPEG, BMP, TGA …; null (logged) when the file is missing or not a picture.
std::shared_ptr<Texture> LoadTexture(const std::filesystem::path& file);
// `size` x `size` pixels of `cells` x `cells` squares in two colours (floors, tiles).
std::shared_ptr<Texture> MakeCheckerTexture(int size, int cells, Color a, Color b);
// An empty picture for a camera to draw into.
std::shared_ptr<Texture> MakeRenderTexture(int width, int height);

}  // namespace hh
