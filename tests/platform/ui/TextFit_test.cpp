/*
 * Checks how FitText chooses a pixel size and line breaks for a text in a box, and that the quads
 * drawn for a text stay inside its widget. Most boxes are derived from widths measured with the
 * game's font, so the cases state proportions rather than pixel widths tied to one face. The later
 * tests cover the canvas scale, the atlas staying unchanged whatever size is asked for, and where
 * the font file comes from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/TextFit.h"
#include "support/UiFixture.h"

namespace hh::test {

class TextFitTest : public UiFixture {
protected:
    TextFitTest() { makeCanvas(); }
    // Makes a text on a panel of its own; the counter keeps the object names distinct. The panel's
    // 10 x 10 size plays no part in the fitting, because the tests hand FitText a box directly.
    Text& label(const std::string& words, float fontSize, bool wrap = true) {
        Text& t = panel("label" + std::to_string(count_++), {0, 0}, {0, 0}, {10, 10}).addComponent<Text>();
        t.text = words;
        t.fontSize = fontSize;
        t.wrap = wrap;
        return t;
    }
    Font& font() { return *engine->service<Fonts>().font(""); }
    // Width of `words` on one line at `px`.
    float width(const std::string& words, int px) { return font().measure(words, px); }
    // Half a pixel of slack on each side absorbs rounding in the block's position and size.
    static bool Inside(const UiRect& block, const UiRect& box) {
        return block.x >= box.x - 0.5f && block.y >= box.y - 0.5f &&
               block.x + block.width <= box.x + box.width + 0.5f && block.y + block.height <= box.y + box.height + 0.5f;
    }
    int count_ = 0;
};

TEST_F(TextFitTest, ALabelShrinksOnOneLineToItsFloorThenWrapsThenGoesSmallerOnlyToStayInItsBox) {
    struct Case {
        const char* what;
        const char* words;
        float boxWidthAtFull;  // the box's width as a fraction of the text's one-line width at full size
        float boxHeight;       // reference pixels
        bool wrap;
        int lines;         // expected
        const char* size;  // "full", "shrunk" (floor .. full), "under floor"
    };
    // Widths grow in step with the size, so a width fraction times 40 gives the size at which one
    // line fits. 0.8 gives 32, above the floor of 24, so the word shrinks. 0.55 gives 22, below
    // the floor, so the two words wrap and return to 40. 0.3 gives 12 for a single word with
    // nowhere to break, and 0.4 gives 16 where wrapping is off.
    const Case cases[] = {
        {"fits as it is", "Options", 1.2f, 80, true, 1, "full"},
        {"a word a little too wide shrinks", "Настройки", 0.8f, 80, true, 1, "shrunk"},
        {"two words far too wide for one line wrap", "Weitere Optionen", 0.55f, 130, true, 2, "full"},
        {"a long word in no way fits at the floor", "Nourriture", 0.3f, 60, true, 1, "under floor"},
        {"a text that may not wrap shrinks instead", "Weitere Optionen", 0.4f, 130, false, 1, "under floor"},
        {"a box a little low shrinks the text", "Jump", 2.0f, 36, true, 1, "shrunk"},
        {"a box far too low takes it under the floor", "Jump", 2.0f, 20, true, 1, "under floor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text& text = label(c.words, 40, c.wrap);
        // The width is measured at 40, the same size the label is given; the two must change
        // together or the fractions lose their meaning.
        const UiRect box{100, 200, width(c.words, 40) * c.boxWidthAtFull, c.boxHeight};
        const TextFit fit = FitText(font(), text, box, 1.0f);
        EXPECT_TRUE(Inside(fit.block, box))
            << fit.block.x << "," << fit.block.y << " " << fit.block.width << "x" << fit.block.height;
        EXPECT_EQ(fit.lines.size(), static_cast<size_t>(c.lines));
        const std::string size = c.size;
        if (size == "full") {
            EXPECT_EQ(fit.pixelSize, 40);
        }
        if (size == "shrunk") {
            EXPECT_LT(fit.pixelSize, 40);
            EXPECT_GE(fit.pixelSize, 24) << "60 % of 40 is the floor";
        }
        if (size == "under floor") {
            EXPECT_LT(fit.pixelSize, 24);
        }
    }
}

TEST_F(TextFitTest, ALongTextWrapsAtFullSizeWhenItsLinesFitAndTheLargestFittingSizeIsTaken) {
    Text& help = label("Walk with the stick, look around on the right of the screen, hide under beds.", 38);
    const UiRect box{0, 0, 600, 400};
    const TextFit fit = FitText(font(), help, box, 1.0f);
    EXPECT_EQ(fit.pixelSize, 38);
    EXPECT_GT(fit.lines.size(), 1u);
    // A box just too narrow for "Настройки" at 40: the size taken is the largest whose line fits.
    Text& word = label("Настройки", 40);
    // One pixel less than the line needs at 40, so full size just fails. The height of 80 leaves
    // room for the line, which makes the width the only limit.
    const UiRect narrow{0, 0, width("Настройки", 40) - 1.0f, 80};
    const TextFit shrunk = FitText(font(), word, narrow, 1.0f);
    EXPECT_LE(width("Настройки", shrunk.pixelSize), narrow.width);
    // One size larger must overflow. Without this check, any size that is too small would pass.
    EXPECT_GT(width("Настройки", shrunk.pixelSize + 1), narrow.width);
}

TEST_F(TextFitTest, TheSizeFollowsTheCanvasScaleAndTheDrawnQuadsStayInTheBox) {
    // The screen size must be set before the frame that lays the canvas out, since the scale
    // asserted below comes from it.
    input().setScreenSize(960, 540);  // half the reference: every text drawn at half size
    GameObject& o = panel("button", {0, 0}, {100, 100}, {150, 80});
    Text& text = o.addComponent<Text>();
    text.text = "Aufgaben";
    text.fontSize = 44;
    frame();
    const UiDrawList& list = ui().buildDrawList();
    const UiRect r = o.getComponent<Widget>()->rect();
    const float s = scene().find("Canvas")->getComponent<Canvas>()->scale();
    ASSERT_NEAR(s, 0.5f, 1e-4f);
    ASSERT_GT(list.quadCount(), 1);
    // Each quad is six vertices, so quad q starts at vertex q * 6.
    for (int q = 1; q < list.quadCount(); ++q)  // the panel's own quad first
        for (int k = 0; k < 6; ++k) {
            const UiVertex& v = list.vertices[static_cast<size_t>(q * 6 + k)];
            // The widget's rect is in reference units and the vertices are in screen pixels, hence
            // the factor s: a width of 150 becomes 75 pixels. One pixel of slack is allowed on
            // each side.
            EXPECT_GE(v.x, r.x * s - 1.0f);
            EXPECT_LE(v.x, (r.x + r.width) * s + 1.0f);
        }
    // FitText takes the box in screen pixels and the scale separately. Full size here is 44 * 0.5
    // = 22, so anything below 22 means the text was shrunk.
    const TextFit fit = FitText(font(), text, {r.x * s, r.y * s, r.width * s, r.height * s}, s);
    EXPECT_LT(fit.pixelSize, 22) << "44 at half scale would not fit 150 wide";
}

TEST_F(TextFitTest, MeasuringAndDrawingAtAnySizeLeaveTheAtlasAlone) {
    Fonts& fonts = engine->service<Fonts>();
    // Fetches the font before the version is read, so that any work done on first use is not
    // counted as a change.
    font();
    const auto before = fonts.atlasVersion();
    const int height = fonts.atlasHeight();
    for (int px : {9, 57, 300}) {
        font().measure("Ж", px);
        EXPECT_GT(fonts.glyph(font(), U'Ж', px).width, 0.0f) << px;
    }
    EXPECT_EQ(fonts.atlasVersion(), before);
    EXPECT_EQ(fonts.atlasHeight(), height);
}

TEST_F(TextFitTest, TheGameFontIsTheCopyBesideTheGamesDataNotTheSystemFile) {
    const std::string path = Fonts::GameFontPath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.ends_with("/data/fonts/DejaVuSans.ttf")) << path;
    EXPECT_FALSE(path.starts_with("/usr/share/fonts")) << path;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path).parent_path() / "DejaVu-LICENSE"));
    EXPECT_EQ(std::filesystem::path(Fonts::GameAtlasPath()).parent_path(), std::filesystem::path(path).parent_path())
        << "the build's atlas lies beside the face it was made from";
    ASSERT_NE(engine->service<Fonts>().font(""), nullptr);
    EXPECT_EQ(engine->service<Fonts>().font("")->path(), path);
    EXPECT_TRUE(Text().fontPath.empty()) << "a text uses the game's font unless told otherwise";
}

}  // namespace hh::test
