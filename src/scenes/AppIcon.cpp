/*
 * Paints the icon pixel by pixel from signed distances to simple shapes. Each pixel starts as sky
 * and is blended in turn with the moon, house, window and door, so a later shape covers an earlier
 * one; the rounded outline then sets the alpha. Shape measures are fractions of the size, so the
 * picture scales as a whole.
 */
#include "scenes/AppIcon.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Coverage of a shape whose signed distance (in pixels, negative inside) is `d`.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Signed distance to the nearest side, negative inside: the point (3, 4) in a box from 0 to 10
// gives -3. Past a corner it is the larger of the two axis distances, so corners stay square.
float Box(float x, float y, float x0, float y0, float x1, float y1) {
    const float dx = std::max(x0 - x, x - x1), dy = std::max(y0 - y, y - y1);
    return std::max(dx, dy);
}

}  // namespace

PixelImage DrawAppIcon(int size) {
    size = std::clamp(size, 16, 1024);
    PixelImage image;
    image.width = image.height = size;
    image.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    const float s = static_cast<float>(size);
    const float radius = s * 0.18f;
    const Rgba skyTop{0.05f, 0.07f, 0.16f, 1.0f}, skyLow{0.16f, 0.13f, 0.26f, 1.0f};
    const Rgba house{0.02f, 0.02f, 0.03f, 1.0f}, light{1.0f, 0.78f, 0.35f, 1.0f}, moon{0.9f, 0.9f, 0.82f, 1.0f};
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
            // The rounded square.
            const float qx = std::max(std::abs(x - s * 0.5f) - (s * 0.5f - radius), 0.0f);
            const float qy = std::max(std::abs(y - s * 0.5f) - (s * 0.5f - radius), 0.0f);
            const float outline = std::sqrt(qx * qx + qy * qy) - radius;
            Rgba c = Mix(skyTop, skyLow, y / s);
            c = Mix(c, moon, Cover(std::hypot(x - s * 0.76f, y - s * 0.22f) - s * 0.08f));
            // The house: walls, then a roof whose sloped sides meet above the middle.
            const float walls = Box(x, y, s * 0.22f, s * 0.50f, s * 0.78f, s * 0.86f);
            // Inside lies below the slopes: the ridge is at 0.22 of the size, and 0.36 out from
            // the middle the edge has dropped to 0.49.
            const float roofSlope = (std::abs(x - s * 0.5f) * 0.75f + s * 0.22f) - y;
            const float roof = std::max({roofSlope, y - s * 0.52f, std::abs(x - s * 0.5f) - s * 0.36f});
            // max above intersects the roof's three limits, min joins roof and walls. The roof
            // ends at 0.52, below the wall top at 0.50, so no seam shows.
            c = Mix(c, house, Cover(std::min(walls, roof)));
            // One lit window and a dark door.
            c = Mix(c, light, Cover(Box(x, y, s * 0.30f, s * 0.58f, s * 0.44f, s * 0.70f)));
            // The window's upright bar is 0.008 of the size wide: about 2 pixels at 256, but at 16
            // only a 14 percent tint on one column.
            c = Mix(c, house, Cover(Box(x, y, s * 0.366f, s * 0.58f, s * 0.374f, s * 0.70f)));
            c = Mix(c, Rgba{0.09f, 0.07f, 0.06f, 1.0f}, Cover(Box(x, y, s * 0.56f, s * 0.64f, s * 0.68f, s * 0.86f)));
            c.a *= Cover(outline);
            std::uint8_t* p =
                &image.rgba[(static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4];
            for (int k = 0; k < 4; ++k) {
                const float v = k == 0 ? c.r : k == 1 ? c.g : k == 2 ? c.b : c.a;
                p[k] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            }
        }
    return image;
}

}  // namespace hh
