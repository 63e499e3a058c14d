// Level and plan files from arbitrary bytes: the input is read as a plan and as a level against
// the shipped plans (and against itself when it is a plan the level names).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "scenes/LevelFile.h"

namespace {

// Start-up parses the plans on disk once into a process-wide list; after that, each input goes
// through the plan reader and then the level reader. A refusal has its error checked, and an
// accepted result is tested for the properties that code using it relies on. The two halves meet
// in the lookup callback, which lends the level reader pointers to plans owned here.
std::vector<std::unique_ptr<hh::HousePlan>>& ShippedPlans() {
    // Each plan sits behind its own pointer, so its address stays the same when the vector grows.
    static std::vector<std::unique_ptr<hh::HousePlan>> plans;
    return plans;
}

void LoadShippedPlans() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(HH_SOURCE_DATA_DIR) / "levels" / "plans";
    std::error_code ec;
    // With the error code passed, a directory that cannot be opened gives an empty loop instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".plan") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        hh::LevelError error;
        if (auto plan = hh::ReadHousePlan(text.str(), entry.path().string(), error))
            ShippedPlans().push_back(std::make_unique<hh::HousePlan>(std::move(*plan)));
    }
}

}  // namespace

// libFuzzer calls this once before the first input, so the disk is not read again for each one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    LoadShippedPlans();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using hh::fuzz::Require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string planFile = "fuzz.plan";
    hh::LevelError planError;
    std::optional<hh::HousePlan> plan = hh::ReadHousePlan(text, planFile, planError);
    // A refused plan does not end the run: the same bytes may still be a level.
    if (!plan) {
        hh::fuzz::RequireClearRefusal(planError, planFile);
    } else {
        Require(plan->width > 0 && plan->depth > 0, "a plan read has a grid");
        Require(plan->floorCount() > 0, "a plan read has a floor");
        // The cast widens the product before it is compared: a plan 8 wide and 6 deep needs 48
        // cells on each floor.
        for (const auto& floor : plan->floors)
            Require(floor.size() == static_cast<std::size_t>(plan->width) * plan->depth,
                    "every floor of a plan has width x depth cells");
        for (const hh::Bed& bed : plan->beds)
            for (const hh::CellPos& c : bed.cells) Require(plan->contains(c), "a bed lies on the plan");
    }

    // The input's own plan is tried first, so it hides a shipped one of the same name.
    const hh::PlanLookup lookup = [&](std::string_view name) -> const hh::HousePlan* {
        if (plan && plan->name == name) return &*plan;
        for (const auto& p : ShippedPlans())
            if (p->name == name) return p.get();
        return nullptr;
    };
    const std::string levelFile = "fuzz.level";
    hh::LevelError levelError;
    std::optional<hh::LevelDescription> level = hh::ReadLevel(text, levelFile, lookup, levelError);
    if (!level) {
        hh::fuzz::RequireClearRefusal(levelError, levelFile);
        return 0;
    }
    // The library files a level by its number and builds on its plan: both must hold.
    Require(level->number >= 1 && level->number <= 15, "a level read is numbered 1 to 15");
    Require(level->plan != nullptr, "a level read points at its plan");
    const hh::HousePlan& on = *level->plan;
    Require(on.contains(level->playerStart.cell), "the player starts on the plan");
    Require(on.contains(level->enemyStart.cell), "the enemy starts on the plan");
    for (const auto* list :
         {&level->patrolPoints, &level->keys, &level->food, &level->throwables, &level->lights, &level->padlocks})
        for (const hh::Placement& p : *list) Require(on.contains(p.cell), "every placement lies on the plan");
    // Beds are indexes into the plan's list: with three beds, 0 to 2 pass and 3 fails.
    for (int bed : level->beds)
        Require(bed >= 0 && bed < static_cast<int>(on.beds.size()), "a hiding bed is one of the plan's");
    for (const hh::CellPos& door : level->lockedDoors()) Require(on.contains(door), "a locked door lies on the plan");
    return 0;
}
