// The macro language of author texts: blocks, conditions, escape words.

#include "jovTools/calc/jovStringLogic.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/text/jovNumerics.h"
#include "CalcTestSupport.h"

#include <gtest/gtest.h>

using jovTools::jovDataHolder;
using jovTools::jovString;
using jovTools::jovStringLogic;

namespace {

struct Case
{
    const char *input;
    const char *output;
};

TEST(StringLogic, EvaluateBlocks)
{
    const Case cases[] = {
        {"", ""},
        {"BOOL[5_GT_3]", "true"},
        {"BOOL[5>=5]", "true"},
        {"BOOL[4==1:10]", "true"},
        {"BOOL[0==1:10]", "false"},
        {"BOOL[abc=ABC]", "false"}, // "=" compares bytes
        {"BOOL[abc~B]", "true"},    // "~" ignores case
        {"BOOL[TRUE]", "true"},
        {"BOOL[!false]", "true"},
        {"BOOL[1]", "false"},
        {"BOOL[true&&true]", "false"}, // the empty piece between the marks is false
        {"BOOL[NUM[1+1]=2]", "false"}, // the number comes back with eight figures
        {"BOOL[NUM[1+1]_GT_1.9]", "true"},
        {"NUM[abc]", "0.0000000"},
        {"NUMx[2.6]", "3"}, // a one-character tag rounds to a whole number
        {"a(b)c", "a(b)c"}, // parentheses outside blocks are text
        {"x BOOL[a=b", "a=b"}, // never closed: the innermost block's text
        {"aSPACE_STRb", "a b"},
        {"aSPACE_STR BOOL[true]", "aSPACE_STR true"}, // ends by closing: no final replacement
        {"x BOOL[\"x]\"~x] y", "x true y"}, // "]" inside quotes is text
        {"BOOL[x]~x]", "false"},
        {"\"a b\" c", "a b c"},     // a leading quote opens the text
        {"say QUOTE_STRhiQUOTE_STR", "say \"hi\""},
        {"It is BOOL[2<1]!", "It is false!"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jovString(c.output), jovStringLogic::evaluate(c.input)) << c.input;
}

TEST(StringLogic, NumberBlocksAreFormattedWithEightFigures)
{
    const struct
    {
        const char *input;
        const char *prefix;
        float value;
    } cases[] = {
        {"NUM[9]", "", 9.0f},
        {"NUM[(1+2)*3]", "", 9.0f}, // the group is computed and formatted first
        {"NUM[1/4]", "", 0.25f},
        {"NUM[2*(3+(1+1))]", "", 10.0f},
        {"Total: NUM[1+2]", "Total: ", 3.0f},
        {"NUM[1+2] apples", "", 3.0f}, // began with the block: the rest is dropped
        {"NUM[-2.5]", "", -2.5f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jovString(c.prefix) + jovSigFig(c.value, 8), jovStringLogic::evaluate(c.input))
            << c.input;
}

TEST(StringLogic, ConditionsCombineLeftToRightWithoutPrecedence)
{
    const struct
    {
        const char *text;
        bool value;
    } cases[] = {
        {"", false},
        {"1=1|1=2&1=2", false}, // (T or F) and F
        {"1=2&1=2|1=1", true},  // (F and F) or T
        {"1=1%1=1", true},      // "%" is and
        {"1=1&", false},        // the last character belongs to the last piece
        {"&", false},
        {"|true", true},
        {"false|true&true", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value, jovStringLogic::evaluateConditional(c.text)) << c.text;
    // Blocks evaluate the same way.
    EXPECT_EQ(jovString("false"), jovStringLogic::evaluate("BOOL[1=1|1=2&1=2]"));
}

TEST(StringLogic, SimpleConditions)
{
    const struct
    {
        const char *text;
        bool value;
    } cases[] = {
        {"3<5", true},        {"5<3", false},          {"3_LT_5", true},     {"3_GT_5", false},
        {"2<=2", true},       {"2>=3", false},         {"3!==3", false},     {"3!==4", true},
        {"3==3.0", true},     {"0.1==0.1", true},      {"5==1:10", true},    {"11==1:10", false},
        {"5!==1:10", false},  {"5>=1:10", true},       {"5<1:10", false},    {"abc==0", true},
        {"=false", true},     {"false=", true},        {"FALSE!=", false},   {"a!=b", true},
        {"abc!=abc", false},  {"abc!~B", false},       {"abc~", true},       {"!abc", true},
        {"!", true},          {"!true", false},        {"TrUe", true},       {"", false},
        {" 1 < 2 ", true},    {"a = a", true},
    };
    for (const auto &c : cases) {
        jovString text(c.text);
        EXPECT_EQ(c.value, jovStringLogic::evaluateSimpleConditional(text)) << c.text;
    }
    jovString rewritten(" a = \"b c\" ");
    jovStringLogic::evaluateSimpleConditional(rewritten);
    EXPECT_EQ(jovString("a=b c"), rewritten);
}

TEST(StringLogic, NotANumberComparesUnequalAndUnordered)
{
    for (const char *text : {"nan<1", "nan>1", "nan==nan", "nan<=1", "nan>=1", "nan==0:1"}) {
        jovString t(text);
        EXPECT_FALSE(jovStringLogic::evaluateSimpleConditional(t)) << text;
    }
    jovString t("nan!==1");
    EXPECT_TRUE(jovStringLogic::evaluateSimpleConditional(t));
}

TEST(StringLogic, QuotesProtectBlanksOfComparedDataTags)
{
    jovDataHolder::setDataHolderValue("logic_animal", "red fox", "");
    EXPECT_EQ(jovString("true"), jovStringLogic::evaluate("BOOL[$$_::logic_animal_$$=\"red fox\"]"));
    EXPECT_EQ(jovString("false"), jovStringLogic::evaluate("BOOL[$$_::logic_animal_$$=red fox]"));
    EXPECT_EQ(jovString("animal: red fox"), jovStringLogic::evaluate("animal: $$_::logic_animal_$$"));
}

TEST(StringLogic, EscapeWords)
{
    const Case cases[] = {
        {"a\\\\b", "a\\b"},    // an escaped backslash survives
        {"a\\\"b", "a\"b"},    // an escaped quote survives
        {"a\\b", "ab"},        // a single backslash vanishes
        {"\"ab\"", "ab"},      // quotes vanish
        {"xEMPTY_STRy", "xy"},
        {"xSPACE_STRy", "x y"},
        {"xQUOTE_STRy", "x\"y"},
        {"BACKSLASH_LITERAL_STR", "\\"},
    };
    for (const Case &c : cases) {
        jovString text(c.input);
        jovString &same = jovStringLogic::replaceMacrosAndEscapedChars(text);
        EXPECT_EQ(&text, &same);
        EXPECT_EQ(jovString(c.output), text) << c.input;
    }
}

TEST(StringLogic, MalformedTextsEndWithoutCrashing)
{
    // A lone quote, unbalanced blocks and operand-less arithmetic all give a
    // defined text, and a condition that cannot be read is false.
    EXPECT_EQ(jovString("\""), jovStringLogic::evaluate("\""));
    EXPECT_FALSE(jovStringLogic::evaluateConditional("\""));
    EXPECT_NE(jovString("true"), jovStringLogic::evaluate("BOOL[\"]"));
    EXPECT_EQ(jovString("false"), jovStringLogic::evaluate("BOOL[\"\"]"));
    EXPECT_EQ(jovString("0.0000000"), jovStringLogic::evaluate("NUM[\"()+()\"]"));
    EXPECT_EQ(jovString("0.0000000"), jovStringLogic::evaluate("NUM[]"));
    EXPECT_EQ(jovString(""), jovStringLogic::evaluate("BOOL["));
    EXPECT_EQ(jovString("]]"), jovStringLogic::evaluate("]]"));
    EXPECT_EQ(jovString("NUM"), jovStringLogic::evaluate("NUM"));
    EXPECT_EQ(jovString("b"), jovStringLogic::evaluate("NUM[(BOOL[b"));
    // Long nesting is handled without recursion on the text.
    jovString deep;
    for (int i = 0; i < 2000; ++i)
        deep += "NUM[";
    deep += "1";
    for (int i = 0; i < 2000; ++i)
        deep += "]";
    EXPECT_NEAR(1.0, jovStringLogic::evaluate(deep).ToDouble(), 1e-3);
}

TEST(StringLogic, DeeplyNestedGroupsAreMatchedInLinearTime)
{
    // Each closing parenthesis finds the enclosing block at once; matching
    // them by searching outwards would take hours at this depth.
    const int depth = 200000;
    QByteArray text("BOOL[");
    text += QByteArray(depth, '(');
    text += "true";
    text += QByteArray(depth, ')');
    text += "]";
    EXPECT_EQ(jovString("true"), jovStringLogic::evaluate(jovString(text)));
    text.replace("true", "a=b");
    EXPECT_EQ(jovString("false"), jovStringLogic::evaluate(jovString(text)));
}

TEST(StringLogic, InnermostMacroTag)
{
    std::vector<jovString> tags = {"", "NUM[", "(", "BOOL[", "("};
    EXPECT_EQ(jovString("BOOL["), jovStringLogic::getMoreRecentMacroTag(tags));
    tags = {"", "BOOL[", "NUMx[", "("};
    EXPECT_EQ(jovString("NUMx["), jovStringLogic::getMoreRecentMacroTag(tags));
    tags = {"", "("};
    EXPECT_EQ(jovString(""), jovStringLogic::getMoreRecentMacroTag(tags));
}

} // namespace
