// Text parameters: restriction to possible values, sets and their broadcast,
// the comma-separated list form, and the "Parameter" element read and written.
#include "ParamTestWorld.h"

#include "model/param/ParameterOwnerImp.h"
#include "model/param/StringParameters.h"

#include <gtest/gtest.h>

namespace string_parameter_test {

using namespace ZylModel;
using namespace paramtest;

namespace {

// Runs one parameter through writes in a fixed order: later steps read the state that earlier ones
// leave, so emptying the possible values has to stay last.
TEST(StringParameters, RestrictedTextAcceptsOnlyExactPossibleValues)
{
    ParameterOwnerImp owner("Rule", nullptr);
    const std::vector<jovString> possible{"a", "b"};
    // The requested default "c" is not among "a" and "b", so both value and default start as the
    // first possible value, "a".
    StringParameter *mode = owner.addStringParameter("Mode", true, &possible, "c");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->getString(), "a");
    EXPECT_EQ(mode->getDefault(), "a");

    struct Case
    {
        const char *text;
        const char *word;
        bool answer;
        const char *stored;
        int heard;
    };
    // Three rows share the text "b", so there the word alone decides: "string" and "String" pass,
    // "float" is refused. A refused write keeps "a" and stays silent.
    const Case cases[] = {
        {"A", "string", false, "a", 0}, // letter case matters
        {"b", "string", true, "b", 1},
        {"b ", "native", false, "a", 0},
        {"b", "String", true, "b", 1}, // the word is accepted in any case
        {"b", "float", false, "a", 0},
    };
    CountingListener listener;
    mode->subscribeListener(&listener);
    for (const Case &c : cases) {
        jovString text = "a";
        // Back to "a" before each case, so that a refused write shows as "a" and an accepted "b"
        // is a real change.
        mode->setValue(&text, "string");
        // Cleared after the reset, because the reset itself may be heard and would be added to the
        // count of the case.
        listener.heard = 0;
        text = c.text;
        EXPECT_EQ(mode->setValue(&text, c.word), c.answer) << c.text << " " << c.word;
        EXPECT_EQ(mode->getString(), c.stored) << c.text << " " << c.word;
        EXPECT_EQ(listener.heard, c.heard) << c.text << " " << c.word;
    }
    EXPECT_FALSE(mode->setDefault("z"));
    EXPECT_EQ(mode->getDefault(), "a");

    // Restricting to nothing: no text passes, the value shows the mark and
    // the default can no longer be restored.
    mode->setBounds(true, nullptr);
    EXPECT_EQ(mode->getString(), "MODEL ERROR");
    // The default outlives the restriction although it is no longer a possible value. Restoring it
    // is therefore a write that has to be refused, and the mark stays.
    EXPECT_EQ(mode->getDefault(), "a");
    mode->restoreToDefaultValue();
    EXPECT_EQ(mode->getString(), "MODEL ERROR");
    // The test deletes the parameter itself, while its owner and its listener still exist.
    delete mode;
}

// The loop writes text to a fresh list per case; the part after it narrows a list that already
// holds entries.
TEST(StringParameters, ListKeepsPassingEntriesAndBroadcasts)
{
    struct Case
    {
        bool restricted;
        const char *text;
        std::vector<jovString> stored;
        // False does not mean that nothing changed: "x,z" stores x and answers false because z was
        // dropped.
        bool answer;
    };
    // Empty text counts as one empty entry, not as no entries, and blanks around a comma stay part
    // of the entries.
    const Case cases[] = {
        {true, "x,z", {"x"}, false},
        {true, "y,x", {"y", "x"}, true},
        {false, "", {""}, true},
        {false, " p , q", {" p ", " q"}, true},
    };
    for (const Case &c : cases) {
        CountingListener listener;
        StringVectorParameter list("Names", {});
        const std::vector<jovString> possible{"x", "y"};
        if (c.restricted)
            list.setBounds(true, &possible);
        // Subscribed after the restriction, so only the write below is counted.
        list.subscribeListener(&listener);
        jovString text = c.text;
        EXPECT_EQ(list.setValue(&text, "string"), c.answer) << c.text;
        EXPECT_EQ(list.getStrings(), c.stored) << c.text;
        // One write is heard once, however many entries it stores and even when it drops some.
        EXPECT_EQ(listener.heard, 1) << c.text;
    }

    StringVectorParameter list("Names", {"x", "q", "y"});
    const std::vector<jovString> possible{"x", "y"};
    // Narrowing filters value and default alike: q goes, and x and y keep their order.
    list.setBounds(true, &possible);
    EXPECT_EQ(list.getStrings(), (std::vector<jovString>{"x", "y"}));
    EXPECT_EQ(list.getDefault(), (std::vector<jovString>{"x", "y"}));
    jovString joined;
    ASSERT_TRUE(list.getValue(&joined, "string", 4));
    EXPECT_EQ(joined, "x,y");
    list.setBounds(true, nullptr);
    // A list has no error mark: with nothing allowed it is simply empty, while its default stays
    // as it was.
    EXPECT_TRUE(list.getStrings().empty());
    EXPECT_EQ(list.getDefault(), (std::vector<jovString>{"x", "y"}));
}

TEST(StringParameters, ElementsReadWithPossibleValuesAndWrittenBack)
{
    // The owner reads the value first and the possible values after it: a value
    // outside them becomes the first of them.
    ParameterOwnerImp owner("Rule", nullptr);
    StringParameter *mode = owner.addStringParameter("Mode", "none");
    StringVectorParameter *names = owner.addStringVectorParameter("Names");
    // The element says "mode" and the parameter is called "Mode": names are matched without regard
    // to letter case.
    auto modeElement = parameterElement({{"ParameterName", "mode"},
                                         {"ParameterValue", "fast"},
                                         {"PossibleParameterValue", "slow"},
                                         {"PossibleParameterValue", "medium"}});
    auto namesElement = parameterElement({{"ParameterName", "Names"},
                                          {"ParameterValue", "one"},
                                          {"ParameterValue", "two"},
                                          {"DefaultValue", "two"}});
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    EXPECT_TRUE(owner.loadParameters({modeElement.get(), namesElement.get()}, links, &errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(mode->getString(), "slow");
    // The default moves along with the value, since neither "none" nor "fast" is a possible value.
    EXPECT_EQ(mode->getDefault(), "slow");
    EXPECT_EQ(names->getStrings(), (std::vector<jovString>{"one", "two"}));
    EXPECT_EQ(names->getDefault(), (std::vector<jovString>{"two"}));

    // A list changed at run time survives a save.
    jovString text = "three,four";
    // Makes the value differ from everything in the loaded element, so the reread below cannot
    // pass on old data.
    names->setValue(&text, "string");
    jovXMLElement saved("Rule");
    owner.addParameterXMLElements(&saved);
    ParameterOwnerImp reread("Rule", nullptr);
    StringParameter *mode2 = reread.addStringParameter("Mode", "none");
    StringVectorParameter *names2 = reread.addStringVectorParameter("Names");
    EXPECT_TRUE(reread.loadParameters(saved.getChildren("Parameter"), links, &errors));
    EXPECT_EQ(mode2->getString(), "slow");
    EXPECT_EQ(names2->getStrings(), (std::vector<jovString>{"three", "four"}));
    // After the reread the default equals the saved value; the "two" loaded as default earlier
    // does not come back.
    EXPECT_EQ(names2->getDefault(), (std::vector<jovString>{"three", "four"}));

    // An element with only its own text sets value and default.
    StringVectorParameter plain("Plain", {});
    // No child elements here: the text of the element is split at the comma, as setValue does.
    jovXMLElement own("Parameter", "a,b");
    plain.setValueFromXML(&own, nullptr);
    EXPECT_EQ(plain.getDefault(), (std::vector<jovString>{"a", "b"}));
    delete mode;
    delete names;
    delete mode2;
    delete names2;
}

} // namespace

} // namespace string_parameter_test
