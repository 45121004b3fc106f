/*
 * Makes immigration rules by kind name or from XML, gates their runs and writes them back. Loading
 * reads the names, makes the rule through the table of kinds, then fills in its values, trait
 * filters and timer; once the rule exists, a part that fails to load does not stop it from being
 * returned. On a run, doRule stops at the first gate that refuses and otherwise hands over to the
 * kind's doImmRule. Timer and filters are owned by the rule and also registered as sub-parameter
 * owners once they have loaded.
 */
#include "model/immigration/ImmigrationRule.h"

#include "model/core/ModelSite.h"
#include "model/core/ModelTimer.h"
#include "model/core/ZylModelException.h"
#include "model/immigration/ImmRuleParts.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ScalarParameters.h"
#include "model/population/RuleSupport.h"
#include "model/population/TraitFilter.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/xml/jovXMLElement.h"

#include <climits>
#include <memory>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

ImmigrationRule::ImmigrationRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 SpeciesImp *species)
    : RuleBaseOld(ruleName, nickname, model), mSpecies(species)
{
    mAgeZero = addBoolParameter("Immigrants have age zero?", false);
    mAttempts = addIntParameter("Placement attempts", true, 0, 32767, 1);
}

// Pointers handed out by getTimer, getTraitFilters and getPlacementAttemptsParameter end with the
// rule. The species is only referred to, so it is left alone.
ImmigrationRule::~ImmigrationRule()
{
    for (TraitFilter *filter : mFilters)
        delete filter;
    delete mTimer;
    deleteOwnInfoGetters();
    delete mAgeZero;
    delete mAttempts;
}

void ImmigrationRule::doRule(ModelSite *site, unsigned int timestep)
{
    if (!site || !mSpecies)
        return;
    // Without a timer the rule is let through at every timestep it is called for.
    if (mTimer && !mTimer->checkTimer(timestep))
        return;
    if (!checkFilters())
        return;
    doImmRule(site, timestep);
}

// Every filter has to agree: the first refusal ends the loop, and an empty list lets the rule run.
bool ImmigrationRule::checkFilters()
{
    for (TraitFilter *filter : mFilters)
        if (!filter->checkSite())
            return false;
    return true;
}

void ImmigrationRule::doImmRule(ModelSite *, unsigned int)
{
    // A kind that does not override this fails on its first run past the gates instead of silently
    // placing nobody.
    throw ZylModelException("Illegal call of base class method");
}

void ImmigrationRule::setImmigrantAge(IndividualImp *individual)
{
    // Asked first: most rules leave the age as it is.
    if (!individual || !mAgeZero->getBool())
        return;
    // An individual of another species made alongside (a co-created one)
    // takes its own species' age trait.
    auto *species = static_cast<SpeciesImp *>(individual->getSpecies());
    // With no species or no age trait the individual keeps the age it was created with.
    if (Trait *age = species ? species->getAgeTrait() : nullptr)
        individual->setQuantTraitValue(age, 0.0f);
}

void ImmigrationRule::resetRule()
{
    if (mTimer)
        mTimer->resetRule();
}

bool ImmigrationRule::loadTimer(jovXMLElement *element, VisibleModel *model,
                                std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    jovString timerName;
    bool hasTimer = false;
    ModelTimer *timer = RuleSupport::makeTimer(element, model, timerName, hasTimer, errors, "immigration rule");
    // A missing timer is normal, so the false returned here adds no line of its own to errors.
    if (!hasTimer)
        return false;
    // The element names a timer but none could be made; a timer the rule already had stays in
    // place.
    if (!timer) {
        if (errors)
            errors->push_back("Immigration rule timer name not recognized: " + RuleSupport::literal(timerName));
        return false;
    }
    delete mTimer;
    // Stored before its values are read, so the destructor frees it even when that read fails. A
    // false result therefore does not mean the rule has no timer: doRule still asks this one.
    mTimer = timer;
    if (!RuleSupport::loadTimerValues(timer, element, pendingLinks, errors)) {
        if (errors)
            errors->push_back(RuleSupport::timerLoadError("immigration rule", timerName));
        return false;
    }
    addSubParameterOwner(timer);
    return true;
}

void ImmigrationRule::loadTraitFilters(jovXMLElement *element, VisibleModel *model,
                                       std::vector<TempLinkedParamValue> &pendingLinks,
                                       std::vector<jovString> *errors)
{
    if (!element)
        return;
    for (jovXMLElement *child : element->getChildren("TraitFilter")) {
        bool loaded = false;
        TraitFilter *filter = TraitFilter::fromXML(child, model, pendingLinks, errors, loaded);
        if (!filter)
            continue;
        // Dropped before it reaches mFilters, so a filter that did not load cannot hold the rule
        // back; the remaining children are still read.
        if (!loaded) {
            delete filter;
            continue;
        }
        mFilters.push_back(filter);
        addSubParameterOwner(filter);
    }
}

void ImmigrationRule::loadOlderAttempts(jovXMLElement *element, std::vector<jovString> *errors)
{
    long read = 0;
    if (!readStoredInteger(element, "PlacementAttempts", INT_MIN, INT_MAX, read,
                           "immigration rule '" + RuleSupport::literal(getName()) + "'", errors))
        return;
    // The bounds passed above are those of int, so the narrowing from long loses nothing.
    int attempts = int(read);
    mAttempts->setValue(&attempts, "int");
    // Read back from the parameter rather than taken from attempts, so default and value agree
    // whatever setValue made of the number.
    mAttempts->setDefault(mAttempts->getInt());
}

void ImmigrationRule::addImmigrationXMLElements(jovXMLElement *element)
{
    addRuleXMLElements(element, "RuleName");
    RuleSupport::addFilterAndTimerElements(element, mFilters, mTimer);
}

jovXMLElement *ImmigrationRule::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("ImmigrationRule");
    // Read back by loadImmigrationRule, this sends the element to the named kinds.
    element->addElement(new jovXMLElement("MixMatch", "false"));
    addImmigrationXMLElements(element);
    return element;
}

ImmigrationRule::KindTable &ImmigrationRule::kinds()
{
    // Built on the first call, so a kind registered during static initialization finds the table
    // ready whatever the order of the source files.
    static KindTable table;
    return table;
}

ImmigrationRule *ImmigrationRule::makeImmigrationRule(const jovString &name, const jovString &nickname,
                                                      VisibleModel *model, SpeciesImp *species)
{
    // The first name is the key looked up; the second is the rule name handed on to the new rule.
    if (ImmigrationRule *rule = kinds().make(name, name, nickname, model, species))
        return rule;
    RuleSupport::alertUnknownRule("Immigration Rule", name, "species", species ? species->getName() : jovString());
    return nullptr;
}

ImmigrationRule *ImmigrationRule::makeImmigrationRule(jovXMLElement *element, SpeciesImp *species,
                                                      VisibleModel *model,
                                                      std::vector<TempLinkedParamValue> &pendingLinks,
                                                      std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    jovString ruleName;
    jovString nickname;
    if (!RuleSupport::readRuleNames(element, "Immigration rule", ruleName, nickname, errors))
        return nullptr;
    // Held by a unique_ptr so that an exception from one of the loading steps below frees the
    // half-loaded rule.
    std::unique_ptr<ImmigrationRule> rule(makeImmigrationRule(ruleName, nickname, model, species));
    if (!rule) {
        RuleSupport::reportUnrecognizedRule("Immigration rule", ruleName, errors);
        return nullptr;
    }
    rule->loadRule(element, model, pendingLinks, errors);
    // The older attempts element is read after the ordinary values, so it wins when both are
    // present; it is skipped when those values fail. Filters and timer are loaded either way.
    if (rule->loadElementValues(element, nullptr, nullptr, pendingLinks, errors))
        rule->loadOlderAttempts(element, errors);
    else if (errors)
        errors->push_back("Error loading parameters for immigration rule: " + RuleSupport::literal(ruleName));
    rule->loadTraitFilters(element, model, pendingLinks, errors);
    rule->loadTimer(element, model, pendingLinks, errors);
    return rule.release();
}

ImmigrationRule *ImmigrationRule::loadImmigrationRule(jovXMLElement *element, SpeciesImp *species,
                                                      VisibleModel *model,
                                                      std::vector<TempLinkedParamValue> &pendingLinks,
                                                      std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    jovXMLElement *mixMatch = element->getFirstChild("MixMatch");
    // An element without "MixMatch" counts as a named kind. Only that path can give null for an
    // element that is present; the mix-and-match path always gives a rule.
    if (mixMatch && mixMatch->getBoolValue())
        return new MixMatchImmigrationRule(element, species, model, pendingLinks, errors);
    return makeImmigrationRule(element, species, model, pendingLinks, errors);
}

} // namespace ZylModel
