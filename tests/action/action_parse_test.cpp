// Action strings in text, URL and XML form, argument lookup, timesteps and loops.
#include "action/Action.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using jovTools::jovString;
using vornik::Action;

namespace {

std::unique_ptr<Action> parse(const char *text)
{
    return std::unique_ptr<Action>(Action::actionFromUrl(text));
}

struct TextCase {
    const char *text;
    const char *written; // null: no action
};

class ActionTextForm : public ::testing::TestWithParam<TextCase> {};

TEST_P(ActionTextForm, ParsesAndWritesBack)
{
    const TextCase &c = GetParam();
    auto action = parse(c.text);
    if (!c.written) {
        EXPECT_EQ(action, nullptr) << c.text;
        return;
    }
    ASSERT_NE(action, nullptr) << c.text;
    EXPECT_STREQ(action->toString().toCString(), c.written) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActionTextForm,
    ::testing::Values(
        TextCase{"model=m*action=jump", "action=jump*model=m"},
        TextCase{"action=jump*model=m", "action=jump*model=m"},
        TextCase{"action=go*ComboId=c1", "ComboId=c1*action=go"}, // upper case sorts first
        TextCase{"  action =  jump  * x = 1 ", "action=jump*x=1"},
        TextCase{"action=a=b", "action=a=b"},
        TextCase{"action=jump*", "=*action=jump"},
        TextCase{"jump", nullptr},
        TextCase{"a=1?action=jump", nullptr},             // "=" before "?": nothing dropped
        TextCase{"vornik?action=jump*x=2", "action=jump*x=2"}, // prefix up to "?" dropped
        TextCase{"action=say*quotestring=##*text=##a*b##*x=1", "=*action=say*text=a*b*x=1"}));

TEST(ActionUrlForm, ReplacementDecodesPercentCodesAndAmpersands)
{
    auto action = parse("vornik?action=jump&x=a%20b*replacechars=true");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getArgumentValue("action", false), jovString("jump"));
    EXPECT_EQ(action->getArgumentValue("x", false), jovString("a b"));
    EXPECT_EQ(action->getArgumentValue("replacechars", false), jovString("true"));

    // without replacement the ampersand is no separator
    auto raw = parse("vornik?action=jump&x=a%20b");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->getArgumentValue("action", false), jovString("jump&x=a%20b"));
    EXPECT_EQ(raw->getArguments().size(), 1u);
}

TEST(ActionUrlForm, DecodingOrderOfPercentCodes)
{
    // "%25" leaves "%26", which a later step turns into "&": a character of
    // the value, never a separator
    auto separator = parse("action=a*x=1%2526y=2*replacechars=true");
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->getArgumentValue("x", false), jovString("1&y=2"));
    EXPECT_FALSE(separator->hasArgument("y"));

    auto blank = parse("action=a*x=1%2520*replacechars=true");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getArgumentValue("x", false), jovString("1%20"));

    auto lower = parse("action=a*x=%2a+%zz__QM__*replacechars=true");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->getArgumentValue("x", false), jovString("%2a %zz?"));
}

TEST(ActionTextForm, QuotesProtectSeparators)
{
    auto action = parse("action=say*usequotes=t*text=\"a*b\"*x=1");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getArgumentValue("text", false), jovString("a*b"));
    EXPECT_EQ(action->getArgumentValue("usequotes", false), jovString("t"));
    EXPECT_EQ(action->getArgumentValue("x", false), jovString("1"));
}

TEST(ActionArguments, EscapeWordsDecodeOnReadOnly)
{
    auto action = parse("action=calc*expr=5ASTERISK_CHAR3*t=aTAB_CHARbNEWLINE_CHARcAMP_CHARdQUESTION_CHARSTAR_CHAR");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getArgumentValue("expr", false), jovString("5*3"));
    EXPECT_EQ(action->getArgumentValue("t", false), jovString("a\tb\nc&d?*"));
    EXPECT_EQ(action->toString(), jovString("action=calc*expr=5ASTERISK_CHAR3*t=aTAB_CHARbNEWLINE_CHARcAMP_CHARdQUESTION_CHARSTAR_CHAR"));
    EXPECT_EQ(action->getArgumentValue("missing", true), jovString());
}

TEST(ActionTimestep, RelativeAndAbsoluteSteps)
{
    Action parent;
    parent.setArgumentValue("action", "container");
    parent.setArgumentValue("timestep", "10");
    auto *child = new Action();
    child->setArgumentValue("action", "go");
    child->setArgumentValue("timestep", "+3");
    parent.addSubAction(child);
    EXPECT_EQ(child->getTimestep(), 13);

    Action lone;
    lone.setArgumentValue("timestep", "+3");
    EXPECT_EQ(lone.getTimestep(), 3);
    lone.setArgumentValue("timestep", "");
    EXPECT_EQ(lone.getTimestep(), -1);
    lone.setArgumentValue("timestep", "soon");
    EXPECT_EQ(lone.getTimestep(), 0);
    lone.setArgumentValue("timestep", "7.9");
    EXPECT_EQ(lone.getTimestep(), 7);
}

TEST(ActionTimestep, DataHolderTagsExpand)
{
    jovTools::jovDataHolder::setDataHolderValue("StartStep", "21", "");
    Action action;
    action.setArgumentValue("timestep", "$$_StartStep_$$");
    EXPECT_EQ(action.getTimestep(), 21);
}

TEST(ActionXmlForm, ContainerWithLoopsAndSubActions)
{
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromString(
        "<Group><Loops>3</Loops><Action>action=a*x=1</Action><Action>action=b</Action></Group>", false, true));
    ASSERT_NE(root, nullptr);
    Action container(root.get());
    EXPECT_EQ(container.getLoops(), 3);
    EXPECT_EQ(container.getArguments().size(), 0u);
    ASSERT_EQ(container.getSubActions().size(), 2u);
    EXPECT_EQ(container.getSubActions()[0]->getName(), jovString("a"));
    EXPECT_EQ(container.getSubActions()[0]->getSourceText(), jovString("action=a*x=1"));
    EXPECT_EQ(container.getSubActions()[1]->getParent(), &container);

    // a deep copy has its own sub-actions and no parent
    Action copy(&container);
    ASSERT_EQ(copy.getSubActions().size(), 2u);
    EXPECT_NE(copy.getSubActions()[0], container.getSubActions()[0]);
    EXPECT_EQ(copy.getSubActions()[0]->getParent(), &copy);
    EXPECT_EQ(copy.getLoops(), 3);
}

TEST(ActionXmlForm, LoopsDataHolder)
{
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromString(
        "<Group><LoopsDataholder>Repeats</LoopsDataholder><Action>action=a</Action></Group>", false, true));
    ASSERT_NE(root, nullptr);
    Action container(root.get());
    EXPECT_EQ(container.getLoopsField(), -1);
    EXPECT_EQ(container.getLoops(), -1); // no such holder: the field
    jovTools::jovDataHolder::setDataHolderValue("Repeats", "4", "");
    EXPECT_EQ(container.getLoops(), 4);
    jovTools::jovDataHolder::setDataHolderValue("Repeats", "many", "");
    EXPECT_EQ(container.getLoops(), -1);
    // counts beyond the range of int stay at its end rather than wrap around
    jovTools::jovDataHolder::setDataHolderValue("Repeats", "6000000000", "");
    EXPECT_EQ(container.getLoops(), std::numeric_limits<int>::max());
    std::unique_ptr<jovTools::jovXMLElement> huge(jovTools::jovXMLElement::createFromString(
        "<Group><Loops>-6000000000</Loops><Action>action=a</Action></Group>", false, true));
    EXPECT_EQ(Action(huge.get()).getLoops(), std::numeric_limits<int>::min());
}

} // namespace
