/*
 * Builds a complete small model in memory, so that a test can load a rule from text, run it on an
 * individual and read the traits afterwards. The constructor registers the rules and sets up
 * species, sites and the running site. Then load resolves the names in the text through getSpecies
 * and getModelSite and keeps the rule, add places an individual on the running site, and run
 * applies the rule to it there. The free functions at the end build the element text that load
 * takes.
 */
#pragma once
// A small world for the tests of the "other" behaviour rules: a model that
// finds its species and sites by name, species with and without an energy
// trait, two model sites with site traits and a running site of the first,
// and loading of "BehaviorRule" elements through the behaviour rule loader.

#include "../../ModelTextParts.h"
#include "../BehaviorRuleHarness.h"

#include "model/core/VisibleModel.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/rule/BehaviorRule.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <memory>
#include <string>
#include <vector>

namespace othertest {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

// Acts as the model itself, so the rules ask it for species and sites by name. Everything loaded
// stays alive until the world goes.
class World : public ZylModel::VisibleModel
{
public:
    World() : vole("Vole"), moss("Moss")
    {
        ZylModel::registerBehaviorRules();
        energy = addQuantTrait(vole, "Energy", 5.0f);
        size = addQuantTrait(vole, "Size", 10.0f);
        colour = addDiscreteTrait(vole, "Colour", {"Brown", "Grey"}, "Brown");
        addQuantTrait(moss, "Size", 1.0f);
        meadow.reset(makeSite("Meadow"));
        marsh.reset(makeSite("Marsh"));
        // Made from Meadow, so that is the current site in every run. Marsh is only a model site,
        // there to be named as the other site.
        site.reset(meadow->makeSimulationSite({&vole, &moss}, {}, ZylModel::ReflectingEdge));
        meadow->setSimulationSite(site.get());
    }
    ~World() override
    {
        // The rules go first, while the species, traits and sites they were resolved against still
        // exist. Then Meadow lets go of its plain pointer to the running site, which is destroyed
        // before Meadow because it is declared later.
        rules.clear();
        meadow->setSimulationSite(nullptr);
    }

    // Takes the common base of trait owners, so the same helper serves species and sites.
    static ZylModel::Trait *addQuantTrait(ZylModel::TraitOwnerImp &owner, const jovString &name, float value)
    {
        ZylModel::TraitCreationInfo info;
        info.name = name;
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = value;
        return owner.addTrait(&info, -1);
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

    ZylModel::IndividualImp *add(ZylModel::SpeciesImp &species, float x = 5.0f, float y = 5.0f)
    {
        return behaviorharness::addIndividualAt(site.get(), species, x, y);
    }

    // The rule the text describes, its names resolved; owned by the world.
    ZylModel::BehaviorRule *load(const std::string &text, ZylModel::SpeciesImp *species = nullptr)
    {
        // Without a species the rule is loaded for the vole. Errors pile up over all loads of this
        // world, so an empty list speaks for every rule loaded so far.
        return behaviorharness::loadKeptBehaviorRule(this, text, species ? species : &vole, links, errors, rules);
    }

    // Returns false when the individual did not survive the rule, as Cost of Living does when it
    // removes one.
    bool run(ZylModel::BehaviorRule *rule, ZylModel::IndividualImp *individual)
    {
        return behaviorharness::runBehaviorRuleChain(rule, individual, site.get());
    }

    ZylModel::Species *getSpecies(const jovString &name) override
    {
        for (ZylModel::SpeciesImp *species : {&vole, &moss})
            if (species->getName() == name)
                return species;
        // Null tells the caller that the name is unknown.
        return nullptr;
    }
    ZylModel::ModelSite *getModelSite(const jovString &name) override
    {
        if (name == "Meadow")
            return meadow.get();
        if (name == "Marsh")
            return marsh.get();
        return nullptr;
    }
    // The world keeps no list of parameter owners, so there is nothing to do here.
    void registerParameterOwner(ZylModel::ParameterOwnerImp *) override {}
    void removeParameterOwner(ZylModel::ParameterOwnerImp *) override {}

    ZylModel::SpeciesImp vole;
    ZylModel::SpeciesImp moss;
    ZylModel::Trait *energy = nullptr;
    ZylModel::Trait *size = nullptr;
    ZylModel::Trait *colour = nullptr;
    std::unique_ptr<ZylModel::ModelSiteImp> meadow;
    std::unique_ptr<ZylModel::ModelSiteImp> marsh;
    // Declared after the model sites so that it is destroyed before them.
    std::unique_ptr<ZylModel::SimulationSiteImp> site;
    std::vector<std::unique_ptr<ZylModel::BehaviorRule>> rules;
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;

private:
    // The caller takes ownership. Each site gets its own Rain and Visits, so a test can tell a
    // change on one site from a change on the other.
    static ZylModel::ModelSiteImp *makeSite(const jovString &name)
    {
        auto *made = new ZylModel::ModelSiteImp(name, true, jovTools::jovRect(0.0f, 100.0f, 0.0f, 50.0f), true,
                                                10.0f, ZylModel::ReflectingEdge, jovTools::RungaKutta, 1.0f);
        addQuantTrait(*made, "Rain", 2.0f);
        addQuantTrait(*made, "Visits", 0.0f);
        return made;
    }
};

inline std::string param(const std::string &name, const std::string &value)
{
    return modeltext::parameter(name, value);
}

inline std::string speciesTrait(const std::string &name, const std::string &species, const std::string &trait)
{
    return modeltext::speciesTraitParameter(name, species, trait);
}

inline std::string siteTrait(const std::string &name, const std::string &site, const std::string &trait)
{
    return modeltext::siteTraitParameter(name, site, trait);
}

// The results can be joined and wrapped in an outer element without a name to form a chain. The
// text goes in as it stands, so characters special to XML must already be escaped.
inline std::string ruleOf(const std::string &name, const std::string &inside = std::string())
{
    return "<BehaviorRule><RuleName>" + name + "</RuleName>" + inside + "</BehaviorRule>";
}

} // namespace othertest
