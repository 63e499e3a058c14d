#pragma once
// Runs a scenario script against the real game, frame by frame at the fixed frame time.
#include <iosfwd>
#include <optional>
#include <string>

#include "scenario/ScenarioScript.h"

namespace hh {

class Engine;
class GameObject;

class ScenarioRunner {
public:
    ScenarioRunner(Engine& engine, Script script, std::ostream& out);

    // Loads the splash scene unless the script starts with `scene NAME`, then runs every
    // command. 0 when every expectation held; 1 at the first that did not, with the file, line,
    // the expectation and what was found written to `out`.
    int run();

    // Resolves a path: a name, "parent/child", "tag:NAME", "type:Component", or
    // "BASE:Component.field[i]". Hidden objects are found too (active ones first).
    GameObject* resolve(const std::string& path, std::string& why) const;

private:
    struct Value {
        enum class Kind { Number, Bool, Text } kind = Kind::Text;
        double number = 0.0;
        bool boolean = false;
        std::string text;
        std::string describe() const;
    };

    bool execute(const ScriptCommand& cmd);
    std::optional<Value> evaluate(const ScriptExpr& e, std::string& why) const;
    std::optional<Value> evaluateField(const ScriptExpr& e, std::string& why) const;
    // Whether the expression holds; `found` says what the left side was.
    bool holds(const ScriptExpr& e, std::string& found, std::string& why) const;
    void runFrames(long count);
    bool fail(const ScriptCommand& cmd, const std::string& message);

    Engine& engine_;
    Script script_;
    std::ostream& out_;
};

// `hushhouse --script FILE`: reads and runs a script; the process exit code.
int RunScenarioFile(Engine& engine, const std::string& file, std::ostream& out);

}  // namespace hh
