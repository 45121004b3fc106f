// Model rules that move individuals between running sites: the step's queued
// moves (as "Transplant To Site" queues them) and transplants of a number of
// a species' individuals.

#include "../population/RuleWorld.h"
#include "../site/SiteTestWorld.h"

#include "model/behavior/DirectedMovementRules.h"
#include "model/core/Individual.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/TraitParameters.h"
#include "model/organism/Trait.h"
#include "model/site/SimulationData.h"
#include "model/site/SimulationSiteImp.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovIntValue.h"
#include "jovTools/values/jovBoolValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace transfer_model_rules_test {

namespace {

using jovTools::jovPosition;
using jovTools::jovString;
using namespace ZylModel;

// f(x) = x + 0.9
class ShiftedTimestepFunction : public jovTools::jovFunction
{
public:
    // The role and evaluate() share the member x, so whatever is put into x is what the result is
    // built from: 2 gives 2.9.
    ShiftedTimestepFunction() : jovFunction("shifted", nullptr)
    {
        makeFloatOutput();
        defineRole("x", "float", &x, nullptr, false);
    }
    void setFunctionValuesSub(jovString) override {}
    bool evaluate() override
    {
        setResult(readFloat(&x) + 0.9f);
        return true;
    }
    jovTools::jovFloatValue x{0.0f};
};

// Answers the lookups made through the model. The run and species pointers are borrowed and stay
// null until the fixture sets them, and code that replaces the run has to update the pointer here
// as well.
class TransferModel : public sitetest::SiteModel
{
public:
    jovTools::jovValue *getValueForId(jovString id) override
    {
        // Ids are compared exactly and an unknown one gives null, which is the situation the
        // "missing" case of the last test sets up.
        if (id == "count")
            return &countValue;
        if (id == "rate")
            return &rateValue;
        if (id == "flag")
            return &flagValue;
        return nullptr;
    }
    jovTools::jovIntValue countValue{1};
    jovTools::jovFloatValue rateValue{1.0f};
    jovTools::jovBoolValue flagValue{false};
    TweakableSimulationData *getTweakableSimulationData() override { return run; }
    Species *getSpecies(const jovString &name) override { return name == "Fish" ? fish : nullptr; }
    SimulationData *run = nullptr;
    Species *fish = nullptr;
};

struct TransferRules : testing::Test
{
    TransferRules() : a(model.addSite("A")), b(model.addSite("B")), c(model.addSite("C"))
    {
        // load() identifies a rule by the text of its RuleName, so the rule kinds have to be
        // registered before any test calls it.
        registerTransferModelRules();
        model.fish = &fish;
        // The model gets the bare pointer while the fixture keeps ownership, so both have to be
        // changed together.
        run = std::make_unique<SimulationData>(&traits, false);
        model.run = run.get();
        std::list<SpeciesImp *> species{&fish};
        std::list<Environment *> environments;
        for (ModelSiteImp *site : {a, b, c})
            run->addSite(site, species, environments, ReflectingEdge);
    }
    // The caller owns the returned rule. Messages from loading collect in the fixture's errors
    // vector, which is not cleared between calls.
    std::unique_ptr<ModelRule> load(const std::string &xml)
    {
        std::unique_ptr<jovTools::jovXMLElement> element = ruleworld::parse(xml);
        return std::unique_ptr<ModelRule>(ModelRule::loadModelRule(element.get(), &model, links, &errors));
    }
    Individual *add(const char *site, float x, float y)
    {
        jovPosition where(x, y);
        return running(site)->createIndividual(&fish, where, false);
    }
    // The lookup goes through the current run, so the same name finds the new running site after a
    // test has replaced the run.
    SimulationSiteImp *running(const char *site) { return run->getSimulationSiteImp(site); }
    int count(const char *site) { return running(site)->getPopSize(&fish); }

    TraitOwnerImp traits;
    TransferModel model;
    // The three pointers are filled by model.addSite() in the constructor's initializer list.
    // Members are initialized in declaration order, so model has to stay declared above them.
    ModelSiteImp *a;
    ModelSiteImp *b;
    ModelSiteImp *c;
    SpeciesImp fish{"Fish"};
    // Declared after traits, model and fish so that the run, which was given pointers to them or
    // to their sites, is destroyed first.
    std::unique_ptr<SimulationData> run;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

} // namespace

TEST_F(TransferRules, QueuedMovesAreCarriedOutOnceAndTransplantToSiteQueuesIntoTheRun)
{
    std::unique_ptr<ModelRule> rule = load("<ModelRule><RuleName>Move Individuals Between Sites</RuleName></ModelRule>");
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(errors.empty());
    Individual *first = add("A", 5, 5);
    Individual *second = add("A", 6, 6);

    // An empty queue does nothing.
    rule->doModelRule(run.get());
    EXPECT_EQ(count("A"), 2);

    // The behaviour rule queues into the model's run data by default.
    TransplantToSiteRule toB("Transplant To Site", "to B", &model, &fish);
    // The destination is given as the model site, not as the running site that the individual will
    // end up in.
    static_cast<SiteParameter *>(toB.getParameter("Move to"))->setObject(b);
    EXPECT_TRUE(toB.doRule(first, running("A")));
    // The behaviour rule reports success although the fish has not moved yet: the queue holds one
    // entry and A still counts both fish.
    ASSERT_EQ(run->getMovingIndividuals().size(), 1u);
    EXPECT_EQ(count("A"), 2);

    // The second move goes straight into the queue and has another destination, so one pass has to
    // carry out entries from both sources and keep their targets apart.
    run->moveIndividualBetweenSites(static_cast<IndividualImp *>(second), running("A"), running("C"));
    rule->doModelRule(run.get());
    EXPECT_EQ(count("A"), 0);
    EXPECT_EQ(count("B"), 1);
    EXPECT_EQ(count("C"), 1);
    // The pass also empties the queue. An entry left behind would be carried out again on the next
    // call.
    EXPECT_TRUE(run->getMovingIndividuals().empty());
    // The pointer taken before the move still refers to the same fish, whose position now has to
    // lie inside the landscape of B.
    EXPECT_TRUE(running("B")->getLandscapeBounds().contains(first->getPosition()));
}

TEST_F(TransferRules, TransplantMovesDistinctIndividualsOrTheWholePopulation)
{
    // Just the number comes from the XML. Sites and species are set on the parameters further
    // down, so the first call runs without them.
    std::unique_ptr<ModelRule> rule =
        load("<ModelRule><RuleName>Transplant</RuleName>" + ruleworld::parameterXml("Number of individuals", "2") +
             "</ModelRule>");
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(errors.empty());
    for (int i = 0; i < 5; ++i)
        add("A", 5.0f + i, 5.0f);

    // Without a species or a destination nothing moves.
    rule->doModelRule(run.get());
    EXPECT_EQ(count("A"), 5);

    static_cast<SiteParameter *>(rule->getParameter("From site"))->setObject(a);
    static_cast<SiteParameter *>(rule->getParameter("To site"))->setObject(b);
    static_cast<SpeciesParameter *>(rule->getParameter("Species"))->setObject(&fish);
    rule->doModelRule(run.get());
    // Exactly two of the five fish have to leave. Choosing the same fish twice would move one and
    // leave 4 in A.
    EXPECT_EQ(count("A"), 3);
    EXPECT_EQ(count("B"), 2);

    // At least the population size moves all of it; C is the only empty site.
    static_cast<FloatParameter *>(rule->getParameter("Number of individuals"))->setFloat(10.0f);
    // "To site" still points at B, yet the three remaining fish arrive in C, so this flag takes
    // precedence over the named destination.
    static_cast<BoolParameter *>(rule->getParameter("To any empty site?"))->setBool(true);
    rule->doModelRule(run.get());
    EXPECT_EQ(count("A"), 0);
    EXPECT_EQ(count("C"), 3);

    // Now A is the only empty site.
    static_cast<SiteParameter *>(rule->getParameter("From site"))->setObject(b);
    rule->doModelRule(run.get());
    EXPECT_EQ(count("B"), 0);
    // The number is still 10, so both fish of B move, and A is the destination because C already
    // holds 3.
    EXPECT_EQ(count("A"), 2);

    // No empty site left: nothing happens.
    rule->doModelRule(run.get());
    // B is still the source and holds no fish by now, so A keeps its 2.
    EXPECT_EQ(count("A"), 2);
}

TEST_F(TransferRules, SettleRandomSiteActsOnlyAtItsTimestep)
{
    std::unique_ptr<ModelRule> rule = load("<ModelRule><RuleName>Settle Random Site</RuleName>" +
                                           ruleworld::parameterXml("Timestep", "3") +
                                           ruleworld::parameterXml("Number of immigrants", "4") + "</ModelRule>");
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(errors.empty());
    static_cast<SpeciesParameter *>(rule->getParameter("Species"))->setObject(&fish);
    // No simulation loop runs here, so the test sets the timestep that the rule compares with its
    // own value of 3.
    run->setGlobalTimestep(2);
    rule->doModelRule(run.get());
    EXPECT_EQ(count("A") + count("B") + count("C"), 0);
    run->setGlobalTimestep(3);
    rule->doModelRule(run.get());
    EXPECT_EQ(count("A") + count("B") + count("C"), 4);
    // The site is random, so any of the three may be chosen, but all four immigrants must share
    // it. A spread of 1 and 3 would pass the sum above and fail here.
    EXPECT_TRUE(count("A") == 4 || count("B") == 4 || count("C") == 4);
}

TEST_F(TransferRules, CombineSiteTraitValuesAddsTheSetTraits)
{
    TraitCreationInfo info;
    info.traitType = QuantTraitType;
    info.initType = DefaultValueInit;
    info.name = "Rain";
    info.defaultValue = 2.0f;
    // The same info object is reused, with name and default changed before each call. The
    // qualified call picks the TraitOwnerImp version of addTrait().
    Trait *rain = a->TraitOwnerImp::addTrait(&info, -1);
    info.name = "Snow";
    info.defaultValue = 5.0f;
    Trait *snow = a->TraitOwnerImp::addTrait(&info, -1);
    info.name = "Water";
    info.defaultValue = 0.0f;
    Trait *water = a->TraitOwnerImp::addTrait(&info, -1);
    // The fixture's run was built before these traits existed, so a new one is made from the site
    // that now has them. The old run is destroyed by this assignment, so model.run must be reset
    // before anything uses it.
    run = std::make_unique<SimulationData>(&traits, false);
    model.run = run.get();
    std::list<SpeciesImp *> species{&fish};
    std::list<Environment *> environments;
    // Only A joins the new run, so this test has no running B or C to look up.
    run->addSite(a, species, environments, ReflectingEdge);

    std::unique_ptr<ModelRule> rule = load("<ModelRule><RuleName>Combine Site Trait Values</RuleName></ModelRule>");
    ASSERT_NE(rule, nullptr);
    auto set = [&](const char *name, Trait *trait) {
        SiteTrait pair{a, trait};
        EXPECT_TRUE(rule->getParameter(name)->setValue(&pair, "site trait"));
    };
    // Without a sum trait nothing is written; unset addends count as 0.
    rule->doModelRule(run.get());
    set("Sum trait", water);
    // The 9 is a stale value that the rule has to overwrite. With both addends unset the sum is 0,
    // so the old content is not added in.
    running("A")->setQuantTraitValue(water, 9.0f);
    rule->doModelRule(run.get());
    EXPECT_EQ(running("A")->getQuantTraitValue(water), 0.0f);
    set("Combine trait 2", snow);
    rule->doModelRule(run.get());
    EXPECT_EQ(running("A")->getQuantTraitValue(water), 5.0f);
    set("Combine trait 1", rain);
    rule->doModelRule(run.get());
    // The result is 2 + 5 = 7. Adding to the 5 left by the previous call would give 12, so each
    // call starts the sum afresh.
    EXPECT_EQ(running("A")->getQuantTraitValue(water), 7.0f);
}

TEST_F(TransferRules, AFunctionOfTheTimestepIsWrittenIntoAnIntOrFloatValue)
{
    struct Case
    {
        const char *id;
        int count;
        float rate;
    };
    // At timestep 2 the function gives 2.9. The int value keeps 2, so the fraction is cut off
    // rather than rounded, and the float value takes 2.9. The bool value and the unknown id leave
    // everything at its start value.
    const Case cases[] = {{"count", 2, 1.0f}, {"rate", 1, 2.9f}, {"flag", 1, 1.0f}, {"missing", 1, 1.0f}};
    for (const Case &c : cases) {
        // The model is shared by all cases, so both numbers go back to 1 before each one. The flag
        // needs no reset because no case changes it.
        int one = 1;
        float oneF = 1.0f;
        model.countValue.setValue(&one, "int");
        model.rateValue.setValue(&oneF, "float");
        std::unique_ptr<ModelRule> rule =
            load(std::string("<ModelRule><RuleName>Set Float Parameter With Function</RuleName>") +
                 ruleworld::parameterXml("Parameter id", c.id) + "</ModelRule>");
        ASSERT_NE(rule, nullptr);
        run->setGlobalTimestep(2);
        // Unbound: nothing happens.
        rule->doModelRule(run.get());
        ShiftedTimestepFunction function;
        // The lower-case name does not bind the function, so role names are case-sensitive. The
        // check below can tell the difference in the "count" case, where a bound function would
        // have written 2.
        rule->setFunction("function", &function, &errors);
        rule->doModelRule(run.get());
        int count = 0;
        model.countValue.getValue(&count, "int", 4);
        EXPECT_EQ(count, 1);
        rule->setFunction("Function", &function, &errors);
        rule->doModelRule(run.get());
        model.countValue.getValue(&count, "int", 4);
        EXPECT_EQ(count, c.count) << c.id;
        float rate = 0.0f;
        model.rateValue.getValue(&rate, "float", 4);
        EXPECT_FLOAT_EQ(rate, c.rate) << c.id;
        // Starting from true shows that getValue() really delivered the false.
        bool flag = true;
        model.flagValue.getValue(&flag, "bool", 4);
        EXPECT_FALSE(flag);
    }
}

} // namespace transfer_model_rules_test
