/*
 * Builds an in-memory river model and turns short XML snippets into live rules that can be run
 * against it. The world's constructor creates the model sites with their traits, then the species,
 * and last the running sites, which are made from both. The loaders wrap parameter text in an
 * element, pass it to the engine's own factory, resolve pointer parameters and keep the result, so
 * a test gets a plain pointer it must not delete. They share one list of links and one of errors,
 * which grow from load to load. Transplants and queued moves are written down as records, so a
 * test can check what a rule asked for.
 */
#pragma once
// A small river world for the salmon life-cycle rules: two running sites "A"
// and "B" with the site traits the rules read and write, one species
// "Salmon" with an age and the traits of a fish, a run whose global
// timestep a test sets and which records transplants, scripted uniform
// draws, and loaders for rules of every family from their element text.

#include "../../population/RuleWorld.h"

#include "model/behavior/DirectedMovementRules.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"
#include "model/siterule/SiteRule.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace lifecycleworld {

using namespace ruleworld;

// One record per fish, filled both by the run's transplants and by the site move queue. The
// pointers do not own anything and are usable only as long as the world that made the fish and
// sites.
struct RecordedMove
{
    SimulationSite *from = nullptr;
    SimulationSite *to = nullptr;
    Individual *individual = nullptr;
};

class SalmonRun : public TweakableSimulationData
{
public:
    int getGlobalTimestep() const override { return timestep; }
    // Notes the request and moves nothing itself. A call with three fish adds three records with
    // the same from and to; a call with an empty vector adds none and still returns true.
    bool transplantIndividuals(VisibleModel *, SimulationSite *from, SimulationSite *to,
                               std::vector<Individual *> &individuals) override
    {
        for (Individual *one : individuals)
            moves.push_back({from, to, one});
        return true;
    }
    // Set directly by a test; nothing here advances it.
    int timestep = 0;
    std::vector<RecordedMove> moves;
};

class SalmonModel : public WorldModel
{
public:
    // Both getters hand out the same run, so a timestep set on it is seen through either
    // interface.
    VisibleSimulationData *getVisibleSimulationData() override { return &run; }
    TweakableSimulationData *getTweakableSimulationData() override { return &run; }
    SalmonRun run;
};

// The arguments go into the XML unescaped, so they must not contain characters such as < or &.
inline std::string siteTraitXml(const char *name, const char *site, const char *trait)
{
    return std::string("<Parameter><ParameterName>") + name + "</ParameterName><SiteTraitParameterValue><SiteName>" +
           site + "</SiteName><TraitName>" + trait + "</TraitName></SiteTraitParameterValue></Parameter>";
}

// The species name is fixed and must stay equal to the name SalmonWorld gives its species, or the
// reference would name a species the model does not have.
inline std::string speciesTraitXml(const char *name, const char *trait)
{
    return std::string("<Parameter><ParameterName>") + name +
           "</ParameterName><SpeciesTraitParameterValue><SpeciesName>Salmon</SpeciesName><TraitName>" + trait +
           "</TraitName></SpeciesTraitParameterValue></Parameter>";
}

// Gives a map with a single site entry. The number is passed as text, so a test controls exactly
// what the parser reads.
inline std::string siteMapXml(const char *name, const char *site, const char *number)
{
    return std::string("<Parameter><ParameterName>") + name + "</ParameterName><ParameterValue><Site>" + site +
           "</Site><Number>" + number + "</Number></ParameterValue></Parameter>";
}

// Queued moves between sites while alive.
class QueuedMoves
{
public:
    // The previous queue is already saved at this point, because the default initializer of
    // mPrevious runs before the constructor body. The list is static and outlives each object, so
    // it is cleared here to drop the records of an earlier test.
    QueuedMoves()
    {
        list().clear();
        TransplantToSiteRule::setSiteMoveQueue(&record);
    }
    // Puts back the queue found at construction. Nested objects therefore have to end in reverse
    // order of creation, and an inner one empties the list the outer one was filling.
    ~QueuedMoves() { TransplantToSiteRule::setSiteMoveQueue(mPrevious); }
    static std::vector<RecordedMove> &list()
    {
        static std::vector<RecordedMove> moves;
        return moves;
    }

private:
    // The queue passes the fish before the two sites, while RecordedMove stores it last, so the
    // arguments are reordered here. Being static, the function has no object to write to and uses
    // the shared list.
    static void record(VisibleModel *, Individual *individual, SimulationSite *from, SimulationSite *to)
    {
        list().push_back({from, to, individual});
    }
    TransplantToSiteRule::SiteMoveQueue mPrevious = TransplantToSiteRule::siteMoveQueue();
};

struct SalmonWorld
{
    SalmonWorld()
    {
        registerEngine();
        for (const char *name : {"A", "B"}) {
            // The order A, B fixes the indices: a(), siteTrait() and the default site of
            // siteRule() rely on index 0 being A. The model gets plain pointers, while ownership
            // stays in sites.
            sites.emplace_back(new ModelSiteImp(name, true, jovTools::jovRect(0.0f, 10.0f, 0.0f, 10.0f), true, 1.0f,
                                                ReflectingEdge, jovTools::RungaKutta, 1.0f));
            model.sites.push_back(sites.back().get());
            for (const char *trait : {"Temperature", "Flow", "EggSum", "EggSq", "AgeSum", "Spawners", "Ne", "Scaler",
                                      "Out", "Climate", "Env", "Input", "Total"})
                addSiteTrait(*sites.back(), trait, QuantTraitType);
            for (const char *trait : {"Series1", "Series2", "ClimateSeries"})
                addSiteTrait(*sites.back(), trait, QuantListTraitType);
            // The one discrete site trait needs its states and default spelled out, so it does not
            // go through addSiteTrait, which sets a numeric default.
            TraitCreationInfo state;
            state.name = "State";
            state.traitType = DiscreteTraitType;
            state.initType = DefaultValueInit;
            state.states = {"low", "high"};
            state.defaultState = "low";
            sites.back()->addTrait(&state, -1);
        }
        owned.reset(new SpeciesImp("Salmon"));
        salmon = owned.get();
        model.species.push_back(salmon);
        age = addQuantTrait(*salmon, "Age", 0.0f);
        for (const char *trait : {"Size", "Rate", "Increase", "Time", "DegreeDays", "Eggs", "TotalAge", "Threshold",
                                  "MigrationTime", "StoredAge", "TempTracker", "FlowTracker", "Second", "Development"})
            addQuantTrait(*salmon, trait, 0.0f);
        stage = addDiscreteTrait(*salmon, "Stage", {"Juvenile", "Adult", "Spawner"}, "Juvenile");
        birth = addDiscreteTrait(*salmon, "BirthRiver", {"A", "B"}, "A");
        // Runs after the site and species traits have been added, and in the same order as sites,
        // so running[0] belongs to A and running[1] to B.
        for (auto &site : sites)
            running.emplace_back(site->makeSimulationSite({salmon}, {}, ReflectingEdge));
    }
    ~SalmonWorld()
    {
        // The body of a destructor runs before the members are destroyed, so both kinds of site
        // still exist here. Afterwards running goes before sites, being declared later, and a
        // model site must not keep a pointer to a running site that is gone.
        for (auto &site : sites)
            site->setSimulationSite(nullptr);
    }
    static Trait *addSiteTrait(ModelSiteImp &site, const char *name, TraitType type)
    {
        TraitCreationInfo info;
        info.name = name;
        info.traitType = type;
        info.initType = DefaultValueInit;
        info.defaultValue = 0.0f;
        return site.addTrait(&info, -1);
    }

    SimulationSiteImp *a() { return running[0].get(); }
    SimulationSiteImp *b() { return running[1].get(); }
    // Returns the trait object of site A. Site B got its own by a separate addTrait call, so
    // values on B are better reached by name, as siteValue does.
    Trait *siteTrait(const char *name) { return sites[0]->getTrait(name); }
    Trait *fishTrait(const char *name) { return salmon->getTrait(name); }
    float siteValue(SimulationSiteImp *site, const char *name) { return site->getQuantTraitValue(jovString(name)); }
    void setSiteValue(SimulationSiteImp *site, const char *name, float value)
    {
        site->setQuantTraitValue(jovString(name), value);
    }
    // Copies the engine's list into a vector so that tests can index and compare it. Changing the
    // result does not change the site.
    std::vector<float> siteList(SimulationSiteImp *site, const char *name)
    {
        const std::list<float> values = site->getQuantListTraitValue(jovString(name));
        return std::vector<float>(values.begin(), values.end());
    }
    void setSiteList(SimulationSiteImp *site, const char *name, const std::vector<float> &values)
    {
        std::list<float> list(values.begin(), values.end());
        site->setQuantListTraitValue(jovString(name), list);
    }
    // Without a site the fish goes to A. Position 5, 5 is the middle of the 10 by 10 area both
    // sites are built with. The age is written in each case, also when it is the default 0.
    IndividualImp *fish(SimulationSiteImp *site = nullptr, float ageValue = 0.0f)
    {
        jovPosition p(5.0f, 5.0f);
        auto *one = static_cast<IndividualImp *>((site ? site : a())->createIndividual(salmon, p, false));
        one->setQuantTraitValue(age, ageValue);
        return one;
    }
    float value(IndividualImp *one, const char *trait) { return one->getQuantTraitValue(fishTrait(trait)); }
    void set(IndividualImp *one, const char *trait, float v) { one->setQuantTraitValue(fishTrait(trait), v); }

    // Loaders: the rule an element text describes, its names resolved.
    BehaviorRule *behavior(const char *name, const std::string &parameters, const std::string &inner = {})
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<BehaviorRule><RuleName>") + name + "</RuleName>" +
                                                       parameters + inner + "</BehaviorRule>");
        // A failed load returns null and leaves its messages in errors, so a test can check both.
        BehaviorRule *rule = BehaviorRule::loadBehaviorRule(element.get(), {}, {}, &model, salmon, links, &errors);
        if (!rule)
            return nullptr;
        rule->setPtrParameterValues(&errors);
        // Ownership passes to the vector. Its growth moves the smart pointers but not the rules,
        // so pointers returned earlier stay valid until the world is destroyed.
        behaviors.emplace_back(rule);
        return rule;
    }
    PopulationRule *population(const char *name, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element =
            parse(std::string("<PopulationRule><RuleName>") + name + "</RuleName>" + parameters + "</PopulationRule>");
        PopulationRule *rule = PopulationRule::makePopulationRule(element.get(), salmon, &model, links, &errors);
        if (!rule)
            return nullptr;
        rule->setPtrParameterValues(&errors);
        populations.emplace_back(rule);
        return rule;
    }
    SiteRule *siteRule(const char *name, const std::string &parameters, int site = 0)
    {
        std::unique_ptr<jovXMLElement> element =
            parse(std::string("<SiteRule><RuleName>") + name + "</RuleName>" + parameters + "</SiteRule>");
        // The index is not checked: 0 is A, 1 is B, and other values are out of range.
        SiteRule *rule = SiteRule::loadSiteRule(element.get(), &model, sites[size_t(site)].get(), links, &errors);
        if (!rule)
            return nullptr;
        rule->setPtrParameterValues(&errors);
        siteRules.emplace_back(rule);
        return rule;
    }
    InfoGetter *getter(const char *name, const std::string &parameters)
    {
        // The ID is the same for each getter, so two getters loaded into one world both carry "g".
        std::unique_ptr<jovXMLElement> element =
            parse(std::string("<InfoGetter><InfoGetterName>") + name +
                  "</InfoGetterName><InfoGetterID>g</InfoGetterID>" + parameters + "</InfoGetter>");
        InfoGetter *made = InfoGetter::loadGetter(element.get(), &model, links, &errors);
        if (!made)
            return nullptr;
        made->setPtrParameterValues(&errors);
        getters.emplace_back(made);
        return made;
    }
    // Looks for a case-sensitive part of a message in the errors collected since the world was
    // made or the list was last cleared. To tie a message to one load, clear errors before it.
    bool errorMentions(const char *text) const
    {
        for (const jovString &error : errors)
            if (error.toQString().contains(QString::fromUtf8(text)))
                return true;
        return false;
    }

    SalmonModel model;
    std::vector<std::unique_ptr<ModelSiteImp>> sites;
    std::unique_ptr<SpeciesImp> owned;
    SpeciesImp *salmon = nullptr;
    Trait *age = nullptr;
    Trait *stage = nullptr;
    Trait *birth = nullptr;
    std::vector<std::unique_ptr<SimulationSiteImp>> running;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    // The rules and getters are declared after the model, sites and species, so they are destroyed
    // first, while the objects they were loaded against still exist.
    std::vector<std::unique_ptr<BehaviorRule>> behaviors;
    std::vector<std::unique_ptr<PopulationRule>> populations;
    std::vector<std::unique_ptr<SiteRule>> siteRules;
    std::vector<std::unique_ptr<InfoGetter>> getters;
};

} // namespace lifecycleworld
