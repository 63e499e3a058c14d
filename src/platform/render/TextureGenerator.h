#pragma once
// A small procedural texture kit: tiling noise, cellular patterns, blur, warp and blends on
// square single-channel fields, and the two pictures a material needs (colour, and a surface
// map of normal, roughness and height) made from them. Every field wraps at its edges, so
// every texture tiles. The same seed gives the same pixels on any machine: the randomness is
// our own integer hash, never the standard library's distributions.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hh {

class Texture;

namespace texgen {

// Values on a size x size grid, read with wrapping coordinates.
struct Field {
    int size = 0;
    std::vector<float> values;

    Field() = default;
    explicit Field(int n, float fill = 0.0f) : size(n), values(static_cast<size_t>(n) * static_cast<size_t>(n), fill) {}
    float& at(int x, int y) { return values[index(x, y)]; }
    float at(int x, int y) const { return values[index(x, y)]; }
    // Bilinear read at a point in texels, wrapping.
    float sample(float x, float y) const;

private:
    size_t index(int x, int y) const {
        const int wx = ((x % size) + size) % size, wy = ((y % size) + size) % size;
        return static_cast<size_t>(wy) * static_cast<size_t>(size) + static_cast<size_t>(wx);
    }
};

// A hash of three integers to 0..1.
float Hash01(std::uint32_t seed, std::int32_t x, std::int32_t y);

// Smooth value noise with `cells` lattice cells across the texture (0..1).
Field ValueNoise(int size, int cells, std::uint32_t seed);
// Octaves of value noise, each twice the cells of the last and `gain` times as strong; 0..1.
Field Fractal(int size, int cells, int octaves, float gain, std::uint32_t seed);
// Distance to the nearest of `cells` x `cells` jittered points (F1) and the second nearest minus
// the nearest (edges: 0 on a border between two cells), both in cell widths; and each texel's
// cell id hashed to 0..1.
struct Cells {
    Field nearest, edge, id;
};
Cells Cellular(int size, int cells, std::uint32_t seed);
// Box blur of the given radius (texels), three passes: close to a Gaussian.
Field Blur(const Field& f, int radius);
// Each texel read from where (dx, dy) * amount (texels) points.
Field Warp(const Field& f, const Field& dx, const Field& dy, float amount);
// The field read `sx`, `sy` times as fast along x and y (whole numbers keep it tiling).
Field Stretch(const Field& f, float sx, float sy);
// Values mapped to 0..1 by their own least and greatest.
void Normalise(Field& f);

// A material's two pictures, RGBA8 rows from the top.
struct Pictures {
    int size = 0;
    std::vector<std::uint8_t> albedo;
    // Normal x, y (0.5 flat) from the height's slopes, roughness, height.
    std::vector<std::uint8_t> surface;
};
// Colour per texel; height (0..1) and roughness (0..1) fields; `bumpiness` scales the slopes.
Pictures Compose(int size, const std::function<Vector3(int x, int y)>& colour, const Field& height,
                 const Field& roughness, float bumpiness);

std::shared_ptr<Texture> MakeTexture(std::string name, int size, std::vector<std::uint8_t> rgba);

}  // namespace texgen
}  // namespace hh
