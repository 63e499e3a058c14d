#pragma once
// The game executable run as a player's shell would run it, for tests of the whole program.
#include <string>
#include <utility>

namespace hh::test {

// Runs the game with `args` (`env`, variables for the child, goes before it) and returns its exit
// status and what it printed on standard output; its log on standard error is dropped.
std::pair<int, std::string> RunGame(const std::string& args, const std::string& env = "");

}  // namespace hh::test
