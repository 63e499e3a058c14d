#pragma once
// Shared, immutable resources that components refer to by field (sound clips, textures, curves).
#include <string>

namespace hh {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& assetName() const { return assetName_; }
    void setAssetName(std::string name) { assetName_ = std::move(name); }

private:
    std::string assetName_;
};

}  // namespace hh
