/*
 * Turns UTF-8 text into measured lines and textured quads, using glyphs stored as distance fields.
 * A request for a face runs through font(), which loads or builds its atlas once, appends the
 * texels to the shared atlas and caches the result; glyph() then maps a character to a quad in
 * that atlas. Measuring and drawing pick glyphs through the same fallback, so their widths agree.
 * Stacking a face makes the shared atlas taller, so atlas coordinates taken earlier go stale and
 * must be asked for again once atlasVersion() changes.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace hh {
namespace {

constexpr const char* kGameFontFile = "DejaVuSans.ttf";
constexpr const char* kGameAtlasFile = "DejaVuSans.sdf";

// The data folder's fonts/ beside the executable, in its install prefix, in the build tree and
// where the game installs.
std::vector<std::filesystem::path> FontFolders() {
    namespace fs = std::filesystem;
    std::vector<fs::path> folders;
    std::error_code ec;
    // Where the link cannot be read, the two folders relative to the executable are skipped and
    // the compiled-in ones still serve.
    if (fs::path exe = fs::read_symlink("/proc/self/exe", ec); !ec) {
        folders.push_back(exe.parent_path() / "data" / "fonts");
        folders.push_back(exe.parent_path() / ".." / "share" / "hushhouse" / "data" / "fonts");
    }
    folders.push_back(fs::path(HH_BUILD_DATA_DIR) / "fonts");
    folders.push_back(fs::path(HH_INSTALL_DATA_DIR) / "fonts");
    return folders;
}

// Order is priority. The error code overload makes a path that cannot be examined count as absent
// instead of throwing.
std::string FirstExisting(const std::vector<std::filesystem::path>& candidates) {
    std::error_code ec;
    for (const std::filesystem::path& file : candidates)
        if (std::filesystem::is_regular_file(file, ec)) return file.lexically_normal().string();
    return {};
}

}  // namespace

// Needs i < s.size(). Each path moves i forward by at least one byte, which is what ends the
// callers' loops, as they have no increment of their own.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    // The lead byte's high bits give the number of bytes that follow; -1 marks a stray
    // continuation byte or a lead of 0xF8 and above.
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
    if (extra == 0) {
        ++i;
        return b0;
    }
    // A sequence cut off by the end of the string uses up one byte only, so the bytes after it are
    // decoded afresh.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three more bytes.
    // For C3 A9, 0xC3 gives 3, then 3 << 6 | 0x29 gives 0xE9.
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

float Font::lineHeight(int pixelSize) const { return atlas_.lineHeight * static_cast<float>(pixelSize); }

float Font::ascender(int pixelSize) const { return atlas_.ascender * static_cast<float>(pixelSize); }

const AtlasGlyph* Font::shown(char32_t c) const {
    if (const AtlasGlyph* g = atlas_.find(c)) return g;
    if (const AtlasGlyph* g = atlas_.find(0xFFFD)) return g;
    return atlas_.find('?');
}

float Font::advance(char32_t c, int pixelSize) const {
    const AtlasGlyph* g = shown(c);
    return g ? g->advance * static_cast<float>(pixelSize) : 0.0f;
}

float Font::measure(std::string_view utf8, int pixelSize) const {
    float width = 0;
    for (std::size_t i = 0; i < utf8.size();) width += advance(NextCodePoint(utf8, i), pixelSize);
    return width;
}

// Greedy, in one pass. With 10-pixel characters and maxWidth 50, "aaa bbb" overflows at the second
// b (60): the line {0, 3, 30} is stored and the next starts at byte 4 with width 10, before that b
// is added.
std::vector<TextLine> Font::breakLines(std::string_view s, int pixelSize, float maxWidth) const {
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
        // A space may hang over the limit without causing a break, and a word with no space before
        // it on its line runs past the limit unbroken.
        if (maxWidth > 0 && line.width + width > maxWidth && c != ' ' && lastSpace != std::string_view::npos) {
            // Break at the last space: the word in progress moves to the next line.
            lines.push_back({line.begin, lastSpace, widthAtSpace});
            line.begin = lastSpace + 1;
            // Stops before the current character, whose width is added below.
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
    // The last line is stored even when empty, so an empty string gives one line and a trailing
    // newline gives an extra empty one.
    lines.push_back(line);
    return lines;
}

Fonts::Fonts(Engine&)
    : atlas_(static_cast<std::size_t>(FontAtlas::kWidth) * FontAtlas::kSolidBlock, 0),
      atlasHeight_(FontAtlas::kSolidBlock) {
    // A solid block before any font arrives, for solid quads.
    for (int y = 0; y < FontAtlas::kSolidBlock; ++y)
        std::fill_n(atlas_.begin() + static_cast<std::ptrdiff_t>(y) * FontAtlas::kWidth, FontAtlas::kSolidBlock,
                    std::uint8_t{255});
}

Fonts::~Fonts() = default;

std::string Fonts::GameFontPath() {
    std::vector<std::filesystem::path> candidates;
    for (const auto& folder : FontFolders()) candidates.push_back(folder / kGameFontFile);
    candidates.emplace_back(HH_SYSTEM_FONT_FILE);
    return FirstExisting(candidates);
}

std::string Fonts::GameAtlasPath() {
    std::vector<std::filesystem::path> candidates;
    for (const auto& folder : FontFolders()) candidates.push_back(folder / kGameAtlasFile);
    return FirstExisting(candidates);
}

std::unique_ptr<Font> Fonts::load(const std::string& requested) {
    std::optional<FontAtlas> atlas;
    std::string path = requested;
    if (requested.empty()) {
        path = GameFontPath();
        // An atlas file that fails to parse leaves this empty, just like a missing one, and the
        // face is then built from the font file.
        if (const std::string made = GameAtlasPath(); !made.empty()) atlas = ReadFontAtlas(made);
        if (!atlas && !path.empty()) {
            // A tree without the build's atlas (the Node build reads Debian's font): made here,
            // the same bytes, at a second's cost.
            LogInfo("FONT: no readable {} beside the game's data; making it from {}", kGameAtlasFile, path);
            atlas = BuildFontAtlas(path, BaseCharacters());
        }
    } else {
        atlas = BuildFontAtlas(path, BaseCharacters());
    }
    if (!atlas) {
        if (requested.empty())
            LogWarning(
                "FONT: the game's font ({}) is not beside its data nor where the build found it; texts will "
                "not show. Reinstall the game, or install fonts-dejavu-core and rebuild",
                path.empty() ? "fonts/DejaVuSans.ttf" : path);
        else LogWarning("FONT: cannot read the font file {}; fix the text's fontPath", path);
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());  // NOLINT(cppcoreguidelines-owning-memory): only Fonts may make one
    font->path_ = path;
    font->atlas_ = std::move(*atlas);
    return font;
}

void Fonts::stack(Font& font) {
    // Taken before the height grows: a 400-row atlas added to a shared one of 1000 rows gets row
    // 1000 and leaves 1400. Rows already there do not move, so other fonts' row_ stays valid.
    font.row_ = atlasHeight_;
    atlas_.insert(atlas_.end(), font.atlas_.pixels.begin(), font.atlas_.pixels.end());
    atlasHeight_ += font.atlas_.height;
    font.atlas_.pixels.clear();  // the shared atlas holds them now
    font.atlas_.pixels.shrink_to_fit();
    ++atlasVersion_;
}

Font* Fonts::font(const std::string& requested) {
    if (auto it = fonts_.find(requested); it != fonts_.end()) return it->second.get();
    std::unique_ptr<Font> font = load(requested);
    if (font) stack(*font);
    // Taken before the move below, which empties the local pointer.
    Font* raw = font.get();
    fonts_[requested] = std::move(font);  // a failed path stays null, so it is tried once
    return raw;
}

// The block's middle keeps filtered samples away from its border. The v coordinate depends on the
// current atlas height.
Vector2 Fonts::solidUv() const {
    const float centre = static_cast<float>(FontAtlas::kSolidBlock) * 0.5f;
    return {centre / static_cast<float>(FontAtlas::kWidth), centre / static_cast<float>(atlasHeight_)};
}

Glyph Fonts::glyph(const Font& font, char32_t c, int pixelSize) const {
    Glyph out;
    const AtlasGlyph* g = font.shown(c);
    if (!g) return out;
    // False when the fallback supplied another character's glyph.
    out.present = g->code == c;
    const auto px = static_cast<float>(pixelSize);
    out.advance = g->advance * px;
    // A space has no box, but its advance is already set, so the pen still moves.
    if (g->width == 0) return out;
    // Atlas texels to pixels at this size.
    const float scale = px / static_cast<float>(FontAtlas::kBaseSize);
    // Offsets are stored in ems and take the pixel size; the box is stored in texels and takes the
    // scale. The box includes the distance field's margin, so the quad is larger than the visible
    // shape.
    out.x = g->left * px;
    out.y = g->top * px;
    out.width = static_cast<float>(g->width) * scale;
    out.height = static_cast<float>(g->height) * scale;
    const float w = static_cast<float>(FontAtlas::kWidth), h = static_cast<float>(atlasHeight_);
    // The glyph's y counts from the top of its own font's atlas; row_ shifts it to the shared one.
    const int row = font.row_ + g->y;
    out.u0 = static_cast<float>(g->x) / w;
    out.v0 = static_cast<float>(row) / h;
    out.u1 = static_cast<float>(g->x + g->width) / w;
    out.v1 = static_cast<float>(row + g->height) / h;
    return out;
}

}  // namespace hh
