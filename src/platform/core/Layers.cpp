/*
 * Maps layer names to bit positions through one process-wide table of 32 slots, where an empty
 * string marks an unnamed slot. Lookups scan that table and declare() writes to it, so a new name
 * must be declared before mask() can include it.
 */
#include "platform/core/Layers.h"

#include <array>

namespace hh {
namespace {

std::array<std::string, 32>& names() {
    static std::array<std::string, 32> table = [] {
        std::array<std::string, 32> t{};
        t[0] = "Default";
        t[1] = "TransparentFX";
        t[2] = "Ignore Raycast";
        t[4] = "Water";
        t[5] = "UI";
        t[8] = "DoorMainLayer";
        t[9] = "LockLayer";
        t[10] = "Player";
        t[11] = "Enemy";
        t[12] = "Item";
        t[13] = "Map";  // drawn by the map camera only
        return t;
    }();
    return table;
}

}  // namespace

int Layers::nameToLayer(std::string_view name) {
    auto& t = names();
    for (int i = 0; i < 32; ++i)
        if (!t[i].empty() && t[i] == name) return i;
    return -1;
}

std::string Layers::layerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return names()[layer];
}

int Layers::declare(std::string_view name) {
    if (int existing = nameToLayer(name); existing >= 0) return existing;
    auto& t = names();
    // Slots 3, 6 and 7 also start unnamed but lie below this range, so they are not handed out.
    // With 13 already named, the first new layer gets 14.
    for (int i = 13; i < 32; ++i) {
        if (t[i].empty()) {
            t[i] = std::string(name);
            return i;
        }
    }
    return -1;
}

LayerMask Layers::mask(std::initializer_list<std::string_view> layerNames) {
    LayerMask m = 0;
    for (auto n : layerNames)
        if (int l = nameToLayer(n); l >= 0) m |= 1u << l;
    return m;
}

}  // namespace hh
