/*
 * Connects scene names to the code that builds them and checks that the level data can be won. In
 * play, building a numbered scene fetches its level from a library loaded once per process, and a
 * level that is not there gets a substitute scene. The data check loads its own library from the
 * directory it is given, builds each level in a headless engine and queries that scene's
 * navigation mesh. Its stages run from file faults to built scenes, and a failing stage ends the
 * check.
 */
#include "scenes/GameScenes.h"

#include <fmt/format.h>

#include <ostream>

#include "menu/ComfortOptions.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/Navigation.h"
#include "scenes/LevelCheck.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneKit.h"
#include "scenes/UiLayout.h"

namespace hh {

// The static is filled on the first call and keeps a failure as well, so after a null result later
// calls return null without trying again. Faults recorded inside a loaded library are logged, but
// the library is still returned. The pointer stays valid until the program ends.
const LevelLibrary* GameLevels() {
    static const std::optional<LevelLibrary> library = []() -> std::optional<LevelLibrary> {
        auto dir = FindDataDir();
        if (!dir) {
            LogError("SCENES: no data directory with levels/ was found");
            return std::nullopt;
        }
        LevelError error;
        auto lib = LoadAllLevels(*dir, error);
        if (!lib) LogError("SCENES: {}", error.describe());
        else
            for (const LevelError& fault : lib->faults) LogError("SCENES: {}", fault.describe());
        return lib;
    }();
    return library ? &*library : nullptr;
}

namespace {

// Every game scene starts the engine-wide comfort options (brightness, game controller, 3D
// sound) on its way in, so they hold from the first scene on.
template <class Build>
auto WithComfortDevices(Build build) {
    // The lambda holds its own copy of the builder, because it is called long after this function
    // has returned.
    return [build](Scene& scene) {
        scene.engine().service<ComfortDevices>();
        build(scene);
    };
}

}  // namespace

// Registering reads no level file: GameLevels() is first called when a numbered scene is built.
// The level number is captured by value, since the loop variable is gone by then.
void RegisterGameScenes() {
    Engine::registerSceneBuilder("Splash", WithComfortDevices(BuildSplashScene));
    Engine::registerSceneBuilder("MainMenu", WithComfortDevices(BuildMainMenuScene));
    Engine::registerSceneBuilder("Loading", WithComfortDevices(BuildLoadingScene));
    Engine::registerSceneBuilder("SchoolSceneMenu", WithComfortDevices(BuildSchoolMenuScene));
    for (int n = 1; n <= 15; ++n)
        Engine::registerSceneBuilder(std::to_string(n), [n](Scene& scene) {
            scene.engine().service<ComfortDevices>();
            const LevelLibrary* lib = GameLevels();
            // A missing library and a missing level both end as null here, so either way the
            // player gets a scene and not a failed load.
            const LevelDescription* level = lib ? lib->level(n) : nullptr;
            if (!level) {
                LogError("SCENES: level {} could not be read; its day shows why and the way back", n);
                BuildUnreadableLevelScene(scene, n);
                return;
            }
            BuildLevelScene(scene, *level);
        });
}

namespace {

// The placement points into the level description, which must outlive the goal. The text is used
// in the fault message and also compared with "padlock" in CheckLevelScene to choose how the goal
// is approached, so change it in both places.
struct Goal {
    const char* what;
    const Placement* placement;
};

// What the player must reach to win the level (either way for level 7's choice).
std::vector<Goal> TaskGoals(const LevelDescription& l) {
    std::vector<Goal> goals;
    auto add = [&](const char* what, const std::optional<Placement>& p) {
        // An optional placement that the level does not set adds no goal. The parameter must stay
        // a reference: a copy would leave the stored pointer dangling.
        if (p) goals.push_back({what, &*p});
    };
    // There is no default case, so a new task kind needs its own goals here; without them its
    // level would have nothing to be tested for.
    switch (l.task) {
        case TaskKind::Padlock:
            for (auto& k : l.keys) goals.push_back({"key", &k});
            for (auto& p : l.padlocks) goals.push_back({"padlock", &p});
            break;
        case TaskKind::Deactivate:
        case TaskKind::DeactivateFinale:
            add("item-for-disactivate", l.itemForDisactivate);
            add("deactivate-place", l.deactivatePlace);
            break;
        // The item to find is held in itemForDisactivate for this kind too; only the place differs
        // from the case above.
        case TaskKind::ActivateWithFoundItem:
            add("item-for-disactivate", l.itemForDisactivate);
            add("activate-place", l.activatePlace);
            break;
        case TaskKind::ActivateWithHeldItem:
            add("item-for-activate", l.itemForActivate);
            add("activate-place", l.activatePlace);
            break;
        case TaskKind::LootHome:
            add("loot", l.loot);
            add("home", l.home);
            break;
        case TaskKind::DeactivateOrLootHome:
            add("item-for-disactivate", l.itemForDisactivate);
            add("deactivate-place", l.deactivatePlace);
            add("loot", l.loot);
            add("home", l.home);
            break;
    }
    return goals;
}

// Where on the mesh a placement is reached from: its own cell, or for a padlock (which hangs
// in a doorway) a cell beside the door.
std::vector<Vector3> Approaches(const HousePlan& plan, const Placement& p, bool onDoor) {
    if (!onDoor) return {plan.centre(p.cell)};
    std::vector<Vector3> out;
    // Tries the four side neighbours, not the diagonals: a padlock at x 5, y 3 is approached from
    // (5, 2), (6, 3), (5, 4) or (4, 3). Other kinds of cell are dropped, and if none is left the
    // list is empty and the padlock counts as unreachable.
    for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
        CellPos n{p.cell.floor, p.cell.x + dx, p.cell.y + dy};
        auto k = plan.at(n).kind;
        if (k == CellKind::Floor || k == CellKind::Outside) out.push_back(plan.centre(n));
    }
    return out;
}

// Needs a scene builder for the level's number to be set on the engine beforehand, and replaces
// the active scene. Returns the first fault found, placed at the line and column of the placement
// concerned, or nothing when the level passes.
std::optional<LevelError> CheckLevelScene(Engine& engine, const LevelDescription& level) {
    engine.loadSceneNow(std::to_string(level.number));
    Scene& scene = engine.activeScene();
    auto fault = [&](const Placement& p, std::string what) {
        return LevelError{level.file, p.line, p.column, std::move(what)};
    };
    NavMesh& nav = scene.system<NavMesh>();
    // A missing mesh has no placement of its own, so the fault is reported at the player start.
    if (!nav.built()) return fault(level.playerStart, "the level's house gives no navigation mesh");
    const HousePlan& plan = *level.plan;
    const Vector3 start = plan.centre(level.playerStart.cell);
    if (!nav.nearestPoint(start, 0.5f))
        return fault(level.playerStart, "the player start is not on the navigation mesh");
    // One approach is enough, so a padlock passes when either side of its door can be reached.
    // Each candidate must lie near the mesh and also be connected to the starting point.
    auto reachable = [&](Vector3 from, const Placement& p, bool onDoor) {
        for (Vector3 to : Approaches(plan, p, onDoor))
            if (nav.nearestPoint(to, 0.5f) && nav.isReachable(from, to)) return true;
        return false;
    };
    for (const Goal& g : TaskGoals(level))
        if (!reachable(start, *g.placement, std::string_view(g.what) == "padlock"))
            return fault(*g.placement,
                         fmt::format("the {} cannot be reached on the navigation mesh from the player start", g.what));
    const Vector3 enemyStart = plan.centre(level.enemyStart.cell);
    if (!nav.nearestPoint(enemyStart, 0.5f))
        return fault(level.enemyStart, "the enemy start is not on the navigation mesh");
    for (auto& p : level.patrolPoints)
        if (!reachable(start, p, false))
            return fault(p, "this patrol point cannot be reached on the navigation mesh from the player start");
    return std::nullopt;
}

}  // namespace

// Cheaper checks come first: the files, then reach on the plans and the interface layouts, and
// only then an engine with built scenes.
int CheckGameData(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    LevelError error;
    auto lib = LoadAllLevels(dataDir, error);
    if (!lib) {
        err << error.describe() << '\n';
        return 1;
    }
    // The same verdict as the days': a level refused here is one the game will not play.
    for (const LevelError& fault : lib->faults) err << fault.describe() << '\n';
    // Returns only after the loop above has printed all the file faults; the later level checks
    // stop at their first.
    if (!lib->faults.empty()) return 1;
    for (auto& level : lib->levels)
        if (auto e = CheckLevelReach(level)) {
            err << e->describe() << '\n';
            return 1;
        }
    if (auto e = CheckInterfaceLayouts(dataDir, GameTexts())) {
        err << e->describe() << '\n';
        return 1;
    }
    // The record of missing places is shared and outlives a single check, so it is emptied before
    // scenes are built; otherwise older entries would fail this run.
    ClearMissingUiPlaces();
    EngineOptions options;
    options.headless = true;
    Engine engine(options);
    for (auto& level : lib->levels) {
        const LevelDescription* l = &level;
        // Builds from the levels just loaded from dataDir, not from GameLevels(), which finds its
        // own directory. The lambda keeps a pointer into lib->levels, so that list must not change
        // while the engine can still build scenes.
        engine.setSceneBuilder(std::to_string(level.number), [l](Scene& scene) { BuildLevelScene(scene, *l); });
    }
    for (auto& level : lib->levels)
        if (auto e = CheckLevelScene(engine, level)) {
            err << e->describe() << '\n';
            engine.shutdown();
            return 1;
        }
    // Every place the screens ask their layouts for is there.
    for (const char* screen : {"MainMenu", "Loading", "SchoolSceneMenu"}) engine.loadSceneNow(screen);
    // The engine is shut down on both the failing and the passing path. The missing places are
    // read afterwards, once all the screens have been built.
    engine.shutdown();
    if (const auto missing = MissingUiPlaces(); !missing.empty()) {
        for (const std::string& m : missing) err << m << ": no such place in the layout\n";
        return 1;
    }
    out << fmt::format(
        "{} plans and {} levels checked: every level is winnable on its navigation mesh; the "
        "interface layouts read\n",
        lib->plans.size(), lib->levels.size());
    return 0;
}

}  // namespace hh
