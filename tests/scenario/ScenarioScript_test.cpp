/*
 * Checks the step that turns script text into commands, without any engine running. One long
 * script shows what each command is read into, a table of faulty ones shows the line, column and
 * message of each refusal, and a last test covers blank lines and comments. The reader looks up
 * components, fields and handlers while it reads, so the Gauge component is registered here to
 * give the scripts real names to refer to.
 */
#include <gtest/gtest.h>

#include "platform/core/FieldTable.h"
#include "scenario/ScenarioScript.h"

namespace hh::test {

class Gauge : public Component {
    HH_COMPONENT(Gauge)
public:
    float level = 0.0f;
    std::vector<Ref<GameObject>> buttons;
    void Fill() {}
};
// Only what is listed here can be named in a script. Gauge.depth and Gauge.Drain in the fault
// table are refused because they have no entry.
HH_REGISTER_COMPONENT(Gauge, [](auto& t) {
    t.field("level", &Gauge::level);
    t.field("buttons", &Gauge::buttons);
    t.handler("Fill", &Gauge::Fill);
})

TEST(ScenarioScriptTest, AWholeScriptReadsIntoCommands) {
    const std::string text = R"(# the road to level one
scene MainMenu
frames 3
seconds 1.5   # wait a little
click Canvas:Gauge.buttons[1]
until scene == "Loading" within 10
expect field type:Gauge Gauge.level >= 0.5 ~ 0.01
expect active "Start Window" == false
call Player Gauge.Fill
set Sensitivity float 4.9
key Escape tap
axis Vertical 1
place Player 1 0 -2 90 10
print time
)";
    ScriptError error;
    auto script = ReadScript(text, "road.hhs", error);
    ASSERT_TRUE(script) << error.line << ":" << error.column << " " << error.message;
    using V = ScriptCommand::Verb;
    const std::vector<V> verbs{V::Scene, V::Frames, V::Seconds, V::Click, V::Until, V::Expect, V::Expect,
                               V::Call,  V::Set,    V::Key,     V::Axis,  V::Place, V::Print};
    // The sizes must agree before the loop below, which indexes the commands by the length of the
    // expected list.
    ASSERT_EQ(script->commands.size(), verbs.size());
    for (size_t i = 0; i < verbs.size(); ++i) EXPECT_EQ(script->commands[i].verb, verbs[i]) << "command " << i;
    const auto& until = script->commands[4];
    EXPECT_EQ(until.line, 6);
    EXPECT_EQ(until.expr.rhs.text, "Loading");
    // The limit after "within" goes into the command's numbers, and the source of the expression
    // ends before that word.
    EXPECT_DOUBLE_EQ(until.numbers[0], 10.0);
    EXPECT_EQ(until.expr.source, "scene == \"Loading\"");
    const auto& gauge = script->commands[5].expr;
    EXPECT_EQ(gauge.subject, ScriptExpr::Subject::Field);
    EXPECT_EQ(gauge.path, "type:Gauge");
    EXPECT_EQ(gauge.component, "Gauge");
    EXPECT_EQ(gauge.field, "level");
    EXPECT_EQ(*gauge.op, CompareOp::GreaterEqual);
    EXPECT_DOUBLE_EQ(gauge.tolerance, 0.01);
    EXPECT_EQ(script->commands[6].expr.path, "Start Window") << "quoted paths may hold spaces";
    // The numbers are kept in the order they were written, negative ones included.
    EXPECT_EQ(script->commands[11].numbers, (std::vector<double>{1, 0, -2, 90, 10}));
}

TEST(ScenarioScriptTest, FaultsAreReportedWithLineAndColumnBeforeAnythingRuns) {
    // Lines and columns both count from 1. In "scene Attic" the name follows six characters, so
    // its column is 7.
    struct Case {
        const char* text;
        int line, column;
        const char* says;
    };
    // The column points at the part that is wrong, not at the start of the word. In "expect field
    // Player Gauge.depth == 1" an unknown component would be reported at 21, the unknown field is
    // at 27, and a bad index after Gauge.buttons is at 34, where its bracket opens. A command that
    // ends too early is reported at its last word, as with place at 16. The index 99999999999 is
    // refused here because it does not fit a 32-bit int.
    const Case cases[] = {
        {"frames 2\njump 3", 2, 1, "unknown command \"jump\""},
        {"scene Attic", 1, 7, "no scene named \"Attic\""},
        {"frames two", 1, 8, "expected a number"},
        {"frames 1.5", 1, 8, "whole number"},
        {"expect scene", 1, 8, "needs a comparison"},
        {"expect field Player Nothing.level == 1", 1, 21, "unknown component type \"Nothing\""},
        {"expect field Player Gauge.depth == 1", 1, 27, "no field named \"depth\""},
        {"call Player Gauge.Drain", 1, 19, "no public handler named \"Drain\""},
        {"click Canvas:Gauge.knobs[0]", 1, 20, "no field named \"knobs\""},
        {"expect field Player Gauge.buttons[x] == 1", 1, 34, "an index is written [N]"},
        {"expect field Player Gauge.buttons[] == 1", 1, 34, "an index is written [N]"},
        {"expect field Player Gauge.buttons[99999999999] == 1", 1, 34, "an index is written [N]"},
        {"click type:Nope", 1, 12, "unknown component type \"Nope\""},
        {"print text \"open", 1, 12, "not closed"},
        {"expect timescale = 0", 1, 18, "expected a comparison"},
        {"expect time > soon", 1, 15, "expected a number, true, false or a quoted text"},
        {"until scene == \"1\"", 1, 16, "usage: until EXPR within S"},
        {"axis Sideways 1", 1, 6, "axes are"},
        {"swipe Horizontal 1", 1, 7, "swipe axes"},
        {"key Escape press", 1, 12, "down, up or tap"},
        {"set Volume double 1", 1, 12, "int or float"},
        {"set Language int 1.5", 1, 18, "whole number"},
        {"place Player 1 2", 1, 16, "usage: place"},
        {"expect scene == \"a\" extra", 1, 21, "unexpected \"extra\""},
    };
    for (const auto& c : cases) {
        ScriptError error;
        EXPECT_FALSE(ReadScript(c.text, "bad.hhs", error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.column, c.column) << c.text << " -> " << error.message;
        EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << " -> " << error.message;
    }
}

TEST(ScenarioScriptTest, BlankLinesAndCommentsAreSkippedAndHashesInQuotesKept) {
    ScriptError error;
    auto script = ReadScript("\n   \n# only a comment\nexpect text Label == \"#1\" # real comment\n", "c.hhs", error);
    ASSERT_TRUE(script) << error.message;
    ASSERT_EQ(script->commands.size(), 1u);
    EXPECT_EQ(script->commands[0].line, 4);
    EXPECT_EQ(script->commands[0].expr.rhs.text, "#1");
}

}  // namespace hh::test
