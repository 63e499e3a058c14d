#pragma once
// The house's look beyond its plain boxes, for the medium and high qualities: the plan's
// palette of generated materials laid on its surfaces, skirting boards and door and window
// frames, a map of where walls and furniture shade the light and where windows let the moon in,
// and the map drawn from the plan with the player as an arrow. The plain look is left as it was.
// Nothing is dressed headless: nobody would see it.
namespace hh {

class Scene;
struct LevelDescription;

void DressHouse(Scene& scene, const LevelDescription& level);

}  // namespace hh
