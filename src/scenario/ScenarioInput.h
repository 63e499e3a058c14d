#pragma once
// What a scenario does through the game's own interface, input and store: the glue between
// the script runner and the widgets, the input service and the settings store.
#include <optional>
#include <string>

namespace hh {

class Engine;
class GameObject;
class ScenarioRunner;
struct ScriptCommand;

namespace ScenarioInput {

// A button's interactable flag; why says what is missing when there is no button.
std::optional<bool> interactable(const GameObject& object, std::string& why);
// A text label's shown text.
std::optional<std::string> text(const GameObject& object, std::string& why);
// A stored value whichever its type; empty when the key was never written.
std::optional<double> setting(Engine& engine, const std::string& key);

// Tilts the object's view camera (its first descendant tagged "MainCamera"), or the object
// itself when it has none.
void setViewPitch(GameObject& object, float pitchDegrees);
// Tells the object's components that it was moved from outside.
void teleported(GameObject& object);
// Turns the player's body and camera so that the screen centre points at the target.
bool aimAt(Engine& engine, GameObject& target, std::string& why);

// click, hold, release, axis, swipe, key, slider, toggle and set.
bool perform(Engine& engine, ScenarioRunner& runner, const ScriptCommand& cmd, std::string& why);

}  // namespace ScenarioInput
}  // namespace hh
