// The model's values by id, its registry of parameter owners (ids shared by
// several owners, removal) and trait edits made through the model.
#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/SimulationSite.h"
#include "model/function/ModelFunction.h"
#include "model/organism/TraitBase.h"
#include "model/organism/TraitOwnerImp.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/param/ScalarParameters.h"

#include "jovTools/values/jovIntValue.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace model_registry_test {

using namespace ZylModel;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Filled by recordAlert as title and message pairs. SetUp empties it, so a test counts just the
// alerts it caused itself.
std::vector<std::pair<jovString, jovString>> gAlerts;
void recordAlert(const jovString &title, const jovString &message) { gAlerts.push_back({title, message}); }

// An owner with one float parameter carrying an id.
class GrowthOwner : public ParameterOwnerImp
{
public:
    // The id is set after the parameter is created and before the owner reaches
    // registerParameterOwner, which files the parameter under the id it has by then. The default
    // of 1.0 matters too: a later test takes an unchanged 1.0 as proof that no link was made.
    GrowthOwner(const jovString &name, VisibleModel *model, const jovString &id) : ParameterOwnerImp(name, model)
    {
        growth.reset(addFloatParameter("Growth", false, 0, 0, 1.0f));
        growth->setId(id);
    }
    std::unique_ptr<FloatParameter> growth;
};

// The test framework builds a new fixture for each test, so ids and owners filed in one test's
// model cannot turn up as duplicates in another's.
struct Registry : ::testing::Test
{
    void SetUp() override
    {
        registerEngine();
        gAlerts.clear();
        setEngineAlertHandler(&recordAlert);
    }
    // The handler is process-wide and the model dies after this call, so alerts raised while the
    // model is destroyed no longer reach recordAlert.
    void TearDown() override { setEngineAlertHandler(nullptr); }
    Model model;
};

TEST_F(Registry, ValuesByIdRefuseEmptyIdsAndReportDuplicates)
{
    jovTools::jovIntValue first(1), second(2);
    struct Case
    {
        jovString id;
        jovTools::jovValue *value;
        bool accepted;
    };
    // The rows run in order against one model. The two refused rows leave nothing behind, and the
    // last leaves first filed under "x" for the checks below the loop.
    for (const Case &c : std::vector<Case>{{"", &first, false}, {"x", nullptr, false}, {"x", &first, true}}) {
        EXPECT_EQ(model.addValueForId(c.id, c.value), c.accepted) << c.id.toCString();
    }
    EXPECT_EQ(model.getValueForId(""), nullptr);
    EXPECT_EQ(model.getValueForId("x"), &first);
    // Refusing an empty id or a null value is silent: the false result is the one sign of it.
    EXPECT_TRUE(gAlerts.empty());

    // A taken id is reported but not refused. The call still returns true and the newer value
    // replaces the older, so the last one filed wins.
    EXPECT_TRUE(model.addValueForId("x", &second));
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0].first, jovString("MODEL ERROR"));
    EXPECT_EQ(gAlerts[0].second, jovString("Duplicate value ID x"));
    EXPECT_EQ(model.getValueForId("x"), &second);
    // Ids are matched by exact case, so "X" does not find the value filed as "x".
    EXPECT_EQ(model.getValueForId("X"), nullptr);
}

TEST_F(Registry, OwnersSharingAnIdAreLinkedAndRemovalKeepsTheOtherOwnersEntry)
{
    GrowthOwner first("first", &model, "growth");
    GrowthOwner second("second", &model, "growth");
    model.registerParameterOwner(&first);
    model.registerParameterOwner(&second);
    model.registerParameterOwner(&second); // once only
    EXPECT_EQ(model.getParameterOwners(), (std::vector<ParameterOwnerImp *>{&first, &second}));
    // Registering owners treats a shared id differently from addValueForId: the first owner's
    // parameter stays filed, the second is linked to it, and no alert is raised.
    EXPECT_EQ(model.getValueForId("growth"), first.growth.get());
    EXPECT_TRUE(gAlerts.empty());

    // The link works both ways. 4.0 set on the second shows up in the first, then 2.5 set on the
    // first shows up in the second.
    second.growth->setFloat(4.0f);
    EXPECT_FLOAT_EQ(first.growth->getFloat(), 4.0f);
    first.growth->setFloat(2.5f);
    EXPECT_FLOAT_EQ(second.growth->getFloat(), 2.5f);

    // Removing the second owner leaves the first owner's live parameter filed.
    model.removeParameterOwner(&second);
    EXPECT_EQ(model.getValueForId("growth"), first.growth.get());
    EXPECT_EQ(model.getParameterOwners(), (std::vector<ParameterOwnerImp *>{&first}));
    model.removeParameterOwner(&second); // not registered: nothing happens
    model.removeParameterOwner(&first);
    EXPECT_EQ(model.getValueForId("growth"), nullptr);
    EXPECT_TRUE(model.getParameterOwners().empty());
}

TEST_F(Registry, SubOwnersAreEnteredAndForgottenWithTheirOwner)
{
    GrowthOwner rule("rule", &model, "");
    GrowthOwner timer("timer", &model, "rate");
    GrowthOwner inner("inner", &model, "inner rate");
    rule.addSubParameterOwner(&timer);
    // The chain runs rule, timer, inner, and rule alone is registered below. Finding both "rate"
    // and "inner rate" therefore shows that registration walks down through two levels of
    // sub-owners.
    timer.addSubParameterOwner(&inner);
    inner.addSubParameterOwner(&rule); // a cycle must not hang registration
    model.registerParameterOwner(&rule);
    EXPECT_EQ(model.getValueForId("rate"), timer.growth.get());
    EXPECT_EQ(model.getValueForId("inner rate"), inner.growth.get());

    // A pending link of the same name joins the parameters later: no link now.
    model.getPendingLinks().emplace_back("rate", nullptr);
    // This owner has the same id as timer, which would normally link the two parameters as in the
    // test above. The pending link named "rate" is what holds that back.
    GrowthOwner late("late", &model, "rate");
    model.registerParameterOwner(&late);
    late.growth->setFloat(9.0f);
    // With no link, the 9.0 set on late does not reach timer, which still has the 1.0 it was
    // created with.
    EXPECT_FLOAT_EQ(timer.growth->getFloat(), 1.0f);

    // The rule goes: no entry may point into its sub-owners any more.
    model.removeParameterOwner(&rule);
    // The id finds nothing now, even though late is still registered and carries the same id: its
    // parameter is not filed in place of the removed one.
    EXPECT_EQ(model.getValueForId("rate"), nullptr);
    EXPECT_EQ(model.getValueForId("inner rate"), nullptr);
    EXPECT_EQ(model.getParameterOwners(), (std::vector<ParameterOwnerImp *>{&late}));
}

// Makers that record which element they were handed.
std::vector<jovString> gMade;
// Both makers hand out the address of this one static value. The test compares the result with
// null and must not delete it.
jovTools::jovIntValue gMadeValue(0);
// Logs the call before deciding, so a refused type is still seen in gMade. Only the type "Known"
// yields a value; other types give null, as a maker does for a type it cannot make.
jovTools::jovValue *fakeFunction(const jovString &type, jovXMLElement *, Model *)
{
    gMade.push_back("function " + type);
    return type == "Known" ? &gMadeValue : nullptr;
}
jovTools::jovValue *fakeValue(const jovString &type, jovXMLElement *, Model *)
{
    gMade.push_back("value " + type);
    return type == "Known" ? &gMadeValue : nullptr;
}

TEST_F(Registry, ValuesFromElementsPreferModelFunctions)
{
    // The makers are static, shared by all models in the process, which is why the test puts the
    // engine's own back at its end.
    Model::setModelValueMakers(&fakeFunction, &fakeValue);
    struct Case
    {
        const char *xml;
        bool made;
        std::vector<jovString> calls;
    };
    // A ModelFunction element decides the outcome wherever it stands. In the first row it comes
    // second and is still the one used. In the second its maker refuses, and in the third it has
    // no Type so no maker is called; in neither case does the ModelValue beside it get a turn.
    const std::vector<Case> cases = {
        {"<V><ModelValue><Type>Known</Type></ModelValue><ModelFunction><Type>Known</Type></ModelFunction></V>", true,
         {"function Known"}},
        {"<V><ModelFunction><Type>Other</Type></ModelFunction><ModelValue><Type>Known</Type></ModelValue></V>",
         false, {"function Other"}},
        {"<V><ModelFunction/><ModelValue><Type>Known</Type></ModelValue></V>", false, {}},
        {"<V><ModelValue><Type>Known</Type></ModelValue></V>", true, {"value Known"}},
        {"<V><ModelValue/></V>", false, {}},
    };
    for (const Case &c : cases) {
        // Cleared for each row, because the expected calls are those of that row alone.
        gMade.clear();
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(c.xml));
        ASSERT_TRUE(element) << c.xml;
        EXPECT_EQ(model.createValueFromXML(element.get()) != nullptr, c.made) << c.xml;
        EXPECT_EQ(gMade, c.calls) << c.xml;
    }
    // The engine's own makers again, for the tests that follow.
    registerModelFunctions();
}

// ---- trait edits ----

class FakeIndividual : public Individual, public TraitValueOwnerImp
{
public:
    // The traits are read once, here, so they have to be in the owner before the individual is
    // built. One added later would have no value in it.
    explicit FakeIndividual(TraitOwnerImp *traits) : TraitValueOwnerImp(traits)
    {
        for (Trait *trait : traits->getAllTraits())
            addTraitValue(trait);
    }
    // The base name in these three forwarding calls is needed: without it each function would call
    // itself without end.
    TraitOwnerImp *getTraitOwner() override { return TraitValueOwnerImp::getTraitOwner(); }
    float getQuantTraitValue(const jovString &name) override { return TraitValueOwnerImp::getQuantTraitValue(name); }
    jovString getDiscreteTraitValue(const jovString &name) override
    {
        return TraitValueOwnerImp::getDiscreteTraitValue(name);
    }
};

class FakeSite : public SimulationSite
{
public:
    // This name becomes the first half of the marker text, as in "North:size".
    jovString getName() override { return "North"; }
};

int gVariantUpdates = 0;
std::vector<jovString> gMarkers;
// Counts calls and ignores who was edited. Returning true reports success to the model.
bool countVariant(TweakableSimulationData *, Individual *)
{
    ++gVariantUpdates;
    return true;
}
bool recordMarker(TweakableSimulationData *, const jovString &site, const jovString &text)
{
    gMarkers.push_back(site + ":" + text);
    return true;
}

// Adds a species with one discrete and one bounded numeric trait, and two individuals of it, so
// that tests can tell a rule that holds per trait from one that holds per individual.
struct TraitEdits : Registry
{
    void SetUp() override
    {
        Registry::SetUp();
        gVariantUpdates = 0;
        gMarkers.clear();
        Model::setRunDataEditors(&countVariant, &recordMarker);
        TraitCreationInfo colour;
        colour.name = "color";
        colour.traitType = DiscreteTraitType;
        colour.initType = DefaultValueInit;
        colour.states = {"red", "blue"};
        colour.defaultState = "red";
        species.addTrait(&colour, -1);
        TraitCreationInfo size;
        size.name = "size";
        size.traitType = QuantTraitType;
        size.initType = DefaultValueInit;
        // With bounds of 0 to 10, the 20 tried in the first test is cut to 10.
        size.bounded = true;
        size.minValue = 0;
        size.maxValue = 10;
        size.defaultValue = 3;
        species.addTrait(&size, -1);
        first.reset(new FakeIndividual(&species));
        second.reset(new FakeIndividual(&species));
        // The starting values go straight into the individuals and not through the model, so
        // gVariantUpdates is still 0 when a test begins.
        for (FakeIndividual *individual : {first.get(), second.get()}) {
            individual->TraitValueOwnerImp::setDiscreteTraitValue(jovString("color"), "red");
            individual->TraitValueOwnerImp::setQuantTraitValue(jovString("size"), 3.0f);
        }
        model.createSimulationData(false);
    }
    void TearDown() override
    {
        Model::setRunDataEditors(nullptr, nullptr);
        Registry::TearDown();
    }
    // Declared before the individuals, which hold a pointer to it: members are destroyed in
    // reverse order, so the species outlives them.
    TraitOwnerImp species;
    std::unique_ptr<FakeIndividual> first, second;
    FakeSite site;
};

TEST_F(TraitEdits, OnlyRealChangesAreStoredAndCounted)
{
    struct Case
    {
        const char *what;
        std::function<bool()> edit;
        bool result;
        int variants;
    };
    // The rows build on each other. All edit the same individual, and variants is the running
    // total, so "same state" leaves it at 0, "new state" makes it 1 and "above 1e-7" makes it 2.
    // In the "clamped" row the result is false and nothing is counted, yet the stored size does
    // move to 10.
    const std::vector<Case> cases = {
        {"same state", [&] { return model.setIndivDiscreteTraitValue(nullptr, first.get(), "color", "red"); }, false,
         0},
        {"not a state", [&] { return model.setIndivDiscreteTraitValue(nullptr, first.get(), "color", "green"); }, false,
         0},
        {"new state", [&] { return model.setIndivDiscreteTraitValue(nullptr, first.get(), "color", "blue"); }, true, 1},
        {"within 1e-7", [&] { return model.setIndivQuantTraitValue(nullptr, first.get(), "size", 3.0f + 5e-8f); },
         false, 1},
        {"above 1e-7", [&] { return model.setIndivQuantTraitValue(nullptr, first.get(), "size", 3.0f + 1e-6f); },
         true, 2},
        {"clamped", [&] { return model.setIndivQuantTraitValue(nullptr, first.get(), "size", 20.0f); }, false, 2},
        {"unknown trait", [&] { return model.setIndivQuantTraitValue(nullptr, first.get(), "weight", 1.0f); }, false,
         2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.edit(), c.result) << c.what;
        EXPECT_EQ(gVariantUpdates, c.variants) << c.what;
    }
    EXPECT_EQ(first->getDiscreteTraitValue(jovString("color")), jovString("blue"));
    EXPECT_FLOAT_EQ(first->getQuantTraitValue(jovString("size")), 10.0f); // clamped value is held
    // These edits name no site and the tree flag is off, so no marker is written even for the two
    // that succeeded.
    EXPECT_TRUE(gMarkers.empty());
}

TEST_F(TraitEdits, RestrictedSpeciesAllowOneEditPerTraitAndTreeMarksFollowTheFlag)
{
    species.setRestrictTraitChanges(true);
    EXPECT_TRUE(model.setIndivDiscreteTraitValue(&site, first.get(), "color", "blue"));
    // Refused although this individual was not edited before: the one edit allowed for "color" was
    // used up by the first individual, as the limit belongs to the trait across the species.
    EXPECT_FALSE(model.setIndivDiscreteTraitValue(&site, second.get(), "color", "blue"));
    EXPECT_EQ(second->getDiscreteTraitValue(jovString("color")), jovString("red"));
    EXPECT_TRUE(gMarkers.empty()); // tree flag off

    model.setConstructingTree(true);
    // "size" has its own allowance, so the edit spent on "color" does not block it.
    EXPECT_TRUE(model.setIndivQuantTraitValue(&site, second.get(), "size", 5.0f));
    EXPECT_FALSE(model.setIndivQuantTraitValue(&site, first.get(), "size", 6.0f));
    EXPECT_TRUE(model.setIndivQuantTraitValue(nullptr, first.get(), "color", 1.0f) == false);
    // One marker for three attempts: the two refused edits leave none, even with the flag on.
    EXPECT_EQ(gMarkers, std::vector<jovString>{"North:size"});

    // A sequence edit always succeeds and gives a new variant number.
    int before = gVariantUpdates;
    std::vector<char> bases = {'A', 'C'};
    // The setter is static as well. The lambda captures nothing and writes to the global gMarkers,
    // and the setter is taken out again right after the one call.
    Model::setSequenceSetter([](Individual *, Sequence *, const std::vector<char> &stored) {
        gMarkers.push_back(jovString::stringFromInt(int(stored.size())) + " bases");
    });
    EXPECT_TRUE(model.setIndivSequence1(first.get(), nullptr, bases));
    Model::setSequenceSetter(nullptr);
    // The species is still restricted here, so the limit on trait edits does not hold back a
    // sequence edit.
    EXPECT_EQ(gVariantUpdates, before + 1);
    EXPECT_EQ(gMarkers.back(), jovString("2 bases"));

    // A new run forgets the edits.
    species.reset();
    // The same edit of the second individual was refused above. It passes now because the reset
    // gave "color" its allowance back.
    EXPECT_TRUE(model.setIndivDiscreteTraitValue(nullptr, second.get(), "color", "blue"));
}

} // namespace

} // namespace model_registry_test
