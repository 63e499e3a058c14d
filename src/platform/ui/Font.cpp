#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace hh {

struct Font::Face {
    FT_Face face = nullptr;
    int currentSize = 0;
    void setSize(int pixelSize) {
        if (pixelSize == currentSize) return;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
        currentSize = pixelSize;
    }
};

char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
    if (extra == 0) {
        ++i;
        return b0;
    }
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

Font::~Font() {
    if (face_ && face_->face) FT_Done_Face(face_->face);
}

float Font::lineHeight(int pixelSize) {
    face_->setSize(pixelSize);
    return static_cast<float>(face_->face->size->metrics.height) / 64.0f;
}

float Font::ascender(int pixelSize) {
    face_->setSize(pixelSize);
    return static_cast<float>(face_->face->size->metrics.ascender) / 64.0f;
}

bool Font::hasCharacter(char32_t c) const { return FT_Get_Char_Index(face_->face, c) != 0; }

float Font::advance(char32_t c, int pixelSize) {
    const auto key = std::make_pair(c, pixelSize);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    face_->setSize(pixelSize);
    float a = 0.0f;
    if (FT_Load_Glyph(face_->face, FT_Get_Char_Index(face_->face, c), FT_LOAD_DEFAULT) == 0)
        a = static_cast<float>(face_->face->glyph->advance.x) / 64.0f;
    advances_.emplace(key, a);
    return a;
}

float Font::measure(std::string_view utf8, int pixelSize) {
    float width = 0;
    for (std::size_t i = 0; i < utf8.size();) width += advance(NextCodePoint(utf8, i), pixelSize);
    return width;
}

std::vector<TextLine> Font::breakLines(std::string_view s, int pixelSize, float maxWidth) {
    std::vector<TextLine> lines;
    TextLine line;
    std::size_t lastSpace = std::string_view::npos;  // byte index of the last space on the line
    float widthAtSpace = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t at = i;
        char32_t c = NextCodePoint(s, i);
        if (c == '\n') {
            line.end = at;
            lines.push_back(line);
            line = {i, i, 0};
            lastSpace = std::string_view::npos;
            continue;
        }
        const float width = advance(c, pixelSize);
        if (maxWidth > 0 && line.width + width > maxWidth && c != ' ' && lastSpace != std::string_view::npos) {
            // Break at the last space: the word in progress moves to the next line.
            lines.push_back({line.begin, lastSpace, widthAtSpace});
            line.begin = lastSpace + 1;
            line.width = measure(s.substr(line.begin, at - line.begin), pixelSize);
            lastSpace = std::string_view::npos;
        }
        if (c == ' ') {
            lastSpace = at;
            widthAtSpace = line.width;
        }
        line.width += width;
        line.end = i;
    }
    line.end = s.size();
    lines.push_back(line);
    return lines;
}

Fonts::Fonts(Engine&) : atlas_(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        LogWarning("FONT: FreeType did not start; text will not show");
        lib = nullptr;
    }
    library_ = lib;
    // The white block that solid quads sample.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) atlas_[static_cast<std::size_t>(y) * kAtlasSize + x] = 255;
}

Fonts::~Fonts() {
    fonts_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::string Fonts::GameFontPath() {
    namespace fs = std::filesystem;
    constexpr const char* kFile = "DejaVuSans.ttf";
    std::vector<fs::path> candidates;
    std::error_code ec;
    if (fs::path exe = fs::read_symlink("/proc/self/exe", ec); !ec) {
        candidates.push_back(exe.parent_path() / "data" / "fonts" / kFile);
        candidates.push_back(exe.parent_path() / ".." / "share" / "hushhouse" / "data" / "fonts" / kFile);
    }
    candidates.push_back(fs::path(HH_BUILD_DATA_DIR) / "fonts" / kFile);
    candidates.push_back(fs::path(HH_INSTALL_DATA_DIR) / "fonts" / kFile);
    candidates.emplace_back(HH_SYSTEM_FONT_FILE);
    for (const fs::path& file : candidates)
        if (fs::is_regular_file(file, ec)) return file.lexically_normal().string();
    return {};
}

Font* Fonts::font(const std::string& requested) {
    if (auto it = fonts_.find(requested); it != fonts_.end()) return it->second.get();
    const std::string path = requested.empty() ? GameFontPath() : requested;
    std::unique_ptr<Font> font;
    FT_Face face = nullptr;
    if (library_ && !path.empty() && FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) == 0) {
        font.reset(new Font());  // NOLINT(cppcoreguidelines-owning-memory): only Fonts may make one
        font->path_ = path;
        font->face_ = std::make_unique<Font::Face>();
        font->face_->face = face;
        font->owner_ = this;
    } else if (requested.empty()) {
        LogWarning(
            "FONT: the game's font ({}) is not beside its data nor where the build found it; texts will "
            "not show. Reinstall the game, or install fonts-dejavu-core and rebuild",
            path.empty() ? "fonts/DejaVuSans.ttf" : path);
    } else {
        LogWarning("FONT: cannot read the font file {}; fix the text's fontPath", path);
    }
    Font* raw = font.get();
    fonts_[requested] = std::move(font);  // a failed path stays null, so it is tried once
    return raw;
}

bool Fonts::allocate(int w, int h, int& x, int& y) {
    constexpr int kPad = 1;
    if (shelfX_ + w + kPad > kAtlasSize) {
        shelfY_ += shelfHeight_ + kPad;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kPad > kAtlasSize || w + kPad > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPad;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const Glyph& Fonts::glyph(Font& font, char32_t c, int pixelSize) {
    Key key{&font, c, pixelSize};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Face face = font.face_->face;
    font.face_->setSize(pixelSize);
    FT_UInt index = FT_Get_Char_Index(face, c);
    g.present = index != 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.bearingX = static_cast<float>(slot->bitmap_left);
        g.bearingY = -static_cast<float>(slot->bitmap_top);
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        if (g.width > 0 && g.height > 0) {
            if (allocate(g.width, g.height, g.atlasX, g.atlasY)) {
                for (int row = 0; row < g.height; ++row) {
                    const unsigned char* src = bm.buffer + row * bm.pitch;
                    std::copy(src, src + g.width,
                              atlas_.begin() + static_cast<std::ptrdiff_t>(g.atlasY + row) * kAtlasSize + g.atlasX);
                }
                ++atlasVersion_;
            } else {
                if (!full_) LogWarning("FONT: glyph atlas is full; further characters show as blanks");
                full_ = true;
                g.width = g.height = 0;
            }
        }
    }
    return glyphs_.emplace(key, g).first->second;
}

void Fonts::preload(Font& font, int pixelSize) {
    constexpr std::pair<char32_t, char32_t> kRanges[] = {{0x20, 0x7E}, {0xA0, 0x17F}, {0x370, 0x3FF}, {0x400, 0x45F}};
    for (auto [from, to] : kRanges)
        for (char32_t c = from; c <= to; ++c) glyph(font, c, pixelSize);
}

bool Fonts::inAtlas(const Font& font, char32_t c, int pixelSize) const {
    auto it = glyphs_.find(Key{&font, c, pixelSize});
    return it != glyphs_.end() && it->second.present && it->second.width > 0;
}

}  // namespace hh
