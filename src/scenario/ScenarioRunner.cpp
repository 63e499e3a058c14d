/*
 * Executes a parsed script against the engine, command after command, and stops at the first one
 * that fails. run picks the starting scene, then hands each command to execute, which advances
 * frames, resolves object paths, evaluates expressions or passes input verbs on to ScenarioInput.
 * Paths go through resolve and values through evaluate, and both report trouble by returning
 * nothing and filling a why text that fail prints with the script position. Script indices and
 * field reads share the helpers at the top, so paths and field expressions follow the same rules.
 */
#include "scenario/ScenarioRunner.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "platform/core/Engine.h"
#include "platform/core/FieldTable.h"
#include "platform/core/Log.h"
#include "scenario/ScenarioInput.h"

namespace hh {
namespace {

// Searches the active scene first, then the persistent one. A hidden match is only remembered, so
// an active object in the persistent scene still wins over a hidden one in the active scene. Null
// means that neither scene has a match.
GameObject* FirstMatch(Engine& engine, const std::function<bool(const GameObject&)>& match) {
    GameObject* hidden = nullptr;
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
        for (auto& o : scene->objects()) {
            if (!match(*o)) continue;
            if (o->activeInHierarchy()) return o.get();
            if (!hidden) hidden = o.get();
        }
    return hidden;
}

// Splits "name[i]" into the name and i (-1 without an index); false for an index that is not a
// whole number of at least 0 that fits an int.
bool SplitIndex(std::string& field, int& index) {
    // -1 doubles as the mark for "no index", which ReadField takes as a request for the whole
    // value.
    index = -1;
    const auto bracket = field.find('[');
    if (bracket == std::string::npos) return true;
    if (field.back() != ']') return false;
    // The count leaves out both brackets: for "items[12]" the bracket is at 5 and the size is 9,
    // so 9 - 5 - 2 = 2 characters, "12", are kept.
    const std::string digits = field.substr(bracket + 1, field.size() - bracket - 2);
    field = field.substr(0, bracket);
    // The digit test also turns away a minus sign, which from_chars would accept; a negative index
    // would otherwise pass for "no index".
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    // Digits alone can still be too large for an int, as in 99999999999; from_chars then reports
    // an error and the index is refused.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    return error == std::errc() && end == digits.data() + digits.size();
}

// The value of `fieldName` on `c`, or element `index` of it when the field is a list.
std::optional<FieldValue> ReadField(const Component& c, const std::string& fieldName, int index, std::string& why) {
    // Field lookup goes through the component's own field table, so a name is valid only if the
    // component's type lists it.
    const FieldInfo* f = c.fieldInfo(fieldName);
    if (!f) {
        why = c.type().name + " has no field " + fieldName;
        return std::nullopt;
    }
    FieldValue value = f->get(c);
    if (index < 0) return value;
    // Serves both list types. The cast to size_t is sound because a negative index has already
    // returned above, and an index equal to the size counts as out of range.
    auto element = [&](const auto& list) -> std::optional<FieldValue> {
        if (static_cast<std::size_t>(index) < list.size()) return FieldValue(list[static_cast<std::size_t>(index)]);
        why = fmt::format("{}[{}] is out of range ({} entries)", fieldName, index, list.size());
        return std::nullopt;
    };
    if (auto* objects = std::get_if<ObjectList>(&value)) return element(*objects);
    if (auto* assets = std::get_if<AssetList>(&value)) return element(*assets);
    why = fieldName + " is not a list";
    return std::nullopt;
}

// The object that a reference value names: a scene object, or the object a component sits on.
GameObject* ObjectOf(Object* o) {
    // A null pointer fails both casts and comes out as null, so callers need no separate test for
    // an empty reference.
    if (auto* go = dynamic_cast<GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
    return nullptr;
}

}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine, Script script, std::ostream& out)
    : engine_(engine), script_(std::move(script)), out_(out) {}

// Tries the forms in a fixed order: anything with a colon first, then slash paths, then plain
// names. An object whose own name contains ':' or '/' is therefore not reachable by plain name. On
// failure the result is null and why holds the reason.
GameObject* ScenarioRunner::resolve(const std::string& path, std::string& why) const {
    // Splitting at the last colon lets references chain: in "tag:Player:Hand.item" the head
    // "tag:Player" is resolved by the recursive call below, and "Hand.item" is then read from the
    // object found.
    const auto colon = path.rfind(':');
    if (colon != std::string::npos) {
        const std::string head = path.substr(0, colon);
        const std::string tail = path.substr(colon + 1);
        if (head == "tag") {
            if (auto* go = FirstMatch(engine_, [&](const GameObject& o) { return o.tag() == tail; })) return go;
            why = "no object tagged \"" + tail + "\"";
            return nullptr;
        }
        if (head == "type") {
            if (auto* go = FirstMatch(engine_, [&](const GameObject& o) { return o.getComponent(tail) != nullptr; }))
                return go;
            why = "no object carries a " + tail;
            return nullptr;
        }
        // The recursion has already filled why when it returns null, so the innermost reason is
        // the one reported.
        GameObject* base = resolve(head, why);
        if (!base) return nullptr;
        const auto dot = tail.find('.');
        const std::string componentName = tail.substr(0, dot);
        std::string fieldName = tail.substr(dot + 1);
        int index = -1;
        // Strips the index from fieldName in place; the messages further down that use fieldName
        // therefore show the bare name.
        if (!SplitIndex(fieldName, index)) {
            why = "bad index in \"" + tail + "\"";
            return nullptr;
        }
        Component* c = base->getComponent(componentName);
        if (!c) {
            why = base->name() + " has no " + componentName;
            return nullptr;
        }
        auto v = ReadField(*c, fieldName, index, why);
        if (!v) return nullptr;
        Object* target = nullptr;
        if (auto* r = std::get_if<ObjectRef>(&*v)) {
            // An empty reference gives a null target here and is reported as "holds nothing"
            // below, apart from the case of a field that is no reference at all.
            target = r->get();
        } else if (std::holds_alternative<ObjectList>(*v)) {
            why = componentName + "." + fieldName + " is a list: name one entry, " + fieldName + "[0]";
            return nullptr;
        } else {
            why = componentName + "." + tail.substr(dot + 1) + " does not hold an object";
            return nullptr;
        }
        if (GameObject* go = ObjectOf(target)) return go;
        why = componentName + "." + fieldName + " holds nothing";
        return nullptr;
    }
    if (path.find('/') != std::string::npos) {
        const auto slash = path.find('/');
        // The first part must name an object without a parent; the rest goes to findChild.
        // "Canvas/Panel/Play" looks for a root "Canvas" and then for "Panel/Play" beneath it.
        const std::string root = path.substr(0, slash);
        // When several roots share the name, the search moves on until one of them has the child.
        // Activity plays no part here: the first hit in scene order is returned, unlike the choice
        // FirstMatch makes.
        for (Scene* scene : {&engine_.activeScene(), &engine_.persistentScene()})
            for (auto& o : scene->objects())
                if (!o->transform().parent() && o->name() == root)
                    if (auto* found = o->findChild(path.substr(slash + 1))) return found;
        why = "no object at \"" + path + "\"";
        return nullptr;
    }
    if (auto* go = FirstMatch(engine_, [&](const GameObject& o) { return o.name() == path; })) return go;
    why = "no object named \"" + path + "\"";
    return nullptr;
}

// Texts get quotes so that a message tells the text "true" from the flag true. Numbers are
// shortened to six significant digits, so 1234567 shows as 1.23457e+06 while comparisons still use
// the full value.
std::string ScenarioRunner::Value::describe() const {
    switch (kind) {
        case Kind::Number: return fmt::format("{:g}", number);
        case Kind::Bool: return boolean ? "true" : "false";
        case Kind::Text: return "\"" + text + "\"";
    }
    return {};
}

// Reads the left side of an expression from the current state of the game, without advancing a
// frame. An empty result means that it could not be read and that why was filled.
std::optional<ScenarioRunner::Value> ScenarioRunner::evaluate(const ScriptExpr& e, std::string& why) const {
    using S = ScriptExpr::Subject;
    Value v;
    auto number = [&](double x) {
        v.kind = Value::Kind::Number;
        v.number = x;
        return v;
    };
    auto boolean = [&](bool b) {
        v.kind = Value::Kind::Bool;
        v.boolean = b;
        return v;
    };
    auto text = [&](std::string s) {
        v.kind = Value::Kind::Text;
        v.text = std::move(s);
        return v;
    };
    switch (e.subject) {
        case S::Scene: return text(engine_.activeScene().name());
        case S::TimeScale: return number(engine_.time().timeScale());
        case S::Time: return number(engine_.time().time());
        case S::Frame: return number(static_cast<double>(engine_.time().frameCount()));
        case S::Active: {
            // A missing object counts as inactive rather than as an error, so "active X == false"
            // also holds when X does not exist. The reason from resolve is dropped on purpose,
            // since a leftover why would change the message of a failed expectation.
            std::string ignored;
            GameObject* go = resolve(e.path, ignored);
            return boolean(go && go->activeInHierarchy());
        }
        case S::Interactable: {
            GameObject* go = resolve(e.path, why);
            if (!go) return std::nullopt;
            auto b = ScenarioInput::interactable(*go, why);
            if (!b) return std::nullopt;
            return boolean(*b);
        }
        case S::Text: {
            GameObject* go = resolve(e.path, why);
            if (!go) return std::nullopt;
            auto s = ScenarioInput::text(*go, why);
            if (!s) return std::nullopt;
            return text(*s);
        }
        case S::Position: {
            GameObject* go = resolve(e.path, why);
            if (!go) return std::nullopt;
            const Vector3 p = go->transform().position();
            // The position is a text with two decimals, so it compares with a quoted text such as
            // "(1.00, 0.00, -2.50)" and a tolerance has no effect on it. A tiny negative value
            // prints as -0.00, which differs from 0.00.
            return text(fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z));
        }
        case S::Distance: {
            GameObject* a = resolve(e.path, why);
            if (!a) return std::nullopt;
            GameObject* b = resolve(e.otherPath, why);
            if (!b) return std::nullopt;
            return number(glm::distance(a->transform().position(), b->transform().position()));
        }
        case S::Setting: {
            // An absent key reads as 0, as the game reads it.
            return number(ScenarioInput::setting(engine_, e.key).value_or(0.0));
        }
        case S::Field: return evaluateField(e, why);
    }
    return std::nullopt;
}

// A field as a number (numbers, flags, a list's length) or a text (an object by its name).
std::optional<ScenarioRunner::Value> ScenarioRunner::evaluateField(const ScriptExpr& e, std::string& why) const {
    GameObject* go = resolve(e.path, why);
    if (!go) return std::nullopt;
    Component* c = go->getComponent(e.component);
    if (!c) {
        why = go->name() + " has no " + e.component;
        return std::nullopt;
    }
    std::string fieldName = e.field;
    int index = -1;
    if (!SplitIndex(fieldName, index)) {
        why = "bad index in \"" + e.field + "\"";
        return std::nullopt;
    }
    auto read = ReadField(*c, fieldName, index, why);
    if (!read) return std::nullopt;
    const FieldValue& value = *read;
    Value v;
    // Number is the preset kind, so the int, float and object list branches fill in just the
    // number; the others must set their own kind.
    v.kind = Value::Kind::Number;
    if (auto* b = std::get_if<bool>(&value)) {
        v.kind = Value::Kind::Bool;
        v.boolean = *b;
    } else if (auto* i = std::get_if<int>(&value)) {
        v.number = *i;
    } else if (auto* f = std::get_if<float>(&value)) {
        // Widening keeps the float's rounding: 0.1f becomes about 0.1000000015, so equality with
        // 0.1 depends on the tolerance.
        v.number = *f;
    } else if (auto* list = std::get_if<ObjectList>(&value)) {
        // Without an index an object list reads as its length; with one, ReadField has already
        // picked the entry and the reference branch below gives its name.
        v.number = static_cast<double>(list->size());
    } else if (auto* ref = std::get_if<ObjectRef>(&value)) {
        // A reference reads as the name of the object it names (a component by its object's).
        const GameObject* object = ObjectOf(ref->get());
        v.kind = Value::Kind::Text;
        v.text = object ? object->name() : std::string("none");
    } else {
        v.kind = Value::Kind::Text;
        v.text = FormatFieldValue(value);
    }
    return v;
}

// False has two meanings, told apart by why: when it is empty the comparison was made and did not
// hold, otherwise the value could not be read or compared. Callers must pass in an empty why for
// this to work.
bool ScenarioRunner::holds(const ScriptExpr& e, std::string& found, std::string& why) const {
    auto v = evaluate(e, why);
    if (!v) return false;
    found = v->describe();
    if (!e.op) return true;
    const auto& rhs = e.rhs;
    int order = 0;  // <0 less, 0 equal, >0 greater
    bool comparable = true;
    if (v->kind == Value::Kind::Number && rhs.kind == ScriptLiteral::Kind::Number) {
        const double d = v->number - rhs.number;
        // Numbers within the tolerance count as equal for every operator. With 5 ~ 0.1, a value of
        // 4.95 gives order 0, so "<" does not hold while "<=" does.
        order = std::abs(d) <= e.tolerance ? 0 : (d < 0 ? -1 : 1);
    } else if (v->kind == Value::Kind::Bool && rhs.kind == ScriptLiteral::Kind::Bool) {
        order = v->boolean == rhs.boolean ? 0 : (v->boolean ? 1 : -1);
    } else if (v->kind == Value::Kind::Text && rhs.kind == ScriptLiteral::Kind::Text) {
        order = v->text.compare(rhs.text);
        order = order < 0 ? -1 : order > 0 ? 1 : 0;
    } else {
        comparable = false;
    }
    // Differing kinds fail whatever the operator is, so a number checked with != against a quoted
    // text does not hold either.
    if (!comparable) {
        why = "found " + found + ", which cannot be compared with the value given";
        return false;
    }
    switch (*e.op) {
        case CompareOp::Equal: return order == 0;
        case CompareOp::NotEqual: return order != 0;
        case CompareOp::Less: return order < 0;
        case CompareOp::LessEqual: return order <= 0;
        case CompareOp::Greater: return order > 0;
        case CompareOp::GreaterEqual: return order >= 0;
    }
    return false;
}

// Ends early once the engine has been asked to quit; a count of 0 or less runs nothing.
void ScenarioRunner::runFrames(long count) {
    for (long i = 0; i < count && !engine_.quitRequested(); ++i) engine_.runFrame();
}

// Returns false so that execute can report and fail in a single return statement.
bool ScenarioRunner::fail(const ScriptCommand& cmd, const std::string& message) {
    out_ << script_.file << ":" << cmd.line << ": " << cmd.source << "\n  " << message << "\n";
    return false;
}

bool ScenarioRunner::execute(const ScriptCommand& cmd) {
    using V = ScriptCommand::Verb;
    const double frameTime = engine_.options().fixedFrameTime;
    // Rounds up to whole frames: at a frame time of 0.02, 0.05 s is 2.5 and becomes 3 frames. The
    // small subtraction absorbs division noise, so a quotient of 3.0000000000000004 stays at 3
    // instead of costing a fourth frame.
    auto framesFor = [&](double seconds) { return static_cast<long>(std::ceil(seconds / frameTime - 1e-9)); };
    std::string why;
    switch (cmd.verb) {
        case V::Scene:
            if (!engine_.loadScene(cmd.name)) return fail(cmd, "no scene named \"" + cmd.name + "\"");
            runFrames(1);
            return true;
        case V::Frames: runFrames(static_cast<long>(cmd.numbers[0])); return true;
        case V::Seconds: runFrames(framesFor(cmd.numbers[0])); return true;
        case V::Until: {
            const long limit = framesFor(cmd.numbers[0]);
            std::string found;
            // The condition is tested before the first frame and again after each one, so "within
            // 0" still gets one test. An object that does not exist yet is no error here; the test
            // is simply repeated.
            for (long i = 0;; ++i) {
                // holds does not clear why itself; a reason left from an earlier frame would hide
                // the value found in the last one.
                why.clear();
                if (holds(cmd.expr, found, why)) return true;
                if (i >= limit || engine_.quitRequested()) break;
                engine_.runFrame();
            }
            return fail(cmd, fmt::format("did not hold within {:g} s: {}", cmd.numbers[0],
                                         why.empty() ? "found " + found : why));
        }
        case V::Expect: {
            std::string found;
            if (holds(cmd.expr, found, why)) return true;
            return fail(cmd, why.empty() ? "found " + found : why);
        }
        case V::Print: {
            auto v = evaluate(cmd.expr, why);
            // Printing does not fail the script: a value that cannot be read is shown as its
            // reason in parentheses and the run goes on.
            out_ << script_.file << ":" << cmd.line << ": " << cmd.expr.source << " = "
                 << (v ? v->describe() : "(" + why + ")") << "\n";
            return true;
        }
        case V::Call: {
            GameObject* go = resolve(cmd.path, why);
            if (!go) return fail(cmd, why);
            const auto dot = cmd.name.find('.');
            Component* c = go->getComponent(cmd.name.substr(0, dot));
            if (!c) return fail(cmd, go->name() + " has no " + cmd.name.substr(0, dot));
            // The parser has checked that the type has this handler; a call without an argument
            // passes 0.
            c->callHandler(cmd.name.substr(dot + 1), cmd.numbers.empty() ? 0 : static_cast<int>(cmd.numbers[0]));
            return true;
        }
        case V::Place: {
            GameObject* go = resolve(cmd.path, why);
            if (!go) return fail(cmd, why);
            const auto& n = cmd.numbers;
            go->transform().setPosition({n[0], n[1], n[2]});
            // The parser guarantees at least three numbers; their count tells whether yaw and
            // pitch were given. The components are told of the move last, when position, rotation
            // and pitch are all in place.
            if (n.size() >= 4) go->transform().setRotation(YawRotation(static_cast<float>(n[3])));
            if (n.size() >= 5) ScenarioInput::setViewPitch(*go, static_cast<float>(n[4]));
            ScenarioInput::teleported(*go);
            return true;
        }
        case V::Aim: {
            GameObject* target = resolve(cmd.path, why);
            if (!target) return fail(cmd, why);
            if (!ScenarioInput::aimAt(engine_, *target, why)) return fail(cmd, why);
            return true;
        }
        // A verb without a case above lands here, so a new verb must be handled either in this
        // switch or in ScenarioInput::perform.
        default:
            if (!ScenarioInput::perform(engine_, *this, cmd, why)) return fail(cmd, why);
            return true;
    }
}

int ScenarioRunner::run() {
    const bool startsWithScene =
        !script_.commands.empty() && script_.commands.front().verb == ScriptCommand::Verb::Scene;
    // A leading scene command is consumed here and skipped by the loop, so that scene is not
    // loaded twice. Without one, the first scene of the build list is used, also for a script with
    // no commands.
    engine_.loadSceneNow(startsWithScene ? script_.commands.front().name : Engine::buildList().front());
    for (size_t i = startsWithScene ? 1 : 0; i < script_.commands.size(); ++i)
        if (!execute(script_.commands[i])) return 1;
    return 0;
}

// The whole script is parsed before the engine is touched, so a mistake on the last line is
// reported before any command runs. A column of 0 means that no column is known and is left out of
// the message.
int RunScenarioFile(Engine& engine, const std::string& file, std::ostream& out) {
    ScriptError error;
    auto script = ReadScriptFile(file, error);
    if (!script) {
        out << file << ":" << error.line;
        if (error.column > 0) out << ":" << error.column;
        out << ": " << error.message << "\n";
        return 1;
    }
    return ScenarioRunner(engine, std::move(*script), out).run();
}

}  // namespace hh
