#pragma once
// Fonts for the interface: FreeType faces and one glyph atlas (8-bit coverage) shared by all
// sizes. Works headless; the interface renderer uploads the atlas when its version changes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace hh {

struct Glyph {
    // Place in the atlas (pixels) and the bitmap's offset from the pen at the baseline
    // (pixels, +y down).
    int atlasX = 0, atlasY = 0, width = 0, height = 0;
    float bearingX = 0, bearingY = 0;
    float advance = 0;
    bool present = false;  // the face has this character
};

struct TextLine {
    std::size_t begin = 0, end = 0;  // byte range of the string
    float width = 0;
};

class Font {
public:
    ~Font();
    const std::string& path() const { return path_; }
    float lineHeight(int pixelSize);
    float ascender(int pixelSize);
    // How far the pen moves past `c` (pixels); read from the face without drawing the glyph, so
    // that measuring at sizes never drawn leaves the atlas alone.
    float advance(char32_t c, int pixelSize);
    // Width of a run of UTF-8 text on one line (pixels).
    float measure(std::string_view utf8, int pixelSize);
    // Lines of `utf8` broken at spaces (and '\n') to fit `maxWidth`; no limit when <= 0.
    std::vector<TextLine> breakLines(std::string_view utf8, int pixelSize, float maxWidth);
    bool hasCharacter(char32_t c) const;

private:
    friend class Fonts;
    struct Face;
    std::string path_;
    std::unique_ptr<Face> face_;
    std::map<std::pair<char32_t, int>, float> advances_;
    class Fonts* owner_ = nullptr;
};

class Fonts : public Service {
public:
    static constexpr int kAtlasSize = 2048;
    explicit Fonts(Engine&);
    ~Fonts() override;

    // The font at `path`, loaded on first use; null when it cannot be read. An empty path is
    // the game's own font (GameFontPath).
    Font* font(const std::string& path);
    // The font the game ships beside its data: the data folder's fonts/ next to the executable
    // or in its install prefix, then the build tree's copy, then the file the build found. The
    // first that exists; empty when none does.
    static std::string GameFontPath();
    // A glyph of `font` at `pixelSize`, rasterised into the atlas on first use.
    const Glyph& glyph(Font& font, char32_t c, int pixelSize);
    // Rasterises the printable Latin, Greek and Cyrillic ranges at one size.
    void preload(Font& font, int pixelSize);
    bool inAtlas(const Font& font, char32_t c, int pixelSize) const;

    const std::vector<std::uint8_t>& atlasPixels() const { return atlas_; }
    // A white texel block every solid quad samples (atlas pixels).
    Vector2 whiteTexel() const { return {1.0f, 1.0f}; }
    std::uint64_t atlasVersion() const { return atlasVersion_; }

    void* library() const { return library_; }

private:
    struct Key {
        const Font* font;
        char32_t c;
        int size;
        auto operator<=>(const Key&) const = default;
    };
    bool allocate(int w, int h, int& x, int& y);

    void* library_ = nullptr;  // FT_Library
    std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts_;
    std::map<Key, Glyph> glyphs_;
    std::vector<std::uint8_t> atlas_;
    std::uint64_t atlasVersion_ = 1;
    // Shelf packing.
    int shelfX_ = 4, shelfY_ = 0, shelfHeight_ = 4;
    bool full_ = false;
};

// Next code point of UTF-8 text; invalid bytes read as U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i);

}  // namespace hh
