// Parameters holding model objects: names set as text, pending names and
// their late resolution, comparison, the "Parameter" element, and the
// individual kinds letting go of dead individuals.
#include "ParamTestWorld.h"

#include "model/core/Individual.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace object_parameter_test {

using namespace ZylModel;
using namespace paramtest;

namespace {

// The pointers point into model, which owns the objects, so they are valid for as long as the
// World itself. Tests build a fresh World for each check that adds objects or needs its own set,
// so nothing added in one case can be found in the next.
struct World
{
    World()
    {
        frog = model.addSpecies("Frog");
        toad = model.addSpecies("Toad");
        pond = model.addSite("Pond");
        marsh = model.addSite("Marsh");
        light = model.addEnvironment("Light");
    }
    TestModel model;
    TestSpecies *frog;
    TestSpecies *toad;
    TestSite *pond;
    TestSite *marsh;
    TestEnvironment *light;
};

// The same checks on each single-object kind: a known name sets the object
// and broadcasts; an unknown one answers false, keeps the object (and its
// text form) and becomes the pending name; late resolution clears the mark.
template <class Kind>
void checkSingleObjectKind(World &world, const char *known, const char *other, const char *word)
{
    // Declared before the parameter so that it is destroyed after it, because the parameter keeps
    // being subscribed to it until the end of the function.
    CountingListener listener;
    Kind parameter("Target", &world.model);
    parameter.subscribeListener(&listener);
    // "MODEL ERROR" is the mark for "no name is waiting", so the checks below compare with that
    // text and not with an empty string.
    EXPECT_EQ(parameter.getTempValueString(), "MODEL ERROR");

    jovString text = known;
    EXPECT_TRUE(parameter.setValue(&text, "string")) << word;
    EXPECT_EQ(listener.heard, 1) << word;
    // A refused name must not broadcast: the count stays at 1 from the successful set, although
    // the pending name has changed.
    text = "Nowhere";
    EXPECT_FALSE(parameter.setValue(&text, "string")) << word;
    EXPECT_EQ(listener.heard, 1) << word;
    jovString shown;
    ASSERT_TRUE(parameter.getValue(&shown, "string", 4));
    EXPECT_EQ(shown, known) << word;
    EXPECT_EQ(parameter.getTempValueString(), "Nowhere") << word;

    // Late resolution of an unknown name leaves none and clears the pending name.
    parameter.setValueFromTemp(&world.model);
    // Up to here the parameter still held the object called known. Null therefore shows that the
    // failed resolution replaced the held object and did not merely drop the pending name.
    EXPECT_EQ(parameter.getObject(), nullptr) << word;
    EXPECT_EQ(parameter.getTempValueString(), "MODEL ERROR") << word;

    // Comparison: same object 1, another 8, a number parameter 16.
    Kind same("Same", &world.model);
    Kind different("Different", &world.model);
    text = known;
    // The failed resolution left the parameter empty, so the known name has to be set again before
    // there is anything to compare.
    parameter.setValue(&text, "string");
    same.setValue(&text, "string");
    text = other;
    different.setValue(&text, "string");
    FloatParameter number("Number", 1.0f);
    EXPECT_EQ(parameter.compareTo(&same), 1) << word;
    EXPECT_EQ(parameter.compareTo(&different), 8) << word;
    EXPECT_EQ(parameter.compareTo(&number), 16) << word;
    // word is both the label on failures and the expected type name, so callers must pass the
    // kind's exact native type.
    EXPECT_EQ(parameter.getNativeType(), word);

    // Nothing held: nothing written.
    Kind empty("Empty", &world.model);
    jovXMLElement element("Parameter");
    empty.addXMLElements(&element);
    EXPECT_TRUE(element.getAllChildren().empty()) << word;
}

TEST(ObjectParameters, SingleObjectKindsSetByNameOrWaitWithAPendingName)
{
    World world;
    checkSingleObjectKind<SpeciesParameter>(world, "Frog", "Toad", "species");
    checkSingleObjectKind<SiteParameter>(world, "Pond", "Marsh", "site");
    // A World starts with a single environment, and the check needs two different objects of the
    // kind, so "Dark" is added to a second one.
    World second;
    second.model.addEnvironment("Dark");
    checkSingleObjectKind<EnvironmentParameter>(second, "Light", "Dark", "environment");
}

// Row "Frog,Newt" shows the rule: one unknown name makes the set fail, and both names wait, the
// known Frog included. Resolving then keeps those that can be found, which leaves just Frog.
TEST(ObjectParameters, SpeciesListIsSetWholeOrWaitsWhole)
{
    struct Case
    {
        const char *text;
        bool answer;
        std::vector<jovString> pending;
        std::vector<jovString> resolved; // names after setValueFromTemp
    };
    // The empty text counts as one pending name that is empty, not as an empty list, and it
    // resolves to no species. In the last row the repeated Toad is kept, in its place.
    const Case cases[] = {
        {"Frog,Toad", true, {}, {"Frog", "Toad"}},
        {"Frog,Newt", false, {"Frog", "Newt"}, {"Frog"}},
        {"", false, {""}, {}},
        {"Toad,Frog,Toad", true, {}, {"Toad", "Frog", "Toad"}},
    };
    for (const Case &c : cases) {
        World world;
        CountingListener listener;
        SpeciesVectorParameter list("Prey", &world.model);
        list.subscribeListener(&listener);
        jovString text = c.text;
        EXPECT_EQ(list.setValue(&text, "string"), c.answer) << c.text;
        EXPECT_EQ(list.getTempValueStrings(), c.pending) << c.text;
        // Counted before the late resolution below, since resolving pending names can broadcast
        // too and would blur what setValue did.
        EXPECT_EQ(listener.heard, c.answer ? 1 : 0) << c.text;
        // Run for the successful rows as well: with nothing pending, resolution has to leave the
        // list as it was set.
        list.setValueFromTemp(&world.model);
        std::vector<jovString> names;
        for (Species *species : list.getSpeciesList())
            names.push_back(species->getName());
        EXPECT_EQ(names, c.resolved) << c.text;
        EXPECT_TRUE(list.getTempValueStrings().empty()) << c.text;
    }
}

TEST(ObjectParameters, ElementsReadValueAndDefaultOrPendingNames)
{
    struct Case
    {
        const char *value;
        const char *defaultName; // null: no DefaultValue element
        const char *expectValue; // null: none
        const char *expectDefault;
        // "MODEL ERROR" in these two columns means that no name is expected to wait.
        const char *pending;
        const char *pendingDefault;
    };
    // Value and default resolve apart from each other. Without a DefaultValue the value serves as
    // both, so "Later" waits in both places. With "Dim" as an unknown default, the value is Light
    // at once and only the default waits.
    const Case cases[] = {
        {"Light", nullptr, "Light", "Light", "MODEL ERROR", "MODEL ERROR"},
        {"Light", "Dim", "Light", nullptr, "MODEL ERROR", "Dim"},
        {"Later", nullptr, nullptr, nullptr, "Later", "Later"},
        {"", "Light", nullptr, nullptr, "MODEL ERROR", "MODEL ERROR"}, // empty: nothing read
    };
    for (const Case &c : cases) {
        World world;
        EnvironmentParameter parameter("Layer", &world.model);
        std::unique_ptr<jovXMLElement> element = parameterElement({{"ParameterName", "Layer"}});
        element->addElement(new jovXMLElement("ParameterValue", c.value));
        if (c.defaultName)
            element->addElement(new jovXMLElement("DefaultValue", c.defaultName));
        parameter.setValueFromXML(element.get(), &world.model);
        // Looked up in this case's own model, because the objects are compared by address and each
        // World makes new ones.
        Environment *expectValue = c.expectValue ? world.model.getEnvironment(c.expectValue) : nullptr;
        Environment *expectDefault = c.expectDefault ? world.model.getEnvironment(c.expectDefault) : nullptr;
        EXPECT_EQ(parameter.getEnvironment(), expectValue) << c.value;
        EXPECT_EQ(parameter.getDefault(), expectDefault) << c.value;
        EXPECT_EQ(parameter.getTempValueString(), c.pending) << c.value;
        EXPECT_EQ(parameter.getDefaultTempValueString(), c.pendingDefault) << c.value;
    }

    // A species list naming one unknown species waits whole, value and default.
    World world;
    SpeciesVectorParameter list("Prey", &world.model);
    std::unique_ptr<jovXMLElement> element =
        parameterElement({{"ParameterName", "Prey"}, {"ParameterValue", "Frog"}, {"ParameterValue", "Newt"}});
    list.setValueFromXML(element.get(), &world.model);
    EXPECT_TRUE(list.getSpeciesList().empty());
    EXPECT_EQ(list.getTempValueStrings(), (std::vector<jovString>{"Frog", "Newt"}));
    EXPECT_EQ(list.getDefaultTempValueStrings(), (std::vector<jovString>{"Frog", "Newt"}));
    // With Newt added after reading, both waiting names can be found, so value and default each
    // end with two species.
    world.model.addSpecies("Newt");
    list.setValueFromTemp(&world.model);
    ASSERT_EQ(list.getSpeciesList().size(), 2u);
    EXPECT_EQ(list.getDefault().size(), 2u);
    jovXMLElement saved("Parameter");
    list.addXMLElements(&saved);
    // One ParameterValue child is written per species in list order, so index 1 is Newt.
    ASSERT_EQ(saved.getChildren("ParameterValue").size(), 2u);
    EXPECT_EQ(saved.getChildren("ParameterValue")[1]->getValue(), "Newt");
}

// An individual that tells its listeners when it dies.
class TestIndividual : public Individual
{
public:
    // A listener is kept once however often it is added, so the sizes checked below count distinct
    // listeners, not calls.
    void addListener(IndividualListener *listener) override
    {
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back(listener);
    }
    void removeListener(IndividualListener *listener) override
    {
        // Removing a listener that was not added leaves the list unchanged.
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    void die()
    {
        // The loop runs over a copy because a listener may call removeListener from inside
        // IndividualHasDied, which would invalidate iterators into the list itself.
        const std::vector<IndividualListener *> told = listeners;
        for (IndividualListener *listener : told)
            listener->IndividualHasDied(this);
        listeners.clear();
    }
    std::vector<IndividualListener *> listeners;
};

TEST(ObjectParameters, IndividualKindsHoldRunTimeChoicesAndDropTheDead)
{
    // The individuals are declared before the parameters and so outlive them, which matters
    // because a parameter takes itself off its individual's listeners when it is destroyed.
    TestIndividual first;
    TestIndividual second;
    Individual *a = &first;
    Individual *b = &second;

    CountingListener listener;
    {
        IndividualParameter one("Chosen", nullptr);
        one.subscribeListener(&listener);
        EXPECT_TRUE(one.setIndividual(a));
        EXPECT_EQ(first.listeners.size(), 1u);
        // An individual is chosen by pointer, so a text is refused; the broadcast count further
        // down shows that it was not announced either.
        jovString text = "x";
        EXPECT_FALSE(one.setValue(&text, "string"));
        EXPECT_TRUE(one.setIndividual(b)); // follows the new one only
        EXPECT_TRUE(first.listeners.empty());
        EXPECT_EQ(second.listeners.size(), 1u);
        second.die();
        EXPECT_EQ(one.getIndividual(), nullptr);
        // The three broadcasts are the set to a, the set to b and b's death.
        EXPECT_EQ(listener.heard, 3);
        one.setIndividual(a);
        one.restoreToDefaultValue();
        EXPECT_EQ(one.getIndividual(), nullptr);
        // Held again just before the scope ends, so that the destructor has a registration to
        // undo.
        one.setIndividual(a);
    }
    EXPECT_TRUE(first.listeners.empty()); // a destroyed parameter is forgotten

    IndividualVectorParameter many("Group", nullptr);
    // a appears twice in the list, yet a single listener is expected on it.
    std::vector<Individual *> list{a, b, a};
    EXPECT_TRUE(many.setValue(&list, "individual vector"));
    EXPECT_EQ(first.listeners.size(), 1u);
    EXPECT_EQ(second.listeners.size(), 1u);
    Individual *firstOut = nullptr;
    EXPECT_TRUE(many.getValue(&firstOut, "individual", 4));
    EXPECT_EQ(firstOut, a);
    EXPECT_FALSE(many.getValue(&list, "native", 4));
    // The death takes out both entries of a, at the front and at the back, and leaves b.
    first.die();
    EXPECT_EQ(many.getIndividuals(), (std::vector<Individual *>{b}));
    // Setting a null individual empties the whole list and ends the listening on b.
    Individual *none = nullptr;
    EXPECT_TRUE(many.setValue(&none, "individual"));
    EXPECT_TRUE(many.getIndividuals().empty());
    EXPECT_TRUE(second.listeners.empty());

    IndividualVectorParameter same("Same", nullptr);
    IndividualVectorParameter other("Other", nullptr);
    // die() only told and cleared the listeners; the object a still exists and can be held again.
    std::vector<Individual *> pair{a, b};
    std::vector<Individual *> reversed{b, a};
    same.setValue(&pair, "individual vector");
    other.setValue(&reversed, "individual vector");
    many.setValue(&pair, "individual vector");
    IndividualParameter single("Single", nullptr);
    // The order counts: a,b against a,b gives 1, against b,a gives 8, and a parameter of another
    // kind gives 16 even when both concern individuals.
    EXPECT_EQ(many.compareTo(&same), 1);
    EXPECT_EQ(many.compareTo(&other), 8);
    EXPECT_EQ(many.compareTo(&single), 16);
}

} // namespace

} // namespace object_parameter_test
