#pragma once
// Named collision layers (0..31) and masks built from names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

using LayerMask = std::uint32_t;

class Layers {
public:
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr LayerMask kAll = 0xFFFFFFFFu;
    // Every layer but "Ignore Raycast": what a ray sees when nothing else is asked.
    static constexpr LayerMask kDefaultRaycast = kAll & ~(1u << kIgnoreRaycast);

    // Layer index of a name, or -1 when no layer has that name.
    static int nameToLayer(std::string_view name);
    static std::string layerToName(int layer);
    // Declares a layer (a scene may add its own); returns its index, or -1 when all are taken.
    static int declare(std::string_view name);
    // Mask of the named layers; unknown names are left out.
    static LayerMask mask(std::initializer_list<std::string_view> names);
};

}  // namespace hh
