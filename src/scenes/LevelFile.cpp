/*
 * Turns the text of house plans and levels into HousePlan and LevelDescription, or into one
 * LevelError naming the line and column of the first fault. PlanReader takes a plan's lines,
 * collects the floor grids and then checks doors, beds and stairs on the finished grids.
 * LevelReader works against a plan that is already read: it finds it through a lookup, puts
 * objects on its cells from overlays or single lines, and finally checks that the level has what
 * its task needs. Both readers share a pattern of a current line index that the grid readers also
 * move forward, and an error that belongs to the caller. In a level the 'plan' line must come
 * before anything that refers to cells, and 'level' before 'task'.
 */
#include "scenes/LevelFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "scenes/TextLines.h"

namespace hh {

// Gives the file:line:column: message form, such as "house.plan:4:7: floor has no rows".
std::string LevelError::describe() const { return fmt::format("{}:{}:{}: {}", file, line, column, message); }

// ---------------------------------------------------------------------------------------------
// Plans

namespace {

// One plan character and what it stands for. The climb has a meaning for stairs alone; the other
// entries carry North as a filler.
struct CellChar {
    char c;
    CellKind kind;
    Dir climb;
};

// Read in both directions, by CellFromChar and CharOfCell, so characters must be unique, and so
// must each kind, apart from stairs, which have one entry for each climb. The object letters in
// kObjects must stay clear of these characters too, since an overlay mixes both.
constexpr std::array kCellChars{
    CellChar{'_', CellKind::Empty, Dir::North},     CellChar{',', CellKind::Outside, Dir::North},
    CellChar{'.', CellKind::Floor, Dir::North},     CellChar{'#', CellKind::Wall, Dir::North},
    CellChar{'D', CellKind::Door, Dir::North},      CellChar{'P', CellKind::LockedDoor, Dir::North},
    CellChar{'B', CellKind::Bed, Dir::North},       CellChar{'W', CellKind::Window, Dir::North},
    CellChar{'^', CellKind::Stairs, Dir::North},    CellChar{'>', CellKind::Stairs, Dir::East},
    CellChar{'v', CellKind::Stairs, Dir::South},    CellChar{'<', CellKind::Stairs, Dir::West},
    CellChar{'=', CellKind::Stairwell, Dir::North},
};

// The axis set here is provisional: a door's or window's real axis depends on its neighbours and
// is filled in by checkDoorsAndWindows once the grids are complete.
std::optional<PlanCell> CellFromChar(char c) {
    for (const CellChar& cc : kCellChars)
        if (cc.c == c) return PlanCell{cc.kind, Axis::NorthSouth, cc.climb};
    return std::nullopt;
}

// The reverse lookup, used to compare overlays with the plan and to name cells in messages. Stairs
// must also match in climb, or '>' would come back as '^', the first stairs entry.
char CharOfCell(const PlanCell& cell) {
    for (const CellChar& cc : kCellChars)
        if (cc.kind == cell.kind && (cell.kind != CellKind::Stairs || cc.climb == cell.climb)) return cc.c;
    return '?';
}

// The ground a doorway or the foot of a stair may open onto. Doors and stairs are left out on
// purpose of these checks: a door directly against another door or a stair is refused.
bool Walkable(CellKind k) { return k == CellKind::Floor || k == CellKind::Outside; }

// Where each grid row came from, so that checks after reading still name line and column.
struct GridSource {
    // Filled by readGrid in step with plan_.floors and used by failAt.
    std::vector<std::vector<int>> rowLines;  // [floor][row] -> file line
    std::vector<int> floorLines;             // the "floor N" line
};

// Reads one plan and is then spent, because read() moves the plan out. Lines are handled first and
// the rules between cells afterwards, as a door or stair may depend on rows and floors that come
// later in the text.
class PlanReader {
public:
    // Keeps views into the text and references to the file name and error, so all three must
    // outlive the reader.
    PlanReader(std::string_view text, const std::string& file, LevelError& error)
        : lines_(text::SplitLines(text)), file_(file), error_(error) {
        plan_.file = file;
    }

    // readLine may move line_ past a whole grid, so this loop sees the head line of a floor but
    // not its rows. When the loop is done, Line() is one past the last line, which is where
    // missing parts are reported.
    std::optional<HousePlan> read() {
        for (line_ = 0; line_ < lines_.size(); ++line_) {
            std::string_view raw = lines_[line_];
            auto tokens = text::Tokenize(raw);
            if (tokens.empty()) continue;
            if (!readLine(tokens)) return std::nullopt;
        }
        if (plan_.name.empty()) return fail(Line(), 1, "missing 'plan <name>' line");
        if (plan_.floors.empty()) return fail(Line(), 1, "the plan has no floor: add 'floor 1' and its rows");
        // The checks run in this order and stop at the first that fails, since there is room for
        // one error. They come after the last line, so 'cell' and 'floor-height' may stand below
        // the floors and still count for the stairs.
        if (!checkDoorsAndWindows() || !groupBeds() || !checkStairs()) return std::nullopt;
        return std::move(plan_);
    }

private:
    int Line() const { return static_cast<int>(line_) + 1; }

    // Returns nullopt so that read() can return it directly. The functions that return bool
    // discard it with a comma and false.
    std::nullopt_t fail(int line, int column, std::string message) {
        error_ = {file_, line, column, std::move(message)};
        return std::nullopt;
    }
    // Turns a cell back into its place in the text: cell x 4, y 2 on floor index 1 is column 5 of
    // the line in rowLines[1][2]. That works because each plan character is one byte and rows
    // start at the first column.
    bool failAt(CellPos p, std::string message) {
        fail(source_.rowLines[p.floor][p.y], p.x + 1, std::move(message));
        return false;
    }

    bool readLine(const std::vector<text::Token>& t) {
        std::string_view raw = lines_[line_];
        std::string_view word = t[0].text;
        auto col = [&](std::size_t i) { return text::ColumnOf(raw, t[i].offset); };
        // Wants exactly n words after the keyword. With too many, the error points at the first
        // surplus word; with too few, just past the end of the line.
        auto wantArgs = [&](std::size_t n, const char* form) {
            if (t.size() == n + 1) return true;
            int c = t.size() > n + 1 ? col(n + 1) : static_cast<int>(raw.size()) + 1;
            fail(Line(), c, fmt::format("expected '{}'", form));
            return false;
        };
        // Reads t[1] unchecked, so wantArgs must have passed first; the && in the callers sees to
        // that. `out` is left alone on failure.
        auto metres = [&](float& out, const char* what, float lo, float hi) {
            auto v = text::ParseNumber<float>(t[1].text);
            if (!v) return fail(Line(), col(1), fmt::format("bad number '{}' for {}", t[1].text, what)), false;
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // refused too.
            if (!(*v >= lo && *v <= hi))
                return fail(Line(), col(1), fmt::format("{} must lie from {} to {} metres", what, lo, hi)), false;
            out = *v;
            return true;
        };
        if (word == "plan") {
            if (!wantArgs(1, "plan <name>")) return false;
            plan_.name = std::string(t[1].text);
            return true;
        }
        if (word == "cell")
            return wantArgs(1, "cell <metres>") &&
                   metres(plan_.cellSize, "the cell size", kPlanLimits.minCellSize, kPlanLimits.maxCellSize);
        if (word == "floor-height")
            return wantArgs(1, "floor-height <metres>") &&
                   metres(plan_.floorHeight, "the floor height", kPlanLimits.minFloorHeight,
                          kPlanLimits.maxFloorHeight);
        if (word == "floor") {
            if (!wantArgs(1, "floor <number>")) return false;
            auto n = text::ParseNumber<int>(t[1].text);
            if (!n) return fail(Line(), col(1), fmt::format("bad number '{}' for the floor", t[1].text)), false;
            // The number adds no information but guards against a floor left out or pasted twice:
            // after two floors, 3 is the one number accepted.
            if (*n != plan_.floorCount() + 1)
                return fail(Line(), col(1),
                            fmt::format("floors are numbered in order: expected floor {}", plan_.floorCount() + 1)),
                       false;
            if (*n > kPlanLimits.maxFloors)
                return fail(Line(), col(1), fmt::format("a plan has at most {} floors", kPlanLimits.maxFloors)), false;
            return readGrid();
        }
        fail(Line(), col(0), fmt::format("unknown line '{}': expected plan, cell, floor-height or floor", word));
        return false;
    }

    // The rows after "floor N", up to a blank line or the end of the file.
    bool readGrid() {
        // Remembered before line_ moves on, for faults that concern the floor as a whole.
        const int floorLine = Line();
        std::vector<PlanCell> cells;
        std::vector<int> rowLines;
        // -1 means that no row has set the width yet. Later floors start out with floor 1's width,
        // so their first row is already held to it.
        int width = plan_.floors.empty() ? -1 : plan_.width;
        // Looks one line ahead and stops before the blank one. line_ thus ends on the last row,
        // and the loop in read() steps on from there.
        while (line_ + 1 < lines_.size() && !text::IsBlank(lines_[line_ + 1])) {
            ++line_;
            // Spaces at the end of a row do not count as cells; an empty cell inside the width has
            // to be written '_'.
            std::string_view row = text::TrimRight(lines_[line_]);
            if (row.size() > static_cast<std::size_t>(kPlanLimits.maxCells))
                return fail(Line(), kPlanLimits.maxCells + 1,
                            fmt::format("a plan is at most {} cells wide", kPlanLimits.maxCells)),
                       false;
            if (rowLines.size() == static_cast<std::size_t>(kPlanLimits.maxCells))
                return fail(Line(), 1, fmt::format("a plan is at most {} rows deep", kPlanLimits.maxCells)), false;
            for (std::size_t i = 0; i < row.size(); ++i) {
                auto cell = CellFromChar(row[i]);
                if (!cell) {
                    // A character outside ASCII takes several bytes in UTF-8, the later ones of
                    // the form 10xxxxxx. Collecting them puts the whole character in the message
                    // rather than a broken first byte: 'é' is two bytes, so len becomes 2.
                    std::size_t len = 1;
                    while (i + len < row.size() && (static_cast<unsigned char>(row[i + len]) & 0xC0) == 0x80) ++len;
                    fail(Line(), text::ColumnOf(row, i),
                         fmt::format("unknown plan character '{}'", row.substr(i, len)));
                    return false;
                }
                cells.push_back(*cell);
            }
            const int w = static_cast<int>(row.size());
            if (width < 0) width = w;
            // The column is the first cell where the row and the expected width part: for a width
            // of 10, a row of 8 is reported at column 9 and a row of 12 at column 11.
            if (w != width) {
                const std::string why = plan_.floors.empty() ? fmt::format("the rows above are {}", width)
                                                             : fmt::format("floor 1 is {}: floors must line up", width);
                fail(Line(), std::min(w, width) + 1, fmt::format("row is {} cells wide, {}", w, why));
                return false;
            }
            rowLines.push_back(Line());
        }
        // Happens when a blank line or the end of the text follows 'floor N' directly.
        if (rowLines.empty()) return fail(floorLine, 1, "floor has no rows"), false;
        const int depth = static_cast<int>(rowLines.size());
        // Floor 1 fixes the size of the plan. Equal sizes on later floors let one x and y mean the
        // same spot on each floor, which stairs and stairwells rely on.
        if (plan_.floors.empty()) {
            plan_.width = width;
            plan_.depth = depth;
        } else if (depth != plan_.depth) {
            fail(floorLine, 1,
                 fmt::format("floor {} has {} rows, floor 1 has {}: floors must line up", plan_.floorCount() + 1, depth,
                             plan_.depth));
            return false;
        }
        // The cells lie row after row, so a cell is found at y * width + x. The floor is stored
        // only once it has passed the size checks.
        plan_.floors.push_back(std::move(cells));
        source_.rowLines.push_back(std::move(rowLines));
        source_.floorLines.push_back(floorLine);
        return true;
    }

    CellKind kindAt(CellPos p) const { return plan_.at(p).kind; }

    // Gives each door and window its axis, the direction one passes or looks through it, and
    // checks what lies on its two faces.
    bool checkDoorsAndWindows() {
        for (int f = 0; f < plan_.floorCount(); ++f)
            for (int y = 0; y < plan_.depth; ++y)
                for (int x = 0; x < plan_.width; ++x) {
                    CellPos p{f, x, y};
                    PlanCell& cell = plan_.floors[f][y * plan_.width + x];
                    if (cell.kind != CellKind::Door && cell.kind != CellKind::LockedDoor &&
                        cell.kind != CellKind::Window)
                        continue;
                    // Plain wall alone counts, so two doors side by side do not hold each other
                    // up. Neighbours may lie off the plan; at() answers those with a default cell.
                    auto wall = [&](Dir d) { return kindAt(Step(p, d)) == CellKind::Wall; };
                    std::optional<Axis> axis;
                    // Walls to the west and east mean the way through runs north to south, as in
                    // the row "#D#" with floor above and below. A cell walled in on all four sides
                    // also lands here, and is then refused because its faces are wall.
                    if (wall(Dir::West) && wall(Dir::East)) axis = Axis::NorthSouth;
                    else if (wall(Dir::North) && wall(Dir::South)) axis = Axis::EastWest;
                    // The start of a sentence that both messages below continue, which is why the
                    // padlock's version ends in a colon.
                    const char* name = cell.kind == CellKind::Window ? "window 'W'"
                                       : cell.kind == CellKind::Door ? "door 'D'"
                                                                     : "padlock 'P' not on a door:";
                    if (!axis) return failAt(p, fmt::format("{} needs walls '#' on two opposite sides", name));
                    cell.axis = *axis;
                    // One of the two faces along the axis; the other is its opposite.
                    const Dir a = *axis == Axis::NorthSouth ? Dir::North : Dir::West;
                    const CellKind front = kindAt(Step(p, a)), back = kindAt(Step(p, Opposite(a)));
                    if (cell.kind == CellKind::Window) {
                        // A window is pickier about what blocks it than about what it looks on:
                        // beds, stairs and empty cells pass here, though a door would refuse them.
                        auto solid = [](CellKind k) {
                            return k == CellKind::Wall || k == CellKind::Door || k == CellKind::LockedDoor ||
                                   k == CellKind::Window;
                        };
                        if (solid(front) || solid(back))
                            return failAt(p, "window 'W' must have a room or the outside on both faces");
                    } else if (!Walkable(front) || !Walkable(back)) {
                        return failAt(p, fmt::format("{} needs floor '.' or ground ',' on both sides of its "
                                                     "doorway",
                                                     name));
                    }
                }
        return true;
    }

    // Gathers touching bed cells into beds with a flood fill on each floor. The scan goes by
    // floor, row and column, and that order gives the beds the indices that bedAt returns and
    // LevelDescription::beds stores.
    bool groupBeds() {
        std::vector<bool> seen;
        for (int f = 0; f < plan_.floorCount(); ++f) {
            seen.assign(plan_.floors[f].size(), false);
            for (int y = 0; y < plan_.depth; ++y)
                for (int x = 0; x < plan_.width; ++x) {
                    if (kindAt({f, x, y}) != CellKind::Bed || seen[y * plan_.width + x]) continue;
                    Bed bed;
                    std::vector<CellPos> stack{{f, x, y}};
                    // Marked when pushed, not when popped, so a cell that two neighbours touch
                    // cannot get onto the stack twice.
                    seen[y * plan_.width + x] = true;
                    while (!stack.empty()) {
                        CellPos c = stack.back();
                        stack.pop_back();
                        bed.cells.push_back(c);
                        for (Dir d : {Dir::North, Dir::East, Dir::South, Dir::West}) {
                            CellPos n = Step(c, d);
                            // The kind is tested before `seen` is indexed: a position off the plan
                            // yields the default cell, which must not be a bed, or the index would
                            // fall outside the vector.
                            if (kindAt(n) == CellKind::Bed && !seen[n.y * plan_.width + n.x]) {
                                seen[n.y * plan_.width + n.x] = true;
                                stack.push_back(n);
                            }
                        }
                    }
                    // The fill finds cells in stack order; sorting gives a fixed order, so that
                    // the front cell and the third cell named in the error do not depend on it.
                    std::sort(bed.cells.begin(), bed.cells.end());
                    // Two touching cells are in a line by nature, so the count is the whole test.
                    // Beds that touch merge into one: two beds of two cells placed side by side
                    // make four and are refused. They need a gap between them.
                    if (bed.cells.size() > 2)
                        return failAt(bed.cells[2], fmt::format("a bed is one or two cells in a line; this one "
                                                                "has {}",
                                                                bed.cells.size()));
                    // Equal x means the cells differ in y, so the bed lies north to south. A bed
                    // of one cell keeps the default axis.
                    if (bed.cells.size() == 2)
                        bed.axis = bed.cells[0].x == bed.cells[1].x ? Axis::NorthSouth : Axis::EastWest;
                    plan_.beds.push_back(std::move(bed));
                }
        }
        return true;
    }

    // Matches stairs with the stairwells above them cell by cell, then records each run once, from
    // its first step, in plan_.stairs.
    bool checkStairs() {
        // A run must be at least as long as the floor is high, so no steeper than 45 degrees. A
        // height of 2.8 m with 1 m cells needs 3 cells. The small subtraction absorbs float error:
        // a quotient of 3.00001 still gives 3 and not 4.
        const int minCells = static_cast<int>(std::ceil(plan_.floorHeight / plan_.cellSize - 1e-4f));
        for (int f = 0; f < plan_.floorCount(); ++f)
            for (int y = 0; y < plan_.depth; ++y)
                for (int x = 0; x < plan_.width; ++x) {
                    CellPos p{f, x, y};
                    const PlanCell& cell = plan_.at(p);
                    // This test and the one on stairs below it work as a pair: neither a hole
                    // without stairs nor stairs under a closed ceiling gets through.
                    if (cell.kind == CellKind::Stairwell) {
                        CellPos below{f - 1, x, y};
                        if (f == 0 || plan_.at(below).kind != CellKind::Stairs)
                            return failAt(p, "stairwell '=' with no stairs below it");
                        continue;
                    }
                    if (cell.kind != CellKind::Stairs) continue;
                    if (f + 1 >= plan_.floorCount()) return failAt(p, "stairs on the top floor lead nowhere");
                    if (plan_.at({f + 1, x, y}).kind != CellKind::Stairwell)
                        return failAt(p, fmt::format("stairs need the stairwell '=' above them on floor {}", f + 2));
                    const CellPos prev = Step(p, Opposite(cell.climb));
                    const PlanCell& before = plan_.at(prev);
                    // Later steps of a run have been measured from its first step already. A stair
                    // that follows one with another climb does start a run of its own, and then
                    // fails for want of a landing.
                    if (before.kind == CellKind::Stairs && before.climb == cell.climb) continue;  // not a run start
                    Staircase run{p, cell.climb, 0, prev, {}};
                    CellPos c = p;
                    // Ends at the first cell that does not continue the run, leaving c one cell
                    // beyond the last step.
                    while (plan_.at(c).kind == CellKind::Stairs && plan_.at(c).climb == cell.climb) {
                        ++run.length;
                        c = Step(c, cell.climb);
                    }
                    // The same x and y one floor up. For '>' at x 2 to 5 on floor index 0 the
                    // length is 4 and the top landing is x 6 on floor index 1.
                    run.topLanding = {f + 1, c.x, c.y};
                    if (run.length < minCells)
                        return failAt(p, fmt::format("stairs of {} cells are too steep for {} m: they need at "
                                                     "least {}",
                                                     run.length, plan_.floorHeight, minCells));
                    if (!plan_.contains(prev) || !Walkable(before.kind))
                        return failAt(p,
                                      "stairs without a landing: the cell before the first step needs floor "
                                      "'.' or ground ','");
                    // Stricter than the bottom landing, which may also be outside ground: a run
                    // has to come out on indoor floor.
                    if (!plan_.contains(run.topLanding) || plan_.at(run.topLanding).kind != CellKind::Floor)
                        return failAt(p, fmt::format("stairs without a landing: floor {} needs floor '.' "
                                                     "beyond the last step",
                                                     f + 2));
                    // The reach check uses these entries to find the way down from a top landing.
                    plan_.stairs.push_back(run);
                }
        return true;
    }

    // Views into the caller's text, not copies.
    std::vector<std::string_view> lines_;
    const std::string& file_;
    LevelError& error_;
    // Counts from 0, while Line() and the messages count from 1.
    std::size_t line_ = 0;
    HousePlan plan_;
    GridSource source_;
};

}  // namespace

bool HousePlan::contains(CellPos p) const {
    return p.floor >= 0 && p.floor < floorCount() && p.x >= 0 && p.x < width && p.y >= 0 && p.y < depth;
}

// Off the plan this gives a shared default cell instead of failing, so code may step to a
// neighbour and ask its kind without testing bounds. The reference otherwise points into the plan
// and lasts as long as its floors do.
const PlanCell& HousePlan::at(CellPos p) const {
    static const PlanCell kNothing{};
    if (!contains(p)) return kNothing;
    return floors[p.floor][p.y * width + p.x];
}

// The middle of the cell at the level of its floor. The plan's y becomes the world's z: with 1 m
// cells and 3 m floors, x 2, y 3 on floor index 1 is at (2.5, 3, 3.5).
glm::vec3 HousePlan::centre(CellPos p) const {
    return {(static_cast<float>(p.x) + 0.5f) * cellSize, static_cast<float>(p.floor) * floorHeight,
            (static_cast<float>(p.y) + 0.5f) * cellSize};
}

// The index into `beds`, or -1 when no bed covers the cell.
int HousePlan::bedAt(CellPos p) const {
    for (std::size_t i = 0; i < beds.size(); ++i)
        if (std::find(beds[i].cells.begin(), beds[i].cells.end(), p) != beds[i].cells.end()) return static_cast<int>(i);
    return -1;
}

// On failure the result is empty and `error` is filled; on success `error` is not touched.
std::optional<HousePlan> ReadHousePlan(std::string_view text, const std::string& file, LevelError& error) {
    return PlanReader(text, file, error).read();
}

// ---------------------------------------------------------------------------------------------
// Tasks

namespace {
// Used in both directions and also to list the valid words when a level names an unknown task, so
// a new TaskKind needs an entry here.
constexpr std::array<std::pair<TaskKind, std::string_view>, 7> kTaskWords{{
    {TaskKind::Padlock, "padlock"},
    {TaskKind::Deactivate, "deactivate"},
    {TaskKind::ActivateWithFoundItem, "activate-with-found-item"},
    {TaskKind::ActivateWithHeldItem, "activate-with-held-item"},
    {TaskKind::LootHome, "loot-home"},
    {TaskKind::DeactivateOrLootHome, "deactivate-or-loot-home"},
    {TaskKind::DeactivateFinale, "deactivate-finale"},
}};
}  // namespace

// The level number alone decides the task. Level 4 reads index 3, ActivateWithFoundItem.
std::optional<TaskKind> TaskForLevel(int level) {
    using enum TaskKind;
    static constexpr std::array<TaskKind, 15> kTable{
        Padlock,
        Deactivate,
        Deactivate,
        ActivateWithFoundItem,
        Padlock,
        LootHome,
        DeactivateOrLootHome,
        LootHome,
        LootHome,
        ActivateWithHeldItem,
        ActivateWithHeldItem,
        Padlock,
        Deactivate,
        LootHome,
        DeactivateFinale,
    };
    // Must come before the lookup, which does not check the index itself. Callers with an
    // unchecked number have to expect an empty result.
    if (level < 1 || level > 15) return std::nullopt;
    return kTable[level - 1];
}

std::string_view TaskWord(TaskKind kind) {
    for (auto& [k, w] : kTaskWords)
        if (k == kind) return w;
    // Reached just for a kind that has no entry in kTaskWords.
    return "?";
}

std::optional<TaskKind> TaskFromWord(std::string_view word) {
    for (auto& [k, w] : kTaskWords)
        if (w == word) return k;
    return std::nullopt;
}

// Joins the two ways to lock a door: 'P' cells of the plan first, by floor, row and column, then
// the level's own padlocks. No door appears twice in a level read here, as a padlock on a 'P' cell
// or a second one on the same door is refused. Without a plan the padlocks alone are returned.
std::vector<CellPos> LevelDescription::lockedDoors() const {
    std::vector<CellPos> doors;
    if (plan)
        for (int f = 0; f < plan->floorCount(); ++f)
            for (int y = 0; y < plan->depth; ++y)
                for (int x = 0; x < plan->width; ++x)
                    if (plan->at({f, x, y}).kind == CellKind::LockedDoor) doors.push_back({f, x, y});
    for (const Placement& p : padlocks) doors.push_back(p.cell);
    return doors;
}

// ---------------------------------------------------------------------------------------------
// Levels

namespace {

// Tells checkCell which cells suit an object and addPlacement which member of the level receives
// it.
enum class What {
    Player,
    Enemy,
    Patrol,
    Key,
    Food,
    Throwable,
    Light,
    Padlock,
    Loot,
    Home,
    ItemForActivate,
    ItemForDisactivate,
    ActivatePlace,
    DeactivatePlace,
    ActivationObject,
    DeactivationObject,
    FinalObject,
    Bed,
};

// One row of the table that describes placeable objects: how the level file names them and what a
// placement looks like when its line gives no attributes.
struct ObjectKind {
    What what;
    std::string_view word;   // line form
    // Kinds with 0 can be placed by a line but not drawn on an overlay.
    char letter;             // overlay form, 0 for none
    std::string_view label;  // for messages
    bool single;
    std::string_view defaultKind;
    glm::vec3 defaultColour;
    glm::vec3 defaultSize;
    // Height above the floor in metres; a 'lift' attribute replaces it.
    float defaultLift;
};

// The first match wins in the lookups below, so words and letters must be unique. Letters must
// also differ from the plan characters: 'p', 'd' and 'b' are objects where 'P', 'D' and 'B' are
// cells. A word must not equal one of the keywords that LevelReader::readLine tests first, or its
// line would not be reached.
const std::array kObjects{
    ObjectKind{What::Player, "player", 's', "player start", true, "", {1, 1, 1}, {0.3f, 0.3f, 0.3f}, 0},
    ObjectKind{What::Enemy, "enemy", 'e', "enemy start", true, "", {1, 1, 1}, {0.3f, 0.3f, 0.3f}, 0},
    ObjectKind{What::Patrol, "patrol", 'p', "patrol point", false, "", {1, 1, 1}, {0.3f, 0.3f, 0.3f}, 0},
    ObjectKind{What::Key, "key", 'k', "key", false, "key", {0.9f, 0.75f, 0.2f}, {0.12f, 0.04f, 0.3f}, 0.8f},
    ObjectKind{What::Food, "food", 'f', "food", false, "apple", {0.8f, 0.15f, 0.1f}, {0.15f, 0.15f, 0.15f}, 0.8f},
    ObjectKind{What::Throwable,
               "throwable",
               't',
               "throwable item",
               false,
               "bottle",
               {0.2f, 0.5f, 0.3f},
               {0.12f, 0.3f, 0.12f},
               0.0f},
    ObjectKind{What::Light, "light", 'o', "light", false, "lamp", {1.0f, 0.85f, 0.6f}, {0.2f, 0.2f, 0.2f}, 2.6f},
    ObjectKind{
        What::Padlock, "padlock", 'x', "padlock", false, "padlock", {0.5f, 0.5f, 0.55f}, {0.12f, 0.15f, 0.06f}, 1.0f},
    ObjectKind{What::Loot, "loot", 'l', "loot", true, "bag", {0.6f, 0.45f, 0.2f}, {0.4f, 0.3f, 0.3f}, 0.0f},
    ObjectKind{What::Home, "home", 'h', "way home", true, "gate", {0.3f, 0.9f, 0.4f}, {1.0f, 2.0f, 1.0f}, 0.0f},
    ObjectKind{What::ItemForActivate,
               "item-for-activate",
               'u',
               "activation item",
               true,
               "box",
               {0.2f, 0.4f, 0.9f},
               {0.25f, 0.25f, 0.25f},
               0.0f},
    ObjectKind{What::ItemForDisactivate,
               "item-for-disactivate",
               'i',
               "deactivation item",
               true,
               "tool",
               {0.9f, 0.4f, 0.1f},
               {0.3f, 0.1f, 0.1f},
               0.8f},
    ObjectKind{What::ActivatePlace,
               "activate-place",
               'a',
               "activation place",
               true,
               "",
               {0.2f, 0.4f, 0.9f},
               {1.0f, 2.0f, 1.0f},
               0.0f},
    ObjectKind{What::DeactivatePlace,
               "deactivate-place",
               'd',
               "deactivation place",
               true,
               "",
               {0.9f, 0.4f, 0.1f},
               {1.0f, 2.0f, 1.0f},
               0.0f},
    ObjectKind{What::ActivationObject,
               "activation-object",
               0,
               "activation object",
               true,
               "box",
               {0.2f, 0.8f, 1.0f},
               {0.6f, 0.6f, 0.6f},
               0.0f},
    ObjectKind{What::DeactivationObject,
               "deactivation-object",
               0,
               "deactivation object",
               true,
               "box",
               {1.0f, 0.3f, 0.2f},
               {0.6f, 0.6f, 0.6f},
               0.0f},
    ObjectKind{What::FinalObject,
               "final-object",
               0,
               "final scene object",
               true,
               "box",
               {1.0f, 0.95f, 0.8f},
               {0.6f, 0.6f, 0.6f},
               0.0f},
    ObjectKind{What::Bed, "bed", 'b', "bed", false, "", {1, 1, 1}, {0.3f, 0.3f, 0.3f}, 0},
};

// Points into kObjects, or is null when the word is unknown, which the caller reports.
const ObjectKind* KindByWord(std::string_view word) {
    for (const ObjectKind& k : kObjects)
        if (k.word == word) return &k;
    return nullptr;
}
const ObjectKind* KindByLetter(char c) {
    // The test for 0 keeps a zero byte in the text from matching the kinds that have no letter.
    for (const ObjectKind& k : kObjects)
        if (k.letter != 0 && k.letter == c) return &k;
    return nullptr;
}

// Reads '#' and three pairs of hex digits into parts from 0 to 1: "#ff8000" gives 255, 128 and 0,
// so about (1, 0.5, 0).
std::optional<glm::vec3> ParseColour(std::string_view s) {
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    glm::vec3 c{};
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        auto part = s.substr(1 + 2 * i, 2);
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + 2, v, 16);
        // from_chars stops quietly at the first character it cannot use, so "1g" would pass as 1;
        // comparing the end pointer catches that.
        if (ec != std::errc{} || ptr != part.data() + 2) return std::nullopt;
        c[i] = static_cast<float>(v) / 255.0f;
    }
    return c;
}

// Reads one level and is then spent. Objects are checked against the plan's cells as they are
// read, and what concerns the level as a whole waits for finish().
class LevelReader {
public:
    // The text, file name, lookup and error are held by view or reference and must outlive the
    // reader.
    LevelReader(std::string_view text, const std::string& file, const PlanLookup& plans, LevelError& error)
        : lines_(text::SplitLines(text)), file_(file), plans_(plans), error_(error) {
        level_.file = file;
    }

    // As with plans, an overlay moves line_ forward over its own rows. finish() runs once the last
    // line is in, so a task may stand above the objects it needs.
    std::optional<LevelDescription> read() {
        for (line_ = 0; line_ < lines_.size(); ++line_) {
            auto tokens = text::Tokenize(lines_[line_]);
            if (tokens.empty()) continue;
            if (!readLine(tokens)) return std::nullopt;
        }
        if (!finish()) return std::nullopt;
        return std::move(level_);
    }

private:
    int Line() const { return static_cast<int>(line_) + 1; }
    // One past the last line, the place given for things that are missing altogether.
    int EndLine() const { return static_cast<int>(lines_.size()) + 1; }
    std::string_view raw() const { return lines_[line_]; }

    // Returns false so that a reading step can report and give up in one statement.
    bool fail(int line, int column, std::string message) {
        error_ = {file_, line, column, std::move(message)};
        return false;
    }
    int col(const std::vector<text::Token>& t, std::size_t i) const { return text::ColumnOf(raw(), t[i].offset); }

    bool readLine(const std::vector<text::Token>& t) {
        std::string_view word = t[0].text;
        if (word == "level") return readNumber(t);
        if (word == "plan") return readPlan(t);
        if (word == "task") return readTask(t);
        // From here on plan_ is set; the overlay, bed and placement readers use it without testing
        // for null.
        if (!plan_)
            return fail(Line(), col(t, 0), fmt::format("'{}' before the 'plan' line: name the plan first", word));
        if (word == "overlay") return readOverlay(t);
        if (word == "enemy-sight") return readEnemySight(t);
        if (word == "beds") {
            // The error points at the wrong word if there is one, and otherwise at 'beds'.
            if (t.size() != 2 || t[1].text != "all")
                return fail(Line(), col(t, t.size() > 1 ? 1 : 0), "expected 'beds all'");
            // Beds already chosen by a 'bed' line or an overlay are not added again.
            for (std::size_t i = 0; i < plan_->beds.size(); ++i) useBed(static_cast<int>(i));
            return true;
        }
        if (const ObjectKind* kind = KindByWord(word)) return readPlacementLine(*kind, t);
        return fail(Line(), col(t, 0), fmt::format("unknown line '{}'", word));
    }

    bool readNumber(const std::vector<text::Token>& t) {
        if (t.size() != 2) return fail(Line(), col(t, 0), "expected 'level <number 1..15>'");
        auto n = text::ParseNumber<int>(t[1].text);
        if (!n) return fail(Line(), col(t, 1), fmt::format("bad number '{}' for the level", t[1].text));
        // Number 0 stands for "not read yet", and readTask takes TaskForLevel's answer without
        // testing it. Both depend on this range matching the table there.
        if (*n < 1 || *n > 15) return fail(Line(), col(t, 1), fmt::format("level {} is not one of 1..15", *n));
        level_.number = *n;
        levelLine_ = Line();
        return true;
    }

    bool readPlan(const std::vector<text::Token>& t) {
        if (t.size() != 2) return fail(Line(), col(t, 0), "expected 'plan <name>'");
        // A second plan is refused because objects read so far were checked against the cells of
        // the first.
        if (plan_) return fail(Line(), col(t, 0), "a second 'plan' line");
        // An empty lookup counts as a plan that was not found.
        plan_ = plans_ ? plans_(t[1].text) : nullptr;
        if (!plan_) return fail(Line(), col(t, 1), fmt::format("no plan named '{}'", t[1].text));
        // Just the pointer is kept, so whoever owns the plan must keep it alive as long as the
        // level description.
        level_.plan = plan_;
        level_.planName = plan_->name;
        return true;
    }

    bool readTask(const std::vector<text::Token>& t) {
        if (t.size() != 2) return fail(Line(), col(t, 0), "expected 'task <kind>'");
        // The expected task comes from the level number, so that must be known first.
        if (level_.number == 0) return fail(Line(), col(t, 0), "'task' before the 'level' line");
        auto kind = TaskFromWord(t[1].text);
        if (!kind) {
            // Builds the list of valid words from the table, so the message follows when a task is
            // added.
            std::string words;
            for (auto& [k, w] : kTaskWords) words += fmt::format("{}{}", words.empty() ? "" : ", ", w);
            return fail(Line(), col(t, 1), fmt::format("unknown task '{}': one of {}", t[1].text, words));
        }
        const TaskKind expected = *TaskForLevel(level_.number);
        // The line is a cross-check rather than a choice: level 4 accepts
        // 'activate-with-found-item' and nothing else.
        if (*kind != expected)
            return fail(Line(), col(t, 1),
                        fmt::format("level {} is won by '{}', not '{}'", level_.number, TaskWord(expected), t[1].text));
        level_.task = *kind;
        // Kept so that finish() can point at the task's word when something it needs is missing.
        taskLine_ = Line();
        taskColumn_ = col(t, 1);
        return true;
    }

    bool readEnemySight(const std::vector<text::Token>& t) {
        if (t.size() != 2) return fail(Line(), col(t, 0), "expected 'enemy-sight <metres>'");
        auto n = text::ParseNumber<float>(t[1].text);
        if (!n) return fail(Line(), col(t, 1), fmt::format("bad number '{}' for enemy-sight", t[1].text));
        // The negated form turns NaN away along with values out of range.
        if (!(*n >= kMinEnemySight && *n <= kMaxEnemySight))
            return fail(Line(), col(t, 1),
                        fmt::format("enemy-sight must lie from {} to {} metres", kMinEnemySight, kMaxEnemySight));
        level_.enemySight = *n;
        return true;
    }

    // An overlay repeats one floor of the plan with object letters in place of some cells. The
    // unchanged cells serve as a check that the drawing still lines up with the plan.
    bool readOverlay(const std::vector<text::Token>& t) {
        if (t.size() != 2) return fail(Line(), col(t, 0), "expected 'overlay <floor>'");
        auto n = text::ParseNumber<int>(t[1].text);
        if (!n) return fail(Line(), col(t, 1), fmt::format("bad number '{}' for the floor", t[1].text));
        if (*n < 1 || *n > plan_->floorCount())
            return fail(
                Line(), col(t, 1),
                fmt::format("floor {} is not on plan '{}' (floors 1..{})", *n, plan_->name, plan_->floorCount()));
        const int floor = *n - 1;
        // Kept for the row count at the end, when line_ has moved on to the last row.
        const int headLine = Line();
        int row = 0;
        while (line_ + 1 < lines_.size() && !text::IsBlank(lines_[line_ + 1])) {
            ++line_;
            if (row >= plan_->depth)
                return fail(Line(), 1, fmt::format("overlay has more rows than the plan's {}", plan_->depth));
            std::string_view r = text::TrimRight(raw());
            for (std::size_t i = 0; i < r.size(); ++i) {
                const int column = text::ColumnOf(r, i);
                const int x = static_cast<int>(i);
                // Refused at once, because the rest of the loop takes one byte for one cell: i is
                // both the position in the text and the cell's x.
                if (static_cast<unsigned char>(r[i]) >= 0x80)
                    return fail(Line(), column, "unknown overlay character (not ASCII)");
                if (x >= plan_->width)
                    return fail(Line(), column,
                                fmt::format("overlay row is wider than the plan's {} cells", plan_->width));
                const CellPos p{floor, x, row};
                const char planChar = CharOfCell(plan_->at(p));
                // Comes before the letter lookup, so an unchanged cell places nothing.
                if (r[i] == planChar) continue;
                const ObjectKind* kind = KindByLetter(r[i]);
                if (!kind) {
                    // Tells a shifted drawing from a typing error. A '#' over a '.' is a valid
                    // plan character in the wrong place, so the overlay is out of line; a 'z' is
                    // in neither table and is unknown.
                    if (CellFromChar(r[i]))
                        return fail(Line(), column,
                                    fmt::format("overlay shows '{}' where the plan has '{}': "
                                                "the overlay is out of line",
                                                r[i], planChar));
                    return fail(Line(), column, fmt::format("unknown overlay character '{}'", r[i]));
                }
                Placement place = defaults(*kind);
                place.cell = p;
                place.line = Line();
                place.column = column;
                // A letter over an unsuitable cell, such as 'k' on a wall, gets this far and is
                // refused by checkCell.
                if (!addPlacement(*kind, std::move(place))) return false;
            }
            // Rows that are too wide were caught in the loop above, so this finds the short ones
            // and points just past their end.
            if (static_cast<int>(r.size()) != plan_->width)
                return fail(Line(), static_cast<int>(r.size()) + 1,
                            fmt::format("overlay row is {} cells wide, the plan {}", r.size(), plan_->width));
            ++row;
        }
        if (row != plan_->depth)
            return fail(headLine, 1, fmt::format("overlay has {} rows, the plan's floors have {}", row, plan_->depth));
        return true;
    }

    // Copies the kind's default look; the caller still has to set the cell and the line and
    // column.
    static Placement defaults(const ObjectKind& kind) {
        Placement p;
        p.kind = std::string(kind.defaultKind);
        p.colour = kind.defaultColour;
        p.size = kind.defaultSize;
        p.lift = kind.defaultLift;
        return p;
    }

    // Floors count from 1 in the file, x and y from 0 as on the plan: "key 2 5 3" means floor
    // index 1, x 5, y 3.
    bool readPlacementLine(const ObjectKind& kind, const std::vector<text::Token>& t) {
        if (t.size() < 4)
            return fail(Line(), col(t, 0), fmt::format("expected '{} <floor> <x> <y> [name=value ...]'", kind.word));
        int v[3];
        const char* names[3] = {"floor", "x", "y"};
        for (int i = 0; i < 3; ++i) {
            auto n = text::ParseNumber<int>(t[i + 1].text);
            if (!n) return fail(Line(), col(t, i + 1), fmt::format("bad number '{}' for {}", t[i + 1].text, names[i]));
            v[i] = *n;
        }
        Placement place = defaults(kind);
        place.cell = {v[0] - 1, v[1], v[2]};
        place.line = Line();
        place.column = col(t, 1);
        // The three range checks must come before addPlacement, whose checkCell would otherwise
        // look at the default cell and report a misleading reason.
        if (v[0] < 1 || v[0] > plan_->floorCount())
            return fail(
                Line(), col(t, 1),
                fmt::format("floor {} is not on plan '{}' (floors 1..{})", v[0], plan_->name, plan_->floorCount()));
        if (v[1] < 0 || v[1] >= plan_->width)
            return fail(Line(), col(t, 2), fmt::format("x {} is outside the plan (0..{})", v[1], plan_->width - 1));
        if (v[2] < 0 || v[2] >= plan_->depth)
            return fail(Line(), col(t, 3), fmt::format("y {} is outside the plan (0..{})", v[2], plan_->depth - 1));
        // Attributes are applied over the defaults from left to right, so a repeated name takes
        // its last value.
        for (std::size_t i = 4; i < t.size(); ++i)
            if (!readAttribute(kind, t[i], place)) return false;
        return addPlacement(kind, std::move(place));
    }

    bool readAttribute(const ObjectKind& kind, const text::Token& tok, Placement& place) {
        const int column = text::ColumnOf(raw(), tok.offset);
        const auto eq = tok.text.find('=');
        // A missing '=' and an empty name are refused alike. The split is at the first '=', so a
        // value may contain more of them.
        if (eq == std::string_view::npos || eq == 0)
            return fail(Line(), column, fmt::format("expected name=value, not '{}'", tok.text));
        const std::string_view name = tok.text.substr(0, eq), value = tok.text.substr(eq + 1);
        const int valueColumn = text::ColumnOf(raw(), tok.offset + eq + 1);
        // Stores the value only when it lies in the range, with both ends allowed and NaN refused.
        auto number = [&](float& out, float lo, float hi) {
            auto n = text::ParseNumber<float>(value);
            if (!n) return fail(Line(), valueColumn, fmt::format("bad number '{}' for {}", value, name));
            if (!(*n >= lo && *n <= hi))
                return fail(Line(), valueColumn, fmt::format("{} must lie from {} to {}", name, lo, hi));
            out = *n;
            return true;
        };
        // For other objects 'range' and 'intensity' fall through to the last line and are reported
        // as unknown attributes.
        const bool light = kind.what == What::Light;
        // The limit is this plan's floor height, so an object cannot be lifted into the floor
        // above.
        if (name == "lift") return number(place.lift, 0.0f, plan_->floorHeight);
        if (name == "facing") return number(place.facing, -360.0f, 360.0f);
        if (name == "range" && light) return number(place.range, 0.1f, 100.0f);
        if (name == "intensity" && light) return number(place.intensity, 0.0f, 10.0f);
        if (name == "kind") {
            if (value.empty()) return fail(Line(), valueColumn, "kind needs a name");
            place.kind = std::string(value);
            return true;
        }
        if (name == "colour") {
            auto c = ParseColour(value);
            if (!c) return fail(Line(), valueColumn, fmt::format("bad colour '{}': expected #rrggbb", value));
            place.colour = *c;
            return true;
        }
        if (name == "size") {
            glm::vec3 s{};
            std::size_t start = 0;
            for (int i = 0; i < 3; ++i) {
                // The first two numbers end at a comma and the third takes the rest. For
                // "0.4,0.3,0.3" the pieces start at 0, 4 and 8.
                std::size_t end = i < 2 ? value.find(',', start) : value.size();
                if (end == std::string_view::npos)
                    return fail(Line(), valueColumn, "size needs three numbers: width,height,depth in metres");
                auto n = text::ParseNumber<float>(value.substr(start, end - start));
                // The lower bound is negated so that NaN fails there. The error column is moved by
                // `start` to the piece at fault.
                if (!n || !(*n >= kMinObjectSize) || *n > kMaxObjectSize)
                    return fail(Line(), text::ColumnOf(raw(), tok.offset + eq + 1 + start),
                                fmt::format("bad size '{}': three numbers from {} to {} metres", value, kMinObjectSize,
                                            kMaxObjectSize));
                s[i] = *n;
                start = end + 1;
            }
            // Assigned after all three numbers have passed, so a bad size does not leave the
            // placement half changed.
            place.size = s;
            return true;
        }
        return fail(Line(), column, fmt::format("unknown attribute '{}' for {}", name, kind.label));
    }

    // Keeps the list free of duplicates, in order of first mention. A search is enough for the few
    // beds of a house.
    void useBed(int index) {
        if (std::find(level_.beds.begin(), level_.beds.end(), index) == level_.beds.end()) level_.beds.push_back(index);
    }

    // Refuses objects that cannot stand where they are put.
    bool checkCell(const ObjectKind& kind, const Placement& place) {
        // The callers have already made sure that the cell lies on the plan.
        const PlanCell& cell = plan_->at(place.cell);
        auto bad = [&](const char* why) {
            return fail(place.line, place.column, fmt::format("{} {}", kind.label, why));
        };
        // The one object that belongs on a door, so it is settled before the general rule below
        // refuses doorways. A door that the plan locks itself takes no second lock.
        if (kind.what == What::Padlock) {
            if (cell.kind == CellKind::LockedDoor) return bad("on a door that the plan already locks ('P')");
            if (cell.kind != CellKind::Door)
                return fail(place.line, place.column,
                            fmt::format("padlock not on a door: the plan has '{}' here", CharOfCell(cell)));
            return true;
        }
        // Bed marks choose a bed that is drawn on the plan; they do not create one.
        if (kind.what == What::Bed) {
            if (cell.kind != CellKind::Bed)
                return fail(place.line, place.column, fmt::format("no bed here: the plan has '{}'", CharOfCell(cell)));
            return true;
        }
        switch (cell.kind) {
            case CellKind::Floor:
            case CellKind::Outside: return true;
            case CellKind::Wall:
            case CellKind::Window: return bad("placed in a wall");
            case CellKind::Door:
            case CellKind::LockedDoor: return bad("placed in a doorway");
            case CellKind::Stairs: return bad("placed on stairs");
            case CellKind::Bed: return bad("placed on a bed");
            case CellKind::Stairwell:
            case CellKind::Empty: return bad("placed where there is no floor");
        }
        return true;
    }

    // The single way into the level for overlay letters and placement lines alike, so both obey
    // the same cell rules and limits.
    bool addPlacement(const ObjectKind& kind, Placement place) {
        if (!checkCell(kind, place)) return false;
        // Fills an empty slot or reports where the first one stands. Both lambdas move `place`
        // away, so nothing may use it after them.
        auto single = [&](std::optional<Placement>& slot) {
            if (slot)
                return fail(place.line, place.column,
                            fmt::format("a second {}; the first is at line {}", kind.label, slot->line));
            slot = std::move(place);
            return true;
        };
        auto listed = [&](std::vector<Placement>& list, int most) {
            // Tested before adding, so the list can hold `most` entries but not one more.
            if (static_cast<int>(list.size()) >= most)
                return fail(place.line, place.column, fmt::format("a level has at most {} of {}", most, kind.label));
            list.push_back(std::move(place));
            return true;
        };
        switch (kind.what) {
            // The two starts go into optionals of the reader first, as the level's own members are
            // plain placements and could not show that one is missing.
            case What::Player: return single(playerStart_);
            case What::Enemy: return single(enemyStart_);
            case What::Patrol: return listed(level_.patrolPoints, kLevelLimits.patrolPoints);
            case What::Key: return listed(level_.keys, kLevelLimits.keys);
            case What::Food: return listed(level_.food, kLevelLimits.items);
            case What::Throwable: return listed(level_.throwables, kLevelLimits.items);
            case What::Light: return listed(level_.lights, kLevelLimits.lights);
            case What::Padlock:
                // Must run before listed(), which moves the placement away.
                for (const Placement& p : level_.padlocks)
                    if (p.cell == place.cell)
                        return fail(place.line, place.column,
                                    fmt::format("a second padlock on this door; the first is at line {}", p.line));
                return listed(level_.padlocks, kLevelLimits.padlocks);
            case What::Loot: return single(level_.loot);
            case What::Home: return single(level_.home);
            case What::ItemForActivate: return single(level_.itemForActivate);
            case What::ItemForDisactivate: return single(level_.itemForDisactivate);
            case What::ActivatePlace: return single(level_.activatePlace);
            case What::DeactivatePlace: return single(level_.deactivatePlace);
            case What::ActivationObject: return single(level_.activationObject);
            case What::DeactivationObject: return single(level_.objectToDisActivate);
            case What::FinalObject: return single(level_.finalSceneObject);
            // checkCell has confirmed a bed cell and groupBeds puts each of those into a bed, so
            // bedAt does not return -1 here. The placement itself is dropped; the level keeps the
            // bed's index.
            case What::Bed: useBed(plan_->bedAt(place.cell)); return true;
        }
        return true;
    }

    // What the level as a whole must have; reported at the task line (or the end of the file).
    bool finish() {
        // The three lines come first because the checks after them use the plan and the task.
        if (level_.number == 0) return fail(EndLine(), 1, "missing 'level <number>' line");
        if (!plan_) return fail(EndLine(), 1, "missing 'plan <name>' line");
        if (taskLine_ == 0) return fail(EndLine(), 1, "missing 'task' line");
        if (!playerStart_) return fail(EndLine(), 1, "missing player start ('s' on an overlay or a 'player' line)");
        if (!enemyStart_) return fail(EndLine(), 1, "missing enemy start ('e' on an overlay or an 'enemy' line)");
        level_.playerStart = *playerStart_;
        level_.enemyStart = *enemyStart_;
        // Two is the least that gives the enemy somewhere to walk to and back from.
        if (level_.patrolPoints.size() < 2)
            return fail(EndLine(), 1, "the enemy needs at least two patrol points ('p' or 'patrol' lines)");
        // Two different faults: the plan has beds and the level picked none, or, in the next
        // check, the plan has none to pick.
        if (level_.beds.empty() && !plan_->beds.empty())
            return fail(EndLine(), 1, "the level uses no bed: add 'beds all', 'bed' lines or 'b' on an overlay");
        if (level_.beds.empty()) return fail(EndLine(), 1, fmt::format("plan '{}' has no bed to hide in", plan_->name));

        // Reports at the word on the task line, since that word is what makes the object
        // necessary.
        auto need = [&](bool present, const char* what) {
            if (present) return true;
            return fail(taskLine_, taskColumn_, fmt::format("task '{}' needs {}", TaskWord(level_.task), what));
        };
        // DeactivateOrLootHome sets both flags, so such a level must bring the objects for either
        // way of winning.
        const bool deactivates = level_.task == TaskKind::Deactivate || level_.task == TaskKind::DeactivateOrLootHome ||
                                 level_.task == TaskKind::DeactivateFinale;
        const bool loots = level_.task == TaskKind::LootHome || level_.task == TaskKind::DeactivateOrLootHome;
        if (level_.task == TaskKind::Padlock) {
            // Counts 'P' cells of the plan as well as the level's own padlocks. CheckLevelReach
            // depends on the key being there when it names the first one.
            if (!need(!level_.lockedDoors().empty(), "a padlocked door ('P' on the plan, 'x' or a 'padlock' line)") ||
                !need(!level_.keys.empty(), "a key ('k' or a 'key' line)"))
                return false;
            // Among the padlock levels 1, 5 and 12 of TaskForLevel, the last alone needs this
            // object.
            if (level_.number == 12 &&
                !need(level_.finalSceneObject.has_value(), "a 'final-object' for its long ending"))
                return false;
        }
        if (deactivates &&
            (!need(level_.itemForDisactivate.has_value(), "the deactivation item ('i' or 'item-for-disactivate')") ||
             !need(level_.deactivatePlace.has_value(), "the deactivation place ('d' or 'deactivate-place')") ||
             !need(level_.objectToDisActivate.has_value(), "a 'deactivation-object' to switch off")))
            return false;
        if (level_.task == TaskKind::DeactivateFinale &&
            !need(level_.finalSceneObject.has_value(), "a 'final-object' for its closing sequence"))
            return false;
        if (loots && (!need(level_.loot.has_value(), "the loot ('l' or a 'loot' line)") ||
                      !need(level_.home.has_value(), "the way home ('h' or a 'home' line)")))
            return false;
        // The item to find sits in the itemForDisactivate slot although this task activates
        // something; itemForActivate belongs to the held-item task below.
        if (level_.task == TaskKind::ActivateWithFoundItem &&
            (!need(level_.itemForDisactivate.has_value(), "the item to find ('i' or 'item-for-disactivate')") ||
             !need(level_.activatePlace.has_value(), "the activation place ('a' or 'activate-place')")))
            return false;
        if (level_.task == TaskKind::ActivateWithHeldItem &&
            (!need(level_.itemForActivate.has_value(), "the item to carry ('u' or 'item-for-activate')") ||
             !need(level_.activatePlace.has_value(), "the activation place ('a' or 'activate-place')") ||
             !need(level_.activationObject.has_value(), "an 'activation-object' to show")))
            return false;
        return true;
    }

    std::vector<std::string_view> lines_;
    const std::string& file_;
    const PlanLookup& plans_;
    LevelError& error_;
    std::size_t line_ = 0;
    // Null until the 'plan' line is read; not owned.
    const HousePlan* plan_ = nullptr;
    LevelDescription level_;
    std::optional<Placement> playerStart_, enemyStart_;
    int levelLine_ = 0;
    // 0 means no task line was seen, as file lines count from 1.
    int taskLine_ = 0;
    int taskColumn_ = 1;
};

}  // namespace

// Works like ReadHousePlan: an empty result comes with a filled `error`. The returned level refers
// to the plan that `plans` handed out.
std::optional<LevelDescription> ReadLevel(std::string_view text, const std::string& file, const PlanLookup& plans,
                                          LevelError& error) {
    return LevelReader(text, file, plans, error).read();
}

}  // namespace hh
