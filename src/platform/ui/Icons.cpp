/*
 * Computes the signed distance from a point to simple line drawings, and turns icon names into
 * icons and icons into UTF-8 text. IconDistance picks one drawing function, which builds its shape
 * from circles, segments and boxes: a minimum joins parts, a maximum keeps their overlap, and
 * Outline hollows a solid. Nothing is kept between calls, so points can be sampled in any order.
 */
#include "platform/ui/Icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace hh {
namespace {

// Line icons: strokes of one width, a few filled parts.
constexpr float kStroke = 0.045f;  // half the stroke's width

float Circle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) - r; }

// Projects p onto the line through a and b; clamping t to 0..1 gives the stroke round ends. The
// ends must differ, or the division is zero by zero. From (0.5, 0.18) to (0.5, 0.7), the point
// (0.6, 0.44) has t = 0.5 and distance 0.1 - 0.045 = 0.055.
float Segment(Vector2 p, Vector2 a, Vector2 b, float r = kStroke) {
    const Vector2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - r;
}

// A polyline of strokes.
template <std::size_t N>
float Strokes(Vector2 p, const std::array<Vector2, N>& points) {
    // Larger than any distance in the unit square, so the first segment replaces it.
    float d = 1e9f;
    for (std::size_t i = 0; i + 1 < N; ++i) d = std::min(d, Segment(p, points[i], points[i + 1]));
    return d;
}

float Box(Vector2 p, Vector2 c, Vector2 half) {
    const Vector2 q = glm::abs(p - c) - half;
    // Outside, the first term is the distance to the box and the second is zero; inside, the first
    // is zero and the second is minus the depth to the nearest side. At the centre of a box with
    // half size (0.3, 0.17) the result is -0.17.
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f);
}

// Folds the distance about the edge, so the stroke is centred on it and reaches kStroke to either
// side.
float Outline(float d) { return std::abs(d) - kStroke; }

float Jump(Vector2 p) {
    return std::min({Strokes<3>(p, {{{0.25f, 0.42f}, {0.5f, 0.16f}, {0.75f, 0.42f}}}),
                     Segment(p, {0.5f, 0.18f}, {0.5f, 0.7f}), Segment(p, {0.15f, 0.88f}, {0.85f, 0.88f})});
}

float Run(Vector2 p) {
    return std::min({Circle(p, {0.62f, 0.13f}, 0.1f), Segment(p, {0.58f, 0.3f}, {0.47f, 0.58f}),
                     Strokes<3>(p, {{{0.47f, 0.58f}, {0.3f, 0.7f}, {0.16f, 0.88f}}}),
                     Strokes<3>(p, {{{0.47f, 0.58f}, {0.66f, 0.72f}, {0.62f, 0.92f}}}),
                     Strokes<3>(p, {{{0.56f, 0.36f}, {0.74f, 0.48f}, {0.86f, 0.36f}}}),
                     Strokes<3>(p, {{{0.56f, 0.36f}, {0.38f, 0.42f}, {0.26f, 0.3f}}})});
}

float PickUp(Vector2 p) {
    return std::min({Outline(Box(p, {0.5f, 0.74f}, {0.3f, 0.17f})),
                     Strokes<3>(p, {{{0.3f, 0.3f}, {0.5f, 0.08f}, {0.7f, 0.3f}}}),
                     Segment(p, {0.5f, 0.1f}, {0.5f, 0.48f})});
}

float Throw(Vector2 p) {
    return std::min({Circle(p, {0.72f, 0.28f}, 0.14f), Segment(p, {0.1f, 0.56f}, {0.46f, 0.42f}),
                     Segment(p, {0.2f, 0.76f}, {0.52f, 0.56f}), Segment(p, {0.36f, 0.92f}, {0.6f, 0.68f})});
}

float Door(Vector2 p) {
    // The frame's lower edge is at 0.49 + 0.4 = 0.89, near enough to the floor line at 0.92 for
    // the two strokes to merge.
    return std::min({Outline(Box(p, {0.5f, 0.49f}, {0.26f, 0.4f})), Circle(p, {0.64f, 0.52f}, 0.06f),
                     Segment(p, {0.1f, 0.92f}, {0.9f, 0.92f})});
}

float Padlock(Vector2 p) {
    // The shackle: the upper half of a ring, and its legs down into the body.
    const Vector2 centre{0.5f, 0.34f};
    // y grows downwards, so the second term is negative above the centre and the maximum leaves
    // the upper half.
    const float arc = std::max(Outline(Circle(p, centre, 0.2f)), p.y - centre.y);
    const float shackle =
        std::min({arc, Segment(p, {0.3f, 0.34f}, {0.3f, 0.5f}), Segment(p, {0.7f, 0.34f}, {0.7f, 0.5f})});
    const float keyhole = std::min(Circle(p, {0.5f, 0.64f}, 0.07f), Segment(p, {0.5f, 0.64f}, {0.5f, 0.8f}, 0.03f));
    // Subtracting 0.03 grows the box and rounds its corners; the maximum with the negated keyhole
    // cuts the hole.
    const float body = std::max(Box(p, {0.5f, 0.69f}, {0.32f, 0.23f}) - 0.03f, -keyhole);
    return std::min(shackle, body);
}

// The circle's lowest point is 0.2 + 0.38 = 0.58, where the middle lash starts.
float Hide(Vector2 p) {
    // A closed eye: the lid's lower curve and its lashes.
    const float lid = std::max(Outline(Circle(p, {0.5f, 0.2f}, 0.38f)), 0.42f - p.y);
    return std::min({lid, Segment(p, {0.5f, 0.58f}, {0.5f, 0.76f}), Segment(p, {0.32f, 0.535f}, {0.25f, 0.69f}),
                     Segment(p, {0.68f, 0.535f}, {0.75f, 0.69f})});
}

// A new icon needs a row here to be found by name and a case in IconDistance to have a shape.
constexpr std::array<std::pair<const char*, Icon>, 7> kNames{{{"jump", Icon::Jump},
                                                              {"run", Icon::Run},
                                                              {"pick_up", Icon::PickUp},
                                                              {"throw", Icon::Throw},
                                                              {"door", Icon::Door},
                                                              {"padlock", Icon::Padlock},
                                                              {"hide", Icon::Hide}}};

}  // namespace

std::optional<Icon> IconNamed(std::string_view name) {
    for (const auto& [n, icon] : kNames)
        if (name == n) return icon;
    return std::nullopt;
}

std::string IconText(Icon icon) {
    // Private-use code points take three bytes of UTF-8.
    const auto c = static_cast<char32_t>(icon);
    // This form holds for code points from 0x800 to 0xFFFF: Run, 0xE001, becomes EE 80 81.
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

float IconDistance(Icon icon, Vector2 p) {
    switch (icon) {
        case Icon::Jump: return Jump(p);
        case Icon::Run: return Run(p);
        case Icon::PickUp: return PickUp(p);
        case Icon::Throw: return Throw(p);
        case Icon::Door: return Door(p);
        case Icon::Padlock: return Padlock(p);
        case Icon::Hide: return Hide(p);
    }
    // Reached when no case matches: so far away that the icon is empty.
    return 1e9f;
}

}  // namespace hh
