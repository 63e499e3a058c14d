/*
 * Feeds short texts to Json::Parse and checks both outcomes: a good text yields a document read by
 * chained indexing, a bad one yields nothing and an error that names a place or a cause.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Json.h"

namespace hh {
namespace {

TEST(Json, ValuesArraysAndObjectsAreReadAndAbsentMembersReadAsNull) {
    std::string error;
    auto doc = Json::Parse(R"({"a": [1, -2.5e1, true, null, "x\n\u00e9"], "b": {"c": "d"}})", error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ((*doc)["a"].size(), 5u);
    EXPECT_DOUBLE_EQ((*doc)["a"][1].number(), -25.0);
    EXPECT_TRUE((*doc)["a"][2].boolean());
    EXPECT_TRUE((*doc)["a"][3].isNull());
    EXPECT_EQ((*doc)["a"][4].string(), "x\n\xc3\xa9");
    EXPECT_EQ((*doc)["b"]["c"].string(), "d");
    // A lookup on a null has to give another null, because the chain goes on past the first absent
    // member by name and then by index.
    EXPECT_TRUE((*doc)["missing"]["deeper"][3].isNull());
}

TEST(Json, BrokenDocumentsAreRefusedWithLineAndColumn) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::pair<const char*, const char*> cases[] = {
        {"", "line 1 column 1"},     {"[1,\n 2,]", "line 2 column 4"}, {"{\"a\" 1}", "line 1 column 6"},
        {"\"open", "line 1 column"}, {"[1] 2", "line 1 column 5"},     {"tru", "line 1 column"},
        {"[01]", "line 1 column 3"}, {"\"\\ud800\"", "surrogate"},     {"\"\\udc00x\"", "surrogate"},
        {"[1e400]", "too large"},    {"[-1e400]", "too large"},        {deep.c_str(), "nested too deeply"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(Json::Parse(text, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << " -> " << error;
    }
}

}  // namespace
}  // namespace hh
