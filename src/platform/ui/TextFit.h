#pragma once
// How a text sits in its widget: the size it is drawn at and its lines. A label that does not
// fit on one line shrinks, down to its floor size; then it wraps at the largest size whose lines
// fit; a text that fits in no way at the floor goes on shrinking, so that it never leaves its box.
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Ui.h"

namespace hh {

struct TextFit {
    int pixelSize = 0;
    std::vector<TextLine> lines;
    float lineHeight = 0.0f;
    float ascender = 0.0f;
    // Where the lines lie, aligned in the box (same units as the box).
    UiRect block;
};

// Smallest drawn size of any text (reference pixels): below it a phone's text is not read.
constexpr float kMinTextSize = 20.0f;

// The floor a text shrinks to before it wraps (reference pixels).
float TextFloorSize(const Text& text);

// `text` fitted to `box` (screen pixels) at `scale` screen pixels a reference pixel.
TextFit FitText(Font& font, const Text& text, const UiRect& box, float scale);

// Remembers the size each text was fitted at, so that a frame that changes nothing searches
// nothing. A text is fitted again when its words, sizes, font or box change.
class TextFitCache {
public:
    TextFit fit(Font& font, const Text& text, const UiRect& box, float scale);

private:
    struct Entry {
        std::string text, fontPath;
        float fontSize = 0, minFontSize = 0, width = 0, height = 0, scale = 0;
        bool wrap = true;
        int pixelSize = 0;
    };
    std::map<const Text*, Entry> entries_;
};

}  // namespace hh
