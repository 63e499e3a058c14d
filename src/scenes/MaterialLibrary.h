#pragma once
// The house's materials, each made once a run from its recipe and kept in the data directory's
// cache, so that only a first start pays for making them. Made on worker threads, all at once.
#include <filesystem>
#include <memory>
#include <string_view>

namespace hh {

class Material;

struct MaterialLibraryReport {
    double milliseconds = 0.0;  // making or reading them all
    int made = 0;               // from their recipes
    int cached = 0;             // read back from the cache
};

// Makes (or reads) every recipe's material, once; `cacheDir` empty keeps no cache on disk.
// Later calls return at once with the first call's report.
const MaterialLibraryReport& PrepareHouseMaterials(const std::filesystem::path& cacheDir);
// The material of a recipe, null for an unknown name (or before PrepareHouseMaterials).
std::shared_ptr<Material> HouseMaterial(std::string_view recipe);

// Texels a side of every material picture.
inline constexpr int kMaterialSize = 256;

// For tests: forget what was made, so the next PrepareHouseMaterials starts afresh.
void ResetHouseMaterials();

}  // namespace hh
