#pragma once
// Fonts for the interface: each face's glyphs as distance fields (FontAtlas), stacked in one
// atlas shared by all sizes. The game's font comes as the atlas the build made; any other face
// is made into one when it is first asked for. Works headless; the interface renderer uploads
// the atlas when its version changes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/ui/FontAtlas.h"

namespace hh {

// A glyph as drawn at one size: its quad from the pen at the baseline (pixels, +y down), where
// the quad lies in the atlas (0..1) and how far the pen moves.
struct Glyph {
    float x = 0, y = 0, width = 0, height = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
    bool present = false;  // false: the atlas lacks the character and this is its stand-in
};

struct TextLine {
    std::size_t begin = 0, end = 0;  // byte range of the string
    float width = 0;
};

class Font {
public:
    const std::string& path() const { return path_; }
    // Metrics scale with the size: the atlas holds them in ems.
    float lineHeight(int pixelSize) const;
    float ascender(int pixelSize) const;
    // How far the pen moves past `c` (pixels), the stand-in's advance for a character the atlas
    // lacks, so that measured and drawn text agree.
    float advance(char32_t c, int pixelSize) const;
    // Width of a run of UTF-8 text on one line (pixels).
    float measure(std::string_view utf8, int pixelSize) const;
    // Lines of `utf8` broken at spaces (and '\n') to fit `maxWidth`; no limit when <= 0.
    std::vector<TextLine> breakLines(std::string_view utf8, int pixelSize, float maxWidth) const;
    bool hasCharacter(char32_t c) const { return atlas_.find(c) != nullptr; }
    // Its glyphs and metrics; the texels live in the shared atlas (Fonts::atlasPixels).
    const FontAtlas& atlas() const { return atlas_; }

private:
    friend class Fonts;
    // The glyph drawn for `c`: its own, else U+FFFD, else '?'; null when none is there.
    const AtlasGlyph* shown(char32_t c) const;
    std::string path_;
    FontAtlas atlas_;
    int row_ = 0;  // the atlas's first row in the shared one
};

class Fonts : public Service {
public:
    explicit Fonts(Engine&);
    ~Fonts() override;

    // The font at `path` (a TrueType or OpenType face), loaded on first use; null when it cannot
    // be read. An empty path is the game's own font.
    Font* font(const std::string& path);
    // The font the game ships beside its data: the data folder's fonts/ next to the executable
    // or in its install prefix, then the build tree's copy, then the file the build found. The
    // first that exists; empty when none does.
    static std::string GameFontPath();
    // The distance-field atlas the build made of it, found the same way; empty when none is.
    static std::string GameAtlasPath();
    // A glyph of `font` at `pixelSize`.
    Glyph glyph(const Font& font, char32_t c, int pixelSize) const;
    bool inAtlas(const Font& font, char32_t c) const { return font.hasCharacter(c); }

    // Every font's atlas, stacked: FontAtlas::kWidth texels wide.
    const std::vector<std::uint8_t>& atlasPixels() const { return atlas_; }
    int atlasWidth() const { return FontAtlas::kWidth; }
    int atlasHeight() const { return atlasHeight_; }
    // Where solid quads sample the atlas (0..1): inside every edge.
    Vector2 solidUv() const;
    std::uint64_t atlasVersion() const { return atlasVersion_; }

private:
    std::unique_ptr<Font> load(const std::string& requested);
    void stack(Font& font);

    std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts_;
    std::vector<std::uint8_t> atlas_;
    int atlasHeight_ = 0;
    std::uint64_t atlasVersion_ = 1;
};

// Next code point of UTF-8 text; invalid bytes read as U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i);

}  // namespace hh
