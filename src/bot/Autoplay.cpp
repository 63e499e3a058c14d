/*
 * Drives the game from its first scene through the menu and the listed days, then prints a row a
 * level and turns the rows into an exit code. The run is a loop over engine frames: each pass
 * looks at which scene is active, lets the menu step or the day step act, then runs one frame.
 * LevelPlayer plays inside a day, while the code here presses the buttons between days. Both sides
 * fill the same rows, and the index of the wanted level moves on when that level is won or its
 * attempts are used up.
 */
#include "bot/Autoplay.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <ostream>

#include "bot/LevelPlayer.h"
#include "menu/MainMenuScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace hh {

namespace {

constexpr int kLevels = 15;
// Frames a player takes between two presses on the menu (reading it).
constexpr int kMenuPause = 20;
// Frames of the win or game-over window before its button is pressed.
constexpr int kWindowPause = 30;

// The whole text must be a number: from_chars stops at the first character it cannot use, so "3x"
// ends before the end and is refused, as are "" and " 3".
std::optional<int> Number(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

bool LevelScene(const std::string& name, int& level) {
    auto n = Number(name);
    if (!n || *n < 1 || *n > kLevels) return false;
    level = *n;
    return true;
}

// Walks a path such as "Canvas/WinWindow/Card/ExitButton": the first part is looked up in the
// whole scene, each later one among the direct children of the object before. Null when a part is
// not there or the last object has no Button.
Button* ButtonAt(Scene& scene, const char* path) {
    GameObject* o = nullptr;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string part(rest.substr(0, slash));
        if (!o) o = scene.find(part);
        else {
            GameObject* child = nullptr;
            for (Transform* t : o->transform().children())
                if (t->gameObject().name() == part) child = &t->gameObject();
            o = child;
        }
        if (!o) return nullptr;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return o ? o->getComponent<Button>() : nullptr;
}

// False for a missing or unusable button too, so callers may pass ButtonAt's result unchecked.
bool Press(Button* b) { return b && b->usable() && b->click(); }

}  // namespace

std::string_view AutoplayResultWord(AutoplayResult r) {
    switch (r) {
        case AutoplayResult::Won: return "won";
        case AutoplayResult::Caught: return "caught";
        case AutoplayResult::TimedOut: return "timed out";
        case AutoplayResult::NotPlayed: return "not played";
    }
    return "?";
}

// Cuts the text at commas and each item at its first dash: "1-3,9" gives 1, 2, 3, then 9. Order
// and repeats are kept. One bad item refuses the whole list, a backward range such as "3-1"
// included.
std::optional<std::vector<int>> ParseLevelList(std::string_view text, std::string& why) {
    std::vector<int> out;
    if (text.empty()) {
        why = "no levels given";
        return std::nullopt;
    }
    // Runs on whether a comma was found, not on text being left, so that "3," still comes round
    // for its empty last item and is refused.
    for (bool more = true; more;) {
        const auto comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        more = comma != std::string_view::npos;
        if (more) text = text.substr(comma + 1);
        const auto dash = item.find('-');
        auto first = Number(item.substr(0, dash));
        auto last = dash == std::string_view::npos ? first : Number(item.substr(dash + 1));
        if (!first || !last || *first < 1 || *last > kLevels || *first > *last) {
            why = fmt::format("\"{}\" is not a level or a range of levels 1..{}", item, kLevels);
            return std::nullopt;
        }
        for (int l = *first; l <= *last; ++l) out.push_back(l);
    }
    return out;
}

namespace {

// One run of the bot from the splash scene: the menu, the days, and the windows between them.
class AutoplayRun {
public:
    AutoplayRun(Engine& engine, const AutoplayOptions& options) : engine_(engine), options_(options) {
        // Every listed level has a row from the start, so one the run does not reach is still
        // reported, as not played.
        for (int l : options.levels) rows_.push_back(AutoplayRow{l});
    }

    std::vector<AutoplayRow> run() {
        engine_.loadSceneNow(Engine::buildList().front());
        // The four ways to end here are checked between frames; a false from stepDay leaves the
        // loop at once, without another frame.
        while (!stop_ && next_ < options_.levels.size() && !engine_.quitRequested() && !outOfTime()) {
            Scene& scene = engine_.activeScene();
            int level = 0;
            if (engine_.sceneLoadPending()) {
                // Between a press and the scene it loads.
            } else if (scene.name() == "MainMenu") {
                stepMenu(scene);
            } else if (LevelScene(scene.name(), level)) {
                if (!stepDay(scene, level)) break;
            }
            engine_.runFrame();
            if (player_ && playing_ > 0 && engine_.activeScene().name() == std::to_string(playing_))
                rowFor(playing_).gameSeconds += engine_.time().deltaTime();
        }
        // The axes may still hold what the player's last step set; let go of them before handing
        // the engine back.
        engine_.service<Input>().setAxis("Vertical", 0.0f);
        engine_.service<Input>().setAxis("Horizontal", 0.0f);
        return rows_;
    }

private:
    // Earlier levels played because the menu did not yet open a listed one get rows too.
    AutoplayRow& rowFor(int level) {
        // An unplayed row is taken first, so a level listed twice fills its second row once the
        // first has a result. Otherwise the level's existing row is used again, which lets a retry
        // after a catch add to the same attempts and times.
        for (auto& r : rows_)
            if (r.level == level && r.result == AutoplayResult::NotPlayed) return r;
        for (auto& r : rows_)
            if (r.level == level) return r;
        rows_.push_back(AutoplayRow{level});
        return rows_.back();
    }

    bool outOfTime() const {
        return options_.wallLimitSeconds > 0.0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count() >
                   options_.wallLimitSeconds;
    }

    // The level to press: the wanted one when it is open, else the last open one on the way.
    int levelToChoose(const MainMenuScript& menu) {
        const int wanted = options_.levels[next_];
        auto open = [&](int l) {
            const auto& b = menu.levelButtons;
            return l >= 1 && l <= static_cast<int>(b.size()) && b[l - 1] && b[l - 1]->interactable;
        };
        if (open(wanted)) return wanted;
        // Level 1 is taken as the start without asking. With 5 wanted and 1 to 3 open this gives
        // 3; winning it should bring the next one nearer.
        int choose = 1;
        while (choose < wanted && open(choose + 1)) ++choose;
        // The way to the wanted level runs through one already lost: give up.
        if (rowFor(choose).attempts >= options_.attemptsPerLevel) stop_ = true;
        return choose;
    }

    void stepMenu(Scene& scene) {
        // The player was given a reference to an element of rows_, and levelToChoose can add a row
        // through rowFor, which may move them all. So the player goes first.
        player_.reset();
        playing_ = 0;
        if (wait_ > 0) {
            --wait_;
            return;
        }
        auto* menu = scene.findComponent<MainMenuScript>();
        if (!menu) return;
        const int choose = levelToChoose(*menu);
        if (stop_) return;
        // Two presses lead to a day: Play on the general menu, then, after the pause, the level's
        // button. A Play press that does nothing is tried again after the next pause, while a
        // level button that fails ends the run.
        if (menu->generalMenu && menu->generalMenu->activeInHierarchy()) {
            Press(ButtonAt(scene, "PlayButton"));
        } else if (!Press(menu->levelButtons[static_cast<size_t>(choose - 1)].get())) {
            LogWarning("AUTOPLAY: the menu did not open level {}", choose);
            stop_ = true;
        }
        wait_ = kMenuPause;
    }

    // False when the run is over (the last wanted day won).
    bool stepDay(Scene& scene, int level) {
        // A new attempt begins when the level changed or when a restart or the menu dropped the
        // old player.
        if (!player_ || playing_ != level) {
            AutoplayRow& row = rowFor(level);
            ++row.attempts;
            player_ = std::make_unique<LevelPlayer>(engine_, level, options_, row);
            playing_ = level;
            wait_ = kWindowPause;
        }
        const auto outcome = player_->step();
        if (outcome == LevelPlayer::Outcome::Playing) return true;
        // The wait was set when the attempt began and does not run down during play, so the count
        // starts with the ending. The player is still stepped on each of these frames.
        if (wait_ > 0) {
            --wait_;
            return true;
        }
        const bool more = endDay(scene, level, outcome);
        wait_ = kWindowPause;
        return more;
    }

    // The day's window is up: the next day, a restart, or back to the menu.
    bool endDay(Scene& scene, int level, LevelPlayer::Outcome outcome) {
        AutoplayRow& row = rowFor(level);
        // A level played on the way to a locked one must not use up a list entry. With 5 wanted
        // and 4 just won, next_ stays on 5 and the Continue button leads there; after winning 3
        // instead, the way goes through the menu.
        const bool wantedHere = next_ < options_.levels.size() && options_.levels[next_] == level;
        if (outcome == LevelPlayer::Outcome::Won) {
            row.result = AutoplayResult::Won;
            if (wantedHere) ++next_;
            if (next_ >= options_.levels.size()) return false;
            // The next day straight on when it is the one wanted, else back to the menu.
            const bool straightOn = options_.levels[next_] == level + 1;
            Press(ButtonAt(scene,
                           straightOn ? "Canvas/WinWindow/Card/ContinueButton" : "Canvas/WinWindow/Card/ExitButton"));
        } else if (outcome == LevelPlayer::Outcome::Caught) {
            row.result = AutoplayResult::Caught;
            if (row.attempts < options_.attemptsPerLevel) {
                Press(ButtonAt(scene, "Canvas/GameOverWindow/Card/RestartButton"));
                // The restart loads the same level, so its number alone would not show a new
                // attempt; without a player stepDay makes a fresh one and counts it.
                player_.reset();
            } else {
                // Given up: on to the next listed level. When this one was just on the way, next_
                // stays and levelToChoose ends the run once it finds the attempts spent.
                if (wantedHere) ++next_;
                Press(ButtonAt(scene, "Canvas/GameOverWindow/Card/ExitButton"));
            }
        } else {
            // No way out of a day but its two windows: the run ends here.
            row.result = AutoplayResult::TimedOut;
            stop_ = true;
        }
        return true;
    }

    Engine& engine_;
    // Held by reference, so the caller's options must outlive the run.
    const AutoplayOptions& options_;
    std::vector<AutoplayRow> rows_;
    size_t next_ = 0;  // index into options.levels of the level wanted now
    // Null in the menu and after a restart press.
    std::unique_ptr<LevelPlayer> player_;
    int playing_ = 0;
    int wait_ = 0;  // frames to wait before the next press
    bool stop_ = false;
    const std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
};

}  // namespace

std::vector<AutoplayRow> RunAutoplay(Engine& engine, const AutoplayOptions& options) {
    return AutoplayRun(engine, options).run();
}

void PrintAutoplayTable(const std::vector<AutoplayRow>& rows, std::ostream& out) {
    out << fmt::format("{:>5}  {:<10}  {:>9}  {:>8}  {:>9}  {:>8}  {:>5}  {:>5}\n", "level", "result", "game s",
                       "attempts", "sightings", "pursuits", "stuns", "hides");
    for (const auto& r : rows)
        out << fmt::format("{:>5}  {:<10}  {:>9.1f}  {:>8}  {:>9}  {:>8}  {:>5}  {:>5}\n", r.level,
                           AutoplayResultWord(r.result), r.gameSeconds, r.attempts, r.sightings, r.pursuits, r.stuns,
                           r.hides);
}

// Returns 2 for a list that cannot be read, before the engine is touched. The table goes to `out`,
// messages and timing to `err`.
int RunAutoplayCommand(Engine& engine, const std::string& levels, bool stand, std::ostream& out, std::ostream& err) {
    std::string why;
    auto list = ParseLevelList(levels, why);
    if (!list) {
        err << "hushhouse: --autoplay: " << why << '\n';
        return 2;
    }
    AutoplayOptions options;
    options.levels = *list;
    options.stand = stand;
    // Standing still, a catch is the wanted ending, so there is nothing to retry.
    if (stand) options.attemptsPerLevel = 1;
    const auto wallStart = std::chrono::steady_clock::now();
    const auto rows = RunAutoplay(engine, options);
    PrintAutoplayTable(rows, out);
    // Wall time goes apart from the table, which one seed always gives the same.
    err << fmt::format("autoplay: {:.1f} s of wall time\n",
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    const AutoplayResult goal = stand ? AutoplayResult::Caught : AutoplayResult::Won;
    // Looks at every row, so a level left unplayed, or an unlisted one given up on the way, makes
    // the result 1 as well.
    for (const auto& r : rows)
        if (r.result != goal) return 1;
    return 0;
}

}  // namespace hh
