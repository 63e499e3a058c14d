/*
 * Walks a house plan cell by cell to find what the player and the enemy can get to, and compares
 * that with what the level's task needs. Reach floods outward from a start cell, and
 * CheckLevelReach runs it with locked doors shut, then open for the player if a key turned up, and
 * once more for the enemy. CheckInterfaceLayouts is separate: it reads the layout files and looks
 * their text keys up in the localisation table. Both checks stop at the first fault and return it.
 */
#include "scenes/LevelCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>

#include "scenes/LocalisationTable.h"
#include "scenes/UiLayout.h"

namespace hh {

namespace {

// A breadth-first flood over the grid. `locked` holds ordinary doors with a padlock hung on them
// as well as the plan's own locked doors; locksOpen lets the flood through both.
class Reach {
public:
    Reach(const HousePlan& plan, std::set<CellPos> locked, bool locksOpen)
        : plan_(plan), locked_(std::move(locked)), locksOpen_(locksOpen) {}

    // The start cell counts as reached without being tested. Inserting into `seen` before queueing
    // keeps a cell from being queued twice, so the loop ends.
    std::set<CellPos> from(CellPos start) {
        std::set<CellPos> seen{start};
        std::deque<CellPos> open{start};
        while (!open.empty()) {
            CellPos c = open.front();
            open.pop_front();
            for (CellPos n : neighbours(c))
                if (passable(n) && seen.insert(n).second) open.push_back(n);
        }
        return seen;
    }

private:
    // Beds, walls, windows and stairwells stop the flood, so beds and locked doors are judged by
    // their neighbours through NextTo.
    bool passable(CellPos p) const {
        switch (plan_.at(p).kind) {
            case CellKind::Floor:
            case CellKind::Outside:
            case CellKind::Stairs: return true;
            case CellKind::Door: return locksOpen_ || !locked_.count(p);
            case CellKind::LockedDoor: return locksOpen_;
            default: return false;
        }
    }

    // Flat moves, plus the stairs: a run is walked only along its climb, entered from its
    // bottom landing, and left at its top onto the floor above.
    std::vector<CellPos> neighbours(CellPos c) const {
        // Takes a run '>' at x 3 to 5 on floor 0: it is entered from x 2 going east, and from x 5
        // the next cell is no stair, so the way leads to x 6 on floor 1.
        std::vector<CellPos> out;
        const PlanCell& here = plan_.at(c);
        if (here.kind == CellKind::Stairs) {
            out.push_back(Step(c, Opposite(here.climb)));
            const CellPos up = Step(c, here.climb);
            if (plan_.at(up).kind == CellKind::Stairs) out.push_back(up);
            else out.push_back({c.floor + 1, up.x, up.y});
            return out;
        }
        for (Dir d : {Dir::North, Dir::East, Dir::South, Dir::West}) {
            const CellPos n = Step(c, d);
            const PlanCell& there = plan_.at(n);
            // Stepping onto a stair is allowed just in its climbing direction, which rules out
            // entering from the side or from beneath the top.
            if (there.kind == CellKind::Stairs && there.climb != d) continue;
            out.push_back(n);
        }
        // Down from a top landing onto the last step below it.
        for (const Staircase& s : plan_.stairs)
            if (c == s.topLanding) out.push_back(Step({s.bottom.floor, c.x, c.y}, Opposite(s.climb)));
        return out;
    }

    const HousePlan& plan_;
    std::set<CellPos> locked_;
    bool locksOpen_;
};

bool NextTo(const std::set<CellPos>& reach, CellPos p) {
    for (Dir d : {Dir::North, Dir::East, Dir::South, Dir::West})
        if (reach.count(Step(p, d))) return true;
    return false;
}

LevelError OutOfReach(const LevelDescription& level, const Placement& p, std::string_view what, std::string_view who) {
    return {level.file, p.line, p.column,
            fmt::format("{} at floor {} ({}, {}) cannot be reached from the {}", what, p.cell.floor + 1, p.cell.x,
                        p.cell.y, who)};
}

}  // namespace

std::optional<LevelError> CheckLevelReach(const LevelDescription& level) {
    if (!level.plan) return LevelError{level.file, 1, 1, "the level has no plan"};
    const HousePlan& plan = *level.plan;
    const auto lockedList = level.lockedDoors();
    const std::set<CellPos> locked(lockedList.begin(), lockedList.end());

    // The first flood keeps locked doors shut, so a key lying behind them does not count as in
    // reach. One reachable key then opens them all.
    const auto shut = Reach(plan, locked, false).from(level.playerStart.cell);
    bool keyInReach = false;
    for (const Placement& k : level.keys) keyInReach |= shut.count(k.cell) > 0;
    const auto player = keyInReach ? Reach(plan, locked, true).from(level.playerStart.cell) : shut;

    auto check = [&](const std::optional<Placement>& p, std::string_view what) -> std::optional<LevelError> {
        if (p && !player.count(p->cell)) return OutOfReach(level, *p, what, "player start");
        return std::nullopt;
    };
    if (level.task == TaskKind::Padlock) {
        // keys.front() relies on a padlock level having a key, which LevelReader::finish demands.
        if (!keyInReach)
            return OutOfReach(level, level.keys.front(), "the key", "player start without a padlocked door");
        bool lockInReach = false;
        for (CellPos door : locked) lockInReach |= NextTo(player, door);
        if (!lockInReach)
            return LevelError{level.file, level.playerStart.line, level.playerStart.column,
                              "no padlocked door can be reached from the player start"};
    }
    // Objects the level does not have are empty optionals and pass.
    for (auto* e : {&level.loot, &level.home, &level.itemForActivate, &level.itemForDisactivate, &level.activatePlace,
                    &level.deactivatePlace})
        if (auto err = check(*e, "this task object")) return err;
    for (int b : level.beds) {
        bool reached = false;
        for (CellPos c : plan.beds[b].cells) reached |= NextTo(player, c);
        if (!reached)
            return LevelError{level.file, level.playerStart.line, level.playerStart.column,
                              fmt::format("bed {} on floor {} cannot be reached from the player start", b + 1,
                                          plan.beds[b].cells.front().floor + 1)};
    }
    const auto enemy = Reach(plan, locked, true).from(level.enemyStart.cell);
    for (const Placement& p : level.patrolPoints)
        if (!enemy.count(p.cell)) return OutOfReach(level, p, "patrol point", "enemy start");
    return std::nullopt;
}

std::optional<LevelError> CheckInterfaceLayouts(const std::filesystem::path& dataDir, const LocalisationTable& texts) {
    namespace fs = std::filesystem;
    const fs::path dir = dataDir / "ui";
    // With an error code a missing folder gives an empty listing instead of an exception, and the
    // empty list is reported below.
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".layout") files.push_back(entry.path());
    if (files.empty()) return LevelError{dir.string(), 0, 0, "no interface layouts (*.layout) here"};
    // Directory order is unspecified; sorting makes the first fault reported the same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        LevelError error;
        auto layout = UiLayout::Read(text.str(), file.string(), error);
        if (!layout) return error;
        for (const UiPlace& p : layout->places())
            if (!p.textKey.empty() && !texts.has(p.textKey))
                return LevelError{file.string(), p.line, 1,
                                  fmt::format("{}: no text \"{}\" in the localisation table", p.name, p.textKey)};
    }
    return std::nullopt;
}

}  // namespace hh
