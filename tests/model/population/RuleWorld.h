/*
 * Builds a minimal simulation around a single site so that a rule can be run on known individuals.
 * The order of calls matters: species are made first, then given traits, then start() turns the
 * site into a running one, and individuals can be put in after that. Rules find the site and
 * species by name through the model, while tests reach a rule's parameters by name through the
 * setters. Scripted draws and collected alerts sit in static storage behind process-wide hooks, so
 * one object of each kind should be alive at a time.
 */
#pragma once
// A small world for the population, immigration, site-rule and reproduction
// tests: a model that finds its sites and species by name, one site running
// with species made in code, scripted uniform draws, collected alerts and
// setters for the parameters of a rule.

#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ruleworld {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace ZylModel;

// Uniform draws taken in order from a script while alive; left() tells how
// many were not taken. Running out gives 0.5.
class ScriptedDraws
{
public:
    // Replaces whatever an earlier script left over. The count in taken() is not reset, so compare
    // it before and after, or zero it through its reference.
    explicit ScriptedDraws(std::vector<float> values)
    {
        script().assign(values.begin(), values.end());
        Draws::setUniformSource(&next);
    }
    ~ScriptedDraws() { Draws::setUniformSource(nullptr); }
    static size_t left() { return script().size(); }
    static int &taken()
    {
        static int count = 0;
        return count;
    }

private:
    // A static inside an inline function gives the header one shared queue without a definition in
    // a source file.
    static std::deque<float> &script()
    {
        static std::deque<float> values;
        return values;
    }
    static float next()
    {
        // Counted before the empty check, so fallback draws count too: with the script {0.25},
        // three draws give 0.25, 0.5 and 0.5, taken() rises by 3 and left() is 0.
        ++taken();
        if (script().empty())
            return 0.5f;
        const float value = script().front();
        script().pop_front();
        return value;
    }
};

// Alerts shown while alive, as "title|message".
class AlertLog
{
public:
    // Alerts of an earlier log are dropped here, not when that log ends, so lines() can still be
    // read after its log is gone.
    AlertLog()
    {
        lines().clear();
        setEngineAlertHandler(&record);
    }
    ~AlertLog() { setEngineAlertHandler(nullptr); }
    static std::vector<jovString> &lines()
    {
        static std::vector<jovString> collected;
        return collected;
    }

private:
    static void record(const jovString &title, const jovString &message) { lines().push_back(title + "|" + message); }
};

// Holds plain pointers that World owns. Lookup is linear: the first match wins and an unknown name
// gives null.
class WorldModel : public VisibleModel
{
public:
    ModelSite *getModelSite(const jovString &name) override
    {
        for (ModelSiteImp *site : sites)
            if (site->getName() == name)
                return site;
        return nullptr;
    }
    Species *getSpecies(const jovString &name) override
    {
        for (SpeciesImp *one : species)
            if (one->getName() == name)
                return one;
        return nullptr;
    }
    void registerParameterOwner(ParameterOwnerImp *) override {}
    void removeParameterOwner(ParameterOwnerImp *) override {}

    std::vector<ModelSiteImp *> sites;
    std::vector<SpeciesImp *> species;
};

inline Trait *addQuantTrait(SpeciesImp &species, const jovString &name, float defaultValue)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = QuantTraitType;
    info.initType = DefaultValueInit;
    info.defaultValue = defaultValue;
    return species.addTrait(&info, -1);
}

inline Trait *addDiscreteTrait(SpeciesImp &species, const jovString &name, std::vector<jovString> states,
                               const jovString &defaultState)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = DiscreteTraitType;
    info.initType = DefaultValueInit;
    info.states = std::move(states);
    info.defaultState = defaultState;
    return species.addTrait(&info, -1);
}

// One running site "A" (width x height, cell 10) holding the species given.
struct World
{
    explicit World(float width = 100.0f, float height = 50.0f)
        : site(new ModelSiteImp("A", true, jovTools::jovRect(0.0f, width, 0.0f, height), true, 10.0f,
                                ReflectingEdge, jovTools::RungaKutta, 1.0f))
    {
        registerEngine();
        model.sites.push_back(site.get());
    }
    ~World()
    {
        // Runs before the members are destroyed, so the site lets go of the running site before
        // that one is freed.
        site->setSimulationSite(nullptr);
    }
    // Each species is a separate heap object, so the returned pointer stays valid when the vector
    // grows.
    SpeciesImp *addSpecies(const jovString &name)
    {
        owned.emplace_back(new SpeciesImp(name));
        model.species.push_back(owned.back().get());
        return owned.back().get();
    }
    // Call once the species have their traits.
    SimulationSiteImp *start()
    {
        // The list is a copy taken now; a species added after start() is not in the running site.
        std::list<SpeciesImp *> all(model.species.begin(), model.species.end());
        running.reset(site->makeSimulationSite(all, {}, ReflectingEdge));
        return running.get();
    }
    // Needs start() first, because running is null until then.
    IndividualImp *add(SpeciesImp *species, float x, float y)
    {
        jovPosition p(x, y);
        return static_cast<IndividualImp *>(running->createIndividual(species, p, false));
    }
    int count(SpeciesImp *species) { return running->getPopSize(species); }

    WorldModel model;
    std::unique_ptr<ModelSiteImp> site;
    std::vector<std::unique_ptr<SpeciesImp>> owned;
    // Declared last and so destroyed first, while the species and the site it was made from still
    // exist.
    std::unique_ptr<SimulationSiteImp> running;
};

// The cast is unchecked here and in the setters below: the name must belong to a parameter of
// exactly the type the setter expects.
inline void setFloat(ParameterOwnerImp *owner, const char *name, float value)
{
    static_cast<FloatParameter *>(owner->getParameter(name))->setFloat(value);
}

inline void setInt(ParameterOwnerImp *owner, const char *name, int value)
{
    static_cast<IntParameter *>(owner->getParameter(name))->setInt(value);
}

inline void setBool(ParameterOwnerImp *owner, const char *name, bool value)
{
    static_cast<BoolParameter *>(owner->getParameter(name))->setBool(value);
}

inline void setSpeciesTrait(ParameterOwnerImp *owner, const char *name, Species *species, Trait *trait)
{
    SpeciesTrait pair;
    pair.species = species;
    pair.trait = trait;
    static_cast<SpeciesTraitParameter *>(owner->getParameter(name))->setPair(pair);
}

// Name and value go in unescaped, so they must not contain characters such as < or &.
inline std::string parameterXml(const char *name, const char *value)
{
    return std::string("<Parameter><ParameterName>") + name + "</ParameterName><ParameterValue>" + value +
           "</ParameterValue></Parameter>";
}

inline std::unique_ptr<jovXMLElement> parse(const std::string &text)
{
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(text.c_str()));
}

// The names of the element's direct children, in order.
inline std::vector<jovString> childNames(jovXMLElement *element)
{
    std::vector<jovString> names;
    for (jovXMLElement *child : element->getAllChildren())
        names.push_back(child->getName());
    return names;
}

} // namespace ruleworld
