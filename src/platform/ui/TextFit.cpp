/*
 * Finds the pixel size at which a text fits its box, then breaks it into lines and aligns the
 * block they form. ChooseSize makes its attempts in a fixed order, testing each size with Measure,
 * and Place lays the text out at the result. TextFitCache stores just the chosen size and runs
 * Place on every call, so a change of alignment shows without a new search.
 */
#include "platform/ui/TextFit.h"

#include <algorithm>
#include <cmath>

namespace hh {
namespace {

struct Probe {
    std::vector<TextLine> lines;
    bool fits = false;
};

// The text's lines at `px`, wrapped to the box's width when `wrap`, and whether they fit.
Probe Measure(Font& font, const Text& text, const UiRect& box, int px, bool wrap) {
    Probe p;
    p.lines = font.breakLines(text.text, px, wrap ? box.width : 0.0f);
    const float height = font.lineHeight(px) * static_cast<float>(p.lines.size());
    // Half a pixel of slack keeps rounding alone from rejecting a size.
    p.fits = height <= box.height + 0.5f && std::all_of(p.lines.begin(), p.lines.end(),
                                                        [&](const TextLine& l) { return l.width <= box.width + 0.5f; });
    return p;
}

// The largest size from `lo` to `hi` at which the text fits (wrapped or not); 0 for none.
// Fitting grows no easier with size, so a halving search finds it.
int LargestFitting(Font& font, const Text& text, const UiRect& box, int lo, int hi, bool wrap) {
    // The loop relies on lo being a size that fits, so it is tested first. An empty range, such as
    // 1 to 0 when the floor is 1, gives 0.
    if (lo > hi || !Measure(font, text, box, lo, wrap).fits) return 0;
    while (lo < hi) {
        // The middle is rounded up so that the loop ends: with lo 10 and hi 11, rounding down
        // would test 10 and leave lo where it was.
        const int mid = (lo + hi + 1) / 2;
        if (Measure(font, text, box, mid, wrap).fits) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

int ChooseSize(Font& font, const Text& text, const UiRect& box, float scale) {
    const int full = std::max(1, static_cast<int>(std::lround(text.fontSize * scale)));
    // The clamp needs full to be at least 1. With font size 40, no minimum set and scale 1.5, full
    // is 60 and the floor 24 * 1.5 = 36.
    const int floor = std::clamp(static_cast<int>(std::lround(TextFloorSize(text) * scale)), 1, full);
    if (Measure(font, text, box, full, false).fits) return full;
    // One line, shrunk no further than the floor; then wrapped; then smaller still.
    if (int px = LargestFitting(font, text, box, floor, full, false)) return px;
    // Starts again from the whole range, since a wrapped text may fit at a larger size than the
    // floor.
    if (text.wrap)
        if (int px = LargestFitting(font, text, box, floor, full, true)) return px;
    if (int px = LargestFitting(font, text, box, 1, floor - 1, text.wrap)) return px;
    // Zero would mean "not fitted yet" to the cache.
    return 1;
}

TextFit Place(Font& font, const Text& text, const UiRect& box, int px) {
    TextFit fit;
    fit.pixelSize = px;
    fit.lines = font.breakLines(text.text, px, text.wrap ? box.width : 0.0f);
    fit.lineHeight = font.lineHeight(px);
    fit.ascender = font.ascender(px);
    float widest = 0.0f;
    for (const TextLine& l : fit.lines) widest = std::max(widest, l.width);
    const float height = fit.lineHeight * static_cast<float>(fit.lines.size());
    // The share of the spare room put before the block: a 120 wide block centred in a 200 wide box
    // starts 40 in.
    const float h = text.alignment == TextAlign::Left ? 0.0f : text.alignment == TextAlign::Right ? 1.0f : 0.5f;
    const float v = text.verticalAlignment == TextVerticalAlign::Top      ? 0.0f
                    : text.verticalAlignment == TextVerticalAlign::Bottom ? 1.0f
                                                                          : 0.5f;
    fit.block = {box.x + (box.width - widest) * h, box.y + (box.height - height) * v, widest, height};
    return fit;
}

}  // namespace

float TextFloorSize(const Text& text) {
    // Size 40 gives 24 and size 30 gives 20; size 16 also gives 20, which the next line cuts to 16
    // so that the floor stays within the text's own size.
    const float floor = text.minFontSize > 0.0f ? text.minFontSize : std::max(kMinTextSize, text.fontSize * 0.6f);
    return std::min(floor, text.fontSize);
}

TextFit FitText(Font& font, const Text& text, const UiRect& box, float scale) {
    return Place(font, text, box, ChooseSize(font, text, box, scale));
}

TextFit TextFitCache::fit(Font& font, const Text& text, const UiRect& box, float scale) {
    Entry& e = entries_[&text];
    // A new entry has pixelSize 0 and so does not match. The key is an address, so the values are
    // compared too: another text at the same address is searched afresh if its inputs differ.
    const bool same = e.pixelSize > 0 && e.text == text.text && e.fontPath == text.fontPath &&
                      e.fontSize == text.fontSize && e.minFontSize == text.minFontSize && e.wrap == text.wrap &&
                      e.width == box.width && e.height == box.height && e.scale == scale;
    if (!same)
        e = {text.text,
             text.fontPath,
             text.fontSize,
             text.minFontSize,
             box.width,
             box.height,
             scale,
             text.wrap,
             ChooseSize(font, text, box, scale)};
    return Place(font, text, box, e.pixelSize);
}

}  // namespace hh
