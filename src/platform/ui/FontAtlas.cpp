#include "platform/ui/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/ui/Font.h"
#include "platform/ui/Icons.h"

namespace hh {
namespace {

// Glyphs are drawn this many times larger than the atlas and their distances averaged down, so
// that an edge lies between texels rather than on the rasteriser's staircase.
constexpr int kSupersample = 4;
constexpr char kMagic[8] = {'H', 'H', 'S', 'D', 'F', '0', '0', '1'};

// Squared distance from each cell to the nearest cell where `f` is 0, along one row or column
// (the lower envelope of parabolas, Felzenszwalb and Huttenlocher's linear-time transform).
void DistanceLine(std::vector<float>& f, int n, std::vector<float>& out, std::vector<int>& v, std::vector<float>& z) {
    constexpr float kFar = 1e20f;
    int k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    for (int q = 1; q < n; ++q) {
        auto meet = [&](int p) {
            return ((f[q] + static_cast<float>(q * q)) - (f[p] + static_cast<float>(p * p))) /
                   static_cast<float>(2 * (q - p));
        };
        float s = meet(v[k]);
        while (s <= z[k]) s = meet(v[--k]);
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        const float d = static_cast<float>(q - v[k]);
        out[q] = d * d + f[v[k]];
    }
}

// Squared distance from each cell of a w x h grid to the nearest cell marked in `target`.
std::vector<float> DistanceTo(const std::vector<bool>& target, int w, int h) {
    const int n = std::max(w, h);
    std::vector<float> grid(target.size()), line(n), out(n), z(n + 1);
    std::vector<int> v(n);
    for (std::size_t i = 0; i < target.size(); ++i) grid[i] = target[i] ? 0.0f : 1e20f;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) line[y] = grid[static_cast<std::size_t>(y) * w + x];
        DistanceLine(line, h, out, v, z);
        for (int y = 0; y < h; ++y) grid[static_cast<std::size_t>(y) * w + x] = out[y];
    }
    for (int y = 0; y < h; ++y) {
        std::copy_n(grid.begin() + static_cast<std::ptrdiff_t>(y) * w, w, line.begin());
        DistanceLine(line, w, out, v, z);
        std::copy_n(out.begin(), w, grid.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    return grid;
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct Field {
    int left = 0, top = 0, width = 0, height = 0;  // atlas texels from the pen
    std::vector<std::uint8_t> texels;
};

// A glyph's outline filled at kSupersample times the base size: the cells whose centres lie
// inside (by the non-zero rule), +y down from `top`, with the cell box from the pen.
struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0;  // fine cells; `top` counts up from the baseline
    std::vector<bool> inside;
};

// The outline filled in whole numbers only. FreeType's own rasteriser gives another coverage
// where `long` is 32 bits (the web build) than where it is 64, so an edge cell of a curve could
// land on either side of the threshold; exact integer sums give the same cells on every build.
// Positions are font units times kCells (cells an em) times kSteps² (a curve's steps squared),
// so a step along a conic is a whole number; one cell is unitsPerEm times kSteps² of them.
class OutlineFill {
public:
    static constexpr std::int64_t kCells = FontAtlas::kBaseSize * kSupersample;
    static constexpr std::int64_t kSteps = 16;  // straight pieces a curve is cut into

    OutlineFill(const FT_Outline& outline, int unitsPerEm)
        : cell_(static_cast<std::int64_t>(unitsPerEm) * kSteps * kSteps) {
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* self) { return static_cast<OutlineFill*>(self)->moveTo(*to); };
        funcs.line_to = [](const FT_Vector* to, void* self) { return static_cast<OutlineFill*>(self)->lineTo(*to); };
        funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* self) {
            return static_cast<OutlineFill*>(self)->conicTo(*c, *to);
        };
        funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self) {
            return static_cast<OutlineFill*>(self)->cubicTo(*c1, *c2, *to);
        };
        ok_ = FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, this) == 0;
    }

    bool ok() const { return ok_; }

    Coverage fill() const {
        Coverage c;
        if (edges_.empty()) return c;
        std::int64_t x0 = edges_[0].x0, x1 = x0, y0 = edges_[0].y0, y1 = y0;
        for (const Edge& e : edges_)
            for (auto [x, y] : {std::pair{e.x0, e.y0}, std::pair{e.x1, e.y1}}) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        c.left = static_cast<int>(FloorDiv64(x0, cell_));
        c.width = static_cast<int>(CeilDiv64(x1, cell_)) - c.left;
        c.top = static_cast<int>(CeilDiv64(y1, cell_));
        c.rows = c.top - static_cast<int>(FloorDiv64(y0, cell_));
        c.inside.assign(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.rows), false);
        std::vector<int> winding(static_cast<std::size_t>(c.width) + 1);
        const std::int64_t half = cell_ / 2;  // cell_ is even: kSteps is
        for (int row = 0; row < c.rows; ++row) {
            // The centre line of the row, and for each edge across it the first cell whose centre
            // lies at or right of the crossing: cells before it have that crossing on their right.
            const std::int64_t yc = static_cast<std::int64_t>(c.top - row) * cell_ - half;
            std::fill(winding.begin(), winding.end(), 0);
            for (const Edge& e : edges_) {
                const bool up = e.y1 > e.y0;
                const std::int64_t ya = up ? e.y0 : e.y1, yb = up ? e.y1 : e.y0;
                if (yc < ya || yc >= yb) continue;
                const std::int64_t xa = up ? e.x0 : e.x1, xb = up ? e.x1 : e.x0, span = yb - ya;
                // The crossing is xa + (yc - ya)(xb - xa) / span; a centre at (2k + 1) half-cells.
                const std::int64_t crossing = xa * span + (yc - ya) * (xb - xa);
                std::int64_t k = CeilDiv64(crossing, half * span);
                if (k % 2 == 0) ++k;
                const auto first = std::clamp<std::int64_t>((k - 1) / 2 - c.left, 0, c.width);
                winding[0] += up ? 1 : -1;
                winding[static_cast<std::size_t>(first)] -= up ? 1 : -1;
            }
            int sum = 0;
            for (int col = 0; col < c.width; ++col) {
                sum += winding[static_cast<std::size_t>(col)];
                c.inside[static_cast<std::size_t>(row) * static_cast<std::size_t>(c.width) +
                         static_cast<std::size_t>(col)] = sum != 0;
            }
        }
        return c;
    }

private:
    struct Point {
        std::int64_t x, y;
    };
    struct Edge {
        std::int64_t x0, y0, x1, y1;
    };
    static std::int64_t FloorDiv64(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    static std::int64_t CeilDiv64(std::int64_t a, std::int64_t b) { return -FloorDiv64(-a, b); }
    static Point Scaled(const FT_Vector& v) {
        return {static_cast<std::int64_t>(v.x) * kCells * kSteps * kSteps,
                static_cast<std::int64_t>(v.y) * kCells * kSteps * kSteps};
    }
    void add(Point to) {
        if (to.y != pen_.y) edges_.push_back({pen_.x, pen_.y, to.x, to.y});  // level edges cross no centre line
        pen_ = to;
    }
    int moveTo(const FT_Vector& to) {
        pen_ = Scaled(to);
        return 0;
    }
    int lineTo(const FT_Vector& to) {
        add(Scaled(to));
        return 0;
    }
    // Points along the curve at t = i / kSteps, each coordinate a whole number: the Bernstein
    // weights times kSteps² (a conic) or kSteps³ (a cubic, its weights then shared by kSteps).
    int conicTo(const FT_Vector& control, const FT_Vector& to) {
        const FT_Vector from = Unscaled(pen_);
        for (std::int64_t i = 1; i <= kSteps; ++i) {
            const std::int64_t a = (kSteps - i) * (kSteps - i), b = 2 * i * (kSteps - i), c = i * i;
            add({(a * from.x + b * control.x + c * to.x) * kCells, (a * from.y + b * control.y + c * to.y) * kCells});
        }
        return 0;
    }
    int cubicTo(const FT_Vector& c1, const FT_Vector& c2, const FT_Vector& to) {
        const FT_Vector from = Unscaled(pen_);
        for (std::int64_t i = 1; i <= kSteps; ++i) {
            const std::int64_t j = kSteps - i;
            const std::int64_t a = j * j * j, b = 3 * i * j * j, c = 3 * i * i * j, d = i * i * i;
            const auto mix = [&](std::int64_t p0, std::int64_t p1, std::int64_t p2, std::int64_t p3) {
                return FloorDiv64((a * p0 + b * p1 + c * p2 + d * p3) * kCells, kSteps);
            };
            add(i == kSteps ? Scaled(to) : Point{mix(from.x, c1.x, c2.x, to.x), mix(from.y, c1.y, c2.y, to.y)});
        }
        return 0;
    }
    // The pen back in font units (it always stands on an outline point, which is whole).
    static FT_Vector Unscaled(Point p) {
        FT_Vector v;
        v.x = static_cast<FT_Pos>(p.x / (kCells * kSteps * kSteps));
        v.y = static_cast<FT_Pos>(p.y / (kCells * kSteps * kSteps));
        return v;
    }

    std::int64_t cell_;
    Point pen_{0, 0};
    std::vector<Edge> edges_;
    bool ok_ = false;
};

// The glyph's fine cells as a distance field of base-size texels with kSpread texels of margin.
Field MakeField(const Coverage& cover) {
    constexpr int s = kSupersample, margin = FontAtlas::kSpread * kSupersample;
    Field f;
    const int bw = cover.width, bh = cover.rows;
    f.left = FloorDiv(cover.left - margin, s);
    f.top = FloorDiv(-cover.top - margin, s);
    f.width = FloorDiv(cover.left + bw + margin + s - 1, s) - f.left;
    f.height = FloorDiv(-cover.top + bh + margin + s - 1, s) - f.top;
    const int w = f.width * s, h = f.height * s;
    const int ox = cover.left - f.left * s, oy = -cover.top - f.top * s;  // the cells in the grid
    std::vector<bool> inside(static_cast<std::size_t>(w) * h, false), outside;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            inside[static_cast<std::size_t>(y + oy) * w + x + ox] = cover.inside[static_cast<std::size_t>(y) * bw + x];
    outside.assign(inside.size(), false);
    for (std::size_t i = 0; i < inside.size(); ++i) outside[i] = !inside[i];
    const std::vector<float> toInside = DistanceTo(inside, w, h), toOutside = DistanceTo(outside, w, h);
    f.texels.resize(static_cast<std::size_t>(f.width) * f.height);
    for (int ty = 0; ty < f.height; ++ty)
        for (int tx = 0; tx < f.width; ++tx) {
            float sum = 0.0f;  // signed distance, fine cells, + inside
            for (int y = ty * s; y < ty * s + s; ++y)
                for (int x = tx * s; x < tx * s + s; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * w + x;
                    sum += inside[i] ? std::sqrt(toOutside[i]) - 0.5f : 0.5f - std::sqrt(toInside[i]);
                }
            const float texels = sum / static_cast<float>(s * s * s);
            const float value = 128.0f + texels * 127.0f / static_cast<float>(FontAtlas::kSpread);
            f.texels[static_cast<std::size_t>(ty) * f.width + tx] =
                static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    return f;
}

// Shelf packing, left to right, a texel between boxes; the solid block holds the first corner.
struct Shelves {
    int x = FontAtlas::kSolidBlock + 1, y = 0, rowHeight = FontAtlas::kSolidBlock;
    void place(int w, int h, int& outX, int& outY) {
        if (x + w > FontAtlas::kWidth) {
            y += rowHeight + 1;
            x = 0;
            rowHeight = 0;
        }
        outX = x;
        outY = y;
        x += w + 1;
        rowHeight = std::max(rowHeight, h);
    }
    int height() const { return (y + rowHeight + 4) / 4 * 4; }
};

void Blit(FontAtlas& atlas, const Field& f, const AtlasGlyph& g) {
    for (int row = 0; row < f.height; ++row)
        std::copy_n(f.texels.begin() + static_cast<std::ptrdiff_t>(row) * f.width, f.width,
                    atlas.pixels.begin() + static_cast<std::ptrdiff_t>(g.y + row) * FontAtlas::kWidth + g.x);
}

struct Built {
    AtlasGlyph glyph;
    Field field;
};

bool LoadGlyph(FT_Face face, char32_t c, Built& out) {
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0) return false;
    constexpr float kEm = static_cast<float>(FontAtlas::kBaseSize);
    out.glyph.code = c;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
    out.glyph.advance = static_cast<float>(face->glyph->advance.x) / static_cast<float>(face->units_per_EM);
    const OutlineFill outline(face->glyph->outline, face->units_per_EM);
    if (!outline.ok()) return false;
    const Coverage cover = outline.fill();
    if (cover.width == 0 || cover.rows == 0) return true;  // a space
    out.field = MakeField(cover);
    out.glyph.left = static_cast<float>(out.field.left) / kEm;
    out.glyph.top = static_cast<float>(out.field.top) / kEm;
    out.glyph.width = static_cast<std::uint16_t>(out.field.width);
    out.glyph.height = static_cast<std::uint16_t>(out.field.height);
    return true;
}

// An icon as a glyph one em wide: a square of kIconSize ems, its middle where a line of text has
// its own (0.35 em above the baseline).
Built MakeIcon(Icon icon) {
    constexpr float kIconSize = 0.9f, kIconLeft = 0.05f, kIconTop = -0.8f;
    constexpr int em = FontAtlas::kBaseSize, spread = FontAtlas::kSpread;
    Built b;
    b.glyph.code = static_cast<char32_t>(icon);
    b.glyph.advance = 1.0f;
    Field& f = b.field;
    f.left = static_cast<int>(std::lround(kIconLeft * em)) - spread;
    f.top = static_cast<int>(std::lround(kIconTop * em)) - spread;
    f.width = f.height = static_cast<int>(std::lround(kIconSize * em)) + 2 * spread;
    f.texels.resize(static_cast<std::size_t>(f.width) * f.height);
    for (int ty = 0; ty < f.height; ++ty)
        for (int tx = 0; tx < f.width; ++tx) {
            const Vector2 ems{(static_cast<float>(f.left + tx) + 0.5f) / em,
                              (static_cast<float>(f.top + ty) + 0.5f) / em};
            const Vector2 unit = (ems - Vector2{kIconLeft, kIconTop}) / kIconSize;
            const float texels = IconDistance(icon, unit) * kIconSize * em;
            const float value = 128.0f - texels * 127.0f / static_cast<float>(spread);
            f.texels[static_cast<std::size_t>(ty) * f.width + tx] =
                static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    b.glyph.left = static_cast<float>(f.left) / em;
    b.glyph.top = static_cast<float>(f.top) / em;
    b.glyph.width = static_cast<std::uint16_t>(f.width);
    b.glyph.height = static_cast<std::uint16_t>(f.height);
    return b;
}

void Pack(FontAtlas& atlas, std::vector<Built>& built) {
    Shelves shelves;
    for (Built& b : built) {
        if (b.glyph.width == 0) continue;
        int x = 0, y = 0;
        shelves.place(b.glyph.width, b.glyph.height, x, y);
        b.glyph.x = static_cast<std::uint16_t>(x);
        b.glyph.y = static_cast<std::uint16_t>(y);
    }
    atlas.height = shelves.height();
    atlas.pixels.assign(static_cast<std::size_t>(FontAtlas::kWidth) * atlas.height, 0);
    for (int y = 0; y < FontAtlas::kSolidBlock; ++y)
        std::fill_n(atlas.pixels.begin() + static_cast<std::ptrdiff_t>(y) * FontAtlas::kWidth, FontAtlas::kSolidBlock,
                    std::uint8_t{255});
    for (const Built& b : built) {
        if (b.glyph.width > 0) Blit(atlas, b.field, b.glyph);
        atlas.glyphs.push_back(b.glyph);
    }
}

// Little-endian fields.
struct Writer {
    std::vector<std::uint8_t> bytes;
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u16(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void f32(float v) {
        std::uint32_t u = 0;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
};

struct Reader {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    bool ok = true;
    std::uint32_t u(int n) {
        if (at + static_cast<std::size_t>(n) > bytes.size()) {
            ok = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(bytes[at++]) << (8 * i);
        return v;
    }
    float f32() {
        const std::uint32_t v = u(4);
        float f = 0;
        std::memcpy(&f, &v, 4);
        return f;
    }
};

}  // namespace

const AtlasGlyph* FontAtlas::find(char32_t c) const {
    auto it =
        std::lower_bound(glyphs.begin(), glyphs.end(), c, [](const AtlasGlyph& g, char32_t v) { return g.code < v; });
    return it != glyphs.end() && it->code == c ? &*it : nullptr;
}

std::set<char32_t> BaseCharacters() {
    // Latin with its supplements, Greek, Cyrillic, the dashes, quotes and ellipsis of general
    // punctuation, and U+FFFD.
    constexpr std::pair<char32_t, char32_t> kRanges[] = {{0x20, 0x7E},    {0xA0, 0x17F},    {0x370, 0x3FF},
                                                         {0x400, 0x45F},  {0x2010, 0x2027}, {0x2030, 0x203A},
                                                         {0xFFFD, 0xFFFD}};
    std::set<char32_t> set;
    for (auto [from, to] : kRanges)
        for (char32_t c = from; c <= to; ++c) set.insert(c);
    return set;
}

std::set<char32_t> TableCharacters(const std::string& tsvPath) {
    std::ifstream in(tsvPath, std::ios::binary);
    std::set<char32_t> set;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (std::exchange(header, false)) continue;
        const std::size_t firstTab = line.find('\t');  // the key is no text
        if (firstTab == std::string::npos) continue;
        for (std::size_t i = firstTab + 1; i < line.size();)
            if (char32_t c = NextCodePoint(line, i); c >= 0x20) set.insert(c);
    }
    return set;
}

std::optional<FontAtlas> BuildFontAtlas(const std::string& fontPath, const std::set<char32_t>& characters,
                                        std::vector<char32_t>* missing) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return std::nullopt;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return std::nullopt;
    }
    FontAtlas atlas;
    const auto em = static_cast<float>(face->units_per_EM);
    atlas.ascender = static_cast<float>(face->ascender) / em;
    atlas.lineHeight = static_cast<float>(face->height) / em;
    std::vector<Built> built;
    for (char32_t c : characters) {
        Built b;
        if (LoadGlyph(face, c, b)) built.push_back(std::move(b));
        else if (missing) missing->push_back(c);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    for (auto i = static_cast<char32_t>(kFirstIcon); i <= static_cast<char32_t>(kLastIcon); ++i)
        built.push_back(MakeIcon(static_cast<Icon>(i)));
    std::sort(built.begin(), built.end(), [](const Built& a, const Built& b) { return a.glyph.code < b.glyph.code; });
    Pack(atlas, built);
    return atlas;
}

std::vector<std::uint8_t> SerializeFontAtlas(const FontAtlas& atlas) {
    Writer w;
    w.bytes.assign(std::begin(kMagic), std::end(kMagic));
    for (int v : {FontAtlas::kWidth, atlas.height, FontAtlas::kBaseSize, FontAtlas::kSpread})
        w.u32(static_cast<std::uint32_t>(v));
    w.f32(atlas.ascender);
    w.f32(atlas.lineHeight);
    w.u32(static_cast<std::uint32_t>(atlas.glyphs.size()));
    for (const AtlasGlyph& g : atlas.glyphs) {
        w.u32(g.code);
        for (std::uint16_t v : {g.x, g.y, g.width, g.height}) w.u16(v);
        for (float v : {g.left, g.top, g.advance}) w.f32(v);
    }
    w.bytes.insert(w.bytes.end(), atlas.pixels.begin(), atlas.pixels.end());
    return w.bytes;
}

std::optional<FontAtlas> ParseFontAtlas(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < sizeof kMagic || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin()))
        return std::nullopt;
    Reader r{bytes, sizeof kMagic};
    FontAtlas atlas;
    const std::uint32_t width = r.u(4);
    atlas.height = static_cast<int>(r.u(4));
    const std::uint32_t base = r.u(4), spread = r.u(4);
    if (width != FontAtlas::kWidth || base != FontAtlas::kBaseSize || spread != FontAtlas::kSpread ||
        atlas.height <= 0 || atlas.height > 16384)
        return std::nullopt;
    atlas.ascender = r.f32();
    atlas.lineHeight = r.f32();
    const std::uint32_t count = r.u(4);
    for (std::uint32_t i = 0; i < count && r.ok; ++i) {
        AtlasGlyph g;
        g.code = r.u(4);
        g.x = static_cast<std::uint16_t>(r.u(2));
        g.y = static_cast<std::uint16_t>(r.u(2));
        g.width = static_cast<std::uint16_t>(r.u(2));
        g.height = static_cast<std::uint16_t>(r.u(2));
        g.left = r.f32();
        g.top = r.f32();
        g.advance = r.f32();
        const bool inside = g.x + g.width <= FontAtlas::kWidth && g.y + g.height <= atlas.height;
        const bool ordered = atlas.glyphs.empty() || atlas.glyphs.back().code < g.code;
        if (!inside || !ordered) return std::nullopt;
        atlas.glyphs.push_back(g);
    }
    const std::size_t texels = static_cast<std::size_t>(FontAtlas::kWidth) * atlas.height;
    if (!r.ok || bytes.size() - r.at != texels) return std::nullopt;
    atlas.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at), bytes.end());
    return atlas;
}

bool WriteFontAtlas(const FontAtlas& atlas, const std::string& path) {
    const std::vector<std::uint8_t> bytes = SerializeFontAtlas(atlas);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::optional<FontAtlas> ReadFontAtlas(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseFontAtlas(bytes);
}

}  // namespace hh
