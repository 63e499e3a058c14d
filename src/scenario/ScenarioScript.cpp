/*
 * Turns script text into a list of commands, checking as much as can be known before the game
 * runs. Each line is cut into tokens, ParseLine looks up the verb and a small parser per verb
 * fills the command, while the expression parsers share one position that moves through the
 * tokens. Scene names, component types, fields and handlers are checked against the engine's
 * tables, whereas objects are looked up only at run time. The first mistake fills the caller's
 * ScriptError with line and column and ends the reading without a script.
 */
#include "scenario/ScenarioScript.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Compat.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"

namespace hh {
namespace {

// A word with its column counted from 1 in bytes. The quoted flag outlives the quotes themselves,
// because "true" in quotes is a text while a bare true is a flag.
struct Token {
    std::string text;
    int column = 0;
    bool quoted = false;
};

// Ties a line number to the caller's error record, which it refers to but does not own, so the
// record must outlive the reader.
class LineReader {
public:
    LineReader(int line, ScriptError& error) : line_(line), error_(error) {}

    // Overwrites whatever was recorded before, so the last call on a line decides the message.
    // Returning false lets parsers write "return r.fail(...)".
    bool fail(int column, std::string message) {
        error_ = {line_, column, std::move(message)};
        return false;
    }

    // Splits a line into words and quoted texts; '#' outside quotes ends the line.
    bool tokenize(const std::string& s, std::vector<Token>& out) {
        size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            // The carriage return counts as a blank because the script file is read in binary mode
            // and may keep one at the end of each line.
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            if (c == '#') break;
            Token t;
            t.column = static_cast<int>(i) + 1;
            // A quote opens a quoted text only at the start of a token; inside a bare word it is
            // an ordinary character. Quoting is how a name with blanks, such as "Play Button",
            // becomes one token.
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
                        // \n and \t become a newline and a tab; any other escaped character stands
                        // for itself, which is how a quote or a backslash gets into the text.
                        d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    }
                    t.text.push_back(d);
                }
                if (!closed) return fail(t.column, "the quoted text is not closed");
            } else {
                // A '#' ends a bare word even without a blank before it, so "door#1" reads as
                // "door" followed by a comment unless it is quoted.
                while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '#')
                    t.text.push_back(s[i++]);
            }
            out.push_back(std::move(t));
        }
        return true;
    }

    int line_;
    ScriptError& error_;
};

// Succeeds only when the entire word is a number: "1.5s" stops at the 's' and is refused. A
// leading '+' is stepped over first, since the standard from_chars grammar has none.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* begin = s.data();
    if (*begin == '+') ++begin;
    auto [ptr, ec] = FromChars(begin, s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// Built on the first call and shared afterwards. A new verb needs an entry here and a case in
// ParseLine; lookups are case-sensitive.
const std::map<std::string, ScriptCommand::Verb>& Verbs() {
    using V = ScriptCommand::Verb;
    static const std::map<std::string, V> verbs{{"scene", V::Scene},     {"frames", V::Frames}, {"seconds", V::Seconds},
                                                {"until", V::Until},     {"click", V::Click},   {"hold", V::Hold},
                                                {"release", V::Release}, {"axis", V::Axis},     {"swipe", V::Swipe},
                                                {"key", V::Key},         {"slider", V::Slider}, {"toggle", V::Toggle},
                                                {"place", V::Place},     {"aim", V::Aim},       {"call", V::Call},
                                                {"set", V::Set},         {"expect", V::Expect}, {"print", V::Print}};
    return verbs;
}

// The component type of a "Component.member" word, and the member checked against its table.
bool CheckMember(LineReader& r, const Token& t, bool handler, std::string& component, std::string& member) {
    const auto dot = t.text.find('.');
    // Refuses a word with no dot, with nothing before the first dot or with nothing after it, so
    // both parts are non-empty from here on.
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
    // The index is cut from a copy, so member keeps it for the runner to split again. Whether the
    // field is a list, and long enough, is found out only when it is read.
    std::string bare = member;
    if (auto bracket = bare.find('['); bracket != std::string::npos) {
        // For a word that ends in '[' the count wraps round to the largest size, yet substr starts
        // at the end and gives an empty text, which the test below refuses.
        const std::string digits = bare.substr(bracket + 1, bare.size() - bracket - 2);
        int index = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (bare.back() != ']' || digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            index < 0)
            return r.fail(t.column + static_cast<int>(dot + 1 + bracket),
                          "an index is written [N], N a whole number from 0");
        bare = bare.substr(0, bracket);
    }
    if (!type->field(bare))
        return r.fail(t.column + static_cast<int>(dot) + 1, component + " has no field named \"" + bare + "\"");
    return true;
}

// Checks the Component.field part of a path such as "Canvas:UIController.pickButton".
bool CheckPath(LineReader& r, const Token& t) {
    // Splits at the last colon and then checks what stands before it by recursion, the same order
    // in which ScenarioRunner::resolve takes a path apart. A plain name or a slash path ends the
    // recursion and is accepted unchecked.
    const auto colon = t.text.rfind(':');
    if (colon == std::string::npos) return true;
    const std::string head = t.text.substr(0, colon);
    const std::string tail = t.text.substr(colon + 1);
    if (tail.empty()) return r.fail(t.column, "nothing after ':' in \"" + t.text + "\"");
    // Any tag name passes here; a tag that no object carries shows up when the command runs.
    if (head == "tag") return true;
    if (head == "type") {
        if (!ComponentRegistry::find(tail))
            return r.fail(t.column + static_cast<int>(colon) + 1, "unknown component type \"" + tail + "\"");
        return true;
    }
    // The tail becomes a token with its own column, so errors point into the middle of the path:
    // with the path at column 7 and the colon at offset 6, the member starts at column 14.
    Token member{tail, t.column + static_cast<int>(colon) + 1, false};
    std::string component, field;
    if (!CheckMember(r, member, false, component, field)) return false;
    Token base{head, t.column, false};
    return CheckPath(r, base);
}

// The words of one expression, read left to right.
struct ExprWords {
    LineReader& r;
    const std::vector<Token>& tokens;
    // A reference to the caller's position: whatever is taken here is also consumed for the
    // caller, which goes on from the first unread token.
    size_t& i;
    size_t end;

    // Hands out the next token, or null after recording that it is missing. The error is placed
    // just behind the last token read, so at least one token must have been consumed before, which
    // the verb ensures.
    const Token* take(const char* what) {
        if (i >= end) {
            r.fail(tokens[i - 1].column + static_cast<int>(tokens[i - 1].text.size()),
                   std::string(what) + " is missing");
            return nullptr;
        }
        return &tokens[i++];
    }
    const Token* takePath(const char* what) {
        const Token* p = take(what);
        return p && CheckPath(r, *p) ? p : nullptr;
    }
};

bool ParseSubject(LineReader& r, const Token& head, ScriptExpr& e) {
    using S = ScriptExpr::Subject;
    static const std::map<std::string, S> subjects{
        {"scene", S::Scene},     {"active", S::Active},     {"interactable", S::Interactable}, {"text", S::Text},
        {"setting", S::Setting}, {"field", S::Field},       {"timescale", S::TimeScale},       {"time", S::Time},
        {"frame", S::Frame},     {"position", S::Position}, {"distance", S::Distance}};
    // A quoted word is no expression even when its text matches one, so the quoted flag is tested
    // along with the lookup.
    auto it = subjects.find(head.text);
    if (it == subjects.end() || head.quoted)
        return r.fail(
            head.column,
            "unknown expression \"" + head.text +
                "\" (scene, active, interactable, text, setting, field, timescale, time, frame, position, distance)");
    e.subject = it->second;
    return true;
}

// What the subject is of: one or two object paths, a component's field, a settings key.
bool ParseOperands(ExprWords& w, ScriptExpr& e) {
    using S = ScriptExpr::Subject;
    switch (e.subject) {
        case S::Distance: {
            const Token* a = w.takePath("an object path");
            // The second path is not read when the first one failed; otherwise a later error could
            // replace the one that matters.
            const Token* b = a ? w.takePath("a second object path") : nullptr;
            if (!b) return false;
            e.path = a->text;
            e.otherPath = b->text;
            return true;
        }
        case S::Active:
        case S::Interactable:
        case S::Text:
        case S::Position:
        case S::Field: {
            const Token* p = w.takePath("an object path");
            if (!p) return false;
            e.path = p->text;
            if (e.subject != S::Field) return true;
            const Token* m = w.take("Component.field");
            return m && CheckMember(w.r, *m, false, e.component, e.field);
        }
        case S::Setting: {
            const Token* k = w.take("a settings key");
            if (!k) return false;
            e.key = k->text;
            return true;
        }
        // The scene name, time scale, time and frame count take no operands, so no token is
        // consumed.
        default: return true;
    }
}

bool ParseLiteral(LineReader& r, const Token& v, ScriptLiteral& out) {
    // Quoted text is tested first, so that "true" and "3" in quotes stay texts. A bare word that
    // is neither a flag nor a number is an error, hence a scene name to compare with needs quotes.
    if (v.quoted) {
        out.kind = ScriptLiteral::Kind::Text;
        out.text = v.text;
    } else if (v.text == "true" || v.text == "false") {
        out.kind = ScriptLiteral::Kind::Bool;
        out.boolean = v.text == "true";
    } else if (ParseNumber(v.text, out.number)) {
        out.kind = ScriptLiteral::Kind::Number;
    } else {
        return r.fail(v.column, "expected a number, true, false or a quoted text, found \"" + v.text + "\"");
    }
    return true;
}

// "== value", optionally "~ tolerance".
bool ParseComparison(ExprWords& w, ScriptExpr& e) {
    static const std::map<std::string, CompareOp> ops{{"==", CompareOp::Equal},  {"!=", CompareOp::NotEqual},
                                                      {"<", CompareOp::Less},    {"<=", CompareOp::LessEqual},
                                                      {">", CompareOp::Greater}, {">=", CompareOp::GreaterEqual}};
    // Takes a token without a bounds check; ParseExpr calls this only when one is left.
    const Token& opTok = w.tokens[w.i++];
    auto op = ops.find(opTok.text);
    if (op == ops.end() || opTok.quoted)
        return w.r.fail(opTok.column, "expected a comparison (== != < <= > >=), found \"" + opTok.text + "\"");
    e.op = op->second;
    const Token* v = w.take("a value to compare with");
    if (!v || !ParseLiteral(w.r, *v, e.rhs)) return false;
    // The '~' must stand as a word of its own, because the tokenizer splits at blanks: "5 ~ 0.1"
    // works, while "5~0.1" is refused as a number. A tolerance is accepted after any kind of
    // value, but the runner applies it to numbers alone.
    if (w.i >= w.end || w.tokens[w.i].text != "~") return true;
    ++w.i;
    const Token* tol = w.take("a tolerance");
    if (!tol) return false;
    if (!ParseNumber(tol->text, e.tolerance) || e.tolerance < 0)
        return w.r.fail(tol->column, "the tolerance must be a number of at least 0");
    return true;
}

bool ParseExpr(LineReader& r, const std::vector<Token>& tokens, size_t& i, size_t end, ScriptExpr& e,
               bool needCompare) {
    // Reads one expression starting at i and leaves i on the first unread token. What follows is
    // for the caller to judge, so each caller must check the rest of the line itself.
    if (i >= end) return r.fail(tokens.empty() ? 1 : tokens.back().column, "an expression is missing");
    const Token& head = tokens[i++];
    if (!ParseSubject(r, head, e)) return false;
    ExprWords words{r, tokens, i, end};
    if (!ParseOperands(words, e)) return false;
    // The word "within" is not taken as a comparison, which leaves it for ParseUntil to read.
    if (i < end && tokens[i].text != "within") return ParseComparison(words, e);
    if (needCompare) return r.fail(head.column, "an expectation needs a comparison, such as == true");
    return true;
}

// One line's words and the command they make, with the checks every verb shares.
struct LineParse {
    LineReader& r;
    const std::vector<Token>& t;
    ScriptCommand& cmd;

    size_t size() const { return t.size(); }
    // The limits include the verb itself, so "scene NAME" is 2 and 2. With too few words the error
    // points at the last one, with too many at the first one over the limit.
    bool count(size_t min, size_t max, const char* usage) const {
        const size_t n = t.size();
        if (n < min || n > max)
            return r.fail(n < min ? t.back().column : t[max].column, std::string("usage: ") + usage);
        return true;
    }
    // This and path index the tokens directly; parsers must have called count first to know that
    // token k exists.
    bool number(size_t k, double& out) const {
        if (!ParseNumber(t[k].text, out)) return r.fail(t[k].column, "expected a number, found \"" + t[k].text + "\"");
        return true;
    }
    bool path(size_t k) const {
        if (!CheckPath(r, t[k])) return false;
        cmd.path = t[k].text;
        return true;
    }
};

using V = ScriptCommand::Verb;

bool ParseScene(const LineParse& p) {
    if (!p.count(2, 2, "scene NAME")) return false;
    // A negative index means that the build list has no such scene, so a misspelt name fails
    // before the game starts.
    if (Engine::buildIndexOf(p.t[1].text) < 0) return p.r.fail(p.t[1].column, "no scene named \"" + p.t[1].text + "\"");
    p.cmd.name = p.t[1].text;
    return true;
}

bool ParseWait(const LineParse& p) {
    const bool frames = p.cmd.verb == V::Frames;
    if (!p.count(2, 2, frames ? "frames N" : "seconds S")) return false;
    double v = 0;
    if (!p.number(1, v)) return false;
    // Casting to long drops the fraction, so 2.5 frames becomes 2, differs and is refused; seconds
    // may have a fraction.
    if (v < 0 || (frames && v != static_cast<long>(v)))
        return p.r.fail(p.t[1].column,
                        frames ? "frames takes a whole number of at least 0" : "seconds takes a number of at least 0");
    p.cmd.numbers = {v};
    return true;
}

bool ParseUntil(const LineParse& p) {
    const size_t n = p.size();
    size_t i = 1;
    if (!ParseExpr(p.r, p.t, i, n, p.cmd.expr, true)) return false;
    // Exactly two tokens must remain: "until active Door == true within 3" has 7 tokens, the
    // expression ends at index 5, and 5 + 2 = 7. The length test comes first, so t[i] exists when
    // it is compared.
    if (i + 2 != n || p.t[i].text != "within")
        return p.r.fail(i < n ? p.t[i].column : p.t.back().column, "usage: until EXPR within S");
    double s = 0;
    if (!p.number(i + 1, s)) return false;
    if (s < 0) return p.r.fail(p.t[i + 1].column, "within takes seconds of at least 0");
    p.cmd.numbers = {s};
    return true;
}

bool ParseAxis(const LineParse& p) {
    const bool swipe = p.cmd.verb == V::Swipe;
    if (!p.count(3, 3, swipe ? "swipe NAME VALUE" : "axis NAME VALUE")) return false;
    static const std::vector<std::string> axes{"Horizontal", "Vertical", "Horizontal1", "Vertical1"};
    // Swipe starts the search at the third entry, so the order of the table matters: the two axes
    // that can be swiped must stay last.
    if (std::find(axes.begin() + (swipe ? 2 : 0), axes.end(), p.t[1].text) == axes.end())
        return p.r.fail(p.t[1].column, swipe ? "swipe axes are Horizontal1 and Vertical1"
                                             : "axes are Horizontal, Vertical, Horizontal1 and Vertical1");
    p.cmd.name = p.t[1].text;
    double v = 0;
    if (!p.number(2, v)) return false;
    p.cmd.numbers = {v};
    return true;
}

bool ParseKey(const LineParse& p) {
    if (!p.count(3, 3, "key NAME down|up|tap")) return false;
    // Just the mode is checked; the key name is stored as written.
    const std::string& mode = p.t[2].text;
    if (mode != "down" && mode != "up" && mode != "tap") return p.r.fail(p.t[2].column, "a key goes down, up or tap");
    p.cmd.name = p.t[1].text;
    p.cmd.mode = mode;
    return true;
}

bool ParseSlider(const LineParse& p) {
    // count runs before path, which reads token 1. The value may be any number, as no range is
    // applied here.
    if (!p.count(3, 3, "slider PATH VALUE") || !p.path(1)) return false;
    double v = 0;
    if (!p.number(2, v)) return false;
    p.cmd.numbers = {v};
    return true;
}

bool ParseToggle(const LineParse& p) {
    if (!p.count(3, 3, "toggle PATH on|off") || !p.path(1)) return false;
    if (p.t[2].text != "on" && p.t[2].text != "off") return p.r.fail(p.t[2].column, "a toggle goes on or off");
    // The word itself is kept as the mode, not a flag.
    p.cmd.mode = p.t[2].text;
    return true;
}

bool ParsePlace(const LineParse& p) {
    if (!p.count(5, 7, "place PATH X Y Z [YAW [PITCH]]") || !p.path(1)) return false;
    for (size_t k = 2; k < p.size(); ++k) {
        double v = 0;
        if (!p.number(k, v)) return false;
        // Appended in the order X, Y, Z, yaw, pitch. The usage limits of 5 to 7 words yield 3 to 5
        // numbers, and the runner relies on there being at least three.
        p.cmd.numbers.push_back(v);
    }
    return true;
}

bool ParseCall(const LineParse& p) {
    if (!p.count(3, 4, "call PATH Component.Handler [INT]") || !p.path(1)) return false;
    std::string component, handler;
    if (!CheckMember(p.r, p.t[2], true, component, handler)) return false;
    // Stored as "Component.Handler" in one piece; the runner splits it again at the dot.
    p.cmd.name = p.t[2].text;
    if (p.size() == 4) {
        double v = 0;
        // A word that is no number and a number with a fraction end in the same message, because
        // the second fail replaces the one from number. With no argument the list stays empty and
        // the runner passes 0.
        if (!p.number(3, v) || v != static_cast<int>(v))
            return p.r.fail(p.t[3].column, "the argument is a whole number");
        p.cmd.numbers = {v};
    }
    return true;
}

bool ParseSet(const LineParse& p) {
    if (!p.count(4, 4, "set KEY int|float VALUE")) return false;
    if (p.t[2].text != "int" && p.t[2].text != "float") return p.r.fail(p.t[2].column, "a setting is int or float");
    p.cmd.name = p.t[1].text;
    p.cmd.mode = p.t[2].text;
    double v = 0;
    if (!p.number(3, v)) return false;
    // The type word decides the check: 2.5 is accepted for a float and refused for an int.
    if (p.cmd.mode == "int" && v != static_cast<long>(v))
        return p.r.fail(p.t[3].column, "an int setting takes a whole number");
    p.cmd.numbers = {v};
    return true;
}

bool ParseExpectOrPrint(const LineParse& p) {
    size_t i = 1;
    // An expectation must have a comparison, whereas print may do without one.
    if (!ParseExpr(p.r, p.t, i, p.size(), p.cmd.expr, p.cmd.verb == V::Expect)) return false;
    // Reading stops at the end of the expression, so any leftover word, "within" included, is
    // reported here.
    if (i != p.size()) return p.r.fail(p.t[i].column, "unexpected \"" + p.t[i].text + "\" after the expression");
    return true;
}

// Needs at least one token, since the verb is read without a check; ReadScript skips blank and
// comment lines before calling it.
bool ParseLine(LineReader& r, const std::vector<Token>& t, ScriptCommand& cmd) {
    auto verb = Verbs().find(t[0].text);
    if (verb == Verbs().end() || t[0].quoted) return r.fail(t[0].column, "unknown command \"" + t[0].text + "\"");
    cmd.verb = verb->second;
    const LineParse p{r, t, cmd};
    switch (cmd.verb) {
        case V::Scene: return ParseScene(p);
        case V::Frames:
        case V::Seconds: return ParseWait(p);
        case V::Until: return ParseUntil(p);
        case V::Click:
        case V::Hold:
        case V::Release:
        case V::Aim: return p.count(2, 2, "click|hold|release|aim PATH") && p.path(1);
        case V::Axis:
        case V::Swipe: return ParseAxis(p);
        case V::Key: return ParseKey(p);
        case V::Slider: return ParseSlider(p);
        case V::Toggle: return ParseToggle(p);
        case V::Place: return ParsePlace(p);
        case V::Call: return ParseCall(p);
        case V::Set: return ParseSet(p);
        case V::Expect:
        case V::Print: return ParseExpectOrPrint(p);
    }
    return true;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    // A text of nothing but blanks has no first character to start from and gives an empty result.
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
    // Reached only by a value outside the enumeration.
    return "?";
}

std::optional<Script> ReadScript(const std::string& text, const std::string& file, ScriptError& error) {
    Script script;
    script.file = file;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the numbers match what an editor shows.
        ++number;
        LineReader reader(number, error);
        std::vector<Token> tokens;
        // Leaving at the first error also drops the commands read so far; the caller gets either a
        // complete script or none.
        if (!reader.tokenize(line, tokens)) return std::nullopt;
        if (tokens.empty()) continue;
        ScriptCommand cmd;
        cmd.line = number;
        cmd.source = Trim(line);
        if (!ParseLine(reader, tokens, cmd)) return std::nullopt;
        // The expression as written: everything after the verb (and before "within").
        if (cmd.verb == ScriptCommand::Verb::Expect || cmd.verb == ScriptCommand::Verb::Print ||
            cmd.verb == ScriptCommand::Verb::Until) {
            // Columns count from 1 and string offsets from 0, hence the subtraction. The result is
            // display text, which print writes in front of the value; evaluation uses the parsed
            // fields instead.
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
        // Line and column 0 stand for "no position", as nothing was read.
        error = {0, 0, "cannot open the script"};
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The path becomes the script's file name, which the runner puts in front of its messages. An
    // empty file is no error and gives a script without commands.
    return ReadScript(text.str(), path, error);
}

}  // namespace hh
