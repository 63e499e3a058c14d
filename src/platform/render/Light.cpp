/*
 * Registers the light's fields by name, with kind under "type"; aimDistance is not among them and
 * keeps its default unless code sets it.
 */
#include "platform/render/Light.h"

#include "platform/core/FieldTable.h"

namespace hh {

HH_REGISTER_COMPONENT(Light, [](auto& t) {
    t.field("type", &Light::kind);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("spotAngle", &Light::spotAngle);
    t.field("flicker", &Light::flicker);
})

}  // namespace hh
