/*
 * Makes the house's materials once and hands them out by recipe name. PrepareHouseMaterials starts
 * one task a recipe; each reads its pictures from the cache file or draws them and writes that
 * file. The calling thread then collects the results in order and wraps them as materials. One
 * mutex guards the shared library, and lookups find nothing until preparation has run.
 */
#include "scenes/MaterialLibrary.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "scenes/MaterialRecipes.h"

namespace hh {
namespace {

// Bump when any recipe changes, so that old cached pictures are not read back.
constexpr std::uint32_t kRecipeVersion = 3;
constexpr std::uint32_t kMagic = 0x58544848;  // "HHTX"

// The mutex guards all the other members. std::less<> lets the map be searched by string_view
// without building a string.
struct Library {
    std::mutex mutex;
    bool prepared = false;
    MaterialLibraryReport report;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

// The recipe's seed: its name hashed (FNV-1a), so it never changes with the table's order.
std::uint32_t SeedOf(std::string_view name) {
    // The cast to an unsigned byte keeps characters above 0x7F from being sign-extended into the
    // hash; the multiplication wraps by design.
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return h;
}

// For example "rust-256-v3.tex". Size and version are in the name, so changing either looks for a
// new file and leaves the old one unread.
std::filesystem::path CacheFile(const std::filesystem::path& dir, std::string_view name) {
    return dir / fmt::format("{}-{}-v{}.tex", name, kMaterialSize, kRecipeVersion);
}

// On false, out may be partly filled, so the caller has to replace it whole.
bool ReadCached(const std::filesystem::path& file, texgen::Pictures& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::uint32_t header[3] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[0] != kMagic || header[1] != kRecipeVersion ||
        header[2] != static_cast<std::uint32_t>(kMaterialSize))
        return false;
    // Four bytes a texel: 256 * 256 * 4 = 262144 bytes for each of the two pictures, albedo first
    // as written.
    const size_t bytes = static_cast<size_t>(kMaterialSize) * kMaterialSize * 4;
    out.size = kMaterialSize;
    out.albedo.resize(bytes);
    out.surface.resize(bytes);
    in.read(reinterpret_cast<char*>(out.albedo.data()), static_cast<std::streamsize>(bytes));
    in.read(reinterpret_cast<char*>(out.surface.data()), static_cast<std::streamsize>(bytes));
    // A file shorter than both pictures sets the stream's fail state, so it counts as not cached.
    return static_cast<bool>(in);
}

// Written beside and renamed over, so a crash never leaves half a picture to read back.
void WriteCached(const std::filesystem::path& file, const texgen::Pictures& p) {
    // Errors go into ec and are not thrown: a cache that can't be written costs only the making
    // again at the next start.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path partial = file.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const std::uint32_t header[3] = {kMagic, kRecipeVersion, static_cast<std::uint32_t>(kMaterialSize)};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(p.albedo.data()), static_cast<std::streamsize>(p.albedo.size()));
        out.write(reinterpret_cast<const char*>(p.surface.data()), static_cast<std::streamsize>(p.surface.size()));
        if (!out) {
            LogWarningOnce("materials.cache", "MATERIALS: cannot write the texture cache in {}",
                           file.parent_path().string());
            out.close();
            std::filesystem::remove(partial, ec);
            return;
        }
    }
    // The block above has closed the stream by now, so its buffered bytes are handed over before
    // the rename.
    std::filesystem::rename(partial, file, ec);
}

struct Made {
    texgen::Pictures pictures;
    bool fromCache = false;
};

// Runs on a worker while the caller holds the library's mutex, so it must not call HouseMaterial
// or anything else that locks it.
Made MakeOne(const MaterialRecipe& recipe, const std::filesystem::path& cacheDir) {
    Made m;
    if (!cacheDir.empty() && ReadCached(CacheFile(cacheDir, recipe.name), m.pictures)) {
        m.fromCache = true;
        return m;
    }
    m.pictures = recipe.make(kMaterialSize, SeedOf(recipe.name));
    if (!cacheDir.empty()) WriteCached(CacheFile(cacheDir, recipe.name), m.pictures);
    return m;
}

// Moves the pixel data out of p, which is spent afterwards.
std::shared_ptr<Material> ToMaterial(const MaterialRecipe& recipe, texgen::Pictures& p) {
    auto m = std::make_shared<Material>();
    m->setAssetName(std::string(recipe.name));
    m->albedo = texgen::MakeTexture(std::string(recipe.name) + ".albedo", p.size, std::move(p.albedo));
    m->surface = texgen::MakeTexture(std::string(recipe.name) + ".surface", p.size, std::move(p.surface));
    m->scale = recipe.scale;
    m->specular = recipe.specular;
    return m;
}

}  // namespace

// The lock is held throughout, so a second caller waits for the first to finish and then gets its
// report.
const MaterialLibraryReport& PrepareHouseMaterials(const std::filesystem::path& cacheDir) {
    Library& lib = TheLibrary();
    std::lock_guard lock(lib.mutex);
    if (lib.prepared) return lib.report;
    const auto started = std::chrono::steady_clock::now();
    const auto& recipes = MaterialRecipes();
    std::vector<std::future<Made>> work;
    work.reserve(recipes.size());
    // The recipe goes by reference, which holds because the recipe table is static; the cache path
    // is copied into each task.
    for (const auto& r : recipes) work.push_back(std::async(kWorkerLaunch, MakeOne, std::cref(r), cacheDir));
    for (size_t i = 0; i < recipes.size(); ++i) {
        Made made = work[i].get();
        (made.fromCache ? lib.report.cached : lib.report.made)++;
        lib.materials.emplace(std::string(recipes[i].name), ToMaterial(recipes[i], made.pictures));
    }
    lib.report.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    LogInfo("MATERIALS: {} made, {} from the cache, in {:.0f} ms", lib.report.made, lib.report.cached,
            lib.report.milliseconds);
    // Set last: if a task throws, get() rethrows it here and the library is not marked as
    // prepared.
    lib.prepared = true;
    return lib.report;
}

std::shared_ptr<Material> HouseMaterial(std::string_view recipe) {
    Library& lib = TheLibrary();
    std::lock_guard lock(lib.mutex);
    auto it = lib.materials.find(recipe);
    return it == lib.materials.end() ? nullptr : it->second;
}

// Materials already handed out live on through their shared pointers, but a report reference held
// from before now reads as zeros.
void ResetHouseMaterials() {
    Library& lib = TheLibrary();
    std::lock_guard lock(lib.mutex);
    lib.prepared = false;
    lib.report = {};
    lib.materials.clear();
}

}  // namespace hh
