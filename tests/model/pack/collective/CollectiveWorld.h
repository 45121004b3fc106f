/*
 * Builds a complete small simulation in one object, so a test can go from rule text to a moved
 * individual in a few calls. The constructor registers the rules, gives both species their traits,
 * and then makes the model site and the running site from them. The free functions at the end
 * compose XML, which load turns into a rule and run applies to an individual placed with add or
 * addBird. Loads share the world's error list, links and rule store, so errors from an earlier
 * load are still there after a later one. Individuals and rules belong to the world they were made
 * in and should be used before it goes.
 */
#pragma once
// A small world for the animal-group rules: a model that finds its species by
// name, one running site, birds with a heading and a speed (at most 3),
// fireflies with the blinking and scattering traits, and loading of
// "BehaviorRule" elements straight through the behaviour rule loader.

#include "../../ScriptedUniformDraws.h"
#include "../../behavior/BehaviorRuleHarness.h"
#include "../../behavior/BehaviorWorld.h"

#include "model/core/SimulationDataInterfaces.h"
#include "model/core/VisibleModel.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/pack/collective/CollectivePack.h"
#include "model/rule/BehaviorRule.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"

#include <memory>
#include <string>
#include <vector>

namespace collectivetest {

using jovTools::jovPosition;
using jovTools::jovString;
using Draws = scripteddraws::ScriptedUniformDraws<true>;

// The run's global timestep, set by the test.
class FixedRun : public ZylModel::TweakableSimulationData
{
public:
    int getGlobalTimestep() const override { return timestep; }
    int timestep = 0;
};

// The site is made from the addresses of bird and firefly, so a World has to stay where it was
// built. Its unique_ptr members and declared destructor rule out copying and moving.
class World : public ZylModel::VisibleModel
{
public:
    // Site "Sky" from (0, 0) to (width, height), cells of 10.
    explicit World(float width = 100.0f, float height = 100.0f, ZylModel::EdgeType edge = ZylModel::ReflectingEdge)
        : bird("Bird"), firefly("Firefly")
    {
        // Registration comes first so that a rule name can be looked up as soon as the World
        // exists. It runs again for each World a test builds.
        ZylModel::registerBehaviorRules();
        ZylModel::registerCollectivePack();
        addQuant(bird, "Heading", 0.0f);
        // The upper bound of 3 is what the speed limit test relies on: a velocity of length 3.6
        // must come out as 3.
        addQuant(bird, "Speed", 1.0f, true, 0.0f, 3.0f);
        addDiscrete(bird, "Color", {"Red", "Green", "Blue"}, "Red");
        addDiscrete(bird, "Cool", {"No", "Yes"}, "No");
        addQuant(firefly, "Heading", 0.0f);
        addQuant(firefly, "Speed", 0.0f);
        addQuant(firefly, "Code", 0.0f);
        addQuant(firefly, "Excitation", 0.0f);
        addQuant(firefly, "Countdown", -1.0f);
        // The initial state is given by name, so the order of the states does not decide where an
        // individual starts.
        addDiscrete(firefly, "Firing", {"Yes", "No"}, "No");
        addDiscrete(firefly, "Glow", {"Yes"}, "Yes");
        addQuant(firefly, "LastFiring", -5.0f);
        // The rectangle takes both x limits first and then both y limits.
        modelSite.reset(new ZylModel::ModelSiteImp("Sky", true, jovTools::jovRect(0.0f, width, 0.0f, height), true,
                                                   10.0f, edge, jovTools::RungaKutta, 1.0f));
        site.reset(modelSite->makeSimulationSite({&bird, &firefly}, {}, edge));
    }
    // Runs while all members are still alive. The rules go first, then the model site is made to
    // forget the running site, because members are destroyed in reverse order and site is freed
    // before modelSite.
    ~World() override
    {
        rules.clear();
        modelSite->setSimulationSite(nullptr);
    }

    // The limits count only when bounded is true; otherwise min and max are ignored and the trait
    // info keeps its own defaults.
    static ZylModel::Trait *addQuant(ZylModel::SpeciesImp &species, const jovString &name, float value,
                                     bool bounded = false, float min = 0.0f, float max = 0.0f)
    {
        ZylModel::TraitCreationInfo info;
        info.name = name;
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = value;
        info.bounded = bounded;
        if (bounded) {
            info.minValue = min;
            info.maxValue = max;
        }
        return species.addTrait(&info, -1);
    }
    static ZylModel::Trait *addDiscrete(ZylModel::SpeciesImp &species, const jovString &name,
                                        std::vector<jovString> states, const jovString &initial)
    {
        return behtest::World::addDiscreteTrait(species, name, std::move(states), initial);
    }

    ZylModel::IndividualImp *add(ZylModel::SpeciesImp &species, float x, float y)
    {
        return behaviorharness::addIndividualAt(site.get(), species, x, y);
    }
    // Sets both traits after placing the bird, replacing the species defaults of heading 0 and
    // speed 1.
    ZylModel::IndividualImp *addBird(float x, float y, float heading, float speed)
    {
        ZylModel::IndividualImp *one = add(bird, x, y);
        one->setQuantTraitValue("Heading", heading);
        one->setQuantTraitValue("Speed", speed);
        return one;
    }

    // The rule the text describes, its names resolved; owned by the world.
    ZylModel::BehaviorRule *load(const std::string &text, ZylModel::SpeciesImp *species = nullptr)
    {
        // Without a species the rule is loaded for bird. The returned pointer stays valid until
        // rules is cleared, in practice until the World is destroyed.
        return behaviorharness::loadKeptBehaviorRule(this, text, species ? species : &bird, links, errors, rules);
    }
    bool run(ZylModel::BehaviorRule *rule, ZylModel::IndividualImp *individual)
    {
        return behaviorharness::runBehaviorRuleChain(rule, individual, site.get());
    }

    // Trait parameters name their species as text, such as "Bird". Any name but the two species
    // gives null.
    ZylModel::Species *getSpecies(const jovString &name) override
    {
        for (ZylModel::SpeciesImp *species : {&bird, &firefly})
            if (species->getName() == name)
                return species;
        return nullptr;
    }
    ZylModel::ModelSite *getModelSite(const jovString &name) override
    {
        return name == "Sky" ? modelSite.get() : nullptr;
    }
    // Hands out the world's own runData, so a test that changes runData.timestep changes what the
    // rules read.
    ZylModel::TweakableSimulationData *getTweakableSimulationData() override { return &runData; }
    // Owners are not recorded, so the world holds no pointers to them that could outlive a rule.
    void registerParameterOwner(ZylModel::ParameterOwnerImp *) override {}
    void removeParameterOwner(ZylModel::ParameterOwnerImp *) override {}

    // The species are declared first so that they are destroyed last, after the rules and both
    // sites that refer to them.
    ZylModel::SpeciesImp bird;
    ZylModel::SpeciesImp firefly;
    FixedRun runData;
    std::unique_ptr<ZylModel::ModelSiteImp> modelSite;
    std::unique_ptr<ZylModel::SimulationSiteImp> site;
    std::vector<std::unique_ptr<ZylModel::BehaviorRule>> rules;
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// The rule elements are written as in the behaviour rule tests.
using behtest::param;
using behtest::rule;
using behtest::traitParam;

// A getter of every other bird within the distance, nearest first, and its
// binding as the "Neighbor getter".
inline std::string neighbors(const std::string &distance, const std::string &count = "10")
{
    // The ID "near" ties the binding to the getter and must be the same in both elements. Only
    // birds are searched for, whichever species runs the rule.
    return "<InfoGetter><InfoGetterName>Closest Individual Search (Single Species)</InfoGetterName>"
           "<InfoGetterID>near</InfoGetterID>" +
           param("Species to search for", "Bird") + param("Maximum search distance", distance) +
           param("Number of individuals to find", count) + param("Order individuals", "true") +
           "</InfoGetter><UseInfoGetter><UseName>Neighbor getter</UseName><InfoGetterID>near</InfoGetterID>"
           "</UseInfoGetter>";
}

inline std::string birdTraits()
{
    return traitParam("Heading trait", "Bird", "Heading") + traitParam("Speed trait", "Bird", "Speed");
}

inline std::string blinkTraits()
{
    return traitParam("Excitation Trait", "Firefly", "Excitation") +
           traitParam("Countdown Trait", "Firefly", "Countdown") + traitParam("Firing Trait", "Firefly", "Firing") +
           traitParam("Last Firing Trait", "Firefly", "LastFiring");
}

} // namespace collectivetest
