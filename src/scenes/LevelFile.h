#pragma once
// Level data as plain values: the shared house plans and the level descriptions placed on them.
// No engine objects here; the scene builder turns these into a scene. The text format is
// documented in data/levels/README.md.
#include <glm/vec3.hpp>

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

// A refused file: where (1-based line and column, in characters) and what is wrong.
struct LevelError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;

    // "file:line:column: message", the form editors jump to.
    std::string describe() const;
};

// Compass directions on the plan: north is up the page (-z in the world), east is +x.
enum class Dir { North, East, South, West };

// Which way one walks through a door or looks through a window pane.
enum class Axis { NorthSouth, EastWest };

enum class CellKind {
    Empty,    // nothing: no ground, no ceiling (above the garden, outside the house)
    Outside,  // open ground around the house
    Floor,
    Wall,
    Door,
    LockedDoor,  // a door with a padlock in every level on this plan
    Bed,         // a hiding place if the level uses it, plain floor otherwise
    Window,      // a pane set in a wall
    Stairs,      // climbs to the floor above in `climb` direction
    Stairwell,   // the opening above stairs on the floor above them
};

struct PlanCell {
    CellKind kind = CellKind::Empty;
    Axis axis = Axis::NorthSouth;  // doors and windows: the way through
    Dir climb = Dir::North;        // stairs: the way up
};

// A cell of a plan. `floor` is 0 for the ground floor; the files write it 1-based.
struct CellPos {
    int floor = 0;
    int x = 0;  // column, west to east
    int y = 0;  // row, north to south
    auto operator<=>(const CellPos&) const = default;
};

// The cell `n` steps away in a direction (north is a row up).
inline CellPos Step(CellPos p, Dir d, int n = 1) {
    switch (d) {
        case Dir::North: p.y -= n; break;
        case Dir::South: p.y += n; break;
        case Dir::East: p.x += n; break;
        case Dir::West: p.x -= n; break;
    }
    return p;
}

inline Dir Opposite(Dir d) {
    switch (d) {
        case Dir::North: return Dir::South;
        case Dir::South: return Dir::North;
        case Dir::East: return Dir::West;
        case Dir::West: return Dir::East;
    }
    return d;
}

struct Bed {
    std::vector<CellPos> cells;    // one or two cells in a line
    Axis axis = Axis::NorthSouth;  // the bed's long side for two cells
};

// One straight run of stair cells.
struct Staircase {
    CellPos bottom;  // the first (lowest) stair cell
    Dir climb = Dir::North;
    int length = 0;         // cells
    CellPos bottomLanding;  // on the stairs' floor, before the first step
    CellPos topLanding;     // on the floor above, beyond the last step
};

// What a plan may be: a house a phone can hold, and a navigation mesh that builds in bounded
// memory.
struct PlanLimits {
    int maxCells = 200;  // cells across and cells deep
    int maxFloors = 8;
    float minCellSize = 0.5f;      // metres
    float maxCellSize = 10.0f;     // metres
    float minFloorHeight = 2.0f;   // metres
    float maxFloorHeight = 10.0f;  // metres
};
inline constexpr PlanLimits kPlanLimits;

// Most objects of each kind in one level.
struct LevelLimits {
    int patrolPoints = 64;
    int keys = 16;
    int items = 128;  // food and throwables, each
    int lights = 64;
    int padlocks = 32;
};
inline constexpr LevelLimits kLevelLimits;

// An object's size on each axis, metres.
inline constexpr float kMinObjectSize = 0.001f;
inline constexpr float kMaxObjectSize = 20.0f;

struct HousePlan {
    std::string name;
    std::string file;
    float cellSize = 1.0f;                      // metres a cell
    float floorHeight = 3.0f;                   // metres from one floor to the next
    int width = 0;                              // cells
    int depth = 0;                              // cells (rows)
    std::vector<std::vector<PlanCell>> floors;  // floors[f][y * width + x]
    std::vector<Bed> beds;                      // in reading order: floor, row, column
    std::vector<Staircase> stairs;

    int floorCount() const { return static_cast<int>(floors.size()); }
    bool contains(CellPos p) const;
    // The cell at `p`; Empty outside the grid.
    const PlanCell& at(CellPos p) const;
    // World position of the centre of the cell's floor (metres): x east, y up, z south.
    glm::vec3 centre(CellPos p) const;
    // Index into `beds` of the bed on `p`, or -1.
    int bedAt(CellPos p) const;
};

// How a level is won: one row per level of the game's winning table.
enum class TaskKind {
    Padlock,                // open a padlock with the key
    Deactivate,             // take the deactivation item, switch the object off
    ActivateWithFoundItem,  // take the "ItemForDisactivate" item, then activate (level 4)
    ActivateWithHeldItem,   // carry "ItemForActivate" to the place, 10 s sequence (10, 11)
    LootHome,               // take the loot and reach "Home"
    DeactivateOrLootHome,   // either of the two (level 7)
    DeactivateFinale,       // deactivate; the final scene object plays for 10 s (level 15)
};

// The task that the game's rules attach to a level number 1..15.
std::optional<TaskKind> TaskForLevel(int level);
// The word a level file uses for the task ("padlock", "loot-home", ...).
std::string_view TaskWord(TaskKind kind);
std::optional<TaskKind> TaskFromWord(std::string_view word);

// Bounds of a day's enemy sight, metres.
inline constexpr float kMinEnemySight = 4.0f;
inline constexpr float kMaxEnemySight = 60.0f;

// An object on the plan. Attributes a line did not give keep these defaults.
struct Placement {
    CellPos cell;
    float lift = 0.0f;                   // metres above the cell's floor
    float facing = 0.0f;                 // yaw in degrees, + turns right (clockwise seen from above); 0 faces north
    std::string kind;                    // model name for props, items and food ("radio", "bottle", "apple")
    glm::vec3 colour{0.8f, 0.8f, 0.8f};  // linear RGB 0..1
    glm::vec3 size{0.3f, 0.3f, 0.3f};    // metres: width (x), height (y), depth (z)
    float range = 6.0f;                  // lights: metres
    float intensity = 1.0f;              // lights
    int line = 0;                        // where the file placed it, for later reports
    int column = 0;
};

struct LevelDescription {
    std::string file;
    int number = 0;
    std::string planName;
    const HousePlan* plan = nullptr;  // owned by whoever answered the plan lookup
    TaskKind task = TaskKind::Padlock;

    Placement playerStart;
    Placement enemyStart;
    float enemySight = 30.0f;             // metres the enemy's sight rays reach on this day
    std::vector<Placement> patrolPoints;  // the enemy walks to the first one first
    std::vector<Placement> keys;          // trigger "Key"
    std::vector<Placement> food;          // trigger "Food"
    std::vector<Placement> throwables;    // tagged "Pick"
    std::vector<Placement> lights;
    std::vector<Placement> padlocks;               // on plan doors; with the plan's own locked doors
    std::optional<Placement> loot;                 // trigger "Loot"
    std::optional<Placement> home;                 // trigger "Home", the way home
    std::optional<Placement> itemForActivate;      // held item "ItemForActivate"
    std::optional<Placement> itemForDisactivate;   // trigger "ItemForDisactivate"
    std::optional<Placement> activatePlace;        // trigger "ActivateObj"
    std::optional<Placement> deactivatePlace;      // trigger "DisActivateObj"
    std::optional<Placement> activationObject;     // shown during the activation sequence
    std::optional<Placement> objectToDisActivate;  // switched off by the deactivation
    std::optional<Placement> finalSceneObject;     // shown by the long endings (levels 12, 15)
    std::vector<int> beds;                         // indices into plan->beds that are hiding places in this level

    // Every door that carries a padlock in this level: the plan's locked doors and `padlocks`.
    std::vector<CellPos> lockedDoors() const;
};

// Finds a plan by the name a level file gives; null when there is none.
using PlanLookup = std::function<const HousePlan*(std::string_view name)>;

// Reads a plan file. On a fault returns nothing and fills `error`.
std::optional<HousePlan> ReadHousePlan(std::string_view text, const std::string& file, LevelError& error);

// Reads a level file against the plans that `plans` finds. On a fault returns nothing and
// fills `error`. The returned description points at the plan it was read against.
std::optional<LevelDescription> ReadLevel(std::string_view text, const std::string& file, const PlanLookup& plans,
                                          LevelError& error);

}  // namespace hh
