#pragma once
// The interface's icons, drawn by code as distance fields into the font atlas at private-use code
// points, so that a text of one icon character draws one at any size with the font's edge.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace hh {

enum class Icon : char32_t { Jump = 0xE000, Run, PickUp, Throw, Door, Padlock, Hide };
constexpr Icon kFirstIcon = Icon::Jump, kLastIcon = Icon::Hide;

// "jump", "run", "pick_up", "throw", "door", "padlock", "hide".
std::optional<Icon> IconNamed(std::string_view name);
// The icon as UTF-8 text.
std::string IconText(Icon icon);
// Signed distance (negative inside) from `p` to the icon's shape, both in the icon's unit square
// (0,0 top-left, +y down).
float IconDistance(Icon icon, Vector2 p);

}  // namespace hh
