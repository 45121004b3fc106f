// Action strings in text, URL and XML form, argument lookup, timesteps and loops.
#include "action/Action.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/text/jovActionWords.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>
#include <memory>

using jovTools::jovString;
using vornik::Action;

namespace {

// Takes ownership of the pointer that actionFromUrl hands back. A text that yields no action gives
// an empty pointer, so tests compare with nullptr, and do so before they dereference the result.
std::unique_ptr<Action> parse(const char *text)
{
    return std::unique_ptr<Action>(Action::actionFromUrl(text));
}

// Copies the characters into a std::string, so the result outlives the jovString it came from.
// Callers pass temporaries such as the return value of getRefusal(), whose own buffer would be
// gone after the statement.
std::string str(const jovString &text)
{
    return text.toCString();
}

// One text and the form toString gives after reading it. The written form need not read back the
// same: text=##a*b## is written as text=a*b, without the marks that kept its asterisk from
// splitting.
struct TextCase {
    const char *text;
    const char *written; // null: no action
};

class ActionTextForm : public ::testing::TestWithParam<TextCase> {};

TEST_P(ActionTextForm, ParsesAndWritesBack)
{
    const TextCase &c = GetParam();
    auto action = parse(c.text);
    // A null written form expects no action at all, so the test must leave here: the checks below
    // dereference the action and pass written to a C string comparison.
    if (!c.written) {
        EXPECT_EQ(action, nullptr) << c.text;
        return;
    }
    ASSERT_NE(action, nullptr) << c.text;
    EXPECT_STREQ(action->toString().toCString(), c.written) << c.text;
}

// The expected texts show the rules of reading. Arguments come back sorted by key, blanks around
// keys and values are trimmed, and the first "=" of a piece splits it, so action=a=b gives the
// value "a=b". A piece without "=" lands under an empty key with an empty value: "action=jump*"
// ends in an empty piece, written as the leading "=". A text that has no action argument, such as
// "jump", gives no action.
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

// With replacechars=true both "&" and "*" separate arguments, %20 becomes a blank, and the text up
// to "?" is dropped. The switch itself stays readable as an argument.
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
    // One argument is left because the whole rest of the text, "&x=a%20b" included, became the
    // value of action, with its percent code untouched.
    EXPECT_EQ(raw->getArguments().size(), 1u);
}

TEST(ActionUrlForm, DecodingOrderOfPercentCodes)
{
    // "%25" leaves "%26", which a later step turns into "&": a character of
    // the value, never a separator
    auto separator = parse("action=a*x=1%2526y=2*replacechars=true");
    ASSERT_NE(separator, nullptr);
    // Traced: 1%2526y=2 becomes 1%26y=2 and then 1&y=2. The text has been split by then, so no
    // argument y arises from it.
    EXPECT_EQ(separator->getArgumentValue("x", false), jovString("1&y=2"));
    EXPECT_FALSE(separator->hasArgument("y"));

    auto blank = parse("action=a*x=1%2520*replacechars=true");
    ASSERT_NE(blank, nullptr);
    // The blank differs from the ampersand: %2520 becomes %20 and stays that way, because no blank
    // step follows the one that decodes %25. Changing the order of the steps would change this
    // value or the one above.
    EXPECT_EQ(blank->getArgumentValue("x", false), jovString("1%20"));

    auto lower = parse("action=a*x=%2a+%zz__QM__*replacechars=true");
    ASSERT_NE(lower, nullptr);
    // Percent codes match by exact spelling: the lower case %2a stays as written, as does %zz,
    // which is no code. The plus sign becomes a blank and __QM__ a question mark.
    EXPECT_EQ(lower->getArgumentValue("x", false), jovString("%2a %zz?"));
}

// usequotes=t makes the double quote a mark: the asterisk inside "a*b" no longer splits, and the
// marks themselves are removed from the value. The argument x after it shows that splitting
// resumes once the quote has closed.
TEST(ActionTextForm, QuotesProtectSeparators)
{
    auto action = parse("action=say*usequotes=t*text=\"a*b\"*x=1");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getArgumentValue("text", false), jovString("a*b"));
    EXPECT_EQ(action->getArgumentValue("usequotes", false), jovString("t"));
    EXPECT_EQ(action->getArgumentValue("x", false), jovString("1"));
}

// The action stores the escape words as written and decodes them when a value is read. toString
// must keep the words, since a plain asterisk in its output would split expr into two pieces when
// the text is read again. A missing argument reads as an empty string.
TEST(ActionArguments, EscapeWordsDecodeOnReadOnly)
{
    auto action = parse("action=calc*expr=5ASTERISK_CHAR3*t=aTAB_CHARbNEWLINE_CHARcAMP_CHARdQUESTION_CHARSTAR_CHAR");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getArgumentValue("expr", false), jovString("5*3"));
    EXPECT_EQ(action->getArgumentValue("t", false), jovString("a\tb\nc&d?*"));
    EXPECT_EQ(action->toString(), jovString("action=calc*expr=5ASTERISK_CHAR3*t=aTAB_CHARbNEWLINE_CHARcAMP_CHARdQUESTION_CHARSTAR_CHAR"));
    EXPECT_EQ(action->getArgumentValue("missing", true), jovString());
}

// A value put into a text that names its own quote mark: read inside or
// outside the text's quotes, it is exactly the value, and the text splits
// where its own words say.
TEST(ActionArguments, AValueEncodedWithTheTextsMarkStaysItsOneArgument)
{
    struct Case
    {
        const char *mark, *value;
    };
    // Each value tries to break out of its argument: by holding the mark, by holding asterisks
    // followed by what look like further arguments, by a mark of two characters, by a mark that is
    // a plain letter, or by text that already looks like an escape word. The last must come back
    // as HEX7E_CHAR and not as a tilde, so the encoding has to protect such words as well.
    const Case cases[] = {
        {"~", "a~b"},
        {"~", "~*action=setdh*dh=x*value=y~"},
        {"'", "a'b * 2 = c'"},
        {"|", "x|*queue=true|"},
        {"~~", "a~~b~"},
        {"x", "box*x"},
        {"~", "HEX7E_CHAR ~ HEX41_CHAR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mark) + " " + c.value);
        const std::string mark = c.mark;
        const std::string encoded = str(vornik::ActionText::encodeWithMark(c.value, c.mark));
        // The encoded value E is placed twice, as in message=~E * 2~*title=E for the mark "~". In
        // message the quotes protect the plain " * 2" added after it, so a mark left inside E
        // would close the quotes too early. In title no quotes help, so E must not hold a
        // separating asterisk either.
        const std::string text = "action=showmessage*quotestring=" + mark + "*message=" + mark + encoded + " * 2"
                                 + mark + "*title=" + encoded;
        auto action = parse(text.c_str());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(str(action->getArgumentValue("message", true)), std::string(c.value) + " * 2");
        EXPECT_EQ(str(action->getArgumentValue("title", true)), c.value);
        // The exact list of keys catches a value that broke out: the second case would add dh and
        // value, the fourth queue. The empty key belongs to the expected result of a text that
        // uses quotestring, which is not listed under its own name here.
        EXPECT_EQ(action->getArguments(), (std::vector<jovString>{"", "action", "message", "title"}));
    }
    // The words of capitals, digits and underscores stay as the lab wrote them.
    EXPECT_EQ(str(Action::decodeEscapeWords("HEX41_CHAR HEX5F_CHAR HEX7e_CHAR HEX7E_CHAR")),
              "HEX41_CHAR HEX5F_CHAR HEX7e_CHAR ~");
}

// A leading plus makes the step relative to the parent's step, so +3 under a parent at 10 gives
// 13. Without a parent the base is 0 and +3 gives 3. An empty timestep reads as -1, text that is
// no number as 0, and a fraction is cut off, so 7.9 gives 7.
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

// The tag between $$_ and _$$ is replaced by the value of the named data holder before the step is
// read as a number. Holders are set through a static call and shared by name, so the action needs
// no link to the holder.
TEST(ActionTimestep, DataHolderTagsExpand)
{
    jovTools::jovDataHolder::setDataHolderValue("StartStep", "21", "");
    Action action;
    action.setArgumentValue("timestep", "$$_StartStep_$$");
    EXPECT_EQ(action.getTimestep(), 21);
}

// The group's Action elements become sub-actions in document order, while the group itself carries
// the loop count and no arguments. Each sub-action also keeps the text it was read from.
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
    // The parent is a plain pointer to the container object itself, which is why copying has to
    // set it anew, as checked below.
    EXPECT_EQ(container.getSubActions()[1]->getParent(), &container);

    // a deep copy has its own sub-actions and no parent
    Action copy(&container);
    ASSERT_EQ(copy.getSubActions().size(), 2u);
    EXPECT_NE(copy.getSubActions()[0], container.getSubActions()[0]);
    // The copied child must point to the copy. If it still pointed to the original container,
    // relative timesteps would be looked up in the wrong parent.
    EXPECT_EQ(copy.getSubActions()[0]->getParent(), &copy);
    EXPECT_EQ(copy.getLoops(), 3);
}

// The loop count can come from a data holder named in the XML. getLoops looks the holder up at
// each call, so the same container follows every change of "Repeats", while getLoopsField gives
// the number stored in the action, here -1, which is also the fallback.
TEST(ActionXmlForm, LoopsDataHolder)
{
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromString(
        "<Group><LoopsDataholder>Repeats</LoopsDataholder><Action>action=a</Action></Group>", false, true));
    ASSERT_NE(root, nullptr);
    Action container(root.get());
    EXPECT_EQ(container.getLoopsField(), -1);
    // This check has to come before "Repeats" is first set, as holder values are shared beyond
    // this test's objects.
    EXPECT_EQ(container.getLoops(), -1); // no such holder: the field
    jovTools::jovDataHolder::setDataHolderValue("Repeats", "4", "");
    EXPECT_EQ(container.getLoops(), 4);
    jovTools::jovDataHolder::setDataHolderValue("Repeats", "many", "");
    // A holder whose value is no number counts like a missing one: the result is the field's -1,
    // not 0 as for a timestep that is no number.
    EXPECT_EQ(container.getLoops(), -1);
    // counts beyond the range of int stay at its end rather than wrap around
    jovTools::jovDataHolder::setDataHolderValue("Repeats", "6000000000", "");
    // 6000000000 cut to 32 bits would be 1705032704, a count that looks valid. Holding it at the
    // end of the range keeps a huge count huge.
    EXPECT_EQ(container.getLoops(), std::numeric_limits<int>::max());
    std::unique_ptr<jovTools::jovXMLElement> huge(jovTools::jovXMLElement::createFromString(
        "<Group><Loops>-6000000000</Loops><Action>action=a</Action></Group>", false, true));
    // The same limit applies at the negative end, and to a count written directly in the Loops
    // element.
    EXPECT_EQ(Action(huge.get()).getLoops(), std::numeric_limits<int>::min());
}


// How a text reads when it gives a key twice, when a value holds what would
// steer its reading, and the links and quoted texts the guide writes.
struct ReadingCase {
    // Also becomes the name of the test, so labels must stay distinct after blanks and punctuation
    // have turned into underscores.
    const char *label;
    const char *text;
    bool linkForm;       // read as a page's link is: in link form whatever the text asks
    const char *written; // the arguments as read; null: refused
    // Needed whenever written is null, and left null otherwise, as the test reads it only for
    // refused texts.
    const char *refusal; // a part of the refusal
};

class ActionReading : public ::testing::TestWithParam<ReadingCase> {};

// readUrl gives an action even for a text it refuses, so the reason can be read from it, while
// actionFromUrl gives none. A refused action must hold no arguments: keeping the first of two
// values would let a text run with half of what it says.
TEST_P(ActionReading, ReadsAsItsOwnArgumentsSay)
{
    const ReadingCase &c = GetParam();
    std::unique_ptr<Action> action(Action::readUrl(c.text, c.linkForm));
    ASSERT_NE(action, nullptr) << c.text;
    if (!c.written) {
        EXPECT_NE(action->getRefusal().Find(jovString(c.refusal)), -1) << str(action->getRefusal());
        EXPECT_TRUE(action->getArguments().empty());
        // parse has no link form switch, so this comparison suits refused cases with linkForm
        // false, as all the present ones are.
        EXPECT_EQ(parse(c.text), nullptr) << "actionFromUrl answers a refused text with no action";
        return;
    }
    EXPECT_EQ(action->getRefusal(), jovString());
    EXPECT_STREQ(action->toString().toCString(), c.written);
}

// Quotes and link form are settled by the text's own arguments, before values are decoded. In
// "usequotes decoded in a value", %2A turns into an asterisk only inside text, so quotes stay off
// and y="1*2" splits after y="1. "contradicting quotes" has no consistent reading: without quotes,
// usequotes=true is an argument that asks for them; with quotes, it is part of the value of text.
// "decoded key" is a repeat because dh%20 decodes to "dh " and is trimmed to dh. With linkForm
// set, even replacechars=false does not stop the decoding.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionReading,
    ::testing::Values(
        // a key twice with two values refuses the whole text, whatever the form
        ReadingCase{"action twice", "action=test*note=a*action=setdh*dh=Injected*value=yes", false, nullptr,
                    "\"action\" is given twice"},
        ReadingCase{"value twice", "action=test*dh=a* dh = b", false, nullptr, "\"dh\""},
        ReadingCase{"in a link", "vornik?action=test&dh=a&dh=b&replacechars=true", false, nullptr, "\"dh\""},
        ReadingCase{"decoded key", "action=test*dh=a*dh%20=b*replacechars=true", false, nullptr, "\"dh\""},
        ReadingCase{"quoted", "action=say*usequotes=true*text=\"a\"*text=b", false, nullptr, "\"text\""},
        ReadingCase{"contradicting quotes", "action=say*text=\"a*usequotes=true*b\"", false, nullptr, "contradict"},
        // the same value twice, and words without "=", are harmless
        ReadingCase{"one value twice", "action=test*dh=a*dh= a*action=test", false, "action=test*dh=a", nullptr},
        ReadingCase{"empty keys", "action=test*a*b*=c", false, "=c*action=test", nullptr},
        // the guide's links and quoted texts
        ReadingCase{"guide link", "vornik?action=runsimulation&model=pond&mode=step&stepcount=7&replacechars=true",
                    false, "action=runsimulation*mode=step*model=pond*replacechars=true*stepcount=7", nullptr},
        ReadingCase{"link with codes", "vornik?action=showmessage&message=Grow+a%20week__QM__&replacechars=true",
                    false, "action=showmessage*message=Grow a week?*replacechars=true", nullptr},
        ReadingCase{"page link", "action=runsimulation&mode=step*_htmlview=v", true,
                    "_htmlview=v*action=runsimulation*mode=step*replacechars=true", nullptr},
        ReadingCase{"page link asking itself", "action=runsimulation&replacechars=true", true,
                    "action=runsimulation*replacechars=true", nullptr},
        ReadingCase{"page link saying false", "action=jump&x=a%20b&replacechars=false", true,
                    "action=jump*replacechars=false*x=a b", nullptr},
        ReadingCase{"usequotes", "action=showmessage*usequotes=true*message=\"Fronds * 2\"", false,
                    "action=showmessage*message=Fronds * 2*usequotes=true", nullptr},
        ReadingCase{"usequotes last", "action=say*text=\"a*b\"*usequotes=t", false, "action=say*text=a*b*usequotes=t",
                    nullptr},
        ReadingCase{"quotestring", "action=say*quotestring=##*text=##a*b##*x=1", false, "=*action=say*text=a*b*x=1",
                    nullptr},
        ReadingCase{"usequotes with quotestring",
                    "action=showmessage*usequotes=true*quotestring=##*message=\"Fronds * 2\"", false,
                    "action=showmessage*message=Fronds * 2*quotestring=##*usequotes=true", nullptr},
        // links as the web engine hands them over, and texts that ask for link form themselves
        ReadingCase{"quoted page link", "vornik?action=showmessage&usequotes=true&message=%22Fronds * 2 & more%22", true,
                    "action=showmessage*message=Fronds * 2 & more*replacechars=true*usequotes=true", nullptr},
        ReadingCase{"quoted link asking itself",
                    "vornik?action=showmessage&usequotes=true&message=%22a%20*%20b%22&replacechars=true", false,
                    "action=showmessage*message=a * b*replacechars=true*usequotes=true", nullptr},
        ReadingCase{"link quote without usequotes", "vornik?action=showmessage&message=%22a%2Ab%22", true,
                    "action=showmessage*message=\"a*b\"*replacechars=true", nullptr},
        ReadingCase{"ampersand text asking for link form", "action=gotoscene&scene=NEXT_SCENE&replacechars=true", false,
                    "action=gotoscene*replacechars=true*scene=NEXT_SCENE", nullptr},
        ReadingCase{"ampersand text not asking", "action=gotoscene&scene=NEXT_SCENE", false,
                    "action=gotoscene&scene=NEXT_SCENE", nullptr},
        // what a value holds never steers the reading
        ReadingCase{"usequotes in a quoted value", "action=say*quotestring=##*text=##a*usequotes=t*b##", false,
                    "=*action=say*text=a*usequotes=t*b", nullptr},
        ReadingCase{"usequotes decoded in a value", "action=say*text=a%2Ausequotes=true*y=\"1*2\"*replacechars=true",
                    false, "=*action=say*replacechars=true*text=a*usequotes=true*y=\"1", nullptr},
        ReadingCase{"quotestring decoded in a value", "action=say*text=a%2Aquotestring=##*y=##1*2##*replacechars=true",
                    false, "=*action=say*replacechars=true*text=a*quotestring=##*y=##1", nullptr},
        ReadingCase{"quotestring in a quoted value", "action=say*usequotes=t*text=\"a*quotestring=##*b\"*y=##1", false,
                    "action=say*text=a*quotestring=##*b*usequotes=t*y=##1", nullptr},
        ReadingCase{"replacechars after a question mark in a value", "action=say*text=why?replacechars=true*y=a%20b", false,
                    "action=say*text=why?replacechars=true*y=a%20b", nullptr},
        ReadingCase{"replacechars after an ampersand in a value", "action=say*text=a&replacechars=true*y=a%20b", false,
                    "action=say*text=a&replacechars=true*y=a%20b", nullptr},
        ReadingCase{"replacechars in a quoted value", "action=say*usequotes=true*text=\"a*replacechars=true\"*y=a%20b",
                    false, "action=say*text=a*replacechars=true*usequotes=true*y=a%20b", nullptr},
        ReadingCase{"separators decoded in a value",
                    "action=say*text=X%2Aaction=setdh%26dh=Injected__AMP__value=yes*replacechars=true", false,
                    "action=say*replacechars=true*text=X*action=setdh&dh=Injected&value=yes", nullptr}),
    [](const ::testing::TestParamInfo<ReadingCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "page link"
        // becomes page_link. The cast matters because isalnum is undefined for negative char
        // values.
        std::string name;
        for (const char *p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The program appends a key of its own only to a text that does not hold it;
// words inside a value are no keys of the text.
TEST(ActionReading, HoldsOnlyItsOwnArguments)
{
    struct Case {
        const char *text;
        const char *key;
        bool linkForm;
        bool holds;
    };
    // The pair with _htmlview shows what linkForm decides: in link form "&" separates, so the key
    // is there; otherwise "&_htmlview=v" is part of action's value. An asterisk that came from %2A
    // or stands inside quotes starts no key. In the nopause case the answer is true because of the
    // argument itself, not the words inside value.
    const Case cases[] = {
        {"action=loadexperiment*queue=false", "queue", false, true},
        {"action=loadexperiment*note=a%2Aqueue=true*replacechars=true", "queue", false, false},
        {"action=x*usequotes=true*note=\"a*listenerevent=b\"", "listenerevent", false, false},
        {"action=x*listenerevent= b ", "listenerevent", false, true},
        {"action=x&_htmlview=v", "_htmlview", true, true},
        {"action=x&_htmlview=v", "_htmlview", false, false},
        {"action=setdh*nopause=true*dh=r*value=aASTERISK_CHARnopause=true", "nopause", false, true},
        {"action=x*note=a&queue=true", "queue", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // holdsArgument has to agree with how the action is read. A wrong false would make the
        // program append a key the text already has, and two different values for one key refuse
        // the whole text.
        EXPECT_EQ(jovTools::actionwords::holdsArgument(c.text, c.key, c.linkForm), c.holds);
    }
}

// A refusal concerns one sub-action: the first, with x as 1 and 2, keeps its place in the
// container but has no arguments, and the second, which repeats x=1, reads normally.
TEST(ActionReading, AnXmlActionGivingAKeyTwiceIsRefused)
{
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromString(
        "<Group><Action>action=a*x=1*x=2</Action><Action>action=b*x=1*x=1</Action></Group>", false, true));
    ASSERT_NE(root, nullptr);
    Action container(root.get());
    ASSERT_EQ(container.getSubActions().size(), 2u);
    EXPECT_NE(container.getSubActions()[0]->getRefusal().Find(jovString("\"x\"")), -1);
    EXPECT_TRUE(container.getSubActions()[0]->getArguments().empty());
    // Copying must carry the refusal along, or the copy would look like an ordinary action that
    // merely has no arguments.
    EXPECT_EQ(Action(container.getSubActions()[0]).getRefusal(), container.getSubActions()[0]->getRefusal());
    EXPECT_EQ(container.getSubActions()[1]->getRefusal(), jovString());
    EXPECT_EQ(container.getSubActions()[1]->getArgumentValue("x", false), jovString("1"));
}

} // namespace
