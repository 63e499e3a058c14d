// The house's materials: every recipe gives the same pixels for the same seed and others for
// another, tiles across its edges, and the cache gives back exactly what was made.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "scenes/MaterialLibrary.h"
#include "scenes/MaterialRecipes.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

constexpr int kSize = 64;  // small: the recipes work alike at any size

// Mean absolute difference of two rows (or columns) of a picture's red channel, 0..255.
double EdgeStep(const std::vector<std::uint8_t>& rgba, int size, bool rows, int a, int b) {
    double sum = 0;
    for (int i = 0; i < size; ++i) {
        const auto at = [&](int line) {
            const int x = rows ? i : line, y = rows ? line : i;
            return static_cast<int>(
                rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4]);
        };
        sum += std::abs(at(a) - at(b));
    }
    return sum / size;
}

TEST(MaterialRecipes, EachRecipeGivesTheSamePixelsForTheSameSeedAndOthersForAnother) {
    ASSERT_GE(MaterialRecipes().size(), 12u);
    for (const MaterialRecipe& r : MaterialRecipes()) {
        SCOPED_TRACE(std::string(r.name));
        const texgen::Pictures a = r.make(kSize, 7), b = r.make(kSize, 7), c = r.make(kSize, 8);
        ASSERT_EQ(a.albedo.size(), static_cast<size_t>(kSize * kSize * 4));
        ASSERT_EQ(a.surface.size(), a.albedo.size());
        EXPECT_EQ(a.albedo, b.albedo);
        EXPECT_EQ(a.surface, b.surface);
        EXPECT_NE(a.albedo, c.albedo) << "another seed, another picture";
    }
}

TEST(MaterialRecipes, PicturesTileAcrossTheirEdges) {
    // Across the wrap (last row to first) a picture steps no more than between two rows inside
    // it: no seam where one repeat meets the next. A hard-edged pattern may step at both.
    for (const MaterialRecipe& r : MaterialRecipes()) {
        SCOPED_TRACE(std::string(r.name));
        const texgen::Pictures p = r.make(kSize, 3);
        for (bool rows : {true, false}) {
            const double wrap = EdgeStep(p.albedo, kSize, rows, kSize - 1, 0);
            double inside = 0;
            for (int line = 0; line + 1 < kSize; ++line)
                inside = std::max(inside, EdgeStep(p.albedo, kSize, rows, line, line + 1));
            EXPECT_LE(wrap, inside + 1.0);
        }
    }
}

TEST(MaterialRecipes, SurfaceNormalsFaceOutOfTheFace) {
    // Red and green hold the normal's x and y about 0.5; x^2 + y^2 <= 1 always, and a flat
    // patch reads (0.5, 0.5).
    const texgen::Pictures glass = FindMaterialRecipe("glass")->make(kSize, 1);
    EXPECT_NEAR(glass.surface[0], 128, 1);
    EXPECT_NEAR(glass.surface[1], 128, 1);
    for (const MaterialRecipe& r : MaterialRecipes()) {
        const texgen::Pictures p = r.make(kSize, 5);
        for (size_t i = 0; i < p.surface.size(); i += 4) {
            const float x = p.surface[i] / 127.5f - 1.0f, y = p.surface[i + 1] / 127.5f - 1.0f;
            ASSERT_LE(x * x + y * y, 1.02f) << r.name;
        }
    }
}

TEST(MaterialLibrary, TheCacheGivesBackWhatWasMadeAndAFaultyFileIsMadeAgain) {
    TempDir dir;
    ResetHouseMaterials();
    const MaterialLibraryReport first = PrepareHouseMaterials(dir.path());
    EXPECT_EQ(first.made, static_cast<int>(MaterialRecipes().size()));
    EXPECT_EQ(first.cached, 0);
    const auto madeFloor = HouseMaterial("floorboards");
    ASSERT_NE(madeFloor, nullptr);
    const std::vector<std::uint8_t> madePixels = madeFloor->albedo->pixels;
    EXPECT_EQ(madeFloor->albedo->width, kMaterialSize);

    // A file cut short (a full disk, a crash in an older build) is not read back as pixels.
    std::filesystem::path floorFile;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("floorboards-", 0) == 0) floorFile = e.path();
    ASSERT_FALSE(floorFile.empty());
    std::filesystem::resize_file(floorFile, 100);

    ResetHouseMaterials();
    const MaterialLibraryReport second = PrepareHouseMaterials(dir.path());
    EXPECT_EQ(second.cached, static_cast<int>(MaterialRecipes().size()) - 1);
    EXPECT_EQ(second.made, 1);
    EXPECT_EQ(HouseMaterial("floorboards")->albedo->pixels, madePixels);
    EXPECT_EQ(HouseMaterial("no such recipe"), nullptr);
    ResetHouseMaterials();
}

}  // namespace
}  // namespace hh::test
