// Scalar parameters: bounds, sets with their broadcast, type words, links,
// the "Parameter" element read and written, and ids that outlive parameters.
#include "model/param/ParameterElement.h"
#include "model/param/ParameterSupport.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"

#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace scalar_parameter_test {

using namespace ZylModel;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Counts only one kind of event, so a test can state exactly how many broadcasts a set made. The
// counter is public because tests put it back to zero after a setup step that may itself
// broadcast, and one listener may be subscribed to several parameters, whose events then add up.
class CountingListener : public jovTools::Listener
{
public:
    void listen(ListenerEvent event, void *) override
    {
        // Other event ids reach this method too and must not count, or the exact totals the tests
        // expect would drift.
        if (event.getEventId() == "paramvaluechanged")
            ++heard;
    }
    int heard = 0;
};

// A parameter element written as nested name/text pairs.
std::unique_ptr<jovXMLElement> element(std::initializer_list<std::pair<const char *, const char *>> children)
{
    // Children are added in the order of the list. Tests about the first child of a name, or about
    // texts in document order, depend on that order being kept.
    std::unique_ptr<jovXMLElement> root(new jovXMLElement("Parameter"));
    for (const auto &child : children)
        root->addElement(new jovXMLElement(child.first, child.second));
    return root;
}

TEST(ScalarParameters, BoundedSetsStoreClampAnswerAndBroadcastOnce)
{
    // One float column serves each data type: it is converted to int for the "int" word and used
    // as it is for "float". For "string" it only labels the failure messages.
    struct Case
    {
        const char *word;
        float given;
        int stored;
        bool answer;
    };
    // The answer tells whether the value fitted the bounds, not whether anything was stored: 15 is
    // stored as 10 and answers false, while 10 on the bound answers true. Dropping a fraction is
    // no failure, so 3.9 is stored as 3 and answers true. The last row sets the 5 the parameter
    // already holds.
    const Case cases[] = {
        {"int", 15, 10, false}, {"int", 10, 10, true}, {"int", -3, 0, false},
        {"float", 3.9f, 3, true}, {"string", 7.8f, 7, true}, {"int", 5, 5, true},
    };
    for (const Case &c : cases) {
        // Each row gets a new parameter and listener, so a clamp or a count from one row cannot
        // show up in the next.
        IntParameter count("Count", 5);
        const int min = 0;
        const int max = 10;
        // The bounds go in before the listener subscribes, so the count covers the set alone and
        // nothing that setting bounds may send.
        count.setBounds(true, &min, &max);
        CountingListener listener;
        count.subscribeListener(&listener);
        bool answer;
        // The data travels as an untyped pointer and the word alone says how to read it. Each
        // branch must therefore pass a variable of the very type its word names.
        if (jovString(c.word) == "int") {
            int v = int(c.given);
            answer = count.setValue(&v, c.word);
        } else if (jovString(c.word) == "float") {
            float v = c.given;
            answer = count.setValue(&v, c.word);
        } else {
            // The text is fixed and does not come from the row. A second "string" row with another
            // number would need its own text here.
            jovString v = "7.8";
            answer = count.setValue(&v, c.word);
        }
        EXPECT_EQ(count.getInt(), c.stored) << c.word << " " << c.given;
        EXPECT_EQ(answer, c.answer) << c.word << " " << c.given;
        // One broadcast is expected for each row, including the clamped sets that answer false and
        // the set of 5 over 5. Listeners hear of a set, not of a difference.
        EXPECT_EQ(listener.heard, 1) << c.word << " " << c.given;
    }
}

TEST(ScalarParameters, RefusedWordsChangeNothing)
{
    // Both parameters report to the same listener, so a single zero at the end covers both
    // refusals.
    IntParameter count("Count", 4);
    BoolParameter flag("Flag", true);
    CountingListener listener;
    count.subscribeListener(&listener);
    flag.subscribeListener(&listener);
    int number = 9;
    // The number behind the pointer is the same valid int in both calls; the refusal rests on the
    // word alone. An int parameter does not take "bool", and a bool parameter does not take "int".
    EXPECT_FALSE(count.setValue(&number, "bool"));
    EXPECT_FALSE(flag.setValue(&number, "int"));
    EXPECT_EQ(count.getInt(), 4);
    EXPECT_TRUE(flag.getBool());
    EXPECT_EQ(listener.heard, 0);
    // Accepted without regard to case, but converted by the word as written:
    // "FLOAT" is not "float", so the data is read as an int.
    EXPECT_TRUE(count.setValue(&number, "FLOAT"));
    // The 9 proves the int reading: the bits of an int 9 seen as a float make a tiny fraction,
    // which would be stored as 0.
    EXPECT_EQ(count.getInt(), 9);
}

TEST(ScalarParameters, DefaultsAndBoundsOfEachKind)
{
    // The kinds differ in what bounds do to the default. For the float, bounds of 0 to 1 bring
    // both the value 5 and the default 5 down to 1.
    FloatParameter rate("Rate", 5.0f);
    const float fmin = 0.0f;
    const float fmax = 1.0f;
    rate.setBounds(true, &fmin, &fmax);
    EXPECT_FLOAT_EQ(rate.getFloat(), 1.0f);
    EXPECT_FLOAT_EQ(rate.getDefault(), 1.0f);

    IntParameter count("Count", 5);
    const int imin = 0;
    const int imax = 1;
    count.setBounds(true, &imin, &imax);
    EXPECT_EQ(count.getInt(), 1);
    // The int keeps its default of 5 even though it lies outside the bounds of 0 to 1. Only the
    // current value is clamped here, and the default meets the bounds when it is restored.
    EXPECT_EQ(count.getDefault(), 5);
    // Moving the value to 0 first matters: it was already 1 from the clamp, so without this step
    // the 1 below would not show that restoring did anything.
    count.setInt(0);
    count.restoreToDefaultValue();
    EXPECT_EQ(count.getInt(), 1);

    // Min above max leaves the float unbounded.
    const float high = 2.0f;
    const float low = 1.0f;
    // The rate was bounded to 0..1 before this call. Passing 2 as the minimum and 1 as the maximum
    // drops those older bounds too, which is why 5.0 is then stored whole.
    rate.setBounds(true, &high, &low);
    EXPECT_FALSE(rate.isBounded());
    rate.setFloat(5.0f);
    EXPECT_FLOAT_EQ(rate.getFloat(), 5.0f);
}

TEST(ScalarParameters, LinkedParametersShareSetsWithoutPushingBack)
{
    FloatParameter a("A", 0.0f);
    FloatParameter b("B", 0.0f);
    CountingListener heardA;
    CountingListener heardB;
    a.subscribeListener(&heardA);
    b.subscribeListener(&heardB);
    std::vector<jovString> errors;
    ASSERT_TRUE(ParameterElement::linkParameters(&a, &b, &errors));
    // Linking may broadcast by itself, so both counters start again from zero and the totals below
    // belong to the one set of A.
    heardA.heard = heardB.heard = 0;

    a.setFloat(3.5f);
    EXPECT_FLOAT_EQ(b.getFloat(), 3.5f);
    // A hears one event, not two. If B pushed the value it received back to A, A would be set and
    // heard a second time.
    EXPECT_EQ(heardA.heard, 1);
    EXPECT_EQ(heardB.heard, 1);

    float value = 2.0f;
    // This word sets B alone. The link stays in place, but A keeps its 3.5.
    b.setValue(&value, "native-no-link");
    EXPECT_FLOAT_EQ(b.getFloat(), 2.0f);
    EXPECT_FLOAT_EQ(a.getFloat(), 3.5f);

    BoolParameter flag("Flag", false);
    EXPECT_FALSE(ParameterElement::linkParameters(&a, &flag, &errors));
    // The check must stop the test here, since taking the last element of an empty vector is
    // undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "Model error: Link type mismatch");
}

TEST(ScalarParameters, LinksToDeletedParametersAreForgotten)
{
    FloatParameter a("A", 0.0f);
    // B lives on the heap so that its life can end in the middle of the test, while two holders
    // still know it: the link list of A and the pending link.
    auto *b = new FloatParameter("B", 0.0f);
    std::vector<jovString> errors;
    ParameterElement::linkParameters(&a, b, &errors);
    TempLinkedParamValue link("Shared", nullptr);
    link.addParam(&a, &errors);
    link.addParam(b, &errors);
    delete b;
    a.setFloat(1.0f); // pushes to nothing
    // The list is looked at after the set, so this covers both that the set got past the dead
    // entry and that the entry is gone.
    EXPECT_TRUE(a.getLinkedValues().empty());
    ASSERT_EQ(link.getParams().size(), 1u);
    EXPECT_EQ(link.getParams().front(), &a);
}

TEST(ScalarParameters, ComparisonsAcrossKinds)
{
    FloatParameter one("One", 1.0f);
    FloatParameter two("Two", 2.0f);
    FloatParameter half("Half", 0.5f);
    // This is the next float above 0.5. Comparing it both ways gives 1, the same answer in each
    // direction, so a difference this small does not count as an order.
    FloatParameter nextHalf("Next", 0.50000006f);
    IntParameter three("Three", 3);
    BoolParameter yes("Yes", true);
    EXPECT_EQ(one.compareTo(&two), 2);
    EXPECT_EQ(two.compareTo(&one), 4);
    EXPECT_EQ(half.compareTo(&nextHalf), 1);
    EXPECT_EQ(nextHalf.compareTo(&half), 1);
    // An int is compared with a float by value: 3 against 1 gives the same 4 as 2.0 against 1.0. A
    // bool against a number gives 16, which is none of the answers the numbers gave.
    EXPECT_EQ(three.compareTo(&one), 4);
    EXPECT_EQ(yes.compareTo(&three), 16);
}

TEST(ScalarParameters, ParameterElementsReadAndWriteBack)
{
    // The row owns its element, because the loader is handed only a raw pointer to it. A null text
    // to read means that the value has no text form to check.
    struct Case
    {
        jovTools::jovValue *parameter;
        std::unique_ptr<jovXMLElement> source;
        const char *read;    // value read as "string"
        const char *written; // ParameterValue written, "" for no element at all
    };
    IntParameter count("Count", 0);
    FloatParameter rate("Rate", 0.0f);
    // The flag starts as true so that its row shows a change: an element text of "yes" turns it to
    // false. The same word given to a set under "string" makes a flag true, so the two ways of
    // reading differ.
    BoolParameter flag("Flag", true);
    CompareTypeParameter compare("Compare");
    CompareTypeParameter lowest("Lowest");
    Case cases[] = {
        {&count, element({{"ParameterName", "Count"}, {"ParameterValue", "7"}}), "7", "7"},
        {&rate, element({{"ParameterName", "Rate"}, {"ParameterValue", "0.25"}}), "0.2500", "0.25"},
        {&flag, element({{"ParameterName", "Flag"}, {"ParameterValue", "yes"}}), "false", "false"},
        {&compare, element({{"ParameterName", "Compare"}, {"ParameterValue", "less than or equal to"}}),
         "less than or equal to", "less than or equal to"},
        {&lowest, element({{"ParameterName", "Lowest"}, {"ParameterValue", "lowest"}}), nullptr, ""},
    };
    for (Case &c : cases) {
        std::vector<TempLinkedParamValue> links;
        std::vector<jovString> errors;
        std::vector<jovXMLElement *> elements{c.source.get()};
        // The lookup returns this pointer for whatever name it is asked, so the rows test reading
        // and writing, not the search by name.
        jovTools::jovValue *parameter = c.parameter;
        ASSERT_TRUE(ParameterElement::loadParameters(
            elements, [parameter](const jovString &) { return parameter; }, nullptr, links, &errors));
        EXPECT_TRUE(errors.empty()) << parameter->getName().toCString();
        jovString text;
        if (c.read) {
            // With 4 passed here a rate of 0.25 reads as "0.2500", while the element written below
            // carries "0.25". The row therefore needs two separate texts.
            ASSERT_TRUE(parameter->getValue(&text, "string", 4));
            EXPECT_EQ(text, c.read);
        }
        jovXMLElement parent("Rule");
        ParameterElement::addParameterXMLElements(&parent, {parameter});
        // An empty expected text stands for no element at all, which is a different result from an
        // element with an empty value.
        if (*c.written == 0) {
            EXPECT_TRUE(parent.getAllChildren().empty()) << parameter->getName().toCString();
        } else {
            ASSERT_EQ(parent.getAllChildren().size(), 1u);
            EXPECT_EQ(parent.getAllChildren()[0]->getChildValue("ParameterValue"), c.written);
            EXPECT_EQ(parent.getAllChildren()[0]->getChildValue("ParameterName"), parameter->getName());
        }
    }
    // The value did arrive from the element. Only its way back out is missing, so the empty output
    // above is not a failed read.
    EXPECT_EQ(lowest.getCompareType(), Lowest);
}

TEST(ScalarParameters, ElementProblemsAreReportedAndLoadingGoesOn)
{
    IntParameter count("Count", 3);
    BoolParameter flag("Flag", false);
    // Names are matched without regard to case, so both "count" and "Count" in the elements below
    // find the same parameter. The null for other names leads to the "not recognized" message.
    auto lookup = [&](const jovString &name) -> jovTools::jovValue * {
        if (name.IsSameAs("count", false))
            return &count;
        if (name.IsSameAs("flag", false))
            return &flag;
        return nullptr;
    };
    std::vector<TempLinkedParamValue> links;
    links.emplace_back("Shared", nullptr);
    // The pending link already holds an int parameter. That makes the later attempt of the bool
    // flag to join it a type mismatch.
    links.front().addParam(&count, nullptr);
    auto unknown = element({{"ParameterName", "Speed"}, {"ParameterValue", "1"}});
    auto noLink = element({{"ParameterName", "count"}, {"LinkParameterName", "Missing"}, {"ParameterValue", "9"}});
    auto mismatch = element({{"ParameterName", "Flag"}, {"LinkParameterName", "Shared"}});
    auto bounded = element({{"ParameterName", "Count"},
                            {"ParameterValue", "50"},
                            {"ParameterMinValue", "0"},
                            {"ParameterMaxValue", "20"}});
    auto noValue = element({{"ParameterName", "Count"}, {"DefaultValue", "2"}});
    std::vector<jovString> errors;
    // The order of the elements fixes the order of the messages. The good element stands after
    // three bad ones, so its effect on the count shows that loading went on.
    const bool ok = ParameterElement::loadParameters(
        {unknown.get(), noLink.get(), mismatch.get(), bounded.get(), noValue.get()}, lookup, nullptr, links, &errors);
    EXPECT_FALSE(ok);
    // There are four messages for five elements: the bounded one adds none, although its value of
    // 50 had to be clamped.
    const std::vector<jovString> expected = {
        "Parameter name not recognized: Speed",
        "Link Parameter Error: Missing not defined.",
        "Model load error: Link parameter type mismatch",
        "No value found for parameter 'Count'",
    };
    EXPECT_EQ(errors, expected);
    // A link name becomes the parameter's id even when the link fails: "Missing" is not defined,
    // and "Shared" refused the flag for its type.
    EXPECT_EQ(count.getId(), "Missing");
    EXPECT_EQ(flag.getId(), "Shared");
    EXPECT_EQ(count.getInt(), 20); // read 50, then bounded to 0..20; the element without a value keeps it
    // Only the count added at the start is there; the refused flag was not left in the link.
    EXPECT_EQ(links.front().getParams().size(), 1u);
}

// A parameter element's name, id, link and value children are found in one
// walk: each must be the child the lookup by name finds (first of its name,
// the older "_Mac" spelling counting), whatever the order and near-misses.
TEST(ScalarParameters, ParameterChildrenAreTheOnesTheLookupsByNameFind)
{
    using Children = std::initializer_list<std::pair<const char *, const char *>>;
    // The rows vary order, repeats, case and names that are one letter too long or too short. In
    // the third row "ParameterName_Mac" stands before "ParameterName", so the name to be found is
    // "Old" and not "Rate".
    const Children cases[] = {
        {{"ParameterName", "Rate"}, {"ParameterValue", "1"}},
        {{"ParameterValue", "1"}, {"ParameterName", "Rate"}},
        {{"ParameterName_Mac", "Old"}, {"ParameterName", "Rate"}, {"ParameterValue", "1"}},
        {{"ParameterName", "Rate"}, {"ParameterName", "Second"}, {"ParameterValue", "1"}},
        {{"parametername", "Low"}, {"ParameterNames", "Plural"}, {"ParameterNam", "Short"}, {"ParameterValue", "1"}},
        {{"ParameterName", "Rate"}, {"ParameterID", "first"}, {"ParameterID_Mac", "second"}, {"ParameterValue", "2"}},
        {{"ParameterID_Mac", "old"}, {"ParameterName", "Rate"}, {"SpeciesTraitParameterValue", ""}},
        {{"ParameterName", "Rate"}, {"LinkParameterName", "Nowhere"}, {"ParameterID", "kept"}},
        {{"LinkParameterName_Mac", "Elsewhere"}, {"ParameterName", "Rate"}, {"ParameterValue", "3"}},
        {{"ParameterName", "Rate"}, {"SiteTraitParameterValue_Mac", ""}},
        {{"ParameterName", "Rate"}, {"ParameterValue_Mac", "4"}},
        {{"ParameterName", "Rate"}, {"ParameterValues", "5"}, {"parametervalue", "6"}, {"DefaultValue", "7"}},
        {{"ParameterName", "Rate"}},
        {{"ParameterValue", "8"}},
        {},
    };
    int index = 0;
    for (const Children &children : cases) {
        auto source = element(children);
        const jovXMLElement *general = source.get();
        const jovString nameElement("ParameterName");
        const jovString idElement("ParameterID");
        const jovString linkElement("LinkParameterName");
        // These lookups by name are the yardstick. They read the same tree as the loader, so the
        // expected results need no column of their own and a new row needs only its children.
        const jovXMLElement *name = general->getFirstChild(nameElement);
        const jovXMLElement *id = general->getFirstChild(idElement);
        const jovXMLElement *link = general->getFirstChild(linkElement);
        // Only the presence of a value child counts, not its text, so an empty
        // "SpeciesTraitParameterValue" is enough to avoid the message about a missing value.
        const bool value = general->getFirstChild(jovString("ParameterValue"))
                           || general->getFirstChild(jovString("SpeciesTraitParameterValue"))
                           || general->getFirstChild(jovString("SiteTraitParameterValue"));

        // A new parameter for each row starts without an id. One shared by the rows would keep the
        // first id it was given and spoil the id check below.
        StringParameter rate("Rate", "");
        std::vector<jovString> asked;
        // The lookup notes each name and finds the parameter whatever the name, so loading goes on
        // even for an element without one, and the test sees exactly what was asked.
        auto lookup = [&](const jovString &wanted) -> jovTools::jovValue * {
            asked.push_back(wanted);
            return &rate;
        };
        std::vector<TempLinkedParamValue> links;
        std::vector<jovString> errors;
        ParameterElement::loadParameters({source.get()}, lookup, nullptr, links, &errors);

        std::vector<jovString> expected;
        // No links are defined here, so each link name gives an error, and that error replaces the
        // one for a missing value. The row with "Nowhere" has no value child and still expects one
        // message.
        if (link)
            expected.push_back("Link Parameter Error: " + link->getValue(false) + " not defined.");
        else if (!value)
            expected.push_back("No value found for parameter 'Rate'");
        // The name is asked for once. An element without a name child still asks, with an empty
        // string.
        EXPECT_EQ(asked, std::vector<jovString>{name ? name->getValue(false) : jovString()}) << index;
        EXPECT_EQ(errors, expected) << index;
        // A parameter that has an id keeps it; a link names one that has none.
        EXPECT_EQ(rate.getId(), id ? id->getValue(false) : link ? link->getValue(false) : jovString()) << index;
        ++index;
    }
}

TEST(ScalarParameters, IdHoldersNeverReachDestroyedParameters)
{
    auto *rate = new FloatParameter("Rate", 0.5f);
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    auto source = element({{"ParameterName", "Rate"}, {"ParameterValue", "0.75"}, {"ParameterID", "rate_id"}});
    ParameterElement::loadParameters(
        {source.get()}, [rate](const jovString &) { return rate; }, nullptr, links, &errors);
    EXPECT_EQ(rate->getId(), "rate_id");
    // The id given in the element makes the parameter reachable through the data holder, where
    // 0.75 reads as text with four decimals.
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("rate_id", ""), "0.7500");
    // A set by id reaches the live parameter. After the delete the same id reads as empty text,
    // and a set to it must go nowhere.
    jovTools::jovDataHolder::setDataHolderValue("rate_id", "0.125", "");
    EXPECT_FLOAT_EQ(rate->getFloat(), 0.125f);
    delete rate;
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("rate_id", ""), "");
    jovTools::jovDataHolder::setDataHolderValue("rate_id", "0.3", ""); // must not touch freed memory
}

// Numbers read from parameter elements: the short way for whole numbers
// gives what the general reading gives, to the sign of a zero.
TEST(ScalarParameters, ElementNumbersReadAsTheGeneralReadingReadsThem)
{
    // The texts probe where a short way for whole numbers could go wrong: leading zeros, a lone
    // sign, blanks on either side, nine digits against ten, and 2147483648, one more than a 32-bit
    // int can hold.
    const char *const texts[] = {"0",     "-0",  "40",   "007",   "-12",  "123456789", "-123456789", "1234567890",
                                 "-",     "",    "1.5",  "1e+37", " 5",   "5 ",        "+5",         "12a",
                                 "--1",   "0x1", "2147483648", "9.99999999e8"};
    for (const char *text : texts) {
        const jovXMLElement element("ParameterValue", text);
        const double general = element.getFloatValue(false);
        const double read = paramsupport::elementNumber(&element);
        // NaN is not equal to itself, so two NaN readings need their own branch to count as the
        // same.
        EXPECT_TRUE(read == general || (std::isnan(read) && std::isnan(general))) << text;
        // The comparison above cannot tell -0 from 0, as the two are equal; only the sign bit
        // separates them.
        EXPECT_EQ(std::signbit(read), std::signbit(general)) << text;
        EXPECT_EQ(paramsupport::elementLong(&element), element.getIntValue(false)) << text;
    }
    // Through the kinds: the same values as before, bounds included.
    FloatParameter rate("Rate", 0.0f);
    auto source = element({{"ParameterName", "Rate"}, {"ParameterValue", "-0"}, {"ParameterMinValue", "-5"},
                           {"ParameterMaxValue", "7"}});
    rate.setValueFromXML(source.get(), nullptr);
    rate.setBoundsFromXML(source.get());
    // The value is read first and bounded afterwards. Minus zero lies within -5..7, so clamping
    // must leave it alone, sign included.
    EXPECT_TRUE(std::signbit(rate.getFloat()));
    EXPECT_FLOAT_EQ(rate.getMin(), -5.0f);
    EXPECT_FLOAT_EQ(rate.getMax(), 7.0f);
}

// Reading an element sets the number as a set under the kind's word does;
// a kind made from int or float parameters has its own set called.
TEST(ScalarParameters, ElementValuesReachTheSetOfKindsMadeFromTheNumberKinds)
{
    // Doubling the number makes a bypass of this override visible: an element value of 3 ends as 6
    // only if the set went through here once. A second pass would give 12.
    struct Doubling : FloatParameter
    {
        using FloatParameter::FloatParameter;
        bool setValue(void *data, jovString type) override
        {
            ++sets;
            // The pointer may be treated as a float only under this word; under another one it may
            // point to data of a different type.
            if (type == "float")
                *static_cast<float *>(data) *= 2.0f;
            return FloatParameter::setValue(data, type);
        }
        int sets = 0;
    };
    // This kind changes nothing, so its value of 3 would look right even if the override were
    // skipped. Only the counter shows that it was called.
    struct Counting : IntParameter
    {
        using IntParameter::IntParameter;
        bool setValue(void *data, jovString type) override
        {
            ++sets;
            return IntParameter::setValue(data, type);
        }
        int sets = 0;
    };
    auto source = element({{"ParameterName", "N"}, {"ParameterValue", "3"}});
    FloatParameter plain("N", 0.0f);
    Doubling doubling("N", 0.0f);
    Counting counting("N", 0);
    plain.setValueFromXML(source.get(), nullptr);
    doubling.setValueFromXML(source.get(), nullptr);
    counting.setValueFromXML(source.get(), nullptr);
    EXPECT_FLOAT_EQ(plain.getFloat(), 3.0f);
    // Reading an element also moves the default, which was 0 when the parameter was made.
    EXPECT_FLOAT_EQ(plain.getDefault(), 3.0f);
    EXPECT_EQ(doubling.sets, 1);
    EXPECT_FLOAT_EQ(doubling.getFloat(), 6.0f);
    EXPECT_EQ(counting.sets, 1);
    EXPECT_EQ(counting.getInt(), 3);
}

// The texts of children named in the code are those the named lookup gives:
// exact names only, in document order, empty texts kept.
TEST(ScalarParameters, ChildTextsByLiteralNameMatchTheNamedLookup)
{
    auto source = element({{"ParameterValue", "Red"}, {"ParameterValue_Mac", "Mac"}, {"parametervalue", "low"},
                           {"DefaultValue", "Blue"}, {"ParameterValue", ""}, {"ParameterValues", "x"},
                           {"ParameterValue", "Green"}});
    for (const char *name : {"ParameterValue", "DefaultValue", "Missing", "ParameterValue_Mac"}) {
        // The two calls differ in the type of the name, a string object here and a plain literal
        // below, and they must give equal lists.
        const std::vector<jovString> named = paramsupport::childTexts(source.get(), jovString(name));
        EXPECT_EQ(paramsupport::childTexts(source.get(), name), named) << name;
    }
    // The fixed list guards against both forms agreeing on a wrong answer. The "_Mac", lower-case
    // and longer names are left out, and the empty text keeps its place between "Red" and "Green".
    EXPECT_EQ(paramsupport::childTexts(source.get(), "ParameterValue"),
              (std::vector<jovString>{"Red", "", "Green"}));
    EXPECT_TRUE(paramsupport::childTexts(nullptr, "ParameterValue").empty());

    // The first child's text: the older "_Mac" spelling counts for the name
    // either way, wherever it stands.
    auto older = element({{"SpeciesName_Mac", "Old"}, {"SpeciesName", "New"}, {"TraitName", ""}});
    for (const auto *parent : {source.get(), older.get()}) {
        for (const char *name : {"ParameterValue", "DefaultValue", "Missing", "ParameterValue_Mac", "parametervalue",
                                 "SpeciesName", "TraitName", "Species", ""}) {
            EXPECT_EQ(paramsupport::childText(parent, name), paramsupport::childText(parent, jovString(name))) << name;
        }
    }
    // The child with the older spelling stands first and so wins over the exact name after it. The
    // list of all texts above differs in this, as it takes exact names only.
    EXPECT_EQ(paramsupport::childText(older.get(), "SpeciesName"), jovString("Old"));
    EXPECT_TRUE(paramsupport::childText(nullptr, "SpeciesName").IsEmpty());
}

// The token through which holders learn that a parameter is gone is made
// when first asked for: every holder gets the same one, whichever thread
// asks first, and it dies with the parameter.
TEST(ScalarParameters, EveryHolderSeesOneLifeTokenThatDiesWithTheParameter)
{
    // Which thread asks first depends on timing, so the race is run many times, each time on a
    // parameter whose token has not been asked for yet.
    for (int round = 0; round < 20; ++round) {
        auto *rate = new FloatParameter("Rate", 0.5f);
        // Each thread writes to its own slot, so the slots need no lock. They are weak, so they do
        // not keep the token alive themselves.
        std::weak_ptr<LifeToken> seen[4];
        std::vector<std::thread> askers;
        for (std::weak_ptr<LifeToken> &token : seen)
            askers.emplace_back([rate, &token] { token = rate->lifeToken(); });
        // All threads must be joined before the slots are read: the join makes their writes
        // visible here and ends their use of the parameter before it is deleted.
        for (std::thread &asker : askers)
            asker.join();
        // This strong reference keeps the token itself readable after the delete, so its cleared
        // pointer can be checked without touching the parameter.
        const std::shared_ptr<LifeToken> first = seen[0].lock();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->object, static_cast<ParameterBase *>(rate));
        for (const std::weak_ptr<LifeToken> &token : seen)
            EXPECT_EQ(token.lock(), first);
        EXPECT_EQ(rate->lifeToken().lock(), first);
        delete rate;
        EXPECT_EQ(first->object, nullptr);
    }
    // Never asked for: nothing to tell, the parameter simply goes.
    delete new IntParameter("Count", 1);
}

} // namespace

namespace {

TEST(ScalarParameters, BooleanAndComparisonWords)
{
    BoolParameter flag("Flag", false);
    jovString yes = "yes";
    EXPECT_TRUE(flag.setValue(&yes, "string"));
    EXPECT_TRUE(flag.getBool());

    CompareTypeParameter compare("Compare");
    EXPECT_EQ(compare.getCompareType(), EqualTo);
    // An int under "native" is stored as it stands, so 9 comes back as 9.
    int nine = 9;
    EXPECT_TRUE(compare.setValue(&nine, "native"));
    EXPECT_EQ(int(compare.getCompareType()), 9);
    // The shorter wording without the final "to" is understood, yet the value reads back in its
    // full wording.
    jovString word = "greater than or equal";
    EXPECT_TRUE(compare.setValue(&word, "string"));
    EXPECT_EQ(compare.getCompareType(), GreaterThanOrEqualTo);
    jovString text;
    ASSERT_TRUE(compare.getValue(&text, "string", 4));
    EXPECT_EQ(text, "greater than or equal to");
    // This comparison can be held but has no text: reading it as a string answers false, so
    // callers must check the answer before they use the text.
    int eleven = Lowest;
    compare.setValue(&eleven, "compare type");
    EXPECT_FALSE(compare.getValue(&text, "string", 4));
    compare.restoreToDefaultValue();
    EXPECT_EQ(compare.getCompareType(), EqualTo);
}

} // namespace

namespace {

// Parameters of different owners join a pending link by name while the file
// loads; once it is read they share the link's value, and a set of one
// reaches all.
TEST(ScalarParameters, PendingLinksJoinIntoOneSharedValue)
{
    FloatParameter a("Growth", 0.1f);
    FloatParameter b("Rate", 0.2f);
    // The third parameter is held by pointer so that it can be destroyed between loading and
    // joining.
    auto c = std::make_unique<FloatParameter>("Speed", 0.3f);
    const float min = 0.0f;
    const float max = 0.5f;
    b.setBounds(true, &min, &max);
    // The link's own value of 0.4 is meant to win over the 9 in each parameter's element. The
    // pending link gets only a raw pointer, so this element has to live until the join.
    auto shared = element({{"LinkName", "Shared"}, {"ParameterValue", "0.4"}});
    std::vector<TempLinkedParamValue> links;
    links.emplace_back("Shared", shared.get());
    std::vector<jovString> errors;
    for (jovTools::jovValue *p : std::vector<jovTools::jovValue *>{&a, &b, c.get()}) {
        auto source = element({{"ParameterName", "x"}, {"LinkParameterName", "Shared"}, {"ParameterValue", "9"}});
        EXPECT_TRUE(ParameterElement::loadParameters(
            {source.get()}, [p](const jovString &) { return p; }, nullptr, links, &errors));
    }
    c.reset(); // an owner dropped while loading
    // The join skips the destroyed parameter without an error and empties the list of pending
    // links. Until then the parameters are only gathered there.
    ParameterElement::joinPendingLinks(links, nullptr, &errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(links.empty());
    EXPECT_FLOAT_EQ(a.getFloat(), 0.4f);
    EXPECT_FLOAT_EQ(b.getFloat(), 0.4f);
    EXPECT_EQ(a.getId(), "Shared");
    // This value lies within B's bounds of 0 to 0.5, so both sides hold the same number. The next
    // set goes beyond them, and then A holds 0.9 while B stops at 0.5.
    b.setFloat(0.45f);
    EXPECT_FLOAT_EQ(a.getFloat(), 0.45f);
    a.setFloat(0.9f); // B keeps its own bounds
    EXPECT_FLOAT_EQ(b.getFloat(), 0.5f);

    // The linked parameter writes its link in place of nothing else.
    jovTools::jovXMLElement parent("Rule");
    ParameterElement::addParameterXMLElements(&parent, {&a});
    ASSERT_EQ(parent.getAllChildren().size(), 1u);
    EXPECT_EQ(parent.getAllChildren()[0]->getChildValue("LinkParameterName"), "Shared");
    EXPECT_EQ(parent.getAllChildren()[0]->getChildValue("ParameterID"), "Shared");
}

} // namespace

} // namespace scalar_parameter_test
