/*
 * Owns an ordered list of trait definitions and carries each one from XML to destruction.
 * loadTraits picks a loader by the kind element found, the loader fills a TraitCreationInfo
 * record, and the record passes through finishTrait to addTrait and createTrait, which check it
 * before the trait enters the list. The initialising rule is loaded ahead of its trait, so when no
 * trait results the rule is parked in mRetiredRules, where the rules of removed traits go as well.
 * Names serve as keys: adding and renaming both refuse a name that is in the list. While changes
 * are restricted, mChangedTraits links traitChanged, isTraitEditable and reset.
 */
#include "model/organism/TraitOwnerImp.h"

#include "model/param/ChangeGeneration.h"

#include "model/core/EngineAlert.h"
#include "model/core/EngineLimits.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/AlleleToDiscTraitMap.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/organism/TraitBase.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/param/ParameterSupport.h"
#include "model/rule/BehaviorRule.h"

#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <climits>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

using paramsupport::report;

// A null element or an absent child counts as false, so optional flags such as "CopyParentValues"
// may be left out of the XML.
bool childBool(jovXMLElement *element, const char *name)
{
    jovXMLElement *child = element ? element->getFirstChild(name) : nullptr;
    return child && child->getBoolValue(false);
}

// The child's number; false when there is no such child.
bool childFloat(jovXMLElement *element, const char *name, float &out)
{
    jovXMLElement *child = element ? element->getFirstChild(name) : nullptr;
    if (!child)
        return false;
    // Written only when the child exists. On failure the caller's variable keeps what it held,
    // which lets the creation record's own defaults survive.
    out = float(child->getFloatValue(false));
    return true;
}

bool containsState(const std::vector<jovString> &states, const jovString &state)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

} // namespace

TraitOwnerImp::TraitOwnerImp() = default;

// Runs destroyTrait on each definition, since the list holds raw pointers. The retired
// initializers and rules are members, so they are released only after this body has finished and
// the traits are gone.
TraitOwnerImp::~TraitOwnerImp()
{
    for (Trait *trait : mTraits)
        destroyTrait(trait);
    mTraits.clear();
    mChangedTraits.clear();
}

// Linear search that returns the first match, or null for an unknown name. addTrait and
// changeTraitName use it as their test for a name already taken.
Trait *TraitOwnerImp::getTrait(const jovString &name)
{
    for (Trait *trait : mTraits) {
        if (trait->getName() == name)
            return trait;
    }
    return nullptr;
}

// The caller gets a copy of the vector, so later insertions or removals don't disturb its
// iteration. The pointers still belong to this object and dangle once their trait is removed.
std::vector<Trait *> TraitOwnerImp::getAllTraits()
{
    return mTraits;
}

int TraitOwnerImp::getNumberOfTraits()
{
    return int(mTraits.size());
}

// A trait is locked only while changes are restricted and it stands in mChangedTraits. A name that
// matches no changed trait, including one unknown to this list, is reported as editable.
bool TraitOwnerImp::isTraitEditable(const jovString &name)
{
    if (!mRestrictTraitChanges || mChangedTraits.empty())
        return true;
    for (Trait *trait : mChangedTraits) {
        if (trait->getName() == name)
            return false;
    }
    return true;
}

// Moves one trait so that it ends up at index to. With A, B, C, D, a move from 0 to 2 first erases
// A, leaving B, C, D, then inserts at 2 and gives B, C, A, D. Since to is below the old count, it
// is at most the shortened list's size and the insertion point is valid. Equal or out-of-range
// indexes return false and leave the model unmarked.
bool TraitOwnerImp::changeTraitIndex(int from, int to)
{
    const int count = int(mTraits.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return false;
    modelChanged();
    Trait *moving = mTraits[size_t(from)];
    mTraits.erase(mTraits.begin() + from);
    mTraits.insert(mTraits.begin() + to, moving);
    return true;
}

// Looks up the position and leaves the range checks to the index version. The result is false for
// an unknown name and also when the trait already stands at to.
bool TraitOwnerImp::changeTraitIndex(const jovString &name, int to)
{
    for (size_t i = 0; i < mTraits.size(); ++i) {
        if (mTraits[i]->getName() == name)
            return changeTraitIndex(int(i), to);
    }
    return false;
}

// The new name must be non-empty and unused. Because the trait's present name counts as used,
// renaming a trait to the name it has returns false too.
bool TraitOwnerImp::changeTraitName(const jovString &oldName, const jovString &newName)
{
    if (newName.IsEmpty() || getTrait(newName))
        return false;
    for (Trait *trait : mTraits) {
        if (trait->getName() == oldName) {
            TraitCommon *common = traitCommon(trait);
            return common && common->setName(newName);
        }
    }
    return false;
}

void TraitOwnerImp::removeTrait(const jovString &name)
{
    for (size_t i = 0; i < mTraits.size(); ++i) {
        if (mTraits[i]->getName() == name) {
            removeTrait(int(i));
            // Must leave the loop here: the removal has changed the list being walked. An unknown
            // name falls through and does nothing.
            return;
        }
    }
}

void TraitOwnerImp::removeTrait(int index)
{
    if (index < 0 || index >= int(mTraits.size()))
        return;
    Trait *trait = mTraits[size_t(index)];
    modelChanged();
    // The hook runs while the trait is still listed and intact, so an override can look it up and
    // read it. That is why the erase below searches for the pointer instead of reusing index.
    cleanUpRemoveTrait(trait);
    // The hook may have changed the list; remove the trait wherever it is.
    mTraits.erase(std::remove(mTraits.begin(), mTraits.end(), trait), mTraits.end());
    // traitChanged may have recorded the same trait several times, and this drops every copy. A
    // leftover pointer would be dereferenced by isTraitEditable after the trait is destroyed.
    mChangedTraits.erase(std::remove(mChangedTraits.begin(), mChangedTraits.end(), trait), mChangedTraits.end());
    std::unique_ptr<ParameterOwnerImp> initializer;
    std::unique_ptr<BehaviorRule> rule;
    // Destroys the trait but hands its initializer and rule out through the two pointers. Either
    // may come back empty, hence the tests before they are stored.
    destroyTraitKeepingParts(trait, initializer, rule);
    if (initializer)
        mRetiredInitializers.push_back(std::move(initializer));
    if (rule)
        mRetiredRules.push_back(std::move(rule));
}

// Compares addresses only and never reads through the argument, so null or a pointer from another
// owner simply gives false.
bool TraitOwnerImp::hasTrait(Trait *trait)
{
    return trait && std::find(mTraits.begin(), mTraits.end(), trait) != mTraits.end();
}

void TraitOwnerImp::addTraitXMLElements(jovXMLElement *parent)
{
    if (!parent)
        return;
    // Writes in list order. loadTraits appends in element order, so the sequence survives saving
    // and loading. A trait without a saver is skipped.
    for (Trait *trait : mTraits) {
        if (jovTools::jovXMLSaver *saver = traitSaver(trait))
            parent->addElement(saver->makeXMLRepresentation());
    }
}

// The model is marked changed in every case, but the trait is recorded only while changes are
// restricted. Repeated calls add repeated entries, which the lookups tolerate and removeTrait
// clears together.
void TraitOwnerImp::traitChanged(Trait *trait)
{
    modelChanged();
    if (mRestrictTraitChanges && trait)
        mChangedTraits.push_back(trait);
}

void TraitOwnerImp::traitChanged(const jovString &name)
{
    modelChanged();
    if (!mRestrictTraitChanges)
        return;
    // A name not found here still marks the model as changed above; it just adds nothing to the
    // locked traits.
    if (Trait *trait = getTrait(name))
        mChangedTraits.push_back(trait);
}

void TraitOwnerImp::reset()
{
    if (mRestrictTraitChanges)
        mChangedTraits.clear();
}

void TraitOwnerImp::cleanUpRemoveTrait(Trait *) {}

// loadDiscreteTrait reaches this for an "AlleleToTraitMap" element unless a subclass overrides it.
// The exception ends in the catch of loadTraits, so that one trait fails and the following
// elements are still read. It is thrown before the trait's initialising rule is loaded, so no rule
// has to be parked.
bool TraitOwnerImp::loadAlleleToDiscTraitMap(jovXMLElement *, AlleleToDiscTraitMap *&, std::vector<jovString> *)
{
    throw ZylModelException("Error creating trait");
}

bool TraitOwnerImp::loadAlleleToQuantTraitMap(jovXMLElement *, AlleleToQuantTraitMap *&, std::vector<jovString> *)
{
    throw ZylModelException("Error creating trait");
}

// ---- creation ----

Trait *TraitOwnerImp::addTrait(TraitCreationInfo *info, int index)
{
    if (!info)
        return nullptr;
    // Refused before anything is created, so the record and its rule stay with the caller. The
    // placeholder text from noStateText can't serve as a name and gets the same alert as a
    // duplicate.
    if (info->name == noStateText() || getTrait(info->name)) {
        engineAlert(jovString(), "The trait '" + info->name + "' was declared twice in one of the model objects.");
        return nullptr;
    }
    // Creation comes before modelChanged, so a record that createTrait refuses leaves the model
    // unmarked.
    Trait *trait = createTrait(info);
    if (!trait)
        return nullptr;
    modelChanged();
    // From here the trait holds the rule. A null return above leaves it with the caller, which is
    // why finishTrait parks it in that case.
    if (info->initializingRule)
        traitCommon(trait)->setInitializingRule(info->initializingRule);
    // With three traits, index 1 inserts before the second one, while 3 or -1 appends. The loaders
    // pass -1.
    if (index >= 0 && index < int(mTraits.size()))
        mTraits.insert(mTraits.begin() + index, trait);
    else
        mTraits.push_back(trait);
    modelChanged();
    return trait;
}

// Checks the record against the rules of its kind and builds the matching class. An unsupported
// pairing of trait type and initialisation gives null; a position outside its range throws
// instead. It works on the caller's record by reference, so an adjusted default value shows up
// there as well.
Trait *TraitOwnerImp::createTrait(TraitCreationInfo *info)
{
    TraitCreationInfo &r = *info;
    switch (r.traitType) {
    case DiscreteTraitType:
        if (r.initType == DefaultValueInit)
            return new DiscreteTraitImp(r.name, r.model, r.copyParentValue, r.states, r.defaultState);
        if (r.initType == DistributionInit) {
            if (r.states.empty() && !r.discreteProbs.empty())
                return nullptr;
            std::vector<jovString> seen;
            // Each distribution value must be a declared state and may occur once. With states A
            // and B, the values A, B pass, while A, A fail at the second entry and A, C fail at C.
            for (const jovTools::DiscreteProb &pair : r.discreteProbs) {
                if (!containsState(r.states, pair.value) || containsState(seen, pair.value))
                    return nullptr;
                seen.push_back(pair.value);
            }
            return new DiscreteTraitImp(r.name, r.model, r.copyParentValue, r.states, r.discreteProbs);
        }
        if (r.initType == GeneticInit) {
            if (!r.discreteMap || !r.discreteMap->verifyMap())
                return nullptr;
            // Each state the map can produce must be declared for the trait, otherwise an
            // individual could be given a state the trait doesn't list.
            for (const jovString &state : r.discreteMap->getTraitStates()) {
                if (!containsState(r.states, state))
                    return nullptr;
            }
            return new DiscreteTraitImp(r.name, r.model, r.copyParentValue, r.states, *r.discreteMap);
        }
        return nullptr;
    case QuantTraitType:
        if (r.initType == GeneticInit) {
            if (!r.quantMap || !r.quantMap->verifyMap())
                return nullptr;
            // Bounds must enclose everything the map can yield. With bounds 0 to 10, a map ranging
            // from -1 to 8 is refused because -1 lies below 0. Without bounds the map's range
            // isn't compared.
            if (r.bounded &&
                (r.quantMap->getMinPossibleValue() < r.minValue || r.quantMap->getMaxPossibleValue() > r.maxValue))
                return nullptr;
            return new QuantTraitImp(r.name, r.model, r.copyParentValue, r.bounded, r.minValue, r.maxValue,
                                     *r.quantMap, r.genderSpecific, r.expressGender, r.otherGenderValue);
        }
        // All distribution fields are handed over together, but the XML loader fills only those
        // belonging to distributionType; the others keep the record's defaults.
        if (r.initType == DistributionInit)
            return new QuantTraitImp(r.name, r.model, r.copyParentValue, r.bounded, r.minValue, r.maxValue,
                                     r.distributionType, r.mean, r.variance, r.distributionMin, r.distributionMax,
                                     r.quantProbs);
        if (r.initType == DefaultValueInit) {
            // A default outside the bounds is pulled to the nearer one instead of being refused:
            // with bounds 0 to 10, 12 becomes 10 and -3 becomes 0.
            if (r.bounded) {
                if (r.defaultValue > r.maxValue)
                    r.defaultValue = r.maxValue;
                if (r.defaultValue < r.minValue)
                    r.defaultValue = r.minValue;
            }
            return new QuantTraitImp(r.name, r.model, r.copyParentValue, r.bounded, r.minValue, r.maxValue,
                                     r.defaultValue);
        }
        return nullptr;
    case PositionTraitType:
        if (r.initType != DefaultValueInit)
            return nullptr;
        // Unlike a quantitative default, a position out of range isn't clamped. The exception
        // passes through finishTrait, which parks the rule and rethrows, and loadTraits then
        // counts the element as failed.
        if (r.bounded && !r.range.contains(r.defaultPosition))
            throw ZylModelException("Error creating trait");
        return new PositionTraitImp(r.name, r.copyParentValue, r.bounded, r.range, r.defaultPosition);
    case IndividualTraitType:
        if (r.initType != DefaultValueInit)
            return nullptr;
        return new IndividualTraitImp(r.name, r.copyParentValue, r.description, r.defaultIndividual);
    case QuantListTraitType:
        if (r.initType != DefaultValueInit)
            return nullptr;
        return new QuantListTraitImp(r.name, r.listSize, r.copyParentValue);
    default:
        return nullptr;
    }
}

// ---- reading ----

bool TraitOwnerImp::loadTraits(VisibleModel *model, const std::vector<jovXMLElement *> &traitElements,
                               jovXMLElement *, std::vector<TempLinkedParamValue> &pendingLinks,
                               std::vector<jovString> *errors)
{
    // One bad element doesn't stop the reading: the flag drops to false and the loop goes on, so
    // traits made before and after the failure stay in the list. Null elements are skipped without
    // counting as failures.
    bool result = true;
    for (jovXMLElement *element : traitElements) {
        if (!element)
            continue;
        try {
            jovXMLElement *nameElement = element->getFirstChild("TraitName");
            if (!nameElement) {
                report(errors, "One of the traits has no name");
                result = false;
                continue;
            }
            const jovString name = nameElement->getValue(false);
            // Stays false when none of the known kind elements is present, so an unknown kind is
            // reported like a failed load. If several are present, the first in this order of
            // tests decides.
            bool made = false;
            if (element->getFirstChild("DiscreteTrait"))
                made = loadDiscreteTrait(name, model, element, pendingLinks, errors);
            else if (element->getFirstChild("QuantitativeTrait"))
                made = loadQuantTrait(name, model, element, pendingLinks, errors);
            else if (element->getFirstChild("IndividualTrait"))
                made = loadIndividualTrait(name, model, element, pendingLinks, errors);
            else if (element->getFirstChild("PositionTrait"))
                made = loadPositionTrait(name, model, element, pendingLinks, errors);
            else if (element->getFirstChild("QuantitativeListTrait"))
                made = loadQuantListTrait(name, model, element, pendingLinks, errors);
            if (!made) {
                // Added after any message the loader itself reported, so one failure can leave
                // several lines in errors.
                report(errors, "Error loading trait " + name);
                result = false;
            }
        } catch (...) {
            // An exception adds no message here; only the false result shows that the element
            // failed.
            result = false;
        }
    }
    return result;
}

// Returning null makes readInitializingRule report a load error, so with this version any
// "InitializingBehaviorRule" element is reported and its trait is made without a rule.
BehaviorRule *TraitOwnerImp::loadInitializingRule(jovXMLElement *, VisibleModel *, std::vector<TempLinkedParamValue> &,
                                                  std::vector<jovString> *)
{
    return nullptr;
}

// An absent rule element is normal and gives true. info.initializingRule is set only after a
// successful load, so callers can test that pointer instead of the result.
bool TraitOwnerImp::readInitializingRule(jovXMLElement *kindElement, VisibleModel *model,
                                         std::vector<TempLinkedParamValue> &pendingLinks,
                                         std::vector<jovString> *errors, TraitCreationInfo &info)
{
    jovXMLElement *ruleElement = kindElement->getFirstChild("InitializingBehaviorRule");
    if (!ruleElement)
        return true;
    BehaviorRule *rule = loadInitializingRule(ruleElement, model, pendingLinks, errors);
    if (!rule) {
        report(errors, "Trait init behavior rule load error");
        return false;
    }
    info.initializingRule = rule;
    return true;
}

// Hands the record to addTrait; a rule the trait did not take stays with
// this list (the model may hold it as a registered owner).
bool TraitOwnerImp::finishReadTrait(bool correct, jovXMLElement *kindElement, VisibleModel *model,
                                    std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors,
                                    TraitCreationInfo &info, Trait *&made)
{
    // The result is not used: a rule that fails to load is reported, yet the trait is still made
    // without it. The rule is read even when correct is false, which is why the branch below has
    // to park it.
    readInitializingRule(kindElement, model, pendingLinks, errors, info);
    if (!correct) {
        if (info.initializingRule)
            mRetiredRules.emplace_back(info.initializingRule);
        report(errors, "Incorrect initialization for trait " + info.name);
        return false;
    }
    return finishTrait(info, errors, made);
}

// Appends the trait and settles who keeps the rule. On success it is with the trait; on a null
// result or an exception it moves to mRetiredRules, so it lives as long as this list. Exceptions
// are passed on to loadTraits after that.
bool TraitOwnerImp::finishTrait(TraitCreationInfo &info, std::vector<jovString> *errors, Trait *&made)
{
    try {
        made = addTrait(&info, -1);
    } catch (...) {
        if (info.initializingRule)
            mRetiredRules.emplace_back(info.initializingRule);
        throw;
    }
    if (!made) {
        if (info.initializingRule)
            mRetiredRules.emplace_back(info.initializingRule);
        report(errors, "Error creating trait " + info.name);
        return false;
    }
    return true;
}

// Reads the states first, since the initialisation is checked against them. The forms are tried in
// the order "InitializationType", "DefaultValue", "DiscreteDistribution", "AlleleToTraitMap"; the
// first one present is used, and with none the trait is refused.
bool TraitOwnerImp::loadDiscreteTrait(const jovString &name, VisibleModel *model, jovXMLElement *traitElement,
                                      std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    jovXMLElement *kind = traitElement->getFirstChild("DiscreteTrait");
    TraitCreationInfo info;
    info.name = name;
    info.traitType = DiscreteTraitType;
    info.model = model;
    info.copyParentValue = childBool(traitElement, "CopyParentValues");
    for (jovXMLElement *state : kind->getChildren("TraitState"))
        info.states.push_back(state->getValue(false));
    if (info.states.empty()) {
        report(errors, "Error loading trait " + name + ": no states given");
        return false;
    }
    // Owns the map while info carries only a raw pointer to it, so it has to live until
    // finishReadTrait returns. It is freed when this method ends, whether or not a trait was made.
    std::unique_ptr<AlleleToDiscTraitMap> map;
    bool correct = true;
    if (jovXMLElement *initType = kind->getFirstChild("InitializationType")) {
        // "defaultvalue" is the only word accepted here, and it picks the first listed state: for
        // states red, green the default is red.
        correct = initType->getValue(false).IsSameAs("defaultvalue", false);
        info.initType = DefaultValueInit;
        info.defaultState = info.states.front();
    } else if (jovXMLElement *defaultValue = kind->getFirstChild("DefaultValue")) {
        info.initType = DefaultValueInit;
        info.defaultState = defaultValue->getValue(false);
    } else if (jovXMLElement *distribution = kind->getFirstChild("DiscreteDistribution")) {
        info.initType = DistributionInit;
        for (jovXMLElement *pairElement : distribution->getChildren("DiscreteProbability")) {
            jovXMLElement *value = pairElement->getFirstChild("DiscreteValue");
            jovTools::DiscreteProb pair;
            if (!value || !childFloat(pairElement, "Probability", pair.probability)) {
                // One incomplete pair spoils the whole distribution. Pairs read so far stay in
                // info but are never used, because finishReadTrait stops on correct being false.
                correct = false;
                break;
            }
            pair.value = value->getValue(false);
            info.discreteProbs.push_back(pair);
        }
    } else if (jovXMLElement *mapElement = kind->getFirstChild("AlleleToTraitMap")) {
        info.initType = GeneticInit;
        AlleleToDiscTraitMap *read = nullptr;
        const bool loaded = loadAlleleToDiscTraitMap(mapElement, read, errors);
        // Takes over the map even when loading reported failure, so a partly read one is freed
        // too.
        map.reset(read);
        correct = loaded && map;
        info.discreteMap = map.get();
    } else {
        correct = false;
    }
    Trait *made = nullptr;
    if (!finishReadTrait(correct, kind, model, pendingLinks, errors, info, made))
        return false;
    // Relies on addTrait returning a DiscreteTraitImp for DiscreteTraitType, as createTrait does.
    // An override that builds another class would break this cast.
    auto *trait = static_cast<DiscreteTraitImp *>(made);
    // The trait is already in the list by now, so a parameter failure is only reported and the
    // load still counts as a success.
    if (!trait->loadInitializerParameters(model, kind->getChildren("Parameter"), pendingLinks, errors))
        report(errors, "Error loading parameters for trait: " + name);
    return true;
}

// Works like loadDiscreteTrait, with optional bounds read first. A failure there is carried along
// in correct, so each later assignment combines with it instead of replacing it.
bool TraitOwnerImp::loadQuantTrait(const jovString &name, VisibleModel *model, jovXMLElement *traitElement,
                                   std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    jovXMLElement *kind = traitElement->getFirstChild("QuantitativeTrait");
    TraitCreationInfo info;
    info.name = name;
    info.traitType = QuantTraitType;
    info.model = model;
    info.copyParentValue = childBool(traitElement, "CopyParentValues");
    bool correct = true;
    info.bounded = childBool(kind, "TraitIsBounded");
    if (info.bounded) {
        // Both limits are read before they are judged. A bounded trait lacking either one is
        // refused.
        const bool hasMin = childFloat(kind, "TraitMinValue", info.minValue);
        const bool hasMax = childFloat(kind, "TraitMaxValue", info.maxValue);
        correct = hasMin && hasMax;
    }
    std::unique_ptr<AlleleToQuantTraitMap> map;
    if (jovXMLElement *initType = kind->getFirstChild("InitializationType")) {
        correct = correct && initType->getValue(false).IsSameAs("defaultvalue", false);
        info.initType = DefaultValueInit;
        info.defaultValue = 0.0f;
    } else if (kind->getFirstChild("DefaultValue")) {
        info.initType = DefaultValueInit;
        // The result can be ignored because the branch condition has just found this child.
        childFloat(kind, "DefaultValue", info.defaultValue);
    } else if (jovXMLElement *distribution = kind->getFirstChild("ContinuousDistribution")) {
        info.initType = DistributionInit;
        jovXMLElement *typeElement = distribution->getFirstChild("DistributionType");
        // Leaves before any rule is loaded, so nothing needs parking. The message for this case
        // comes from loadTraits.
        if (!typeElement)
            return false;
        const jovString type = typeElement->getValue(false);
        if (type.IsSameAs("uniform", false)) {
            info.distributionType = UniformDistribution;
            // correct stands last so that the distribution values are read even when the bounds
            // have already failed; placed first, it would short-circuit the reads.
            correct = childFloat(distribution, "DistributionMinValue", info.distributionMin) &&
                      childFloat(distribution, "DistributionMaxValue", info.distributionMax) && correct;
        } else if (type.IsSameAs("normal", false)) {
            info.distributionType = NormalDistribution;
            correct = childFloat(distribution, "Mean", info.mean) &&
                      childFloat(distribution, "Variance", info.variance) && correct;
        } else if (type.IsSameAs("custom", false)) {
            info.distributionType = CustomDistribution;
            // Points are kept in document order. The first one lacking its value or its
            // probability ends the reading and makes the trait incorrect.
            for (jovXMLElement *point : distribution->getChildren("CustomProbability")) {
                jovTools::QuantProb pair;
                if (!childFloat(point, "QuantValue", pair.value) ||
                    !childFloat(point, "Probability", pair.probability)) {
                    correct = false;
                    break;
                }
                info.quantProbs.push_back(pair);
            }
        } else {
            report(errors, "Incorrect initialization for trait " + name);
            return false;
        }
    } else if (jovXMLElement *mapElement = kind->getFirstChild("AlleleToTraitMap")) {
        info.initType = GeneticInit;
        AlleleToQuantTraitMap *read = nullptr;
        const bool loaded = loadAlleleToQuantTraitMap(mapElement, read, errors);
        map.reset(read);
        correct = correct && loaded && map;
        info.quantMap = map.get();
        info.genderSpecific = childBool(kind, "GenderSpecific");
        // A gender-specific trait needs both "ExpressGender" and "OtherGenderValue"; without
        // either it is refused. When the flag is off, neither element is looked at.
        if (info.genderSpecific) {
            jovXMLElement *gender = kind->getFirstChild("ExpressGender");
            if (gender)
                info.expressGender = ZylModelGlobals::getGenderFromString(gender->getValue(false));
            correct = correct && gender && childFloat(kind, "OtherGenderValue", info.otherGenderValue);
        }
    } else {
        correct = false;
    }
    Trait *made = nullptr;
    if (!finishReadTrait(correct, kind, model, pendingLinks, errors, info, made))
        return false;
    auto *trait = static_cast<QuantTraitImp *>(made);
    if (!trait->loadInitializerParameters(model, kind->getChildren("Parameter"), pendingLinks, errors))
        report(errors, "Error loading parameters for trait: " + name);
    return true;
}

// No default individual is read from the XML, so the record's own default is used. With nothing
// that could be incorrect, the method skips finishReadTrait and calls its two steps directly: the
// rule first, then the trait.
bool TraitOwnerImp::loadIndividualTrait(const jovString &name, VisibleModel *model, jovXMLElement *traitElement,
                                        std::vector<TempLinkedParamValue> &pendingLinks,
                                        std::vector<jovString> *errors)
{
    jovXMLElement *kind = traitElement->getFirstChild("IndividualTrait");
    TraitCreationInfo info;
    info.name = name;
    info.traitType = IndividualTraitType;
    info.initType = DefaultValueInit;
    info.model = model;
    info.copyParentValue = childBool(traitElement, "CopyParentValues");
    if (jovXMLElement *description = kind->getFirstChild("Description"))
        info.description = description->getValue(false);
    readInitializingRule(kind, model, pendingLinks, errors, info);
    Trait *made = nullptr;
    return finishTrait(info, errors, made);
}

bool TraitOwnerImp::loadPositionTrait(const jovString &name, VisibleModel *model, jovXMLElement *traitElement,
                                      std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    jovXMLElement *kind = traitElement->getFirstChild("PositionTrait");
    TraitCreationInfo info;
    info.name = name;
    info.traitType = PositionTraitType;
    info.initType = DefaultValueInit;
    info.model = model;
    info.copyParentValue = childBool(traitElement, "CopyParentValues");
    bool correct = true;
    info.bounded = childBool(kind, "TraitIsBounded");
    if (info.bounded) {
        // The four limits start at 0 and reading stops at the first one missing. The rectangle is
        // built regardless, but correct is then false and it never reaches a trait.
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        correct = childFloat(kind, "TraitMinXValue", minX) && childFloat(kind, "TraitMaxXValue", maxX) &&
                  childFloat(kind, "TraitMinYValue", minY) && childFloat(kind, "TraitMaxYValue", maxY);
        info.range = jovTools::jovRect(minX, maxX, minY, maxY);
    }
    jovXMLElement *defaultValue = kind->getFirstChild("DefaultValue");
    // The default position is required whether or not the trait is bounded, and both coordinates
    // must be present. With x limits 0 to 10, an X of 12 reads correctly here and is rejected
    // later in createTrait.
    correct = correct && defaultValue && childFloat(defaultValue, "X", info.defaultPosition.x) &&
              childFloat(defaultValue, "Y", info.defaultPosition.y);
    Trait *made = nullptr;
    return finishReadTrait(correct, kind, model, pendingLinks, errors, info, made);
}

bool TraitOwnerImp::loadQuantListTrait(const jovString &name, VisibleModel *model, jovXMLElement *traitElement,
                                       std::vector<TempLinkedParamValue> &pendingLinks,
                                       std::vector<jovString> *errors)
{
    jovXMLElement *kind = traitElement->getFirstChild("QuantitativeListTrait");
    TraitCreationInfo info;
    info.name = name;
    info.traitType = QuantListTraitType;
    info.initType = DefaultValueInit;
    info.model = model;
    info.copyParentValue = childBool(traitElement, "CopyParentValues");
    // A 32-bit size: a number beyond it is refused, not wrapped.
    long size = 0;
    // If no acceptable number is read, listSize keeps the record's default and the trait is still
    // created.
    if (readStoredInteger(kind, "ListSize", INT_MIN, INT_MAX, size, "trait '" + name + "'", errors))
        info.listSize = int(size);
    readInitializingRule(kind, model, pendingLinks, errors, info);
    Trait *made = nullptr;
    return finishTrait(info, errors, made);
}

} // namespace ZylModel
