#pragma once
// The house's look beyond its plain boxes, for the medium and high qualities: the plan's
// palette of generated materials laid on its surfaces, skirting boards and door and window
// frames, the light that corners, furniture and windows give baked into the house's vertices,
// the map drawn from the plan with the player as an arrow, and each bed dressed in slats and a
// blanket that frame its hiding view. The plain look is left as it was.
// Nothing is dressed headless: nobody would see it.
#include <vector>

#include "platform/core/Math.h"
#include "scenes/LevelFile.h"

namespace hh {

class Scene;
struct LevelDescription;

void DressHouse(Scene& scene, const LevelDescription& level);

// The planks the dressing nails over a window of the day's house: 0 none, 1 a loose one, 3 it
// is boarded up. Later days of a plan board up more; a boarded window stays so.
int WindowPlanks(const LevelDescription& level, CellPos window);

// Whether a wall, window or door cell's face on the side (dx, dy) looks out of the house: onto
// the yard or onto nothing. Such faces are clad in the plan's outside material (OutsideFaces).
bool LooksOut(const HousePlan& plan, CellPos wall, int dx, int dy);

// A box of boards standing just off an outer face, over the part of the cell that is wall
// (metres, world space).
struct OutsideFace {
    Vector3 centre, size;
};
std::vector<OutsideFace> OutsideFaces(const HousePlan& plan);

// The light a point of the house's surface gets from its plan alone: how much of the ambient
// light reaches it past the walls, slabs and beds near by, and how much moonlight its windows
// let in.
class BakedLight {
public:
    // Boarded windows let in only a little of the moon.
    explicit BakedLight(const HousePlan& plan, const std::vector<CellPos>& boarded = {});
    // x: the ambient share, 1 in the open, less in corners and under beds; y: moonlight 0..1.
    // `position` on the surface (metres), `normal` out of it.
    Vector2 at(Vector3 position, Vector3 normal) const;
    // Whether the plan has something solid at `p` (metres).
    bool solid(Vector3 p) const;

private:
    float ambient(Vector3 from, Vector3 normal) const;
    float moonlight(Vector3 from, Vector3 normal) const;
    bool slabAt(int floor, int x, int y) const;

    const HousePlan& plan_;
    struct Pane {
        Vector3 middle;
        float open;  // the share of its moonlight that gets in
    };
    std::vector<Pane> panes_;
};

}  // namespace hh
