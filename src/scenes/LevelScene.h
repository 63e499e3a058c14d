#pragma once
// Turns a level description on its house plan into a level scene: the house with its doors,
// padlocks, beds, windows, stairs and lights, the level's objects, the player, the enemy, the
// floor markers, the map camera and the level's interface canvas.
#include <memory>
#include "platform/core/Scene.h"

#include "platform/render/Texture.h"
#include "scenes/LevelFile.h"

namespace hh {

// Builds the whole level into `scene` (called from the scene's builder). The navigation mesh is
// made when the scene is built.
void BuildLevelScene(Scene& scene, const LevelDescription& level);

// The interface canvas "Canvas" with its UIController record (LevelInterface.cpp). `mapTexture`
// is the picture the map camera draws into.
GameObject& BuildLevelInterface(Scene& scene, const LevelDescription& level, std::shared_ptr<Texture> mapTexture);

// World position of a placement: its cell's floor centre raised by its lift (metres).
Vector3 PlacementPosition(const HousePlan& plan, const Placement& p);

}  // namespace hh
