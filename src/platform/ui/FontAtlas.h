#pragma once
// A font's glyphs as signed distance fields in one 8-bit atlas, made once from the face at a base
// size and drawn at any size: a texel holds the distance to the outline, 128 on the edge, more
// inside, 127/kSpread a base pixel. The build makes the game font's atlas (tools/make_font_atlas)
// and the game reads it at start; any other face is made into one when it is first loaded.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hh {

struct AtlasGlyph {
    char32_t code = 0;
    // The glyph's box in the atlas (texels), its distance margin included.
    std::uint16_t x = 0, y = 0, width = 0, height = 0;
    // The box's top-left corner from the pen at the baseline, and the pen's advance (ems, +y down).
    float left = 0, top = 0, advance = 0;
};

struct FontAtlas {
    static constexpr int kBaseSize = 40;  // texels an em
    static constexpr int kSpread = 5;     // distance margin round each glyph (texels)
    static constexpr int kWidth = 2048;   // texels; the height is what the glyphs need
    int height = 0;
    float ascender = 0, lineHeight = 0;  // ems
    std::vector<AtlasGlyph> glyphs;      // by code point
    std::vector<std::uint8_t> pixels;    // kWidth x height, row by row

    const AtlasGlyph* find(char32_t c) const;
    // A distance well inside every glyph: solid quads sample its centre texel.
    static constexpr int kSolidBlock = 4;
};

// The characters every atlas holds: printable Latin, Greek and Cyrillic and the replacement
// character that stands in for any other.
std::set<char32_t> BaseCharacters();
// Every character of the text cells of a localisation table (TSV, '#' comments, first row the
// header); an empty set when the file cannot be read.
std::set<char32_t> TableCharacters(const std::string& tsvPath);

// The atlas of the face in `fontPath` holding each of `characters` the face has, and the
// interface's icons (Icons.h); `missing` receives the characters it lacks. Null when the face cannot be read. Same face
// and set, same bytes.
std::optional<FontAtlas> BuildFontAtlas(const std::string& fontPath, const std::set<char32_t>& characters,
                                        std::vector<char32_t>* missing = nullptr);

std::vector<std::uint8_t> SerializeFontAtlas(const FontAtlas& atlas);
// Null when `bytes` are not an atlas of this version (or are cut short).
std::optional<FontAtlas> ParseFontAtlas(const std::vector<std::uint8_t>& bytes);
bool WriteFontAtlas(const FontAtlas& atlas, const std::string& path);
std::optional<FontAtlas> ReadFontAtlas(const std::string& path);

}  // namespace hh
