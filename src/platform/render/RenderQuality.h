#pragma once
// How much the renderer draws. Low is the plain look (flat colours, a hard beam, no pass over
// the finished frame); medium adds the house's materials, per-pixel light with highlights, the
// held flashlight's beam pattern, visible fog and the grading pass; high adds the flashlight's
// shadows and the dust in its beam.
namespace hh {

enum class RenderQuality { Low = 0, Medium = 1, High = 2 };

inline constexpr int kRenderQualityCount = 3;

inline RenderQuality RenderQualityFromInt(int value) {
    if (value <= 0) return RenderQuality::Low;
    if (value >= 2) return RenderQuality::High;
    return RenderQuality::Medium;
}

}  // namespace hh
