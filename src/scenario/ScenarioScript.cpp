#include "scenario/ScenarioScript.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Compat.h"
#include "platform/core/Fields.h"

namespace hh {
namespace {

struct Token {
    std::string text;
    int column = 0;
    bool quoted = false;
};

class LineReader {
public:
    LineReader(int line, ScriptError& error) : line_(line), error_(error) {}

    bool fail(int column, std::string message) {
        error_ = {line_, column, std::move(message)};
        return false;
    }

    // Splits a line into words and quoted texts; '#' outside quotes ends the line.
    bool tokenize(const std::string& s, std::vector<Token>& out) {
        size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            if (c == '#') break;
            Token t;
            t.column = static_cast<int>(i) + 1;
            if (c == '"') {
                t.quoted = true;
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    char d = s[i++];
                    if (d == '"') {
                        closed = true;
                        break;
                    }
                    if (d == '\\' && i < s.size()) {
                        char e = s[i++];
                        d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    }
                    t.text.push_back(d);
                }
                if (!closed) return fail(t.column, "the quoted text is not closed");
            } else {
                while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '#') t.text.push_back(s[i++]);
            }
            out.push_back(std::move(t));
        }
        return true;
    }

    int line_;
    ScriptError& error_;
};

bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* begin = s.data();
    if (*begin == '+') ++begin;
    auto [ptr, ec] = FromChars(begin, s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

const std::map<std::string, ScriptCommand::Verb>& Verbs() {
    using V = ScriptCommand::Verb;
    static const std::map<std::string, V> verbs{
        {"scene", V::Scene},   {"frames", V::Frames}, {"seconds", V::Seconds}, {"until", V::Until},
        {"click", V::Click},   {"hold", V::Hold},     {"release", V::Release}, {"axis", V::Axis},
        {"swipe", V::Swipe},   {"key", V::Key},       {"slider", V::Slider},   {"toggle", V::Toggle},
        {"place", V::Place},   {"aim", V::Aim},       {"call", V::Call},       {"set", V::Set},
        {"expect", V::Expect}, {"print", V::Print}};
    return verbs;
}

// The component type of a "Component.member" word, and the member checked against its table.
bool CheckMember(LineReader& r, const Token& t, bool handler, std::string& component, std::string& member) {
    const auto dot = t.text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == t.text.size())
        return r.fail(t.column, "expected Component." + std::string(handler ? "Handler" : "field") + ", found \"" +
                                    t.text + "\"");
    component = t.text.substr(0, dot);
    member = t.text.substr(dot + 1);
    const ComponentType* type = ComponentRegistry::find(component);
    if (!type) return r.fail(t.column, "unknown component type \"" + component + "\"");
    if (handler) {
        if (!type->handler(member))
            return r.fail(t.column + static_cast<int>(dot) + 1,
                          component + " has no public handler named \"" + member + "\"");
        return true;
    }
    std::string bare = member;
    if (auto bracket = bare.find('['); bracket != std::string::npos) {
        if (bare.back() != ']') return r.fail(t.column, "an index is written [N]");
        bare = bare.substr(0, bracket);
    }
    if (!type->field(bare))
        return r.fail(t.column + static_cast<int>(dot) + 1, component + " has no field named \"" + bare + "\"");
    return true;
}

// Checks the Component.field part of a path such as "Canvas:UIController.pickButton".
bool CheckPath(LineReader& r, const Token& t) {
    const auto colon = t.text.rfind(':');
    if (colon == std::string::npos) return true;
    const std::string head = t.text.substr(0, colon);
    const std::string tail = t.text.substr(colon + 1);
    if (tail.empty()) return r.fail(t.column, "nothing after ':' in \"" + t.text + "\"");
    if (head == "tag") return true;
    if (head == "type") {
        if (!ComponentRegistry::find(tail))
            return r.fail(t.column + static_cast<int>(colon) + 1, "unknown component type \"" + tail + "\"");
        return true;
    }
    Token member{tail, t.column + static_cast<int>(colon) + 1, false};
    std::string component, field;
    if (!CheckMember(r, member, false, component, field)) return false;
    Token base{head, t.column, false};
    return CheckPath(r, base);
}

bool ParseExpr(LineReader& r, const std::vector<Token>& tokens, size_t& i, size_t end, ScriptExpr& e, bool needCompare) {
    using S = ScriptExpr::Subject;
    if (i >= end) return r.fail(tokens.empty() ? 1 : tokens.back().column, "an expression is missing");
    const Token& head = tokens[i++];
    static const std::map<std::string, S> subjects{
        {"scene", S::Scene},     {"active", S::Active},       {"interactable", S::Interactable},
        {"text", S::Text},       {"setting", S::Setting},     {"field", S::Field},
        {"timescale", S::TimeScale}, {"time", S::Time},       {"frame", S::Frame},
        {"position", S::Position},   {"distance", S::Distance}};
    auto it = subjects.find(head.text);
    if (it == subjects.end() || head.quoted)
        return r.fail(head.column, "unknown expression \"" + head.text +
                                       "\" (scene, active, interactable, text, setting, field, timescale, time, frame, position, distance)");
    e.subject = it->second;
    auto take = [&](const char* what) -> const Token* {
        if (i >= end) {
            r.fail(tokens[i - 1].column + static_cast<int>(tokens[i - 1].text.size()), std::string(what) + " is missing");
            return nullptr;
        }
        return &tokens[i++];
    };
    switch (e.subject) {
        case S::Distance: {
            const Token* a = take("an object path");
            if (!a || !CheckPath(r, *a)) return false;
            const Token* b = take("a second object path");
            if (!b || !CheckPath(r, *b)) return false;
            e.path = a->text;
            e.otherPath = b->text;
            break;
        }
        case S::Active:
        case S::Interactable:
        case S::Text:
        case S::Position:
        case S::Field: {
            const Token* p = take("an object path");
            if (!p || !CheckPath(r, *p)) return false;
            e.path = p->text;
            if (e.subject == S::Field) {
                const Token* m = take("Component.field");
                if (!m || !CheckMember(r, *m, false, e.component, e.field)) return false;
            }
            break;
        }
        case S::Setting: {
            const Token* k = take("a settings key");
            if (!k) return false;
            e.key = k->text;
            break;
        }
        default: break;
    }
    if (i < end && tokens[i].text != "within") {
        static const std::map<std::string, CompareOp> ops{{"==", CompareOp::Equal},     {"!=", CompareOp::NotEqual},
                                                          {"<", CompareOp::Less},       {"<=", CompareOp::LessEqual},
                                                          {">", CompareOp::Greater},    {">=", CompareOp::GreaterEqual}};
        const Token& opTok = tokens[i++];
        auto op = ops.find(opTok.text);
        if (op == ops.end() || opTok.quoted) return r.fail(opTok.column, "expected a comparison (== != < <= > >=), found \"" + opTok.text + "\"");
        e.op = op->second;
        const Token* v = take("a value to compare with");
        if (!v) return false;
        if (v->quoted) {
            e.rhs.kind = ScriptLiteral::Kind::Text;
            e.rhs.text = v->text;
        } else if (v->text == "true" || v->text == "false") {
            e.rhs.kind = ScriptLiteral::Kind::Bool;
            e.rhs.boolean = v->text == "true";
        } else if (ParseNumber(v->text, e.rhs.number)) {
            e.rhs.kind = ScriptLiteral::Kind::Number;
        } else {
            return r.fail(v->column, "expected a number, true, false or a quoted text, found \"" + v->text + "\"");
        }
        if (i < end && tokens[i].text == "~") {
            ++i;
            const Token* tol = take("a tolerance");
            if (!tol) return false;
            if (!ParseNumber(tol->text, e.tolerance) || e.tolerance < 0)
                return r.fail(tol->column, "the tolerance must be a number of at least 0");
        }
    } else if (needCompare) {
        return r.fail(head.column, "an expectation needs a comparison, such as == true");
    }
    return true;
}

bool ParseLine(LineReader& r, const std::vector<Token>& t, ScriptCommand& cmd) {
    using V = ScriptCommand::Verb;
    auto verb = Verbs().find(t[0].text);
    if (verb == Verbs().end() || t[0].quoted) return r.fail(t[0].column, "unknown command \"" + t[0].text + "\"");
    cmd.verb = verb->second;
    const size_t n = t.size();
    auto wantCount = [&](size_t min, size_t max, const char* usage) {
        if (n < min || n > max) return r.fail(n < min ? t.back().column : t[max].column, std::string("usage: ") + usage);
        return true;
    };
    auto number = [&](size_t k, double& out) {
        if (!ParseNumber(t[k].text, out)) return r.fail(t[k].column, "expected a number, found \"" + t[k].text + "\"");
        return true;
    };
    auto path = [&](size_t k) {
        if (!CheckPath(r, t[k])) return false;
        cmd.path = t[k].text;
        return true;
    };
    switch (cmd.verb) {
        case V::Scene:
            if (!wantCount(2, 2, "scene NAME")) return false;
            if (Engine::buildIndexOf(t[1].text) < 0) return r.fail(t[1].column, "no scene named \"" + t[1].text + "\"");
            cmd.name = t[1].text;
            return true;
        case V::Frames:
        case V::Seconds: {
            if (!wantCount(2, 2, cmd.verb == V::Frames ? "frames N" : "seconds S")) return false;
            double v = 0;
            if (!number(1, v)) return false;
            if (v < 0 || (cmd.verb == V::Frames && v != static_cast<long>(v)))
                return r.fail(t[1].column, cmd.verb == V::Frames ? "frames takes a whole number of at least 0"
                                                                 : "seconds takes a number of at least 0");
            cmd.numbers = {v};
            return true;
        }
        case V::Until: {
            size_t i = 1;
            if (!ParseExpr(r, t, i, n, cmd.expr, true)) return false;
            if (i + 2 != n || t[i].text != "within") return r.fail(i < n ? t[i].column : t.back().column, "usage: until EXPR within S");
            double s = 0;
            if (!number(i + 1, s) || s < 0) return s < 0 ? r.fail(t[i + 1].column, "within takes seconds of at least 0") : false;
            cmd.numbers = {s};
            return true;
        }
        case V::Click:
        case V::Hold:
        case V::Release:
        case V::Aim:
            if (!wantCount(2, 2, "click|hold|release|aim PATH")) return false;
            return path(1);
        case V::Axis:
        case V::Swipe: {
            if (!wantCount(3, 3, cmd.verb == V::Axis ? "axis NAME VALUE" : "swipe NAME VALUE")) return false;
            static const std::vector<std::string> axes{"Horizontal", "Vertical", "Horizontal1", "Vertical1"};
            const bool swipe = cmd.verb == V::Swipe;
            if (std::find(axes.begin() + (swipe ? 2 : 0), axes.end(), t[1].text) == axes.end())
                return r.fail(t[1].column, swipe ? "swipe axes are Horizontal1 and Vertical1"
                                                 : "axes are Horizontal, Vertical, Horizontal1 and Vertical1");
            cmd.name = t[1].text;
            double v = 0;
            if (!number(2, v)) return false;
            cmd.numbers = {v};
            return true;
        }
        case V::Key:
            if (!wantCount(3, 3, "key NAME down|up|tap")) return false;
            if (t[2].text != "down" && t[2].text != "up" && t[2].text != "tap")
                return r.fail(t[2].column, "a key goes down, up or tap");
            cmd.name = t[1].text;
            cmd.mode = t[2].text;
            return true;
        case V::Slider: {
            if (!wantCount(3, 3, "slider PATH VALUE") || !path(1)) return false;
            double v = 0;
            if (!number(2, v)) return false;
            cmd.numbers = {v};
            return true;
        }
        case V::Toggle:
            if (!wantCount(3, 3, "toggle PATH on|off") || !path(1)) return false;
            if (t[2].text != "on" && t[2].text != "off") return r.fail(t[2].column, "a toggle goes on or off");
            cmd.mode = t[2].text;
            return true;
        case V::Place: {
            if (!wantCount(5, 7, "place PATH X Y Z [YAW [PITCH]]") || !path(1)) return false;
            for (size_t k = 2; k < n; ++k) {
                double v = 0;
                if (!number(k, v)) return false;
                cmd.numbers.push_back(v);
            }
            return true;
        }
        case V::Call: {
            if (!wantCount(3, 4, "call PATH Component.Handler [INT]") || !path(1)) return false;
            std::string component, handler;
            if (!CheckMember(r, t[2], true, component, handler)) return false;
            cmd.name = t[2].text;
            if (n == 4) {
                double v = 0;
                if (!number(3, v) || v != static_cast<int>(v)) return r.fail(t[3].column, "the argument is a whole number");
                cmd.numbers = {v};
            }
            return true;
        }
        case V::Set: {
            if (!wantCount(4, 4, "set KEY int|float VALUE")) return false;
            if (t[2].text != "int" && t[2].text != "float") return r.fail(t[2].column, "a setting is int or float");
            cmd.name = t[1].text;
            cmd.mode = t[2].text;
            double v = 0;
            if (!number(3, v)) return false;
            if (cmd.mode == "int" && v != static_cast<long>(v)) return r.fail(t[3].column, "an int setting takes a whole number");
            cmd.numbers = {v};
            return true;
        }
        case V::Expect:
        case V::Print: {
            size_t i = 1;
            if (!ParseExpr(r, t, i, n, cmd.expr, cmd.verb == V::Expect)) return false;
            if (i != n) return r.fail(t[i].column, "unexpected \"" + t[i].text + "\" after the expression");
            return true;
        }
    }
    return true;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

const char* CompareOpText(CompareOp op) {
    switch (op) {
        case CompareOp::Equal: return "==";
        case CompareOp::NotEqual: return "!=";
        case CompareOp::Less: return "<";
        case CompareOp::LessEqual: return "<=";
        case CompareOp::Greater: return ">";
        case CompareOp::GreaterEqual: return ">=";
    }
    return "?";
}

std::optional<Script> ReadScript(const std::string& text, const std::string& file, ScriptError& error) {
    Script script;
    script.file = file;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        LineReader reader(number, error);
        std::vector<Token> tokens;
        if (!reader.tokenize(line, tokens)) return std::nullopt;
        if (tokens.empty()) continue;
        ScriptCommand cmd;
        cmd.line = number;
        cmd.source = Trim(line);
        if (!ParseLine(reader, tokens, cmd)) return std::nullopt;
        // The expression as written: everything after the verb (and before "within").
        if (cmd.verb == ScriptCommand::Verb::Expect || cmd.verb == ScriptCommand::Verb::Print ||
            cmd.verb == ScriptCommand::Verb::Until) {
            const size_t start = static_cast<size_t>(tokens.size() > 1 ? tokens[1].column - 1 : 0);
            std::string rest = line.substr(start);
            if (cmd.verb == ScriptCommand::Verb::Until) rest = rest.substr(0, rest.rfind(" within"));
            if (auto hash = rest.find(" #"); hash != std::string::npos) rest = rest.substr(0, hash);
            cmd.expr.source = Trim(rest);
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

std::optional<Script> ReadScriptFile(const std::string& path, ScriptError& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = {0, 0, "cannot open the script"};
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadScript(text.str(), path, error);
}

}  // namespace hh
