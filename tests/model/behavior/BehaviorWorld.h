#pragma once
// A small world for the behaviour rule and getter tests: a model that finds
// its species, environments and sites by name, a running site with
// individuals placed in code, scripted draws, and loading of "BehaviorRule"
// elements straight through the behaviour rule loader.

#include "../ModelTextParts.h"
#include "../ScriptedUniformDraws.h"
#include "BehaviorRuleHarness.h"

#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/rule/BehaviorRule.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace behtest {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

// While alive, uniform draws come from the values in order; running out
// throws (a draw nobody expected).
using Draws = scripteddraws::ScriptedUniformDraws<true>;

// The engine's individual under a class of its own, which the paths made for
// the engine's own class leave to the general ones.
class DerivedIndividual : public ZylModel::IndividualImp
{
public:
    using IndividualImp::IndividualImp;
};

class World : public ZylModel::VisibleModel
{
public:
    // Site "Meadow" from (0, 0) to (width, height), cells of 10 (or the
    // size given).
    explicit World(float width = 100.0f, float height = 50.0f, ZylModel::EdgeType edge = ZylModel::ReflectingEdge,
                   float cellSize = 10.0f)
        : vole("Vole"), mouse("Mouse"), terrain("Terrain", ZylModel::GridLayer, 10.0f)
    {
        ZylModel::registerBehaviorRules();
        addQuantTrait(vole, "Age", 0.0f);
        addQuantTrait(vole, "Energy", 5.0f);
        addQuantTrait(vole, "Heading", 0.0f);
        addQuantTrait(mouse, "Size", 0.0f);
        addDiscreteTrait(mouse, "Browsed", {"No", "Yes"}, "No");
        addQuantTrait(mouse, "Bites", 0.0f);
        terrain.addState("Land");
        terrain.addState("Water");
        modelSite.reset(new ZylModel::ModelSiteImp("Meadow", true, jovTools::jovRect(0.0f, width, 0.0f, height), true,
                                                   std::min(cellSize, std::min(width, height)), edge, jovTools::RungaKutta, 1.0f));
        ZylModel::TraitCreationInfo deaths;
        deaths.name = "Deaths";
        deaths.traitType = ZylModel::QuantTraitType;
        deaths.initType = ZylModel::DefaultValueInit;
        deaths.defaultValue = 3.0f;
        modelSite->addTrait(&deaths, -1);
        ZylModel::TraitCreationInfo eaten = deaths;
        eaten.name = "Eaten";
        eaten.defaultValue = 0.0f;
        modelSite->addTrait(&eaten, -1);
        site.reset(modelSite->makeSimulationSite({&vole, &mouse}, {}, edge));
    }
    ~World() override
    {
        rules.clear();
        modelSite->setSimulationSite(nullptr);
    }

    static ZylModel::Trait *addQuantTrait(ZylModel::SpeciesImp &species, const jovString &name, float value)
    {
        ZylModel::TraitCreationInfo info;
        info.name = name;
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = value;
        return species.addTrait(&info, -1);
    }
    static ZylModel::Trait *addDiscreteTrait(ZylModel::SpeciesImp &species, const jovString &name,
                                             std::vector<jovString> states, const jovString &initial)
    {
        ZylModel::TraitCreationInfo info;
        info.name = name;
        info.traitType = ZylModel::DiscreteTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.states = std::move(states);
        info.defaultState = initial;
        return species.addTrait(&info, -1);
    }

    // A terrain grid of Land with the given cells turned to Water.
    void addTerrain(const std::vector<jovPosition> &water)
    {
        const jovTools::jovRect bounds = site->getLandscapeBounds();
        site->createGridEnvironmentLayer(&terrain, 10.0f, int(bounds.maxPoint.y / 10.0f), int(bounds.maxPoint.x / 10.0f));
        site->populateEnvGrid(&terrain, terrain.getReverseState("Land"), true);
        for (const jovPosition &p : water)
            site->setEnvValueAtPoint(&terrain, p.x, p.y, terrain.getReverseState("Water"), false);
    }

    // An individual of the species at (x, y), of the engine's class or,
    // with derived set, a DerivedIndividual.
    ZylModel::IndividualImp *add(ZylModel::SpeciesImp &species, float x, float y, bool derived = false)
    {
        if (!derived)
            return behaviorharness::addIndividualAt(site.get(), species, x, y);
        ZylModel::IndividualImp *made = new DerivedIndividual(&species);
        species.setupNewIndividual(made, ZylModel::GenderType(2), site.get());
        site->registerIndividual(made, jovPosition(x, y));
        return made;
    }

    // The rule the text describes, its names resolved; owned by the world.
    ZylModel::BehaviorRule *load(const std::string &text, ZylModel::SpeciesImp *species = nullptr)
    {
        return behaviorharness::loadKeptBehaviorRule(this, text, species ? species : &vole, links, errors, rules);
    }

    // Runs the chain for the individual and resets its getters.
    bool run(ZylModel::BehaviorRule *rule, ZylModel::IndividualImp *individual)
    {
        return behaviorharness::runBehaviorRuleChain(rule, individual, site.get());
    }

    ZylModel::Species *getSpecies(const jovString &name) override
    {
        for (ZylModel::SpeciesImp *species : {&vole, &mouse})
            if (species->getName() == name)
                return species;
        return nullptr;
    }
    ZylModel::Environment *getEnvironment(const jovString &name) override
    {
        return name == terrain.getName() ? &terrain : nullptr;
    }
    ZylModel::ModelSite *getModelSite(const jovString &name) override
    {
        return name == "Meadow" ? modelSite.get() : nullptr;
    }
    void registerParameterOwner(ZylModel::ParameterOwnerImp *) override {}
    void removeParameterOwner(ZylModel::ParameterOwnerImp *) override {}

    ZylModel::SpeciesImp vole;
    ZylModel::SpeciesImp mouse;
    ZylModel::DiscreteEnvironmentImp terrain;
    std::unique_ptr<ZylModel::ModelSiteImp> modelSite;
    std::unique_ptr<ZylModel::SimulationSiteImp> site;
    std::vector<std::unique_ptr<ZylModel::BehaviorRule>> rules;
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// "<Parameter>" elements.
inline std::string param(const std::string &name, const std::string &value)
{
    return modeltext::parameter(name, value);
}

inline std::string traitParam(const std::string &name, const std::string &species, const std::string &trait)
{
    return modeltext::speciesTraitParameter(name, species, trait);
}

inline std::string rule(const std::string &name, const std::string &inside = std::string())
{
    return "<BehaviorRule><RuleName>" + name + "</RuleName>" + inside + "</BehaviorRule>";
}

inline std::string getter(const std::string &name, const std::string &id, const std::string &inside = std::string())
{
    return "<InfoGetter><InfoGetterName>" + name + "</InfoGetterName><InfoGetterID>" + id + "</InfoGetterID>" +
           inside + "</InfoGetter>";
}

inline std::string use(const std::string &role, const std::string &id)
{
    return "<UseInfoGetter><UseName>" + role + "</UseName><InfoGetterID>" + id + "</InfoGetterID></UseInfoGetter>";
}

// What journal rules wrote, in order.
inline std::vector<std::string> &journal()
{
    static std::vector<std::string> log;
    return log;
}

// Writes its nickname to journal() and answers as it was made to.
class JournalRule : public ZylModel::BehaviorRule
{
public:
    JournalRule(const jovString &name, const jovString &nick, ZylModel::VisibleModel *model,
                ZylModel::SpeciesImp *species, bool answer)
        : BehaviorRule(name, nick, model, species), mAnswer(answer)
    {
    }
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        journal().push_back(std::string(getName().toCString()));
        return mAnswer;
    }

private:
    bool mAnswer;
};

// "Journal Mark" answers true, "Journal Stop" false.
inline void registerJournalRules()
{
    ZylModel::BehaviorRule::factory().add("Journal Mark", [](const jovString &name, const jovString &nick,
                                                             ZylModel::VisibleModel *model,
                                                             ZylModel::SpeciesImp *species) {
        return new JournalRule(name, nick, model, species, true);
    });
    ZylModel::BehaviorRule::factory().add("Journal Stop", [](const jovString &name, const jovString &nick,
                                                             ZylModel::VisibleModel *model,
                                                             ZylModel::SpeciesImp *species) {
        return new JournalRule(name, nick, model, species, false);
    });
}

// A journal rule's element.
inline std::string mark(const std::string &nick, bool answer = true)
{
    return "<BehaviorRule><RuleName>" + std::string(answer ? "Journal Mark" : "Journal Stop") +
           "</RuleName><Nickname>" + nick + "</Nickname></BehaviorRule>";
}

// Mice and voles over the world's site (100 by 50, cells of 10): at the
// corners and edges, spread about, three mice in one cell and seven (five
// mice) in a spilled cell; then a mouse filed on the other world's site
// (nowhere in this grid) and nobody.
inline std::vector<ZylModel::IndividualImp *> spreadSubjects(World &world, World &elsewhere)
{
    std::vector<ZylModel::IndividualImp *> subjects;
    const std::vector<jovPosition> spots = {{0.5f, 0.5f},   {99.5f, 49.5f}, {0.5f, 49.5f},  {99.5f, 0.5f},
                                           {50.0f, 0.5f},  {0.5f, 25.0f},  {35.0f, 25.0f}, {45.0f, 15.0f},
                                           {25.0f, 35.0f}, {65.0f, 45.0f}, {85.0f, 5.0f},  {15.0f, 15.0f}};
    for (size_t i = 0; i < spots.size(); ++i)
        subjects.push_back(world.add(i % 3 == 2 ? world.vole : world.mouse, spots[i].x, spots[i].y));
    for (int i = 0; i < 3; ++i)
        subjects.push_back(world.add(world.mouse, 41.0f + float(i), 31.0f));
    for (int i = 0; i < 7; ++i)
        subjects.push_back(world.add(i < 5 ? world.mouse : world.vole, 52.0f + float(i), 22.0f));
    subjects.push_back(elsewhere.add(elsewhere.mouse, 42.0f, 32.0f));
    subjects.push_back(nullptr);
    return subjects;
}

} // namespace behtest
