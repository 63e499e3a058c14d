// The interface's icons: shapes that fit their square, differ from each other, and reach the
// font atlas so that a text of one draws it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Icons.h"
#include "support/EngineFixture.h"

namespace hh::test {
namespace {

// Samples per side of the unit square. Inked takes 48 x 48 = 2304 of them, so an icon passes the
// ink test with 116 to 1151 samples inked.
constexpr int kGrid = 48;

// Samples the distance at cell centres, row by row; the first centre is at 0.5 / 48, about 0.01. A
// negative distance counts as ink. The order is the same for every icon, so two results can be
// compared index by index.
std::vector<bool> Inked(Icon icon) {
    std::vector<bool> ink;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x)
            ink.push_back(IconDistance(icon, {(x + 0.5f) / kGrid, (y + 0.5f) / kGrid}) < 0.0f);
    return ink;
}

// Walks the code points from kFirstIcon to kLastIcon, both included. This relies on the icons'
// values having no gaps: a gap would be cast to an Icon that has no enumerator.
std::vector<Icon> AllIcons() {
    std::vector<Icon> icons;
    for (auto c = static_cast<char32_t>(kFirstIcon); c <= static_cast<char32_t>(kLastIcon); ++c)
        icons.push_back(static_cast<Icon>(c));
    return icons;
}

}  // namespace

TEST(IconsTest, EachIconIsInkedInsideItsSquareAndClearOfItsEdge) {
    for (Icon icon : AllIcons()) {
        SCOPED_TRACE(static_cast<int>(icon));
        const std::vector<bool> ink = Inked(icon);
        const auto inked = std::count(ink.begin(), ink.end(), true);
        // A line drawing: some ink, most of the square clear.
        EXPECT_GT(inked, kGrid * kGrid / 20);
        EXPECT_LT(inked, kGrid * kGrid / 2);
        // The atlas's margin holds the edge's distance only if the shape stays off the border.
        for (int i = 0; i <= kGrid; ++i)
            for (Vector2 p : {Vector2{i / float(kGrid), 0.0f}, Vector2{i / float(kGrid), 1.0f},
                              Vector2{0.0f, i / float(kGrid)}, Vector2{1.0f, i / float(kGrid)}})
                EXPECT_GT(IconDistance(icon, p), 0.0f) << p.x << "," << p.y;
    }
}

TEST(IconsTest, NoTwoIconsLookAlike) {
    const std::vector<Icon> icons = AllIcons();
    for (std::size_t a = 0; a < icons.size(); ++a)
        for (std::size_t b = a + 1; b < icons.size(); ++b) {
            const std::vector<bool> ia = Inked(icons[a]), ib = Inked(icons[b]);
            int both = 0, either = 0;
            for (std::size_t i = 0; i < ia.size(); ++i) {
                both += ia[i] && ib[i];
                either += ia[i] || ib[i];
            }
            // The shared ink must stay under half of the combined ink. With 300 samples inked by
            // either icon, 149 shared pass and 150 fail. Two blank icons would fail as well, since
            // 0 is not less than 0.
            EXPECT_LT(both, either / 2) << static_cast<int>(icons[a]) << " and " << static_cast<int>(icons[b]);
        }
}

TEST(IconsTest, NamesReadBackAndEveryIconIsAGlyphOfTheGameFont) {
    struct Case {
        const char* name;
        Icon icon;
    };
    for (Case c :
         {Case{"jump", Icon::Jump}, Case{"run", Icon::Run}, Case{"pick_up", Icon::PickUp}, Case{"throw", Icon::Throw},
          Case{"door", Icon::Door}, Case{"padlock", Icon::Padlock}, Case{"hide", Icon::Hide}})
        EXPECT_EQ(IconNamed(c.name), c.icon) << c.name;
    // Names match by exact case, and an empty name finds no icon.
    EXPECT_FALSE(IconNamed("Door"));
    EXPECT_FALSE(IconNamed(""));

    EngineOptions options;
    options.headless = true;
    Engine engine(options);
    Fonts& fonts = engine.service<Fonts>();
    Font* font = fonts.font("");
    ASSERT_NE(font, nullptr);
    for (Icon icon : AllIcons()) {
        const std::string text = IconText(icon);
        std::size_t i = 0;
        // NextCodePoint moves i past the character it reads, so i reaching the end of the text
        // shows that the text holds this one code point and nothing after it.
        EXPECT_EQ(NextCodePoint(text, i), static_cast<char32_t>(icon));
        EXPECT_EQ(i, text.size());
        const Glyph g = fonts.glyph(*font, static_cast<char32_t>(icon), 100);
        EXPECT_TRUE(g.present);
        EXPECT_FLOAT_EQ(g.advance, 100.0f) << "an icon is an em wide";
        EXPECT_FLOAT_EQ(font->measure(text, 100), 100.0f);
    }
}

}  // namespace hh::test
