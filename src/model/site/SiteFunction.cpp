/*
 * Supplies what the equation systems of a site have in common: making them by kind name, reading
 * and writing their XML element, owning their parameters and looking up values on the running
 * site. Loading goes from loadSiteFunction() through makeSiteFunction() to the kind table, and
 * then fills the new function from the same element. State variables sit in mVariables and other
 * owned parameters in mOwned. The slots must be sized with setNumVariables() before
 * addFunctionVariable() can fill them.
 */
#include "model/site/SiteFunction.h"

#include "model/core/EngineAlert.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

SiteFunction::SiteFunction(const jovString &kindName, const jovString &nickname, VisibleModel *model,
                           ModelSite *site)
    : RuleBaseOld(kindName, nickname, model), mSite(site)
{
}

// The two lists are deleted independently, so a parameter may stand in only one of them. A
// variable slot must therefore not be given a parameter that ownSiteTrait() made, or it would be
// deleted twice.
SiteFunction::~SiteFunction()
{
    for (SiteTraitParameter *variable : mVariables)
        delete variable;
    for (jovTools::jovValue *parameter : mOwned)
        delete parameter;
}

FloatParameter *SiteFunction::ownFloat(const jovString &name, float defaultValue, bool bounded, float min, float max)
{
    // A null result is passed on to the caller but not recorded, so mOwned holds only real
    // parameters. The other own methods follow the same pattern.
    FloatParameter *parameter = addFloatParameter(name, bounded, min, max, defaultValue);
    if (parameter)
        mOwned.push_back(parameter);
    return parameter;
}

IntParameter *SiteFunction::ownInt(const jovString &name, int defaultValue)
{
    // The false switches the range off, so the two zeros are not limits.
    IntParameter *parameter = addIntParameter(name, false, 0, 0, defaultValue);
    if (parameter)
        mOwned.push_back(parameter);
    return parameter;
}

BoolParameter *SiteFunction::ownBool(const jovString &name, bool defaultValue)
{
    BoolParameter *parameter = addBoolParameter(name, defaultValue);
    if (parameter)
        mOwned.push_back(parameter);
    return parameter;
}

StringParameter *SiteFunction::ownString(const jovString &name, const jovString &defaultValue)
{
    StringParameter *parameter = addStringParameter(name, defaultValue);
    if (parameter)
        mOwned.push_back(parameter);
    return parameter;
}

SpeciesParameter *SiteFunction::ownSpecies(const jovString &name)
{
    SpeciesParameter *parameter = addSpeciesParameter(name);
    if (parameter)
        mOwned.push_back(parameter);
    return parameter;
}

SiteTraitParameter *SiteFunction::ownSiteTrait(const jovString &name)
{
    SiteTraitParameter *parameter = addSiteTraitParameter(name);
    if (parameter)
        mOwned.push_back(parameter);
    return parameter;
}

// Deletes the variables declared so far, so pointers to them kept elsewhere become invalid. A
// negative n counts as 0. The new indices are all 0, which makes every variable refer to the first
// state entry until setVariableIndices() supplies the real places.
void SiteFunction::setNumVariables(int n)
{
    for (SiteTraitParameter *variable : mVariables)
        delete variable;
    mVariables.assign(size_t(n > 0 ? n : 0), nullptr);
    mIndices.assign(mVariables.size(), 0);
}

SiteTraitParameter *SiteFunction::addFunctionVariable(const jovString &name, int slot)
{
    // Tested before the parameter is made, so a bad slot cannot leave a parameter that no slot
    // owns.
    if (slot < 0 || slot >= int(mVariables.size()))
        return nullptr;
    SiteTraitParameter *parameter = addSiteTraitParameter(name);
    // Filling a slot again replaces its variable; for an empty slot this deletes null, which does
    // nothing.
    delete mVariables[size_t(slot)];
    mVariables[size_t(slot)] = parameter;
    return parameter;
}

std::vector<SiteTraitParameter *> SiteFunction::getVariableTraits()
{
    // The caller gets a copy of the list, but the parameters in it still belong to this function.
    return mVariables;
}

// The list needs an entry for each slot, because var() and setDerivative() look places up by slot
// without a range check.
void SiteFunction::setVariableIndices(const std::vector<int> &indices)
{
    mIndices = indices;
}

jovXMLElement *SiteFunction::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("SiteFunction");
    addRuleXMLElements(element, "FunctionName");
    return element;
}

SiteFunction::KindTable &SiteFunction::kinds()
{
    // Built on the first call, so kinds can be registered during static initialization without
    // depending on the order of source files.
    static KindTable table;
    return table;
}

SiteFunction *SiteFunction::makeSiteFunction(const jovString &kindName, const jovString &nickname,
                                             VisibleModel *model, ModelSite *site)
{
    SiteFunction *function = kinds().make(kindName, nickname, model, site);
    if (!function)
        engineAlert(jovString(), "Function '" + kindName + "' for site '" + (site ? site->getName() : jovString()) +
                                     "' is not a known rule.");
    return function;
}

// The caller receives the new function and has to delete it. A null element gives null without an
// error entry, while a missing or unknown kind name is reported when errors is given.
SiteFunction *SiteFunction::loadSiteFunction(jovXMLElement *element, VisibleModel *model, ModelSite *site,
                                             std::vector<TempLinkedParamValue> &pendingLinks,
                                             std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    jovXMLElement *nameElement = element->getFirstChild("FunctionName");
    if (!nameElement) {
        if (errors)
            errors->push_back("Site function without FunctionName for site " +
                              (site ? site->getName() : jovString()));
        return nullptr;
    }
    const jovString kindName = nameElement->getValue(false);
    jovXMLElement *nickElement = element->getFirstChild("Nickname");
    // An element without a nickname shows the function under its kind name.
    const jovString nickname = nickElement ? nickElement->getValue(false) : kindName;
    SiteFunction *function = makeSiteFunction(kindName, nickname, model, site);
    // makeSiteFunction() has already raised an alert; this adds the problem to the caller's list
    // as well.
    if (!function) {
        if (errors)
            errors->push_back("Site function name not recognized: " + kindName);
        return nullptr;
    }
    function->loadRule(element, model, pendingLinks, errors);
    // Parameter problems are reported; the function stays.
    function->loadElementValues(element, nullptr, nullptr, pendingLinks, errors);
    return function;
}

SimulationSite *SiteFunction::runningSiteOf(ModelSite *site)
{
    return site ? site->getSimulationSite() : nullptr;
}

float SiteFunction::siteTraitValue(const SiteTraitParameter *parameter, bool quantOnly)
{
    // 1 leaves a product unchanged, so an unset trait drops out of a rate it multiplies instead of
    // turning it to zero.
    if (!parameter)
        return 1.0f;
    Trait *trait = parameter->getTrait();
    SimulationSite *running = runningSiteOf(parameter->getSite());
    if (!trait || !running)
        return 1.0f;
    if (quantOnly && trait->getTraitType() != QuantTraitType)
        return 1.0f;
    return running->getQuantTraitValue(trait);
}

int SiteFunction::populationOnOwnSite(Species *species) const
{
    // Counts on the site that owns the function, even when its variables name other sites.
    SimulationSite *running = runningSiteOf(mSite);
    if (!species || !running)
        return 0;
    std::list<Individual *> *individuals = running->getIndividuals(species);
    return individuals ? int(individuals->size()) : 0;
}

} // namespace ZylModel
