// Showing Chinese text in the other script, and what a search then also looks for.
#include "text/ChineseScript.h"

#include <gtest/gtest.h>

namespace qbx {
namespace {

TEST(ChineseScriptTest, ConvertsBetweenTheScripts) {
    // Each case holds the script to show, the stored text and the text shown. Case 4 stays
    // unchanged, while in case 5 the same 发 becomes 髮 in 头发 and 發 in 发展. Stored leaves mixed
    // scripts as they are. Latin text and the empty string pass through unchanged.
    const struct {
        ChineseScript script;
        const char* text;
        const char* shown;
    } cases[] = {
        {ChineseScript::Traditional, "学习笔记", "學習筆記"},
        {ChineseScript::Simplified, "學習筆記", "学习笔记"},
        {ChineseScript::Traditional, "學習筆記", "學習筆記"},  // already traditional
        {ChineseScript::Simplified, "头发和发展", "头发和发展"},
        {ChineseScript::Traditional, "头发和发展", "頭髮和發展"},  // by phrase, not one character at a time
        {ChineseScript::Stored, "学习 學習", "学习 學習"},
        {ChineseScript::Traditional, "Notes 2024, ok", "Notes 2024, ok"},
        {ChineseScript::Traditional, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertScript(c.script, QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

TEST(ChineseScriptTest, SearchesInAConvertedViewAlsoLookForTheOtherScript) {
    // In either converted view, the typed character is also looked for in the other script,
    // whichever script it was typed in. The Stored view, and text without Chinese, give no second
    // needle.
    const struct {
        ChineseScript script;
        const char* typed;
        std::optional<const char*> also;
    } cases[] = {
        {ChineseScript::Simplified, "学", "學"},     {ChineseScript::Simplified, "學", "学"},
        {ChineseScript::Traditional, "学", "學"},    {ChineseScript::Traditional, "學", "学"},
        {ChineseScript::Stored, "学", std::nullopt}, {ChineseScript::Simplified, "abc", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto also = OtherScriptNeedle(c.script, QString::fromUtf8(c.typed));
        // ASSERT stops the case before *c.also or *also could be read when only one of them has a
        // value.
        ASSERT_EQ(also.has_value(), c.also.has_value()) << c.typed;
        if (also) EXPECT_EQ(*also, QString::fromUtf8(*c.also)) << c.typed;
    }
}

TEST(ChineseScriptTest, ScriptsByName) {
    // Only the exact lowercase names are accepted. Other capitalisation and locale codes give
    // nullopt.
    EXPECT_EQ(ChineseScriptNamed("stored"), ChineseScript::Stored);
    EXPECT_EQ(ChineseScriptNamed("simplified"), ChineseScript::Simplified);
    EXPECT_EQ(ChineseScriptNamed("traditional"), ChineseScript::Traditional);
    EXPECT_EQ(ChineseScriptNamed("Traditional"), std::nullopt);
    EXPECT_EQ(ChineseScriptNamed("zh-TW"), std::nullopt);
}

}  // namespace
}  // namespace qbx
