// On-demand events: what each rule event needs before it runs its rule, what it
// runs, the events' elements, function events over a site's individuals, and
// how the model files and finds events by name.
#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelEvent.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/param/ScalarParameters.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace model_event_test {

using namespace ZylModel;
using jovTools::jovString;

namespace {

std::vector<jovString> gLog;
int gRulesDeleted = 0;

// One rule class with the calls of every family; each run is logged.
class FakeRule : public ParameterOwnerImp
{
public:
    explicit FakeRule(VisibleModel *model) : ParameterOwnerImp("fake rule", model)
    {
        // The parameter is registered under the owner but held by this class. It exists so that a
        // lookup through the event has something to find.
        mCount.reset(addIntParameter("Count", false, 0, 0, 0));
    }
    // The count is how the tests see that an event has deleted its rule, and when.
    ~FakeRule() override { ++gRulesDeleted; }

    Species *getSpecies() { return species; }
    ModelSite *getSite() { return site; }
    Environment *getEnvironment() { return environment; }
    // The log tells a running site from a null one, and the answer can be switched to false so
    // that a test can follow it out through the event.
    bool doRules(Individual *, SimulationSite *running)
    {
        gLog.push_back(running ? "rules at running site" : "rules");
        return answer;
    }
    // The doRule overloads differ only in their arguments, so the text logged shows which one an
    // event picked: a model site for population, a model site with a timestep for immigration, a
    // bare timestep for a site rule, a running site for an environment rule.
    void doRule(ModelSite *) { gLog.push_back("population"); }
    void doRule(ModelSite *, unsigned int timestep)
    {
        gLog.push_back("immigration " + jovString::stringFromInt(int(timestep)));
    }
    void doRule(unsigned int timestep) { gLog.push_back("site " + jovString::stringFromInt(int(timestep))); }
    // A null running site is accepted and logged apart, because an environment event still runs
    // its rule when the site is not running.
    void doRule(SimulationSite *running) { gLog.push_back(running ? "environment" : "environment nowhere"); }
    // Logged like the rules, so the expected logs also fix the order: the getters are reset after
    // the rule has run, and not at all when the rule was refused.
    void resetGetters() { gLog.push_back("getters reset"); }

    Species *species = nullptr;
    ModelSite *site = nullptr;
    Environment *environment = nullptr;
    bool answer = true;

private:
    std::unique_ptr<IntParameter> mCount;
};

class FakeRunningSite : public SimulationSite
{
public:
    // A fixed timestep, which comes back in the logs as "immigration 12" and "site 12".
    unsigned int getTimestep() override { return 12; }
    // A species other than the listed one gets null rather than an empty list, so a caller must
    // handle both.
    std::list<Individual *> *getIndividuals(Species *species) override
    {
        return species == listed ? &individuals : nullptr;
    }
    Species *listed = nullptr;
    std::list<Individual *> individuals;
};

class FakeSite : public ModelSite
{
public:
    SimulationSite *getSimulationSite() override { return running; }
    // Null unless a test sets it, which is how a site that is not running is made.
    SimulationSite *running = nullptr;
};

class FakeIndividual : public Individual
{
public:
    explicit FakeIndividual(Species *species) : mSpecies(species) {}
    Species *getSpecies() override { return mSpecies; }

private:
    Species *mSpecies;
};

class FakeEnvironment : public Environment
{
public:
    jovTools::jovXMLElement *makeXMLRepresentation() override { return nullptr; }
};

using Kind = std::function<ModelEvent *(FakeRule *)>;
// Each factory takes a rule, possibly null, and returns a new event that the caller must delete.
// Only the behaviour and population events are given a nickname here.
const Kind behaviour = [](FakeRule *r) { return new BehaviorEventOf<FakeRule>("Feed", "nick", r, nullptr); };
const Kind population = [](FakeRule *r) { return new PopulationEventOf<FakeRule>("Cull", "nick", r, nullptr); };
const Kind immigration = [](FakeRule *r) { return new ImmigrationEventOf<FakeRule>("Arrive", "", r, nullptr); };
const Kind siteKind = [](FakeRule *r) { return new SiteEventOf<FakeRule>("Flood", "", r, nullptr); };
const Kind environmentKind = [](FakeRule *r) { return new EnvironmentEventOf<FakeRule>("Rain", "", r, nullptr); };

struct Events : ::testing::Test
{
    void SetUp() override
    {
        // The globals outlive a test, and rules deleted at the end of an earlier one have already
        // been counted.
        gLog.clear();
        gRulesDeleted = 0;
        // Only this site gets a running counterpart; otherSite keeps its null pointer.
        site.running = &running;
        running.listed = &fox;
    }
    Species fox, hare;
    FakeRunningSite running;
    FakeSite site, otherSite;
    FakeEnvironment rain;
    FakeIndividual foxOne{&fox}, hareOne{&hare};
};

TEST_F(Events, EachKindRunsItsRuleOnlyWhenItsNeedsAreMet)
{
    // One call of doEvent: the event kind, whether it has a rule, the arguments, the expected
    // answer and the exact log. An empty log means that neither the rule nor the reset of the
    // getters was reached.
    struct Case
    {
        const char *what;
        Kind kind;
        bool withRule;
        ModelSite *site;
        Individual *individual;
        bool expected;
        std::vector<jovString> log;
    };
    const std::vector<Case> cases = {
        {"behaviour", behaviour, true, &site, &foxOne, true, {"rules at running site", "getters reset"}},
        {"behaviour, other species", behaviour, true, &site, &hareOne, false, {}},
        {"behaviour, no individual", behaviour, true, &site, nullptr, false, {}},
        {"behaviour, no site", behaviour, true, nullptr, &foxOne, false, {}},
        {"behaviour, no rule", behaviour, false, &site, &foxOne, false, {}},
        {"population", population, true, &site, nullptr, true, {"population", "getters reset"}},
        {"population, no site", population, true, nullptr, nullptr, false, {}},
        {"population, no rule", population, false, &site, nullptr, false, {}},
        {"immigration", immigration, true, &site, nullptr, true, {"immigration 12", "getters reset"}},
        {"immigration, no site", immigration, true, nullptr, nullptr, false, {}},
        {"site", siteKind, true, &site, nullptr, true, {"site 12", "getters reset"}},
        {"site, another site", siteKind, true, &otherSite, nullptr, false, {}},
        {"site, no site", siteKind, true, nullptr, nullptr, false, {}},
        {"environment", environmentKind, true, &site, nullptr, true, {"environment", "getters reset"}},
        {"environment, site not running", environmentKind, true, &otherSite, nullptr, true,
         {"environment nowhere", "getters reset"}},
        {"environment, no site", environmentKind, true, nullptr, nullptr, false, {}},
    };
    for (const Case &c : cases) {
        gLog.clear();
        FakeRule *rule = c.withRule ? new FakeRule(nullptr) : nullptr;
        if (rule) {
            // The rule is given a species, a site and an environment whatever the kind, so that a
            // refusal can only come from what the case leaves out or swaps.
            rule->species = &fox;
            rule->site = &site;
            rule->environment = &rain;
        }
        std::unique_ptr<ModelEvent> event(c.kind(rule));
        // For example, the site event has a rule bound to site: called with site it logs "site 12"
        // and answers true, called with otherSite it answers false with nothing logged.
        EXPECT_EQ(event->doEvent(c.site, c.individual), c.expected) << c.what;
        EXPECT_EQ(gLog, c.log) << c.what;
    }

    // The behaviour rule's own answer is the event's.
    auto *rule = new FakeRule(nullptr);
    rule->species = &fox;
    rule->answer = false;
    std::unique_ptr<ModelEvent> event(behaviour(rule));
    EXPECT_FALSE(event->doEvent(&site, &foxOne));
}

TEST_F(Events, RuleTestsListsParametersElementsAndOwnership)
{
    const std::vector<Kind> kinds = {behaviour, population, immigration, siteKind, environmentKind};
    // Which rule test each kind answers true for its rule's species/site/environment.
    const std::vector<std::vector<bool>> expected = {
        {true, false, false, false, false},
        {false, true, false, false, false},
        {false, false, true, false, false},
        {false, false, false, true, false},
        {false, false, false, false, true},
    };
    // The null stands for the immigration event, which writes no element.
    const std::vector<const char *> elements = {"EventBehaviorRule", "EventPopulationRule", nullptr, "EventSiteRule",
                                                "EventEnvironmentRule"};
    for (size_t k = 0; k < kinds.size(); ++k) {
        auto *rule = new FakeRule(nullptr);
        rule->species = &fox;
        rule->site = &site;
        rule->environment = &rain;
        {
            std::unique_ptr<ModelEvent> event(kinds[k](rule));
            const std::vector<bool> answers = {event->isBehaviorRuleFor(&fox), event->isPopulationRuleFor(&fox),
                                               event->isImmigrationRuleFor(&fox), event->isSiteRuleFor(&site),
                                               event->isEnvironmentRuleFor(&rain)};
            EXPECT_EQ(answers, expected[k]) << k;
            // The target must match as well as the kind: another species or another site is
            // refused by each of the five events.
            EXPECT_FALSE(event->isBehaviorRuleFor(&hare));
            EXPECT_FALSE(event->isSiteRuleFor(&otherSite));
            // The rule's parameters show through the event.
            EXPECT_NE(event->getParameter("count"), nullptr);
            std::unique_ptr<jovTools::jovXMLElement> element(event->makeXMLRepresentation());
            if (!elements[k]) {
                EXPECT_EQ(element, nullptr);
            } else {
                ASSERT_TRUE(element);
                EXPECT_EQ(element->getName(), jovString(elements[k]));
            }
            // Still zero after the element was made, so the rule is alive as long as the event is.
            // The block then ends and destroys the event, and the count must be exactly one.
            EXPECT_EQ(gRulesDeleted, 0);
        }
        EXPECT_EQ(gRulesDeleted, 1) << "the event deletes its rule";
        // Set back so that the next kind again starts from zero.
        gRulesDeleted = 0;
    }
    // The rule has no species here, yet the element is made. The event's own name is written as
    // the rule name.
    std::unique_ptr<ModelEvent> populationEvent(population(new FakeRule(nullptr)));
    std::unique_ptr<jovTools::jovXMLElement> element(populationEvent->makeXMLRepresentation());
    EXPECT_EQ(element->getChildValue("RuleName"), jovString("Cull"));
    EXPECT_EQ(element->getChildValue("Nickname"), jovString("nick"));

    // The base event has no rule and no needs: it answers true without a site or an individual,
    // and has nothing to write.
    ModelEvent plain("Plain", "", nullptr);
    EXPECT_TRUE(plain.doEvent(nullptr, nullptr));
    EXPECT_EQ(plain.makeXMLRepresentation(), nullptr);
    EXPECT_FALSE(plain.isBehaviorRuleFor(&fox));
}

// A value that keeps the pointer last set into it.
class PointerValue : public jovTools::jovValue
{
public:
    explicit PointerValue(const char *typeWord) { addValueType(typeWord); }
    bool getValue(void *, jovString, int) override { return false; }
    // The data argument is the address of a pointer, so one dereference gives the object itself,
    // whose identity the tests compare.
    bool setValue(void *data, jovString type) override
    {
        pointer = *static_cast<void **>(data);
        word = type;
        return true;
    }
    int compareTo(jovValue *) override { return 16; }
    void *pointer = nullptr;
    jovString word;
};

// A function with optional focal roles that records each evaluation.
class FocalFunction : public jovTools::jovFunction
{
public:
    // The two role values are members and already constructed when the body runs, so their
    // addresses can be handed to defineRole. Without roles they are never set and keep their null
    // pointers.
    FocalFunction(bool withRoles, bool answer) : jovFunction("focal", nullptr), mAnswer(answer)
    {
        if (withRoles) {
            defineRole("focal site", "site", &focalSite, nullptr, false);
            defineRole("focal individual", "individual", &focalIndividual, nullptr, false);
        }
    }
    void setFunctionValuesSub(jovString) override {}
    bool evaluate() override
    {
        // The pointer is copied at the moment of evaluation, so a later change of the role does
        // not alter earlier entries. The length of the list is also the number of evaluations.
        seen.push_back(focalIndividual.pointer);
        return mAnswer;
    }
    PointerValue focalSite{"site"}, focalIndividual{"individual"};
    std::vector<void *> seen;

private:
    bool mAnswer;
};

TEST_F(Events, FunctionEventsEvaluateOncePerIndividualOrOnce)
{
    FakeIndividual foxTwo(&fox);
    running.individuals = {&foxOne, &foxTwo};

    // The test keeps this pointer to read the records while the event exists, and does not delete
    // the function itself.
    auto *function = new FocalFunction(true, false);
    ModelEventMF event("Hunt", function);
    // With true as the last argument the function runs once for each fox, in list order. The
    // answer is true although each evaluation gave false.
    EXPECT_TRUE(event.doEvent(&site, nullptr, &fox, true));
    EXPECT_EQ(function->seen, (std::vector<void *>{&foxOne, &foxTwo}));
    // Roles carry untyped pointers, so the expected address is that of the ModelSite part, the
    // type under which the event received the site.
    EXPECT_EQ(function->focalSite.pointer, static_cast<ModelSite *>(&site));
    EXPECT_EQ(function->focalSite.word, jovString("site"));
    EXPECT_EQ(function->focalIndividual.word, jovString("individual"));

    function->seen.clear();
    // In a single run the given individual is used as it is: a hare is accepted although the
    // species argument is fox.
    EXPECT_FALSE(event.doEvent(&site, &hareOne, &fox, false)); // the single evaluation's answer
    EXPECT_EQ(function->seen, (std::vector<void *>{&hareOne}));

    // No individual of the species, no running site or no site: nothing
    // evaluated, true.
    function->seen.clear();
    // These three differ in where the search ends: the running site has no list for hares,
    // otherSite has no running site, and the last call has no site at all.
    EXPECT_TRUE(event.doEvent(&site, nullptr, &hare, true));
    EXPECT_TRUE(event.doEvent(&otherSite, nullptr, &fox, true));
    EXPECT_TRUE(event.doEvent(nullptr, nullptr, &fox, true));
    EXPECT_TRUE(function->seen.empty());

    // Without focal roles it still evaluates.
    auto *plain = new FocalFunction(false, true);
    ModelEventMF roleless("Count", plain);
    EXPECT_TRUE(roleless.doEvent(&site, nullptr, &fox, true));
    // Two foxes make two evaluations, and the single run below brings the total to three.
    EXPECT_EQ(plain->seen.size(), 2u);
    EXPECT_TRUE(roleless.doEvent(&site, &foxOne, &fox, false));
    EXPECT_EQ(plain->seen.size(), 3u);

    // An event without a function answers false to a single run.
    ModelEventMF empty("None", nullptr);
    EXPECT_FALSE(empty.doEvent(&site, &foxOne, &fox, false));
}

TEST_F(Events, TheModelRunsEventsByNameAndReplacesThemCleanly)
{
    Model model;
    EXPECT_FALSE(model.doEvent("Missing", "", "", nullptr, false));

    // A rule event wins over a function event of the same name.
    auto *function = new FocalFunction(false, true);
    EXPECT_TRUE(model.addFunctionEvent("Storm", new ModelEventMF("Storm", function)));
    EXPECT_TRUE(model.addEvent("Storm", new ModelEvent("Storm", "", &model)));
    // No site is called "Nowhere", but the plain event needs none and answers true. The function's
    // empty record shows that it was not run as well.
    EXPECT_TRUE(model.doEvent("Storm", "Nowhere", "", nullptr, false));
    EXPECT_TRUE(function->seen.empty());

    // A site name of no site: a population event answers false.
    auto *rule = new FakeRule(&model);
    ModelEvent *cull = new PopulationEventOf<FakeRule>("Cull", "", rule, &model);
    EXPECT_TRUE(model.addEvent("Cull", cull));
    EXPECT_FALSE(model.doEvent("Cull", "Nowhere", "", nullptr, false));
    EXPECT_TRUE(gLog.empty());

    // The function event alone, without a site: once per individual gives
    // true, a single run answers the evaluation.
    EXPECT_TRUE(model.addFunctionEvent("Tally", new ModelEventMF("Tally", new FocalFunction(false, false))));
    EXPECT_TRUE(model.doEvent("Tally", "", "", nullptr, true));
    EXPECT_FALSE(model.doEvent("Tally", "", "", nullptr, false));

    // Registered as parameter owners; a replaced event leaves the registry and
    // is deleted with its rule.
    auto owners = model.getParameterOwners();
    EXPECT_NE(std::find(owners.begin(), owners.end(), cull), owners.end());
    // This deletes the event that cull points to. From here on cull serves only as an address to
    // search for in the registry and must not be dereferenced.
    EXPECT_TRUE(model.addEvent("Cull", new ModelEvent("Cull", "", &model)));
    EXPECT_EQ(gRulesDeleted, 1);
    // Fetched again, because the list taken before the replacement still holds the old address.
    owners = model.getParameterOwners();
    EXPECT_EQ(std::find(owners.begin(), owners.end(), cull), owners.end());
    EXPECT_EQ(model.getEvent("Cull")->getEventName(), jovString("Cull"));

    // A refused event stays with the caller, so the unique_ptr must keep it and delete it at the
    // end.
    std::unique_ptr<ModelEvent> unnamed(new ModelEvent("x", "", &model));
    EXPECT_FALSE(model.addEvent("", unnamed.get()));
    EXPECT_FALSE(model.addEvent("Empty", nullptr));
}

} // namespace

} // namespace model_event_test
