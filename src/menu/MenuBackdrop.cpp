#include "menu/MenuBackdrop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureGenerator.h"

namespace hh {
namespace {

using texgen::Hash01;

// The scene, in metres: a hall along +z, its far wall at kEnd with a doorway in it, the door
// swung into the room beyond, a lamp there, and a figure standing in the lamp's light.
constexpr float kHalfWidth = 1.1f, kCeiling = 2.7f, kEnd = 8.0f, kRoomBack = 11.0f;
constexpr float kDoorLeft = -0.55f, kDoorRight = 0.35f, kDoorTop = 2.05f;
constexpr float kDoorOpen = 0.7f;  // radians the leaf stands open, hinged at the left jamb
const Vector3 kEye{-0.2f, 1.45f, 0.0f};
const Vector3 kLamp{0.46f, 2.4f, 10.5f};
constexpr float kLampPower = 5.0f;
const Vector3 kCold{0.45f, 0.62f, 0.95f};
const Vector3 kAmbient{0.0035f, 0.0038f, 0.0052f};
constexpr float kFigureX = 0.5f, kFigureZ = 9.0f;
constexpr float kYaw = 0.4f, kPitch = -0.05f;  // radians the view turns right and down
constexpr float kTanHalfHeight = 0.42f;        // of the vertical field of view

float Smooth(float lo, float hi, float v) { return glm::smoothstep(lo, hi, v); }

// Smooth value noise on a unit lattice, tiling every kNoiseCells: read from a table made once,
// since hashing four corners for every read would cost more than the rest of a pixel.
constexpr int kNoiseCells = 64;

struct NoiseTable {
    std::array<float, kNoiseCells * kNoiseCells> corner{};
    explicit NoiseTable(std::uint32_t seed) {
        for (int y = 0; y < kNoiseCells; ++y)
            for (int x = 0; x < kNoiseCells; ++x)
                corner[static_cast<size_t>(y) * kNoiseCells + static_cast<size_t>(x)] = Hash01(seed, x, y);
    }
    float at(int x, int y) const {
        return corner[static_cast<size_t>(y & (kNoiseCells - 1)) * kNoiseCells +
                      static_cast<size_t>(x & (kNoiseCells - 1))];
    }
    float operator()(float x, float y) const {
        const float fx = std::floor(x), fy = std::floor(y);
        const auto ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const float tx = x - fx, ty = y - fy;
        const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
        const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
        return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
    }
};

float Fraction(float v) { return v - std::floor(v); }

// The figure in the room beyond: its half-width at a height, 0 above its head. Hunched: the head
// hangs forward of the shoulders, and the long arms widen it low down.
float FigureHalfWidth(float y) {
    if (y < 0.0f || y > 2.18f) return 0.0f;
    if (y > 1.86f) return 0.1f;
    if (y > 1.78f) return 0.06f;
    return y < 0.85f ? 0.2f : 0.17f + 0.05f * Smooth(1.2f, 1.6f, y);
}

bool BehindFigure(Vector3 from, Vector3 to) {
    if ((from.z - kFigureZ) * (to.z - kFigureZ) >= 0.0f) return false;
    const float u = (kFigureZ - from.z) / (to.z - from.z);
    const Vector3 at = from + (to - from) * u;
    return std::abs(at.x - kFigureX) < FigureHalfWidth(at.y);
}

// Where light from the lamp gets past the leaf: the doorway's part right of the leaf's free
// edge as the lamp sees it, on the plane of the far wall.
struct Aperture {
    float left, right;
};

Aperture LampAperture() {
    const float ex = kDoorLeft + (kDoorRight - kDoorLeft) * std::cos(kDoorOpen);
    const float ez = kEnd + (kDoorRight - kDoorLeft) * std::sin(kDoorOpen);
    return {kLamp.x + (ex - kLamp.x) * (kEnd - kLamp.z) / (ez - kLamp.z), kDoorRight};
}

// The lamp's light at a point of the hall (not yet its angle): through the gap, past the figure.
float LampAt(Vector3 p, const Aperture& gap) {
    const float k = (kEnd - kLamp.z) / (p.z - kLamp.z);
    const float qx = kLamp.x + (p.x - kLamp.x) * k, qy = kLamp.y + (p.y - kLamp.y) * k;
    if (qx < gap.left || qx > gap.right || qy < 0.0f || qy > kDoorTop) return 0.0f;
    if (BehindFigure(p, kLamp)) return 0.0f;
    const Vector3 d = kLamp - p;
    return kLampPower / glm::dot(d, d);
}

// The part of the ray E + t d (t in [t0, t1]) whose points see the lamp through the gap: each
// bound of the gap is a line in t once both sides are multiplied out.
bool LitSpan(Vector3 d, const Aperture& gap, float& t0, float& t1) {
    // With P = E + t d - lamp, the point's shadow on the far wall's plane is lamp + P (den / P.z);
    // den and P.z are both negative in the hall, so "at or past a bound B" is P.x - B P.z / den
    // >= 0: a t >= b.
    const float den = kEnd - kLamp.z;
    const auto clip = [&](float e, float dir, float bound, bool above) {
        const float a = dir - bound * d.z / den, b = bound * (kEye.z - kLamp.z) / den - e;
        if (std::abs(a) < 1e-6f) return above ? b <= 0.0f : b >= 0.0f;
        if ((a > 0.0f) == above) t0 = std::max(t0, b / a);
        else t1 = std::min(t1, b / a);
        return t0 < t1;
    };
    const float ex = kEye.x - kLamp.x, ey = kEye.y - kLamp.y;
    return clip(ex, d.x, gap.left - kLamp.x, true) && clip(ex, d.x, gap.right - kLamp.x, false) &&
           clip(ey, d.y, -kLamp.y, true) && clip(ey, d.y, kDoorTop - kLamp.y, false);
}

// The surface a view ray meets first, and its colour there before light.
struct Hit {
    float t = 1e9f;
    Vector3 normal{0.0f};
    Vector3 albedo{0.0f};
    float gloss = 0.0f;
    bool beyond = false;  // through the doorway, past the leaf
};

Vector3 Wallpaper(const NoiseTable& noise, float along, float y) {
    const float stripe = Smooth(0.35f, 0.45f, std::abs(Fraction(along * 6.0f) - 0.5f));
    const float damp = Smooth(
        0.45f, 0.8f,
        0.65f * noise(along * 0.9f, y * 0.6f) + 0.35f * noise(along * 2.3f + 17.0f, y * 1.9f) + (0.6f - y) * 0.25f);
    const Vector3 paper = glm::mix(Vector3{0.34f, 0.31f, 0.26f}, Vector3{0.24f, 0.2f, 0.17f}, stripe);
    Vector3 c = glm::mix(paper, paper * Vector3{0.55f, 0.5f, 0.4f}, damp);
    if (y < 0.16f) c = Vector3{0.16f, 0.11f, 0.07f};  // the skirting board
    return c;
}

Vector3 Floorboards(const NoiseTable& noise, float x, float z) {
    const float across = x / 0.14f + 50.0f;
    const auto board = static_cast<std::int32_t>(std::floor(across));
    const float in = across - std::floor(across);
    const float seam = Smooth(0.0f, 0.06f, in) * Smooth(1.0f, 0.94f, in);
    const float grain = noise(across * 6.0f, z * 0.8f + static_cast<float>(board) * 7.0f);
    const Vector3 wood = glm::mix(Vector3{0.3f, 0.2f, 0.12f}, Vector3{0.17f, 0.11f, 0.06f}, grain);
    return wood * (0.7f + 0.5f * noise.at(board, 3)) * (0.3f + 0.7f * seam);
}

// The door leaf from the hall's side: where the ray crosses its line, if within it.
bool HitsLeaf(Vector3 d, float& t) {
    const float lx = std::cos(kDoorOpen), lz = std::sin(kDoorOpen), width = kDoorRight - kDoorLeft;
    // Solve eye + t d = hinge + s (lx, lz) in x and z.
    const float det = d.x * (-lz) - d.z * (-lx);
    if (std::abs(det) < 1e-6f) return false;
    const float rx = kDoorLeft - kEye.x, rz = kEnd - kEye.z;
    t = (rx * (-lz) - rz * (-lx)) / det;
    const float s = (d.x * rz - d.z * rx) / det;
    const float y = kEye.y + t * d.y;
    return t > 0.0f && s >= 0.0f && s <= width && y >= 0.0f && y <= kDoorTop;
}

Hit Trace(const NoiseTable& noise, Vector3 d) {
    Hit h;
    const auto consider = [&](float t, Vector3 n) {
        if (t <= 0.0f || t >= h.t) return false;
        h.t = t;
        h.normal = n;
        h.gloss = 0.0f;
        return true;
    };
    if (d.y < 0.0f && consider(-kEye.y / d.y, {0, 1, 0})) {
        const Vector3 p = kEye + d * h.t;
        h.albedo = Floorboards(noise, p.x, p.z);
        h.gloss = 0.35f;
    }
    if (d.y > 0.0f && consider((kCeiling - kEye.y) / d.y, {0, -1, 0})) {
        const Vector3 p = kEye + d * h.t;
        h.albedo = Vector3{0.3f, 0.29f, 0.27f} * (0.8f + 0.3f * noise(p.x * 2.0f + 31.0f, p.z * 2.0f));
    }
    for (const float side : {-1.0f, 1.0f})
        if (d.x * side > 0.0f && consider((side * kHalfWidth - kEye.x) / d.x, {-side, 0, 0})) {
            const Vector3 p = kEye + d * h.t;
            h.albedo = Wallpaper(noise, p.z, p.y);
        }
    if (d.z > 0.0f && consider((kEnd - kEye.z) / d.z, {0, 0, -1})) {
        const Vector3 p = kEye + d * h.t;
        const bool doorway = p.x > kDoorLeft && p.x < kDoorRight && p.y < kDoorTop;
        const bool frame = p.x > kDoorLeft - 0.08f && p.x < kDoorRight + 0.08f && p.y < kDoorTop + 0.08f;
        h.albedo = frame ? Vector3{0.2f, 0.15f, 0.1f} : Wallpaper(noise, p.x, p.y);
        if (doorway) {
            float leaf = 0.0f;
            if (HitsLeaf(d, leaf)) {
                h.t = leaf;
                h.normal = glm::normalize(Vector3{std::sin(kDoorOpen), 0.0f, -std::cos(kDoorOpen)});
                h.albedo = Vector3{0.12f, 0.1f, 0.08f};
            } else {
                h.beyond = true;
                h.t = (kRoomBack - kEye.z) / d.z;
            }
        }
    }
    return h;
}

Vector3 Shade(const NoiseTable& noise, Vector3 d, const Aperture& gap) {
    const Hit h = Trace(noise, d);
    const Vector3 p = kEye + d * h.t;
    Vector3 c{0.0f};
    if (h.beyond) {
        // The room beyond in the lamp's full light, the figure black against it.
        const Vector3 atFigure = kEye + d * ((kFigureZ - kEye.z) / d.z);
        if (std::abs(atFigure.x - kFigureX) < FigureHalfWidth(atFigure.y)) return Vector3{0.004f};
        const Vector3 toLamp = kLamp - p;
        return kCold * (0.12f + kLampPower * 0.12f / glm::dot(toLamp, toLamp));
    }
    c = h.albedo * kAmbient;  // the hall's faint ambient
    if (const float lamp = LampAt(p + h.normal * 0.002f, gap); lamp > 0.0f) {
        const Vector3 l = glm::normalize(kLamp - p);
        const float facing = std::max(glm::dot(h.normal, l), 0.0f);
        const Vector3 half = glm::normalize(l - d);
        const float shine = facing > 0.0f ? h.gloss * std::pow(std::max(glm::dot(h.normal, half), 0.0f), 30.0f) : 0.0f;
        c += kCold * lamp * (h.albedo * facing + Vector3{shine});
    }
    // The beam in the dust of the hall, where the view ray crosses it.
    float t0 = 0.3f, t1 = std::min(h.t, (kEnd - kEye.z) / std::max(d.z, 1e-4f));
    if (LitSpan(d, gap, t0, t1)) {
        constexpr int kSteps = 5;
        float glow = 0.0f;
        const float dt = (t1 - t0) / kSteps;
        for (int i = 0; i < kSteps; ++i) glow += LampAt(kEye + d * (t0 + dt * (static_cast<float>(i) + 0.5f)), gap);
        c += kCold * (glow * dt * 0.05f);
    }
    return c;
}

// The display's curve, looked up: a power a channel would cost more than the rest of a pixel.
struct DisplayCurve {
    static constexpr int kSteps = 4096;
    std::array<float, kSteps + 1> table{};
    DisplayCurve() {
        for (int i = 0; i <= kSteps; ++i)
            table[static_cast<size_t>(i)] = std::pow(static_cast<float>(i) / kSteps, 1.0f / 2.2f);
    }
    float operator()(float v) const {
        return table[static_cast<size_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * static_cast<float>(kSteps)))];
    }
};

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void DrawMenuBackdropRows(PixelImage& image, std::uint32_t seed, int first, int last) {
    const Aperture gap = LampAperture();
    const float aspect = static_cast<float>(image.width) / static_cast<float>(image.height);
    const Vector3 forward{std::sin(kYaw) * std::cos(kPitch), std::sin(kPitch), std::cos(kYaw) * std::cos(kPitch)};
    const Vector3 right = glm::normalize(glm::cross(Vector3{0, 1, 0}, forward));
    const Vector3 up = glm::cross(forward, right);
    static const DisplayCurve curve;
    const NoiseTable noise(seed);
    first = std::clamp(first, 0, image.height);
    last = std::clamp(last, first, image.height);
    size_t i = static_cast<size_t>(first) * static_cast<size_t>(image.width) * 4;
    for (int py = first; py < last; ++py)
        for (int px = 0; px < image.width; ++px, i += 4) {
            const float x = ((static_cast<float>(px) + 0.5f) / static_cast<float>(image.width) * 2.0f - 1.0f);
            const float y = 1.0f - (static_cast<float>(py) + 0.5f) / static_cast<float>(image.height) * 2.0f;
            const Vector3 d =
                glm::normalize(forward + right * (x * aspect * kTanHalfHeight) + up * (y * kTanHalfHeight));
            // One hash a pixel, for its grain.
            const float dither = Hash01(seed + 40, px, py);
            Vector3 c = Shade(noise, d, gap);
            // A soft tone curve, then the display's curve; the corners fall away, and a little
            // grain keeps the dark from banding.
            c = c / (c + Vector3{0.6f}) * 1.6f;
            const float r2 = x * x * 0.35f + y * y;
            const float keep = 1.0f - 0.45f * Smooth(0.3f, 1.4f, r2);
            const float grain = (dither - 0.5f) * 0.02f;
            for (int k = 0; k < 3; ++k) image.rgba[i + static_cast<size_t>(k)] = ToByte(curve(c[k] * keep) + grain);
            image.rgba[i + 3] = 255;
        }
}

PixelImage DrawMenuBackdrop(int width, int height, std::uint32_t seed) {
    PixelImage image;
    image.width = std::clamp(width, 16, 2048);
    image.height = std::clamp(height, 16, 2048);
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    DrawMenuBackdropRows(image, seed, 0, image.height);
    return image;
}

namespace {

constexpr std::uint32_t kMenuSeed = 13u;

struct Painting {
    std::mutex mutex;
    PixelImage image;
    int rowsDone = 0;
    double milliseconds = 0.0;
    std::shared_ptr<Texture> texture;
};

Painting& ThePainting() {
    static Painting p;
    return p;
}

// With the painting's lock held.
void PaintRows(Painting& p, int rows) {
    if (p.image.rgba.empty()) {
        p.image.width = kMenuBackdropWidth;
        p.image.height = kMenuBackdropHeight;
        p.image.rgba.resize(static_cast<size_t>(kMenuBackdropWidth) * kMenuBackdropHeight * 4);
    }
    const auto started = std::chrono::steady_clock::now();
    const int last = std::min(p.rowsDone + rows, p.image.height);
    DrawMenuBackdropRows(p.image, kMenuSeed, p.rowsDone, last);
    p.rowsDone = last;
    p.milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

bool DrawMenuBackdropSlice(double budgetMs) {
    Painting& p = ThePainting();
    std::lock_guard lock(p.mutex);
    const auto started = std::chrono::steady_clock::now();
    const auto spent = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    };
    do PaintRows(p, 2);
    while (p.rowsDone < p.image.height && spent() < budgetMs);
    return p.rowsDone >= p.image.height;
}

std::shared_ptr<Texture> MenuBackdropTexture() {
    Painting& p = ThePainting();
    std::lock_guard lock(p.mutex);
    if (p.texture) return p.texture;
    const int before = p.rowsDone;
    if (p.rowsDone < kMenuBackdropHeight) PaintRows(p, kMenuBackdropHeight);
    LogInfo("MENU: backdrop drawn in {:.1f} ms ({} of its {} rows at once)", p.milliseconds,
            kMenuBackdropHeight - before, kMenuBackdropHeight);
    p.texture = std::make_shared<Texture>();
    p.texture->setAssetName("menu.backdrop");
    p.texture->width = p.image.width;
    p.texture->height = p.image.height;
    p.texture->pixels = std::move(p.image.rgba);
    return p.texture;
}

}  // namespace hh
