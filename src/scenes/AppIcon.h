#pragma once
// The game's desktop icon, drawn in code: a dark house against a night sky with one lit window.
#include "platform/render/Renderer.h"

namespace hh {

// A square RGBA picture `size` pixels wide (16 to 1024; other sizes are held to that range).
// The corners outside its rounded square are transparent.
PixelImage DrawAppIcon(int size);

}  // namespace hh
