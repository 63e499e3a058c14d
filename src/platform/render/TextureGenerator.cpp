/*
 * Computes textures on the CPU as grids of floats and packs them into bytes at the end. Noise and
 * cell patterns are hashed from a seed and lattice coordinates; blur, warp and stretch each read
 * one field and return a new one, while normalising works in place. Reads past an edge wrap, which
 * is what keeps filtered patterns and normals seamless. Composing turns a colour function, a
 * height field and a roughness field into two RGBA arrays, and either can then be moved into a
 * texture object.
 */
#include "platform/render/TextureGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Texture.h"

namespace hh::texgen {

// Floor rather than a plain cast keeps the fractions in 0..1 left of zero too: x = -0.25 gives
// column -1 and a fraction of 0.75, so the last column blends into the first.
float Field::sample(float x, float y) const {
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Unsigned arithmetic wraps by definition, so overflow in the multiplications is harmless and
// negative coordinates hash the same everywhere.
float Hash01(std::uint32_t seed, std::int32_t x, std::int32_t y) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, so the result can reach 0 but stays below 1; dividing
    // all 32 bits could round up to 1.
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

Field ValueNoise(int size, int cells, std::uint32_t seed) {
    Field f(size);
    cells = std::max(cells, 1);
    const float step = static_cast<float>(cells) / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // With size 256 and 8 cells, texel 40 lies at 1.25: a quarter of the way through
            // lattice cell 1.
            const float gx = static_cast<float>(x) * step, gy = static_cast<float>(y) * step;
            const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
            const float tx = gx - static_cast<float>(ix), ty = gy - static_cast<float>(iy);
            // The smoothstep weight has zero slope at both ends, which hides the lattice lines a
            // straight blend would show; 0.25 becomes about 0.156.
            const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
            // The corner past the last cell takes the value of corner 0, so the right and bottom
            // edges run into the left and top.
            const auto corner = [&](int cx, int cy) { return Hash01(seed, cx % cells, cy % cells); };
            const float a = corner(ix, iy), b = corner(ix + 1, iy), c = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
            f.at(x, y) = (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
        }
    return f;
}

Field Fractal(int size, int cells, int octaves, float gain, std::uint32_t seed) {
    Field sum(size);
    float amplitude = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, so the layers don't repeat the same corner values at
        // different scales.
        const Field layer = ValueNoise(size, cells << o, seed + static_cast<std::uint32_t>(o) * 101u);
        for (size_t i = 0; i < sum.values.size(); ++i) sum.values[i] += layer.values[i] * amplitude;
        total += amplitude;
        amplitude *= gain;
    }
    // Dividing by the summed strengths brings the result back to 0..1: three octaves at gain 0.5
    // add up to 1.75.
    for (float& v : sum.values) v /= total;
    return sum;
}

Cells Cellular(int size, int cells, std::uint32_t seed) {
    Cells out{Field(size), Field(size), Field(size)};
    cells = std::max(cells, 1);
    const float step = static_cast<float>(cells) / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float gx = (static_cast<float>(x) + 0.5f) * step, gy = (static_cast<float>(y) + 0.5f) * step;
            const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
            float best = 1e9f, second = 1e9f, bestId = 0.0f;
            // Each point stays inside its own cell, but the nearest one may sit across a border,
            // so the eight cells around are searched as well.
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    const int cx = ix + ox, cy = iy + oy;
                    // Only the hash uses the wrapped cell; the position keeps the unwrapped one.
                    // With 8 cells, cell -1 borrows the jitter of cell 7 but lies just left of the
                    // edge, so distances across the seam come out right.
                    const int wx = ((cx % cells) + cells) % cells, wy = ((cy % cells) + cells) % cells;
                    const float px = static_cast<float>(cx) + Hash01(seed, wx, wy);
                    const float py = static_cast<float>(cy) + Hash01(seed + 7u, wx, wy);
                    const float d = std::hypot(px - gx, py - gy);
                    if (d < best) {
                        // The old nearest moves down to second before it is overwritten, or the
                        // edge distance would be wrong.
                        second = best;
                        best = d;
                        bestId = Hash01(seed + 13u, wx, wy);
                    } else if (d < second) {
                        second = d;
                    }
                }
            out.nearest.at(x, y) = best;
            out.edge.at(x, y) = second - best;
            out.id.at(x, y) = bestId;
        }
    return out;
}

namespace {

Field BoxPass(const Field& f, int radius, bool alongX) {
    Field out(f.size);
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int y = 0; y < f.size; ++y)
        for (int x = 0; x < f.size; ++x) {
            float sum = 0.0f;
            for (int k = -radius; k <= radius; ++k) sum += alongX ? f.at(x + k, y) : f.at(x, y + k);
            out.at(x, y) = sum * scale;
        }
    return out;
}

}  // namespace

// A radius of zero or less returns a plain copy. Splitting each box into a pass along x and one
// along y gives the same average for fewer reads: at radius 4, 18 a texel instead of 81.
Field Blur(const Field& f, int radius) {
    if (radius <= 0) return f;
    Field out = f;
    for (int pass = 0; pass < 3; ++pass) out = BoxPass(BoxPass(out, radius, true), radius, false);
    return out;
}

// Offsets are centred on 0.5, which means no shift: a value of 0.8 with an amount of 10 reads 3
// texels further on.
Field Warp(const Field& f, const Field& dx, const Field& dy, float amount) {
    Field out(f.size);
    for (int y = 0; y < f.size; ++y)
        for (int x = 0; x < f.size; ++x)
            out.at(x, y) = f.sample(static_cast<float>(x) + (dx.at(x, y) - 0.5f) * amount,
                                    static_cast<float>(y) + (dy.at(x, y) - 0.5f) * amount);
    return out;
}

// Factors above 1 squeeze the pattern and those below 1 draw it out: at 4, it repeats four times
// across.
Field Stretch(const Field& f, float sx, float sy) {
    Field out(f.size);
    for (int y = 0; y < f.size; ++y)
        for (int x = 0; x < f.size; ++x)
            out.at(x, y) = f.sample(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
    return out;
}

void Normalise(Field& f) {
    if (f.values.empty()) return;
    const auto [lo, hi] = std::minmax_element(f.values.begin(), f.values.end());
    // The least value is copied before the loop overwrites the field it points into. The floor on
    // the range turns a flat field into zeros instead of dividing by zero.
    const float a = *lo, range = std::max(*hi - *lo, 1e-6f);
    for (float& v : f.values) v = (v - a) / range;
}

namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Pictures Compose(int size, const std::function<Vector3(int x, int y)>& colour, const Field& height,
                 const Field& roughness, float bumpiness) {
    Pictures p;
    p.size = size;
    const size_t texels = static_cast<size_t>(size) * static_cast<size_t>(size);
    p.albedo.resize(texels * 4);
    p.surface.resize(texels * 4);
    size_t i = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x, i += 4) {
            const Vector3 c = colour(x, y);
            p.albedo[i] = Byte(c.r);
            p.albedo[i + 1] = Byte(c.g);
            p.albedo[i + 2] = Byte(c.b);
            p.albedo[i + 3] = 255;
            // Slopes of the height, texel to texel: the normal leans away from rising ground.
            const float sx = (height.at(x + 1, y) - height.at(x - 1, y)) * bumpiness;
            // The two neighbours lie two texels apart and the difference isn't halved, so
            // `bumpiness` acts on the full step between them. Wrapped reads let the normals tile
            // as well.
            const float sy = (height.at(x, y + 1) - height.at(x, y - 1)) * bumpiness;
            const Vector3 n = glm::normalize(Vector3(-sx, -sy, 1.0f));
            // Moves -1..1 into 0..1, so a flat slope is stored as 128. The normal's z is not
            // stored; being positive and of unit length, it can be worked out from x and y.
            p.surface[i] = Byte(n.x * 0.5f + 0.5f);
            p.surface[i + 1] = Byte(n.y * 0.5f + 0.5f);
            p.surface[i + 2] = Byte(roughness.at(x, y));
            p.surface[i + 3] = Byte(height.at(x, y));
        }
    return p;
}

// The bytes are taken over without a check, so they must hold size x size x 4 of them.
std::shared_ptr<Texture> MakeTexture(std::string name, int size, std::vector<std::uint8_t> rgba) {
    auto t = std::make_shared<Texture>();
    t->setAssetName(std::move(name));
    t->width = t->height = size;
    t->pixels = std::move(rgba);
    return t;
}

}  // namespace hh::texgen
