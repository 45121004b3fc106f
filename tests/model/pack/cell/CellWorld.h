/*
 * Supplies the species, parameter text and loaded rules that the cell-mechanics tests work on.
 * Some helpers add traits to a species made in code, others write rule parameters as XML, and
 * Rules turns such text into live rule objects. The fixtures add species and traits, then start
 * the world, and the tests then join parameter strings and pass them to behavior(), population()
 * or immigration(). Those three load the rule, complete its pointer parameters and keep it alive;
 * messages and pending links from all loads collect in shared lists.
 */
#pragma once
// A small world for the cell-mechanics rules: one running site with species
// made in code that carry the built-in "Length", "Orientation", "Force" and
// "Torque", link traits, and loading of the pack's rules from their elements.

#include "../../population/RuleWorld.h"

#include "model/immigration/ImmigrationRule.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace cellworld {

using namespace ruleworld;

// Serves the kinds that need no starting value of their own, such as the links between
// individuals.
inline Trait *addTraitOfKind(SpeciesImp &species, const jovString &name, int kind)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = kind;
    info.initType = DefaultValueInit;
    info.defaultPosition = jovPosition(0.0f, 0.0f);
    return species.addTrait(&info, -1);
}

// Like addTraitOfKind(), but with the kind fixed and the starting position chosen by the caller.
inline Trait *addPositionTrait(SpeciesImp &species, const jovString &name, jovPosition initial)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = PositionTraitType;
    info.initType = DefaultValueInit;
    info.defaultPosition = initial;
    return species.addTrait(&info, -1);
}

// A species of parts: "Length" and "Orientation" (given), "Force" (0, 0)
// and "Torque" 0.
inline void addMechanics(SpeciesImp &species, float length, float orientation = 0.0f)
{
    species.addLengthTrait(nullptr, length);
    species.addOrientationTrait(nullptr, orientation);
    species.addForceTrait(nullptr);
    species.addTorqueTrait(nullptr, 0.0f);
}

// The species is named along with the trait, because two species may own traits of the same name.
// Nothing is escaped, so a name containing "<" or "&" would break the XML.
inline std::string traitPair(const char *name, const std::string &species, const std::string &trait)
{
    return std::string("<Parameter><ParameterName>") + name + "</ParameterName><SpeciesTraitParameterValue><SpeciesName>" +
           species + "</SpeciesName><TraitName>" + trait + "</TraitName></SpeciesTraitParameterValue></Parameter>";
}

// The site defaults to "A"; a model whose site has another name must pass it, as the filament
// model does with "Cell".
inline std::string siteTrait(const char *name, const std::string &trait, const std::string &site = "A")
{
    return std::string("<Parameter><ParameterName>") + name + "</ParameterName><SiteTraitParameterValue><SiteName>" +
           site + "</SiteName><TraitName>" + trait +
           "</TraitName></SiteTraitParameterValue></Parameter>";
}

// Writes one ParameterValue element for each entry, in the given order. An empty vector gives a
// parameter with a name and no values.
inline std::string numberList(const char *name, const std::vector<const char *> &values)
{
    std::string xml = std::string("<Parameter><ParameterName>") + name + "</ParameterName>";
    for (const char *value : values)
        xml += std::string("<ParameterValue>") + value + "</ParameterValue>";
    return xml + "</Parameter>";
}

// Null becomes an empty list rather than a list holding null, so link() with a null target writes
// an empty link.
inline std::list<Individual *> listOf(Individual *one)
{
    std::list<Individual *> list;
    if (one)
        list.push_back(one);
    return list;
}

// The tests compare the result with nullptr to see that a link is empty.
inline Individual *firstOf(IndividualImp *individual, Trait *link)
{
    return individual->getFirstIndividualTraitValue(link);
}

// Writes one direction only and replaces what the link held. A proper neighbour pair takes two
// calls, plus on one side and minus on the other.
inline void link(IndividualImp *individual, Trait *trait, Individual *target)
{
    std::list<Individual *> list = listOf(target);
    individual->setIndividualTraitValue(trait, list);
}

// Loading and keeping the rules of the three families.
struct Rules
{
    explicit Rules(VisibleModel *model) : model(model) {}

    // Returns null when the element cannot be loaded, with the reasons left in errors. Otherwise
    // the pointer stays valid as long as this Rules object, which owns the rule; callers must not
    // delete it.
    BehaviorRule *behavior(SpeciesImp *species, const std::string &name, const std::string &inner = std::string())
    {
        std::unique_ptr<jovXMLElement> element =
            parse("<BehaviorRule><RuleName>" + name + "</RuleName>" + inner + "</BehaviorRule>");
        BehaviorRule *rule = BehaviorRule::loadBehaviorRule(element.get(), {}, {}, model, species, links, &errors);
        if (!rule)
            return nullptr;
        // Done here so that a test never runs a rule whose pointer parameters have not been set.
        rule->setPtrParameterValues(&errors);
        behaviors.emplace_back(rule);
        return rule;
    }
    PopulationRule *population(SpeciesImp *species, const std::string &name, const std::string &inner = std::string())
    {
        std::unique_ptr<jovXMLElement> element =
            parse("<PopulationRule><RuleName>" + name + "</RuleName>" + inner + "</PopulationRule>");
        PopulationRule *rule = PopulationRule::makePopulationRule(element.get(), species, model, links, &errors);
        if (!rule)
            return nullptr;
        rule->setPtrParameterValues(&errors);
        populations.emplace_back(rule);
        return rule;
    }
    ImmigrationRule *immigration(SpeciesImp *species, const std::string &name,
                                 const std::string &inner = std::string())
    {
        std::unique_ptr<jovXMLElement> element =
            parse("<ImmigrationRule><RuleName>" + name + "</RuleName>" + inner + "</ImmigrationRule>");
        ImmigrationRule *rule = ImmigrationRule::loadImmigrationRule(element.get(), species, model, links, &errors);
        if (!rule)
            return nullptr;
        rule->setPtrParameterValues(&errors);
        immigrations.emplace_back(rule);
        return rule;
    }

    // Not owned; the model has to outlive this object, so fixtures declare their World before
    // their Rules.
    VisibleModel *model;
    // Shared by every load of a test, as is errors below. Neither is cleared between loads, so a
    // check on errors covers all rules loaded so far.
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    std::vector<std::unique_ptr<BehaviorRule>> behaviors;
    std::vector<std::unique_ptr<PopulationRule>> populations;
    std::vector<std::unique_ptr<ImmigrationRule>> immigrations;
};

} // namespace cellworld
