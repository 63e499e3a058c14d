#pragma once
// The main menu's backdrop, drawn once from a recipe: a dark hall seen from one end, the door at
// its far end ajar on a cold light that falls through the gap in a wedge across the boards, and
// something standing in that light in the room beyond, its shadow long on the floor. Dim, so
// that the title and the buttons over it read.
#include <cstdint>
#include <memory>

#include "platform/render/Renderer.h"

namespace hh {

class Texture;

// An RGBA picture `width` x `height` pixels (each held to 16..2048); the same size and seed give
// the same pixels.
PixelImage DrawMenuBackdrop(int width, int height, std::uint32_t seed);

// Draws only rows [first, last) of that picture into `image` (already of its size): the picture
// can be drawn a few rows a frame.
void DrawMenuBackdropRows(PixelImage& image, std::uint32_t seed, int first, int last);

// The picture's shape: the menu lays it over the screen's height, centred, so that screens from
// 4:3 to 21:9 see the door and its light and only wider ones lose the hall's sides.
inline constexpr int kMenuBackdropWidth = 528, kMenuBackdropHeight = 220;

// The run's menu picture, drawn once. The splash draws it a slice a frame, each slice stopping
// once `budgetMs` is spent (at least a row); true once it is all drawn.
bool DrawMenuBackdropSlice(double budgetMs);
// The picture, drawing at once whatever the slices left.
std::shared_ptr<Texture> MenuBackdropTexture();

}  // namespace hh
