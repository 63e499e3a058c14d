#pragma once
// The house's surfaces as short recipes over the texture kit: each makes a material's two
// pictures from a seed. Recipes are looked up by name; the same name, size and seed give the
// same pixels.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/render/TextureGenerator.h"

namespace hh {

struct MaterialRecipe {
    std::string_view name;
    texgen::Pictures (*make)(int size, std::uint32_t seed);
    // How the pictures lie on a face: repeats per metre along it, and its highlight.
    Vector2 scale{1.0f, 1.0f};
    float specular = 0.3f;
};

const std::vector<MaterialRecipe>& MaterialRecipes();
const MaterialRecipe* FindMaterialRecipe(std::string_view name);

}  // namespace hh
