#pragma once
// The play-through bot: plays the game from the splash screen the way a player does, through
// the interface's buttons and the move and look input, and reports one row a level.
//
// What it reads is what a player can see or know: the house (the navigation mesh), the level's
// task objects and the things lying about, which buttons and windows are shown, the enemy when a
// ray from the camera reaches it, and the chase music. It never moves an object itself.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

class Engine;

enum class AutoplayResult { Won, Caught, TimedOut, NotPlayed };
std::string_view AutoplayResultWord(AutoplayResult r);

struct AutoplayRow {
    int level = 0;
    AutoplayResult result = AutoplayResult::NotPlayed;
    double gameSeconds = 0.0;  // of every attempt together, from each load to its ending
    int attempts = 0;
    int sightings = 0;  // times the enemy came into view
    int pursuits = 0;   // times the chase music started
    int stuns = 0;      // times a thrown item left the enemy dizzy
    int hides = 0;      // times the bot hid under a bed
};

struct AutoplayOptions {
    std::vector<int> levels;        // in the order to play them
    bool stand = false;             // stand still in each level until the enemy comes (caught runs)
    double levelTimeLimit = 600.0;  // game seconds an attempt may last
    int attemptsPerLevel = 6;       // a caught attempt is retried with the restart button
    double wallLimitSeconds = 0.0;  // 0: none
    // Glances behind and aside, and keeps away from an enemy seen near before it pursues
    // (throwing or hiding first). Slower; better on some levels, worse on others for now.
    bool wary = false;
};

// "1-15", "3,7", "1-3,9": the level numbers in order; nothing and `why` on a fault.
std::optional<std::vector<int>> ParseLevelList(std::string_view text, std::string& why);

// Plays from the splash scene (loaded here) until every listed level has a row; returns them.
std::vector<AutoplayRow> RunAutoplay(Engine& engine, const AutoplayOptions& options);

// The table the command line prints.
void PrintAutoplayTable(const std::vector<AutoplayRow>& rows, std::ostream& out);

// `hushhouse --autoplay LEVELS`: 0 when every listed level was won (or, standing, every
// attempt ended caught), 1 otherwise.
int RunAutoplayCommand(Engine& engine, const std::string& levels, bool stand, std::ostream& out, std::ostream& err);

}  // namespace hh
