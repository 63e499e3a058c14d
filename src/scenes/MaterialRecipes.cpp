/*
 * Draws the house's surfaces from noise, cell patterns and arithmetic. Each recipe takes a side in
 * texels and a seed, builds its noise layers, fills height and roughness texel by texel, and
 * passes them to Compose with a function giving the colour at a texel. That function often reads
 * the finished height, so relief and shading agree. Layers take different offsets of the seed so
 * that they don't repeat each other. The table at the end ties each recipe to its name, scale and
 * specular value.
 */
#include "scenes/MaterialRecipes.h"

#include <algorithm>
#include <cmath>

namespace hh {
namespace {

using namespace texgen;

// The clamp matters: some callers pass weights that add up to more than 1, such as the
// floorboards' tone at 0.35 + 0.5 + 0.3 = 1.15, which would otherwise run past the second colour.
Vector3 Mix(Vector3 a, Vector3 b, float t) { return glm::mix(a, b, std::clamp(t, 0.0f, 1.0f)); }
float Smooth(float lo, float hi, float v) { return glm::smoothstep(lo, hi, v); }

// Planks across the picture, `boards` of them, each its own tone with grain along it, dark
// gaps between them and a butt joint somewhere along each.
Pictures Floorboards(int size, std::uint32_t seed) {
    // Need not divide the size: at 256 a board is about 42.7 rows, and the row arithmetic below
    // works in fractions.
    const int boards = 6;
    const Field grain = Stretch(Fractal(size, 4, 4, 0.55f, seed), 1.0f, 8.0f);
    const Field knots = Fractal(size, 8, 2, 0.5f, seed + 3);
    const Field wear = Blur(Fractal(size, 3, 3, 0.5f, seed + 5), 2);
    Field height(size), rough(size);
    std::vector<float> tone(static_cast<size_t>(size) * static_cast<size_t>(size));
    const float boardWidth = static_cast<float>(size) / static_cast<float>(boards);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Texel centres, so that a gap is split evenly between the last row and the first.
            const float row = (static_cast<float>(y) + 0.5f) / boardWidth;
            // Whole part is the board, remainder the place across it. At 256, y = 43 gives 43.5 /
            // 42.67 = 1.02: board 1, just inside its edge.
            const int board = static_cast<int>(row);
            const float across = row - static_cast<float>(board);
            // The last argument separates the draws made for one board: 1 places its joint, 2 sets
            // its tone further down.
            const float joint = Hash01(seed, board, 1) * static_cast<float>(size);
            const float fromJoint =
                std::fmod(std::fabs(static_cast<float>(x) + 0.5f - joint), static_cast<float>(size));
            // Distance the short way round the picture's edge, so a joint near one side also
            // darkens the other. With the joint at 2 and the texel centre at 255.5, 253.5 becomes
            // 2.5.
            const float along = std::min(fromJoint, static_cast<float>(size) - fromJoint);
            const float gap =
                std::min(Smooth(0.0f, 0.06f, across) * Smooth(1.0f, 0.94f, across), Smooth(0.0f, 2.0f, along));
            // Height falls to 0 in gaps and joints; the colour below relies on that to darken them
            // to a quarter.
            height.at(x, y) = gap * (0.75f + 0.25f * grain.at(x, y));
            // On a board's face this runs from 0.4 where wear is 0 to 0.9 where it is 1.
            rough.at(x, y) = 0.55f + 0.35f * wear.at(x, y) - 0.15f * gap * (1.0f - wear.at(x, y));
            tone[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                Hash01(seed, board, 2) * 0.35f + grain.at(x, y) * 0.5f + Smooth(0.7f, 0.9f, knots.at(x, y)) * 0.3f;
        }
    const auto colour = [&](int x, int y) {
        const float t = tone[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
        const Vector3 wood = Mix({0.42f, 0.27f, 0.15f}, {0.23f, 0.13f, 0.07f}, t);
        return Mix(wood * 0.25f, wood, height.at(x, y)) * (0.85f + 0.25f * wear.at(x, y));
    };
    return Compose(size, colour, height, rough, 3.0f);
}

// Wallpaper: stripes and a repeated motif in two colours, faded in patches, stained from damp
// and worn through to the plaster in places.
struct PaperColours {
    // Ground is the paper itself, ink the colour of both stripes and motifs, and plaster what
    // shows where the paper is torn.
    Vector3 ground, ink, plaster;
    // Periods across the picture; a whole number, or the stripes would not meet at the picture's
    // edges.
    int stripes;
    int motifs;
};

Pictures Wallpaper(int size, std::uint32_t seed, const PaperColours& c) {
    const Cells motif = Cellular(size, c.motifs, seed);
    const Field stain = Blur(Fractal(size, 2, 4, 0.6f, seed + 1), 3);
    const Field wear = Fractal(size, 6, 4, 0.5f, seed + 2);
    const Field fibre = Fractal(size, 32, 2, 0.5f, seed + 4);
    Field height(size), rough(size), ink(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The stripe is centred on whole values of u, where the distance from 0.5 peaks. It
            // starts at 0.42, so it covers 0.16 of a period: with 6 stripes at 256 texels, about 7
            // of 43.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * static_cast<float>(c.stripes);
            const float stripe = Smooth(0.42f, 0.5f, std::fabs(std::fmod(u, 1.0f) - 0.5f));
            const float dot = 1.0f - Smooth(0.18f, 0.26f, motif.nearest.at(x, y));
            // The stronger of the two, not their sum, so ink stays within 1 where a motif lies on
            // a stripe.
            ink.at(x, y) = std::max(stripe * 0.8f, dot);
            // The colour function uses the same 0.72 to 0.76 ramp for the plaster; change both
            // together, or the tear's relief and roughness will no longer match its colour.
            const float torn = Smooth(0.72f, 0.76f, wear.at(x, y));
            height.at(x, y) = 0.7f + 0.2f * fibre.at(x, y) - 0.5f * torn + 0.05f * ink.at(x, y);
            rough.at(x, y) = 0.75f + 0.2f * torn;
        }
    const auto colour = [&](int x, int y) {
        Vector3 paper = Mix(c.ground, c.ink, ink.at(x, y));
        paper *= 0.9f + 0.15f * fibre.at(x, y);
        // Stains take more from blue than from red (0.4 against 0.62), so damp turns the paper
        // brown as well as darker.
        paper = Mix(paper, paper * Vector3(0.62f, 0.55f, 0.4f), Smooth(0.55f, 0.8f, stain.at(x, y)));
        return Mix(paper, c.plaster, Smooth(0.72f, 0.76f, wear.at(x, y)));
    };
    return Compose(size, colour, height, rough, 2.0f);
}

// The papers from here on differ just in these values, in the struct's order: ground, ink,
// plaster, then stripes and motifs.
Pictures RoseWallpaper(int size, std::uint32_t seed) {
    return Wallpaper(size, seed, {{0.62f, 0.52f, 0.42f}, {0.45f, 0.22f, 0.2f}, {0.7f, 0.68f, 0.62f}, 6, 5});
}
Pictures GreenWallpaper(int size, std::uint32_t seed) {
    return Wallpaper(size, seed, {{0.38f, 0.45f, 0.36f}, {0.22f, 0.3f, 0.22f}, {0.66f, 0.65f, 0.6f}, 10, 3});
}
Pictures DamaskWallpaper(int size, std::uint32_t seed) {
    return Wallpaper(size, seed, {{0.36f, 0.12f, 0.12f}, {0.52f, 0.36f, 0.2f}, {0.6f, 0.58f, 0.52f}, 4, 4});
}

// Plaster: soft lumps, a few fine cracks along cell borders.
Pictures CrackedPlaster(int size, std::uint32_t seed) {
    const Field lumps = Fractal(size, 8, 5, 0.55f, seed);
    const Cells cracks = Cellular(size, 5, seed + 1);
    const Field warp = Fractal(size, 6, 3, 0.5f, seed + 2);
    // Cell borders alone are straight; shifting them by two noise layers makes the cracks wander.
    const Field crackLines = Warp(cracks.edge, warp, Fractal(size, 6, 3, 0.5f, seed + 3), 18.0f);
    const Field keep = Fractal(size, 3, 2, 0.5f, seed + 4);
    Field height(size), rough(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The second factor keeps cracks only where another noise layer is high, so they come
            // as broken runs and not as a closed net.
            const float crack = (1.0f - Smooth(0.0f, 0.03f, crackLines.at(x, y))) * Smooth(0.5f, 0.65f, keep.at(x, y));
            height.at(x, y) = 0.6f + 0.25f * lumps.at(x, y) - 0.5f * crack;
            rough.at(x, y) = 0.85f;
        }
    const auto colour = [&](int x, int y) {
        const Vector3 plaster = Mix({0.62f, 0.6f, 0.55f}, {0.72f, 0.7f, 0.66f}, lumps.at(x, y));
        // Darkness is read back from the height. Uncracked plaster stands at 0.6 or more, above
        // the ramp's 0.55 end, and stays clear; a full crack over a low lump drops to 0.1 and gets
        // the full darkening.
        return Mix(plaster, plaster * 0.35f, 1.0f - Smooth(0.3f, 0.55f, height.at(x, y)));
    };
    return Compose(size, colour, height, rough, 2.5f);
}

// Square tiles with grout, each glazed a little differently; `checker` alternates two colours.
Pictures Tiles(int size, std::uint32_t seed, int count, Vector3 a, Vector3 b, bool checker) {
    const Field dirt = Blur(Fractal(size, 4, 4, 0.55f, seed), 2);
    const float tile = static_cast<float>(size) / static_cast<float>(count);
    Field height(size), rough(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float fx = std::fmod(static_cast<float>(x) + 0.5f, tile) / tile;
            const float fy = std::fmod(static_cast<float>(y) + 0.5f, tile) / tile;
            // Distance to the nearest tile edge as a share of the tile, at most 0.5. Below 0.02 is
            // grout, and from 0.07 on the face is flat.
            const float edge = std::min(std::min(fx, 1.0f - fx), std::min(fy, 1.0f - fy));
            const float face = Smooth(0.02f, 0.07f, edge);
            height.at(x, y) = face;
            // Mix takes only vectors, so the single number is blended as a grey one and read from
            // x. Grout is 0.9 rough, a glazed face 0.15 to 0.45 by its dirt.
            rough.at(x, y) = Mix(Vector3(0.9f), Vector3(0.15f + 0.3f * dirt.at(x, y)), face).x;
        }
    const auto colour = [&](int x, int y) {
        const int tx = static_cast<int>(static_cast<float>(x) / tile),
                  ty = static_cast<int>(static_cast<float>(y) / tile);
        // Odd sums take the second colour. The tile count has to be even for a checker, or two
        // like tiles would meet where the picture repeats.
        const Vector3 glaze = checker && (tx + ty) % 2 ? b : a;
        const Vector3 face = glaze * (0.92f + 0.12f * Hash01(seed, tx, ty)) * (1.0f - 0.3f * dirt.at(x, y));
        // Height is 0 in the grout and 1 on the face, so it serves directly as the blend between
        // grout and glaze.
        return Mix({0.25f, 0.24f, 0.22f}, face, height.at(x, y));
    };
    return Compose(size, colour, height, rough, 4.0f);
}
// Plain tiles: the second colour is not used without the checker, so only the first shows.
Pictures BathroomTiles(int size, std::uint32_t seed) {
    return Tiles(size, seed, 6, {0.78f, 0.8f, 0.78f}, {0.78f, 0.8f, 0.78f}, false);
}
Pictures KitchenTiles(int size, std::uint32_t seed) {
    return Tiles(size, seed, 4, {0.7f, 0.66f, 0.58f}, {0.2f, 0.19f, 0.18f}, true);
}

// Wood grain: rings warped by noise, stretched along the board.
Field Grain(int size, std::uint32_t seed) {
    // The sine makes 16 whole turns across the width, so its rings meet at the sides; the first
    // noise then shifts the phase by up to 6 radians. The lines run down the columns, which
    // BareWoodAcross turns round.
    const Field a = Fractal(size, 4, 4, 0.5f, seed), b = Fractal(size, 4, 4, 0.5f, seed + 1);
    Field rings(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            rings.at(x, y) =
                0.5f + 0.5f * std::sin(static_cast<float>(x) / static_cast<float>(size) * 6.2831853f * 16.0f +
                                       a.at(x, y) * 6.0f);
    return Warp(rings, a, b, 6.0f);
}

// A panelled door: four sunk panels with bevelled edges in a frame of stiles and rails.
Pictures PanelledDoor(int size, std::uint32_t seed) {
    const Field grain = Grain(size, seed);
    const Field scuff = Fractal(size, 8, 3, 0.5f, seed + 2);
    Field height(size), rough(size);
    const float s = static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Place on the door from 0 to 1. The panels span 0.12 to 0.42 and 0.58 to 0.88 across,
            // and 0.08 to 0.38 and 0.5 to 0.92 down.
            const float u = static_cast<float>(x) / s, v = static_cast<float>(y) / s;
            // Panels: two columns, two rows (the upper one shorter).
            const float col = u < 0.5f ? (u - 0.12f) / 0.3f : (u - 0.58f) / 0.3f;
            const float row = v < 0.42f ? (v - 0.08f) / 0.3f : (v - 0.5f) / 0.42f;
            // Negative anywhere outside a panel, which the ramp turns to 0, so the frame needs no
            // case of its own. At u = 0.5 the column value is about -0.27: the middle stile.
            const float inside = std::min(std::min(col, 1.0f - col), std::min(row, 1.0f - row));
            const float panel = Smooth(0.0f, 0.12f, inside);
            // The frame stands at 1 and a panel's floor at 0.55; the colour function darkens the
            // sunk part a little by the same height.
            height.at(x, y) = 1.0f - 0.45f * panel + 0.03f * grain.at(x, y);
            rough.at(x, y) = 0.45f + 0.3f * scuff.at(x, y);
        }
    const auto colour = [&](int x, int y) {
        const Vector3 wood = Mix({0.38f, 0.22f, 0.12f}, {0.26f, 0.14f, 0.07f}, grain.at(x, y));
        return wood * (0.8f + 0.3f * scuff.at(x, y)) * (0.75f + 0.25f * height.at(x, y));
    };
    return Compose(size, colour, height, rough, 6.0f);
}

// Bed linen: a fine weave with soft folds.
Pictures Linen(int size, std::uint32_t seed) {
    // Folds carry four fifths of the height and the weave the rest. The weave repeats about every
    // 4 texels whatever the picture's size, so a larger picture gets more threads, not larger
    // ones.
    const Field folds = Blur(Fractal(size, 3, 3, 0.5f, seed), 4);
    const Field soil = Fractal(size, 5, 3, 0.5f, seed + 1);
    Field height(size), rough(size, 0.95f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float weave =
                0.5f + 0.25f * std::sin(static_cast<float>(x) * 1.6f) * std::sin(static_cast<float>(y) * 1.6f);
            height.at(x, y) = folds.at(x, y) * 0.8f + weave * 0.2f;
        }
    const auto colour = [&](int x, int y) {
        return Mix({0.72f, 0.7f, 0.64f}, {0.55f, 0.5f, 0.4f}, Smooth(0.5f, 0.85f, soil.at(x, y))) *
               (0.85f + 0.2f * height.at(x, y));
    };
    return Compose(size, colour, height, rough, 3.0f);
}

// A wool blanket: a coarse twill in a faded check of oxblood and bottle green with a pale
// thread, fuzzed, pilled and darkened where hands and damp have been.
Pictures Blanket(int size, std::uint32_t seed) {
    const Field fuzz = Fractal(size, 32, 3, 0.6f, seed);
    const Field pills = Fractal(size, 64, 1, 0.5f, seed + 1);
    const Field soil = Blur(Fractal(size, 3, 4, 0.55f, seed + 2), 3);
    const int checks = 4;  // a whole number of repeats, so the picture tiles
    // A whole number of ribs: moving one picture width along x or y adds exactly 48 turns, so the
    // diagonal lines meet at the edges.
    const float threads = 48.0f, tau = 6.2831853f;
    const auto band = [&](int texel) {
        const float u = std::fmod((static_cast<float>(texel) + 0.5f) / static_cast<float>(size) * checks, 1.0f);
        // A rising ramp times a falling one: full from 0.12 to 0.46 of a check and nothing beyond
        // 0.08 and 0.5. A check is 64 texels at a size of 256.
        return Smooth(0.08f, 0.12f, u) * Smooth(0.5f, 0.46f, u);  // the wide dark band of each check
    };
    const auto line = [&](int texel) {
        const float u = std::fmod((static_cast<float>(texel) + 0.5f) / static_cast<float>(size) * checks, 1.0f);
        // Full at 0.72 of the check and gone 0.04 to either side, which puts the thread outside
        // the dark band.
        return Smooth(0.04f, 0.0f, std::fabs(u - 0.72f));  // the thin pale thread
    };
    Field height(size), rough(size, 0.97f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Twill: the weave's ribs run on the diagonal.
            const float rib =
                0.5f + 0.5f * std::sin(tau * threads * static_cast<float>(x + y) / static_cast<float>(size));
            height.at(x, y) = 0.5f + 0.1f * rib + 0.25f * fuzz.at(x, y) + 0.1f * Smooth(0.7f, 0.8f, pills.at(x, y));
        }
    const auto colour = [&](int x, int y) {
        // As in woven checks, one band alone gives 0.6 and two crossing give 0.6 + 0.4 = 1, the
        // darkest squares.
        const float dark = std::max(band(x), band(y)) * 0.6f + band(x) * band(y) * 0.4f;
        Vector3 wool = Mix({0.3f, 0.13f, 0.11f}, {0.15f, 0.15f, 0.12f}, dark);
        // The larger of the two directions, so a crossing of pale threads is no brighter than one
        // thread.
        wool = Mix(wool, {0.45f, 0.4f, 0.3f}, std::max(line(x), line(y)) * 0.45f);
        wool *= 0.75f + 0.35f * fuzz.at(x, y);
        return Mix(wool, wool * Vector3(0.55f, 0.5f, 0.42f), Smooth(0.5f, 0.8f, soil.at(x, y)));
    };
    return Compose(size, colour, height, rough, 2.0f);
}

// Painted wood, the paint chipped through to the grain.
Pictures PaintedWood(int size, std::uint32_t seed) {
    const Field grain = Grain(size, seed);
    const Field chips = Fractal(size, 8, 4, 0.55f, seed + 1);
    Field height(size), rough(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // 1 where paint holds and 0 where chipped, with a narrow ramp for a crisp edge.
            const float paint = 1.0f - Smooth(0.66f, 0.7f, chips.at(x, y));
            height.at(x, y) = 0.5f + 0.3f * paint + 0.05f * grain.at(x, y);
            rough.at(x, y) = Mix(Vector3(0.75f), Vector3(0.4f), paint).x;
        }
    const auto colour = [&](int x, int y) {
        const Vector3 wood = Mix({0.36f, 0.24f, 0.14f}, {0.22f, 0.14f, 0.08f}, grain.at(x, y));
        // The height doubles as the paint mask: painted wood stands at 0.8 or more and gives 1,
        // while chipped wood stays at 0.5 to 0.55, below the ramp. Changing the height's weights
        // moves the colour too.
        return Mix(wood, Vector3(0.66f, 0.64f, 0.58f) * (0.9f + 0.1f * chips.at(x, y)),
                   Smooth(0.6f, 0.8f, height.at(x, y)));
    };
    return Compose(size, colour, height, rough, 2.5f);
}

// The grain serves as relief and as colour, so the darker lines are also the raised ones.
Pictures BareWood(int size, std::uint32_t seed) {
    const Field grain = Grain(size, seed);
    Field rough(size, 0.6f);
    const auto colour = [&](int x, int y) { return Mix({0.4f, 0.26f, 0.15f}, {0.24f, 0.15f, 0.08f}, grain.at(x, y)); };
    return Compose(size, colour, grain, rough, 1.5f);
}

// The same wood with its grain along the picture's rows: for boards that run across the way
// the position-laid pictures put the grain (the slats under a bed facing north or south).
Pictures BareWoodAcross(int size, std::uint32_t seed) {
    // Same colours and finish as BareWood, but the seed comes from the recipe's name, so the rings
    // are different ones and not that picture turned.
    const Field along = Grain(size, seed);
    Field grain(size);
    // Swaps rows and columns, which works because the fields are square.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) grain.at(x, y) = along.at(y, x);
    Field rough(size, 0.6f);
    const auto colour = [&](int x, int y) { return Mix({0.4f, 0.26f, 0.15f}, {0.24f, 0.15f, 0.08f}, grain.at(x, y)); };
    return Compose(size, colour, grain, rough, 1.5f);
}

// Rust on iron: orange-brown blooms with pits.
Pictures Rust(int size, std::uint32_t seed) {
    const Field bloom = Fractal(size, 6, 5, 0.6f, seed);
    const Cells pits = Cellular(size, 24, seed + 1);
    Field height(size), rough(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pits sink by up to 0.3 near each cell's point and are gone at a distance of 0.25.
            height.at(x, y) = 0.6f + 0.3f * bloom.at(x, y) - 0.3f * (1.0f - Smooth(0.0f, 0.25f, pits.nearest.at(x, y)));
            // The 0.4 to 0.6 ramp on bloom appears again in the colour, so that rusted texels are
            // both rough and brown and bare metal stays smooth.
            rough.at(x, y) = Mix(Vector3(0.35f), Vector3(0.95f), Smooth(0.4f, 0.6f, bloom.at(x, y))).x;
        }
    const auto colour = [&](int x, int y) {
        const Vector3 metal{0.5f, 0.46f, 0.38f};
        // The cell's id picks the shade of rust, so it changes from one pit's cell to the next.
        return Mix(metal, Mix({0.45f, 0.2f, 0.08f}, {0.28f, 0.12f, 0.06f}, pits.id.at(x, y)),
                   Smooth(0.4f, 0.6f, bloom.at(x, y)));
    };
    return Compose(size, colour, height, rough, 3.0f);
}

// Old glass: clear with smudges and a film of dust.
Pictures Glass(int size, std::uint32_t seed) {
    const Field smudge = Blur(Fractal(size, 4, 4, 0.6f, seed), 2);
    // A constant height gives no relief; smudges show only in roughness and tint.
    Field height(size, 0.5f), rough(size);
    // Walks both fields by index, as they have the same size. Roughness runs from 0.05 on clear
    // glass to 0.55 under a smudge.
    for (size_t i = 0; i < rough.values.size(); ++i)
        rough.values[i] = 0.05f + 0.5f * Smooth(0.5f, 0.8f, smudge.values[i]);
    const auto colour = [&](int x, int y) {
        // This ramp starts later than the one for roughness, so a light smudge dulls the glass
        // before it tints it.
        return Mix(Vector3(1.0f), {0.75f, 0.72f, 0.62f}, Smooth(0.55f, 0.9f, smudge.at(x, y)));
    };
    return Compose(size, colour, height, rough, 0.0f);
}

// Weatherboards on the house's outside: overlapping boards across the picture, each thicker at
// its lower edge where it laps over the next, the grey paint weathered off to silvered wood in
// patches and streaked by rain running down.
Pictures Weatherboard(int size, std::uint32_t seed) {
    const int boards = 8;
    const Field grain = Stretch(Fractal(size, 4, 4, 0.55f, seed), 1.0f, 8.0f);
    const Field peel = Fractal(size, 6, 4, 0.55f, seed + 1);
    // The stretch factors are swapped against the grain's, so the streaks run down across the
    // boards while the grain follows them.
    const Field streaks = Blur(Stretch(Fractal(size, 6, 3, 0.5f, seed + 2), 8.0f, 1.0f), 1);
    Field height(size), rough(size);
    const float boardWidth = static_cast<float>(size) / static_cast<float>(boards);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float across = std::fmod((static_cast<float>(y) + 0.5f) / boardWidth, 1.0f);
            // The picture's rows run down a wall: each board thickens downwards to its lap.
            const float lap = Smooth(0.0f, 0.9f, across) * Smooth(1.0f, 0.96f, across);
            // Each board climbs from 0.2 at its top to about 0.9 near its lower edge, then falls
            // back within the last 0.04, a little over one texel of its 32 at a size of 256.
            height.at(x, y) = 0.2f + 0.7f * lap + 0.08f * grain.at(x, y);
            rough.at(x, y) = 0.7f + 0.25f * peel.at(x, y);
        }
    const auto colour = [&](int x, int y) {
        const float row = (static_cast<float>(y) + 0.5f) / boardWidth;
        const auto board = static_cast<int>(row);
        const Vector3 wood = Mix({0.42f, 0.39f, 0.34f}, {0.26f, 0.24f, 0.21f}, grain.at(x, y));
        // One draw a board, so the paint's shade changes from board to board and not within one.
        const Vector3 paint = Vector3(0.58f, 0.57f, 0.52f) * (0.9f + 0.15f * Hash01(seed, board, 3));
        const Vector3 face = Mix(paint, wood, Smooth(0.55f, 0.62f, peel.at(x, y)));
        const float dirt = 0.75f + 0.25f * streaks.at(x, y);
        // The low upper part of each board darkens towards 0.3, which reads as shadow under the
        // board above.
        return Mix(face * 0.3f, face, height.at(x, y)) * dirt;
    };
    return Compose(size, colour, height, rough, 3.0f);
}

// Lime render on the house's outside: lumpy, cracked, stained dark from the ground up and in
// runs under the sills.
Pictures Render(int size, std::uint32_t seed) {
    const Field lumps = Fractal(size, 10, 5, 0.55f, seed);
    const Cells cracks = Cellular(size, 4, seed + 1);
    const Field keep = Fractal(size, 3, 2, 0.5f, seed + 2);
    // Stretched along the columns, so the damp forms runs down the wall and not round blots.
    const Field damp = Blur(Stretch(Fractal(size, 3, 4, 0.6f, seed + 3), 4.0f, 1.0f), 2);
    Field height(size), rough(size, 0.9f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Cracks follow the cell borders unwarped, and again only where the second noise is
            // high, so most borders can stay whole.
            const float crack = (1.0f - Smooth(0.0f, 0.02f, cracks.edge.at(x, y))) * Smooth(0.55f, 0.7f, keep.at(x, y));
            height.at(x, y) = 0.6f + 0.3f * lumps.at(x, y) - 0.45f * crack;
        }
    const auto colour = [&](int x, int y) {
        const Vector3 lime = Mix({0.55f, 0.52f, 0.46f}, {0.66f, 0.63f, 0.56f}, lumps.at(x, y));
        const Vector3 stained = Mix(lime, lime * Vector3(0.45f, 0.47f, 0.4f), Smooth(0.5f, 0.8f, damp.at(x, y)));
        // Uncracked render stands at 0.6 or more, past the ramp's end, so just the cracks darken.
        return Mix(stained * 0.4f, stained, Smooth(0.3f, 0.55f, height.at(x, y)));
    };
    return Compose(size, colour, height, rough, 2.5f);
}

// Earth and grass beyond the house.
Pictures Yard(int size, std::uint32_t seed) {
    const Field ground = Fractal(size, 6, 5, 0.55f, seed);
    const Field blades = Fractal(size, 48, 2, 0.5f, seed + 1);
    Field rough(size, 0.95f);
    // The blades layer is both relief and brightness, from 0.8 to 1.2, so what stands higher is
    // also lighter.
    const auto colour = [&](int x, int y) {
        return Mix({0.2f, 0.17f, 0.12f}, {0.16f, 0.22f, 0.12f}, Smooth(0.4f, 0.6f, ground.at(x, y))) *
               (0.8f + 0.4f * blades.at(x, y));
    };
    return Compose(size, colour, blades, rough, 2.0f);
}

}  // namespace

// Built on the first call and never changed, so references and pointers to its entries hold for
// the rest of the run; the library's workers depend on this. A name also gives the seed and the
// cache file's name, so renaming a recipe changes its picture. Names must be unique, as the
// library keeps only the first material of a name.
const std::vector<MaterialRecipe>& MaterialRecipes() {
    static const std::vector<MaterialRecipe> recipes = {
        {"floorboards", Floorboards, {0.8f, 0.8f}, 0.35f},
        {"wallpaper.rose", RoseWallpaper, {0.7f, 0.7f}, 0.1f},
        {"wallpaper.green", GreenWallpaper, {0.6f, 0.6f}, 0.1f},
        {"wallpaper.damask", DamaskWallpaper, {0.6f, 0.6f}, 0.15f},
        {"plaster", CrackedPlaster, {0.5f, 0.5f}, 0.05f},
        {"tiles.bathroom", BathroomTiles, {1.0f, 1.0f}, 0.6f},
        {"tiles.kitchen", KitchenTiles, {1.0f, 1.0f}, 0.5f},
        {"door", PanelledDoor, {1.0f, 1.0f}, 0.3f},
        {"linen", Linen, {0.7f, 0.7f}, 0.02f},
        {"blanket", Blanket, {2.2f, 2.2f}, 0.02f},
        {"wood.painted", PaintedWood, {1.0f, 1.0f}, 0.25f},
        {"wood.bare", BareWood, {2.0f, 2.0f}, 0.2f},
        {"wood.across", BareWoodAcross, {2.0f, 2.0f}, 0.2f},
        {"rust", Rust, {4.0f, 4.0f}, 0.5f},
        {"glass", Glass, {1.0f, 1.0f}, 0.9f},
        {"yard", Yard, {0.3f, 0.3f}, 0.05f},
        {"weatherboard", Weatherboard, {0.6f, 0.6f}, 0.1f},
        {"render", Render, {0.4f, 0.4f}, 0.05f},
    };
    return recipes;
}

// Matches the whole name exactly and gives null when there is none.
const MaterialRecipe* FindMaterialRecipe(std::string_view name) {
    for (const auto& r : MaterialRecipes())
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace hh
