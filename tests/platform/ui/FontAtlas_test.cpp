// The interface's distance-field font: the build's atlas, what it holds, and text drawn from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/render/Camera.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontAtlas.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Ui.h"
#include "support/WindowFixture.h"

namespace hh::test {
namespace {

std::string TablePath() { return std::string(HH_SOURCE_DATA_DIR) + "/localisation.tsv"; }

std::set<char32_t> GameCharacters() {
    std::set<char32_t> set = BaseCharacters();
    const std::set<char32_t> texts = TableCharacters(TablePath());
    set.insert(texts.begin(), texts.end());
    return set;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class FontAtlasTest : public EngineFixture {
protected:
    Font& font() { return *engine->service<Fonts>().font(""); }
};

TEST_F(FontAtlasTest, TheSameFaceMakesTheSameBytesAsTheBuildsAtlas) {
    const auto first = BuildFontAtlas(Fonts::GameFontPath(), GameCharacters());
    const auto second = BuildFontAtlas(Fonts::GameFontPath(), GameCharacters());
    ASSERT_TRUE(first && second);
    const std::vector<std::uint8_t> bytes = SerializeFontAtlas(*first);
    EXPECT_EQ(bytes, SerializeFontAtlas(*second));
    ASSERT_FALSE(Fonts::GameAtlasPath().empty()) << "the build writes the atlas beside the font";
    EXPECT_EQ(bytes, FileBytes(Fonts::GameAtlasPath()));
}

TEST_F(FontAtlasTest, EveryCharacterOfEveryLanguageIsInTheGamesAtlas) {
    const std::set<char32_t> texts = TableCharacters(TablePath());
    // The table's own scripts: Cyrillic and the accents of Spanish, German and French.
    for (char32_t c : {U'Д', U'ñ', U'ß', U'é', U'…'}) EXPECT_EQ(texts.count(c), 1u) << int(c);
    for (char32_t c : texts) EXPECT_TRUE(font().hasCharacter(c)) << "U+" << std::hex << int(c);
}

TEST_F(FontAtlasTest, ACharacterTheAtlasLacksShowsAsTheReplacementCharacter) {
    Fonts& fonts = engine->service<Fonts>();
    const char32_t han = U'\u4E00';  // DejaVu Sans has no Han
    ASSERT_FALSE(font().hasCharacter(han));
    const Glyph lacking = fonts.glyph(font(), han, 30);
    const Glyph replacement = fonts.glyph(font(), 0xFFFD, 30);
    EXPECT_FALSE(lacking.present);
    EXPECT_GT(lacking.width, 0.0f) << "drawn, not a blank";
    EXPECT_EQ(lacking.u0, replacement.u0);
    EXPECT_FLOAT_EQ(font().measure("\u4E00", 30), replacement.advance) << "measured as drawn";
}

TEST_F(FontAtlasTest, MetricsScaleWithTheAskedSize) {
    for (int px : {12, 30, 96}) {
        SCOPED_TRACE(px);
        EXPECT_FLOAT_EQ(font().lineHeight(px), font().lineHeight(1) * px);
        EXPECT_FLOAT_EQ(font().measure("Hush House", px), font().measure("Hush House", 1) * px);
        const Glyph g = engine->service<Fonts>().glyph(font(), 'H', px);
        // The H's box holds the cap height (about 0.73 em) and its margins.
        EXPECT_GT(g.height, 0.73f * px);
        EXPECT_LT(g.y, -0.73f * px);
    }
}

TEST_F(FontAtlasTest, AnAtlasCutShortOrOfAnotherKindIsRefused) {
    const auto atlas = BuildFontAtlas(Fonts::GameFontPath(), {U'A', U'Ж'});
    ASSERT_TRUE(atlas);
    const std::vector<std::uint8_t> bytes = SerializeFontAtlas(*atlas);
    ASSERT_TRUE(ParseFontAtlas(bytes));
    const auto icons = static_cast<std::size_t>(kLastIcon) - static_cast<std::size_t>(kFirstIcon) + 1;
    EXPECT_EQ(ParseFontAtlas(bytes)->glyphs.size(), 2u + icons) << "the two asked for and the icons";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> otherMagic = bytes, cut = bytes, noPixels = bytes, wide = bytes;
    otherMagic[0] = 'X';
    cut.resize(40);
    noPixels.resize(bytes.size() - 1);
    wide[8] = 0x01;  // width 2049
    for (const Case& c : {Case{"another magic", otherMagic}, Case{"cut in the glyph table", cut},
                          Case{"a texel short", noPixels}, Case{"another width", wide}, Case{"empty", {}}})
        EXPECT_FALSE(ParseFontAtlas(c.bytes)) << c.what;
    EXPECT_FALSE(BuildFontAtlas("/nonexistent/face.ttf", {U'A'}));
}

// Text drawn at two sizes by the real renderer: the large one scaled down is the small one. The
// interface draws only for an engine with a window of its own (not headless).
class FontDrawingTest : public WindowFixture {
protected:
    static constexpr int kWidth = 640, kHeight = 360;
    void SetUp() override {
        EngineOptions options = engine->options();
        options.headless = false;
        engine.reset();
        engine = std::make_unique<Engine>(options);
        openWindow(kWidth, kHeight);
    }
};

TEST_F(FontDrawingTest, TextDrawnAtTwoSizesHasTheSameShape) {
    // One reference pixel a screen pixel; the words at 40 and 80 pixels, top-left aligned at
    // even positions, so that the large one's every place is twice the small one's.
    constexpr int kSmall = 40, kX = 20, kSmallY = 20, kLargeY = 100, kBoxW = 300, kBoxH = 60;
    loadScene([](Scene& s) {
        s.createObject("camera").addComponent<Camera>().backgroundColor = {0, 0, 0, 1};
        GameObject& root = s.createObject("Canvas");
        auto& canvas = root.addComponent<Canvas>();
        canvas.referenceWidth = kWidth;
        canvas.referenceHeight = kHeight;
        for (int k : {1, 2}) {
            GameObject& o = s.createObject(k == 1 ? "small" : "large", &root);
            o.addComponent<Widget>().place({0, 0}, {kX * k, k == 1 ? kSmallY : kLargeY}, {kBoxW * k, kBoxH * k},
                                           {0, 0});
            auto& text = o.addComponent<Text>();
            text.text = "Hush Жg";
            text.fontSize = static_cast<float>(kSmall * k);
            text.alignment = TextAlign::Left;
            text.verticalAlignment = TextVerticalAlign::Top;
            text.wrap = false;
        }
    });
    runFrames(1);  // the interface is laid out from its first frame on
    renderer->captureNextFrame();
    runFrames(1);
    const PixelImage& image = renderer->capturedFrame();
    ASSERT_EQ(image.width, kWidth);
    auto at = [&](int x, int y) { return int(image.rgba[(static_cast<size_t>(y) * kWidth + x) * 4 + 1]); };
    PixelImage small{kBoxW, kBoxH, {}}, shrunk{kBoxW, kBoxH, {}};
    int ink = 0;
    for (int y = 0; y < kBoxH; ++y)
        for (int x = 0; x < kBoxW; ++x) {
            const int s = at(kX + x, kSmallY + y);
            const int l = (at(2 * (kX + x), kLargeY + 2 * y) + at(2 * (kX + x) + 1, kLargeY + 2 * y) +
                           at(2 * (kX + x), kLargeY + 2 * y + 1) + at(2 * (kX + x) + 1, kLargeY + 2 * y + 1) + 2) /
                          4;
            ink += s > 128;
            for (int v : {s, s, s, 255}) small.rgba.push_back(static_cast<std::uint8_t>(v));
            for (int v : {l, l, l, 255}) shrunk.rgba.push_back(static_cast<std::uint8_t>(v));
        }
    ASSERT_GT(ink, 400) << "the small words are drawn";
    // Edges differ by antialiasing only: no pixel far off, few off by more than a fifth.
    EXPECT_EQ(DifferentPixels(small, shrunk, 140), 0);
    EXPECT_LT(DifferentPixels(small, shrunk, 50), ink / 10);
}

}  // namespace hh::test
