#pragma once
// The scenario language: a small text language that drives the real game headless the way a
// player and a tester would. This is its reader; ScenarioRunner runs what it reads.
//
//   scene MainMenu
//   click Canvas:MainMenuScript.levelButtons[0]
//   until scene == "1" within 10
//   expect field tag:Player FirstPersonController.m_Stamina == 100
#include <optional>
#include <string>
#include <vector>

namespace hh {

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// A literal on the right of a comparison.
struct ScriptLiteral {
    enum class Kind { Number, Bool, Text } kind = Kind::Number;
    double number = 0.0;
    bool boolean = false;
    std::string text;
};

struct ScriptExpr {
    enum class Subject {
        Scene,
        Active,
        Interactable,
        Text,
        Setting,
        Field,
        TimeScale,
        Time,
        Frame,
        Position,
        Distance
    };
    Subject subject = Subject::Scene;
    std::string path;       // active, interactable, text, field, position, distance
    std::string otherPath;  // distance
    std::string component;  // field
    std::string field;      // field, with any "[i]" left on
    std::string key;        // setting
    std::optional<CompareOp> op;
    ScriptLiteral rhs;
    double tolerance = 1e-4;
    std::string source;  // the expression as written, for reports
};

struct ScriptCommand {
    enum class Verb {
        Scene,
        Frames,
        Seconds,
        Until,
        Click,
        Hold,
        Release,
        Axis,
        Swipe,
        Key,
        Slider,
        Toggle,
        Place,
        Aim,
        Call,
        Set,
        Expect,
        Print
    };
    Verb verb = Verb::Frames;
    int line = 0;
    std::string source;  // the line as written
    std::string name;    // scene, axis, key, setting key, component.handler
    std::string path;    // the object the command acts on
    std::string mode;    // key: down|up|tap; toggle: on|off; set: int|float
    std::vector<double> numbers;
    ScriptExpr expr;
};

struct ScriptError {
    int line = 0;
    int column = 0;
    std::string message;
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

// Reads a whole script; unknown commands, component types, fields and handlers are errors
// here, before anything runs. On failure `error` says where and what.
std::optional<Script> ReadScript(const std::string& text, const std::string& file, ScriptError& error);
std::optional<Script> ReadScriptFile(const std::string& path, ScriptError& error);

const char* CompareOpText(CompareOp op);

}  // namespace hh
