/*
 * Implements the lookups and messages for the site-trait and species-trait kinds, and the whole of
 * the parameter that holds a species with several traits. That parameter takes pointers or names;
 * names are resolved against the model at once, and those that cannot be are kept as pending text.
 * A later call to setValueFromTemp or resolvePendingNames turns pending text into pointers and
 * then clears it, whether or not it was found. Changes to the value run through store, which
 * pushes to linked parameters before announcing, while the default is replaced silently.
 */
#include "model/param/TraitParameters.h"

#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Trait.h"
#include "model/param/MemberPairParameterImpl.h"
#include "model/param/ModelObjectLookup.h"
#include "model/param/ParameterSupport.h"

#include "jovTools/values/jovValueHelpers.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace paramsupport;

// ---- kinds ----

Trait *SiteTraitKind::findMember(ModelSite *site, const jovString &name)
{
    // The site is dereferenced unchecked, so it must have been found before its trait is looked
    // up.
    return site->getTrait(name);
}

jovString SiteTraitKind::missingObject(const jovString &object, const jovString &parameter)
{
    return paramsupport::notFoundLoading("Site", object, parameter);
}

jovString SiteTraitKind::missingDefaultObject(const jovString &object, const jovString &)
{
    // Unlike the species kind, this message leaves out the parameter name, which is why the second
    // argument is unnamed.
    return "Site '" + object + "' not found for default parameter value.";
}

jovString SiteTraitKind::missingMember(const jovString &member, const jovString &parameter)
{
    return paramsupport::notFoundLoading("Trait", member, parameter);
}

Trait *SpeciesTraitKind::findMember(Species *species, const jovString &name)
{
    return species->getTrait(name);
}

jovString SpeciesTraitKind::missingObject(const jovString &object, const jovString &parameter)
{
    return paramsupport::notFoundLoading("Species", object, parameter);
}

jovString SpeciesTraitKind::missingDefaultObject(const jovString &object, const jovString &parameter)
{
    return missingObject(object, parameter);
}

jovString SpeciesTraitKind::missingMember(const jovString &member, const jovString &parameter)
{
    // Shares the site kind's wording, so editing the text there changes it for species traits as
    // well.
    return SiteTraitKind::missingMember(member, parameter);
}

// The header declares both instantiations extern; these two lines provide the code that other
// units link to.
template class MemberPairParameter<SiteTraitKind>;
template class MemberPairParameter<SpeciesTraitKind>;

// ---- SpeciesTraitVectorParameter ----

namespace {

// The traits found in the species, in order; names not found are skipped.
std::vector<Trait *> findTraits(Species *species, const std::vector<jovString> &names, bool pendingOnly)
{
    std::vector<Trait *> traits;
    for (const jovString &name : names) {
        // With pendingOnly set, names that isPending rejects are passed over before any lookup.
        if (pendingOnly && !isPending(name))
            continue;
        // The result may be shorter than the name list, and callers compare the two sizes to
        // notice a missing trait.
        if (Trait *trait = findTrait(species, name))
            traits.push_back(trait);
    }
    return traits;
}

} // namespace

// The pending trait lists start empty, so the resolving methods have nothing to do until names are
// set. The two registered words are the forms of data that getValue and setValue handle.
SpeciesTraitVectorParameter::SpeciesTraitVectorParameter(const jovString &name, VisibleModel *model)
    : jovTools::jovValue(name), mTempSpecies(modelErrorText()), mDefaultTempSpecies(modelErrorText()), mModel(model)
{
    addValueType(JOV_TYPE_WORD("species trait vector"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool SpeciesTraitVectorParameter::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::SpeciesTraitVector, TypeWord::String}, type))
        return false;
    // The caller gets copies of the pointers; the species and traits still belong to the model.
    if (word.caseless != TypeWord::String) {
        *static_cast<SpeciesTraitVector *>(data) = mValue;
        return true;
    }
    // A species "Fern" with traits a and b is written as "Fern:a,b", the form setValue reads back.
    std::vector<jovString> names;
    names.reserve(mValue.traits.size());
    for (Trait *trait : mValue.traits)
        names.push_back(trait->getName());
    const jovString species = mValue.species ? mValue.species->getName() : jovString();
    *static_cast<jovString *>(data) = species + ":" + jovTools::valuehelpers::joinWithCommas(names);
    return true;
}

// Pointer data is stored as given, without checking that the traits belong to the species. Text is
// resolved by name and stored only when every name is found.
bool SpeciesTraitVectorParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::SpeciesTraitVector, TypeWord::String}, type))
        return false;
    if (word.caseless != TypeWord::String)
        return store(*static_cast<const SpeciesTraitVector *>(data), word.exact != TypeWord::NativeNoLink);
    const jovString &text = *static_cast<const jovString *>(data);
    // The colon is tried first, so a dot inside a name does no harm when a colon is present.
    // "Fern.a,b" has no colon and is split at the dot into "Fern" and "a,b".
    std::vector<jovString> parts = jovTools::valuehelpers::splitAt(text, ":");
    if (parts.size() < 2)
        parts = jovTools::valuehelpers::splitAt(text, ".");
    const jovString speciesName = parts.front();
    std::vector<jovString> traitNames;
    if (parts.size() >= 2)
        traitNames = jovTools::valuehelpers::splitAtCommas(parts[1]);
    SpeciesTraitVector value;
    value.species = findSpecies(mModel, speciesName);
    value.traits = findTraits(value.species, traitNames, false);
    // One missing name rejects the whole text. For "Fern:a,x" with only a known, one trait against
    // two names keeps the old value, and both names are parked as pending.
    if ((!speciesName.IsEmpty() && !value.species) || value.traits.size() < traitNames.size()) {
        setTempValueStrings(speciesName, traitNames);
        return false;
    }
    return store(value, true);
}

bool SpeciesTraitVectorParameter::store(const SpeciesTraitVector &value, bool push)
{
    // Stored first, because the push passes the address of mValue and listeners may read the value
    // when the change is announced.
    mValue = value;
    if (push)
        setLinkedValues();
    announceChange();
    return true;
}

int SpeciesTraitVectorParameter::compareTo(jovValue *other)
{
    SpeciesTraitVector theirs;
    if (!other || !other->getValue(&theirs, "species trait vector", 4))
        return kNotComparable;
    // The trait count decides before the species is looked at, so two different species with one
    // and three traits still compare as before and after.
    if (mValue.traits.size() != theirs.traits.size())
        return mValue.traits.size() < theirs.traits.size() ? kBefore : kAfter;
    if (mValue.species != theirs.species)
        return 8;
    // Position does not matter: the lists a, b and b, a of one species are equal.
    for (Trait *trait : mValue.traits) {
        if (std::find(theirs.traits.begin(), theirs.traits.end(), trait) == theirs.traits.end())
            return 8;
    }
    return kEqual;
}

void SpeciesTraitVectorParameter::restoreToDefaultValue()
{
    // Uses setValue rather than assigning, so that linked parameters and listeners learn of the
    // restored value.
    SpeciesTraitVector value = mDefault;
    setValue(&value, JOV_TYPE_WORD("species trait vector"));
}

void SpeciesTraitVectorParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void SpeciesTraitVectorParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *manager)
{
    // The callback sets the default to match what is held after the plain read: the resolved value
    // if there is a species, else the pending names.
    if (!readPlainText(*this, element, [&] {
            if (mValue.species)
                mDefault = mValue;
            else
                setDefaultTempValueStrings(mTempSpecies, mTempTraits);
        }))
        return;
    VisibleModel *model = modelOr(manager, mModel);
    jovXMLElement *valueElement = element->getFirstChild("SpeciesTraitParameterValue");
    const jovString speciesName = childText(valueElement, "SpeciesName");
    const std::vector<jovString> traitNames = childTexts(valueElement, "TraitName");
    // An incomplete value element ends the read, so a DefaultValue beside it is not looked at and
    // the old value and default stay.
    if (speciesName.IsEmpty() || traitNames.empty())
        return;
    SpeciesTraitVector value;
    value.species = findSpecies(model, speciesName);
    value.traits = findTraits(value.species, traitNames, false);
    // One trait found is enough here, unlike in a text set. With two names of which one is known,
    // the value is stored with that single trait and no names are parked.
    const bool found = value.species && !value.traits.empty();
    if (found)
        store(value, true);
    else
        setTempValueStrings(speciesName, traitNames);
    // The default is resolved on its own, so it can be settled while the value is still pending,
    // or the other way round.
    if (jovXMLElement *defaultElement = element->getFirstChild("DefaultValue")) {
        const jovString defaultSpecies = childText(defaultElement, "SpeciesName");
        const std::vector<jovString> defaultTraits = childTexts(defaultElement, "TraitName");
        SpeciesTraitVector defaultValue;
        defaultValue.species = findSpecies(model, defaultSpecies);
        defaultValue.traits = findTraits(defaultValue.species, defaultTraits, false);
        if (defaultValue.species && !defaultValue.traits.empty())
            mDefault = defaultValue;
        else
            setDefaultTempValueStrings(defaultSpecies, defaultTraits);
    } else if (found) {
        mDefault = value;
    } else {
        // Without a DefaultValue the default follows the value, including its unresolved names.
        setDefaultTempValueStrings(speciesName, traitNames);
    }
}

// Resolves the pending value and default without reporting failures. A species that is not found
// leaves the old value or default in place.
void SpeciesTraitVectorParameter::setValueFromTemp(jovTools::jovValueManager *manager)
{
    VisibleModel *model = modelOr(manager, mModel);
    if (mTempSpecies != kModelError && !mTempTraits.empty()) {
        if (Species *species = findSpecies(model, mTempSpecies)) {
            SpeciesTraitVector value;
            value.species = species;
            value.traits = findTraits(species, mTempTraits, true);
            setValue(&value, JOV_TYPE_WORD("species trait vector"));
        }
    }
    // Cleared even after a failed lookup; the empty trait list makes a second call skip the block
    // above.
    setTempValueStrings(jovString(), {});
    if (mDefaultTempSpecies != kModelError && !mDefaultTempTraits.empty()) {
        if (Species *species = findSpecies(model, mDefaultTempSpecies)) {
            mDefault.species = species;
            mDefault.traits = findTraits(species, mDefaultTempTraits, true);
        }
    }
    setDefaultTempValueStrings(jovString(), {});
}

// Does the work of setValueFromTemp against the model passed in, and reports each species or trait
// it cannot find.
void SpeciesTraitVectorParameter::resolvePendingNames(VisibleModel *model, std::vector<jovString> *errors)
{
    auto resolve = [model, errors](const jovString &speciesName, const std::vector<jovString> &traitNames,
                                   SpeciesTraitVector &out) {
        out = SpeciesTraitVector();
        out.species = findSpecies(model, speciesName);
        // Only a missing species makes resolve fail. A missing trait is reported and left out, and
        // the traits that were found are still set.
        if (!out.species) {
            report(errors, "Cannot locate species for parameter value: " + speciesName);
            return false;
        }
        for (const jovString &name : traitNames) {
            if (!isPending(name))
                continue;
            if (Trait *trait = findTrait(out.species, name))
                out.traits.push_back(trait);
            else
                report(errors, "Cannot locate trait for parameter value: " + name);
        }
        return true;
    };
    if (mTempSpecies != kModelError && !mTempTraits.empty()) {
        SpeciesTraitVector value;
        if (resolve(mTempSpecies, mTempTraits, value))
            setValue(&value, JOV_TYPE_WORD("species trait vector"));
    }
    setTempValueStrings(jovString(), {});
    if (mDefaultTempSpecies != kModelError && !mDefaultTempTraits.empty()) {
        SpeciesTraitVector value;
        if (resolve(mDefaultTempSpecies, mDefaultTempTraits, value))
            setDefault(value);
    }
    setDefaultTempValueStrings(jovString(), {});
}

void SpeciesTraitVectorParameter::addXMLElements(jovXMLElement *element)
{
    // Without a species nothing is written, not even the link element.
    if (!element || !mValue.species)
        return;
    auto *value = new jovXMLElement("SpeciesTraitParameterValue");
    value->addElement(new jovXMLElement("SpeciesName", mValue.species->getName()));
    for (Trait *trait : mValue.traits)
        value->addElement(new jovXMLElement("TraitName", trait->getName()));
    element->addElement(value);
    addLinkElement(*this, element);
}

void SpeciesTraitVectorParameter::forgetSpecies(Species *species)
{
    if (!species)
        return;
    // The default is emptied directly, whereas the value goes through setValue so that linked
    // parameters are also given the empty one.
    if (mDefault.species == species)
        mDefault = SpeciesTraitVector();
    if (mValue.species == species) {
        SpeciesTraitVector empty;
        setValue(&empty, JOV_TYPE_WORD("species trait vector"));
    }
}

void SpeciesTraitVectorParameter::forgetSpeciesTrait(Species *species, Trait *trait)
{
    if (!species || !trait)
        return;
    // std::remove only moves the kept entries forward, so erase has to cut off the tail: a, b, a
    // without a becomes b.
    if (mDefault.species == species)
        mDefault.traits.erase(std::remove(mDefault.traits.begin(), mDefault.traits.end(), trait),
                              mDefault.traits.end());
    // Returning here avoids a push and an announcement when the current value does not contain the
    // trait.
    if (mValue.species != species ||
        std::find(mValue.traits.begin(), mValue.traits.end(), trait) == mValue.traits.end())
        return;
    // Edited as a copy and then set, so the change is pushed and announced once. The species stays
    // even if its last trait goes.
    SpeciesTraitVector value = mValue;
    value.traits.erase(std::remove(value.traits.begin(), value.traits.end(), trait), value.traits.end());
    setValue(&value, JOV_TYPE_WORD("species trait vector"));
}

} // namespace ZylModel
