/*
 * Implements parameters that refer to model objects by plain pointer: one environment, site or
 * species, an ordered list of species, and one or several individuals. A set checks the type word,
 * replaces the value, updates linked values unless the no-link word was used, and then announces
 * the change. Environments, sites and species can also be given by name; names the model does not
 * know wait, apart from the value, until setValueFromTemp or resolvePendingNames looks them up
 * again. Individuals have no text form: their parameters register as listeners and drop an
 * individual when its death notice arrives. Since nothing here owns the objects, the forget
 * methods and death notices must come before an object is gone.
 */
#include "model/param/ObjectParameters.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/param/ModelObjectLookup.h"
#include "model/param/ParameterSupport.h"

#include "jovTools/values/jovValueHelpers.h"
#include "jovTools/values/jovVectorCompare.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace paramsupport;

namespace {

// What tells the single-object kinds apart besides how they are found.
template <class Object>
struct ObjectKind;

template <>
struct ObjectKind<Environment> : ModelObjectLookup<Environment>
{
    // Has to be the class of the word text() returns, because the sets and comparisons in this
    // file pass text() and are checked against this value.
    static constexpr TypeWord word = TypeWord::Environment;
    static const char *text() { return "environment"; }
};

template <>
struct ObjectKind<ModelSite> : ModelObjectLookup<ModelSite>
{
    static constexpr TypeWord word = TypeWord::Site;
    static const char *text() { return "site"; }
};

template <>
struct ObjectKind<Species> : ModelObjectLookup<Species>
{
    static constexpr TypeWord word = TypeWord::Species;
    static const char *text() { return "species"; }
};

// The species of the pending names the model knows, in order; each unknown
// one reported with the message when errors are collected.
std::vector<Species *> knownSpecies(VisibleModel *model, const std::vector<jovString> &names, const char *message,
                                    std::vector<jovString> *errors)
{
    std::vector<Species *> found;
    for (const jovString &name : names) {
        // A name that isPending rejects is neither looked up nor reported.
        if (!isPending(name))
            continue;
        // Order and repeats are kept: A, X, B, A with X unknown gives A, B, A.
        if (Species *species = findSpecies(model, name))
            found.push_back(species);
        else
            report(errors, message + name);
    }
    return found;
}

// Moves the death notices from the individuals held before to those held
// now; the dying one is not asked to forget the listener.
void follow(IndividualListener *listener, const std::vector<Individual *> &before,
            const std::vector<Individual *> &after, Individual *dying)
{
    // Individuals in both lists keep their registration. From {A, B} to {B, C}, A loses the
    // listener, C gains it and B is not touched.
    for (Individual *individual : before) {
        if (individual && individual != dying && std::find(after.begin(), after.end(), individual) == after.end())
            individual->removeListener(listener);
    }
    for (Individual *individual : after) {
        if (individual && std::find(before.begin(), before.end(), individual) == before.end())
            individual->addListener(listener);
    }
}

jovString namesOf(const std::vector<Species *> &list)
{
    // A null entry becomes an empty name, so the names keep the positions of the list.
    std::vector<jovString> names;
    names.reserve(list.size());
    for (Species *species : list)
        names.push_back(species ? species->getName() : jovString());
    return jovTools::valuehelpers::joinWithCommas(names);
}

} // namespace

// ---- ObjectParameter ----

template <class Object>
ObjectParameter<Object>::ObjectParameter(const jovString &name, VisibleModel *model)
    : jovTools::jovValue(name), mTemp(modelErrorText()), mDefaultTemp(modelErrorText()), mModel(model)
{
    // Both pending names start as the model error text instead of a name; isPending tells that
    // marker from a name that waits.
    addValueType(kindWord<ObjectKind<Object>>());
    addValueType(JOV_TYPE_WORD("string"));
}

template <class Object>
jovString ObjectParameter<Object>::getNativeType()
{
    return ObjectKind<Object>::text();
}

// Succeeds without an object too: the text is then empty, or the pointer null. data must point to
// a jovString for the string word and to an Object pointer otherwise.
template <class Object>
bool ObjectParameter<Object>::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {ObjectKind<Object>::word, TypeWord::String}, type))
        return false;
    if (word.caseless == TypeWord::String)
        *static_cast<jovString *>(data) = mValue ? mValue->getName() : jovString();
    else
        *static_cast<Object **>(data) = mValue;
    return true;
}

template <class Object>
bool ObjectParameter<Object>::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {ObjectKind<Object>::word, TypeWord::String}, type))
        return false;
    if (word.caseless == TypeWord::String) {
        const jovString &name = *static_cast<const jovString *>(data);
        Object *object = findInModel<Object>(mModel, name);
        // An unknown name is kept for a later lookup and the set reports failure; the present
        // object stays and nothing is announced.
        if (!object) {
            mTemp = name;
            return false;
        }
        return store(object, true);
    }
    // A null pointer is a valid value here and clears the parameter. The no-link word keeps the
    // change from linked values.
    return store(*static_cast<Object **>(data), word.exact != TypeWord::NativeNoLink);
}

template <class Object>
bool ObjectParameter<Object>::store(Object *object, bool push)
{
    // Must come before the push, which hands mValue to the linked values.
    mValue = object;
    if (push)
        setLinkedValues();
    announceChange();
    return true;
}

// Compares the pointers, not the names. A missing other value, or one that cannot give this kind
// of object, is not comparable.
template <class Object>
int ObjectParameter<Object>::compareTo(jovValue *other)
{
    Object *theirs = nullptr;
    if (!other || !other->getValue(&theirs, ObjectKind<Object>::text(), 4))
        return kNotComparable;
    return theirs == mValue ? kEqual : 8;
}

template <class Object>
void ObjectParameter<Object>::restoreToDefaultValue()
{
    // setValue takes the address of a pointer, so a local copy is passed. With no default this
    // clears the value.
    Object *object = mDefault;
    setValue(&object, ObjectKind<Object>::text());
}

template <class Object>
void ObjectParameter<Object>::setLinkedValues()
{
    // Without linked values there is nothing to push, and the base class call is skipped.
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

template <class Object>
void ObjectParameter<Object>::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *manager)
{
    // The callback lets the default follow the value: the object held, or the waiting name if
    // there is none.
    if (!readPlainText(*this, element, [&] {
            if (mValue)
                mDefault = mValue;
            else
                mDefaultTemp = mTemp;
        }))
        return;
    VisibleModel *model = modelOr(manager, mModel);
    const jovString text = childText(element, "ParameterValue");
    if (text.IsEmpty())
        return; // nothing named: value, default and pending names stay
    // An unknown name only goes into mTemp; the object held before stays until the name is
    // resolved.
    Object *object = findInModel<Object>(model, text);
    if (object)
        store(object, true);
    else
        mTemp = text;
    // The default is looked up by itself, so it can be found while the value still waits, or the
    // other way round.
    if (jovXMLElement *defaultElement = element->getFirstChild("DefaultValue")) {
        const jovString defaultText = defaultElement->getValue(false);
        if (Object *found = findInModel<Object>(model, defaultText))
            mDefault = found;
        else
            mDefaultTemp = defaultText;
    } else if (object) {
        // With no DefaultValue the value serves as default: a known "A" sets both pointers, an
        // unknown one waits in both mTemp and mDefaultTemp.
        mDefault = object;
    } else {
        mDefaultTemp = text;
    }
}

template <class Object>
void ObjectParameter<Object>::setValueFromTemp(jovTools::jovValueManager *manager)
{
    VisibleModel *model = modelOr(manager, mModel);
    if (isPending(mTemp)) {
        // A name that is still unknown gives null, so the set clears the value, and no message is
        // made.
        Object *object = findInModel<Object>(model, mTemp);
        setValue(&object, ObjectKind<Object>::text());
        // Putting the marker back ends the wait; a later pass leaves the value alone.
        mTemp = kModelError;
    }
    if (isPending(mDefaultTemp)) {
        mDefault = findInModel<Object>(model, mDefaultTemp);
        mDefaultTemp = kModelError;
    }
}

template <class Object>
void ObjectParameter<Object>::resolvePendingNames(VisibleModel *model, std::vector<jovString> *errors)
{
    if (isPending(mTemp)) {
        // A copy, because mTemp is overwritten before the message that needs the name is built.
        const jovString name = mTemp;
        Object *object = findInModel<Object>(model, name);
        // Also runs when nothing was found, so an unknown name clears the value instead of leaving
        // an earlier object in place.
        setValue(&object, ObjectKind<Object>::text());
        mTemp = kModelError;
        if (!object)
            report(errors, ObjectKind<Object>::missing() + name);
    }
    if (isPending(mDefaultTemp)) {
        const jovString name = mDefaultTemp;
        // Assigned directly: a change of the default is neither pushed to linked values nor
        // announced.
        mDefault = findInModel<Object>(model, name);
        mDefaultTemp = kModelError;
        if (!mDefault)
            report(errors, ObjectKind<Object>::missingDefault() + name);
    }
}

template <class Object>
void ObjectParameter<Object>::addXMLElements(jovXMLElement *element)
{
    // Without an object nothing is written, not even the link element. The default and a waiting
    // name are not saved either.
    if (!element || !mValue)
        return;
    element->addElement(new jovXMLElement("ParameterValue", mValue->getName()));
    addLinkElement(*this, element);
}

template <class Object>
void ObjectParameter<Object>::forgetObject(Object *object)
{
    if (!object)
        return;
    // Cleared first, so the object is already out of the default when the set below runs its
    // announcements.
    if (mDefault == object)
        mDefault = nullptr;
    if (mValue == object) {
        Object *none = nullptr;
        // A full set with null, so linked values are told to let go of the object as well.
        setValue(&none, ObjectKind<Object>::text());
    }
}

// The member bodies are in this source, so a further kind needs an ObjectKind specialization and
// its own line here.
template class ObjectParameter<Environment>;
template class ObjectParameter<ModelSite>;
template class ObjectParameter<Species>;

// ---- SpeciesVectorParameter ----

SpeciesVectorParameter::SpeciesVectorParameter(const jovString &name, VisibleModel *model)
    : jovTools::jovValue(name), mModel(model)
{
    // The pending lists need no marker as in ObjectParameter: an empty list means that nothing
    // waits.
    addValueType(JOV_TYPE_WORD("species vector"));
    addValueType(JOV_TYPE_WORD("string"));
}

// Leaves out null entries, as store does for the value, and announces nothing.
bool SpeciesVectorParameter::setDefault(const std::vector<Species *> &list)
{
    mDefault.clear();
    for (Species *species : list) {
        if (species)
            mDefault.push_back(species);
    }
    return true;
}

// Appends to found and goes on after an unknown name, so a false result comes with a partial list,
// which the callers here do not use.
bool SpeciesVectorParameter::findAll(VisibleModel *model, const std::vector<jovString> &names,
                                     std::vector<Species *> &found) const
{
    bool all = true;
    for (const jovString &name : names) {
        if (Species *species = findSpecies(model, name))
            found.push_back(species);
        else
            all = false;
    }
    return all;
}

bool SpeciesVectorParameter::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::SpeciesVector, TypeWord::String}, type))
        return false;
    // The text form is the names joined with commas, in list order.
    if (word.caseless == TypeWord::String)
        *static_cast<jovString *>(data) = namesOf(mValue);
    else
        *static_cast<std::vector<Species *> *>(data) = mValue;
    return true;
}

bool SpeciesVectorParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::SpeciesVector, TypeWord::String}, type))
        return false;
    if (word.caseless == TypeWord::String) {
        const std::vector<jovString> names =
            jovTools::valuehelpers::splitAtCommas(*static_cast<const jovString *>(data));
        std::vector<Species *> found;
        // All or nothing: if "A,X" holds an unknown X, both names wait and the value stays as it
        // was.
        if (!findAll(mModel, names, found)) {
            mTemp = names;
            return false;
        }
        return store(found, true);
    }
    return store(*static_cast<const std::vector<Species *> *>(data), word.exact != TypeWord::NativeNoLink);
}

bool SpeciesVectorParameter::store(const std::vector<Species *> &list, bool push)
{
    // Built apart from mValue, so the list passed in may be mValue itself. Nulls are left out, {A,
    // null, B} becoming {A, B}, because addXMLElements calls getName on each entry without a
    // check.
    std::vector<Species *> kept;
    kept.reserve(list.size());
    for (Species *species : list) {
        if (species)
            kept.push_back(species);
    }
    // The new list has to be in place before the push, which passes mValue on.
    mValue.swap(kept);
    if (push)
        setLinkedValues();
    announceChange();
    return true;
}

// Works on names, not pointers, so it can compare with another kind of value that offers a string,
// and different objects with equal names count as equal.
int SpeciesVectorParameter::compareTo(jovValue *other)
{
    // The two lists of names, each taken from the comma-joined text form.
    jovString theirs;
    if (!other || !other->getValue(&theirs, "string", 4))
        return kNotComparable;
    const std::vector<jovString> mine = jovTools::valuehelpers::splitAtCommas(namesOf(mValue));
    const std::vector<jovString> others = jovTools::valuehelpers::splitAtCommas(theirs);
    return jovTools::valuehelpers::compareVectors(mine, others,
                                                  [](const jovString &a, const jovString &b) { return a == b; });
}

void SpeciesVectorParameter::restoreToDefaultValue()
{
    // Restores through a set on a copy, so linked values follow and mDefault is left as it is.
    std::vector<Species *> list = mDefault;
    setValue(&list, JOV_TYPE_WORD("species vector"));
}

void SpeciesVectorParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void SpeciesVectorParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *manager)
{
    // The callback makes a filled value the default; with an empty value the waiting names become
    // the default's waiting names.
    if (!readPlainText(*this, element, [&] {
            if (!mValue.empty())
                mDefault = mValue;
            else
                mDefaultTemp = mTemp;
        }))
        return;
    VisibleModel *model = modelOr(manager, mModel);
    // One child element per species. With none, the value, default and pending names stay, and
    // DefaultValue is not looked at.
    const std::vector<jovString> names = childTexts(element, "ParameterValue");
    if (names.empty())
        return;
    std::vector<Species *> found;
    const bool all = findAll(model, names, found);
    if (all)
        store(found, true);
    else
        mTemp = names;
    // The defaults follow the same all-or-nothing rule, apart from the value: one unknown name
    // keeps the whole default list waiting and the old default in place.
    const std::vector<jovString> defaults = childTexts(element, "DefaultValue");
    if (!defaults.empty()) {
        std::vector<Species *> foundDefaults;
        if (findAll(model, defaults, foundDefaults))
            mDefault = foundDefaults;
        else
            mDefaultTemp = defaults;
    } else if (all) {
        // Without defaults of its own the list just read becomes the default as well.
        mDefault = found;
    } else {
        mDefaultTemp = names;
    }
}

void SpeciesVectorParameter::setValueFromTemp(jovTools::jovValueManager *manager)
{
    VisibleModel *model = modelOr(manager, mModel);
    if (!mTemp.empty()) {
        // Unlike the first reading, this takes what it can find: A, X, B with X unknown sets {A,
        // B}, without a message.
        std::vector<Species *> found = knownSpecies(model, mTemp, "", nullptr);
        setValue(&found, JOV_TYPE_WORD("species vector"));
        mTemp.clear();
    }
    if (!mDefaultTemp.empty()) {
        mDefault = knownSpecies(model, mDefaultTemp, "", nullptr);
        mDefaultTemp.clear();
    }
}

void SpeciesVectorParameter::resolvePendingNames(VisibleModel *model, std::vector<jovString> *errors)
{
    if (!mTemp.empty()) {
        const std::vector<jovString> names = mTemp;
        // Cleared before the set, so the names are no longer pending when the change is pushed and
        // announced.
        mTemp.clear();
        std::vector<Species *> found = knownSpecies(model, names, ModelObjectLookup<Species>::missing(), errors);
        setValue(&found, JOV_TYPE_WORD("species vector"));
    }
    if (!mDefaultTemp.empty()) {
        const std::vector<jovString> names = mDefaultTemp;
        // Handled once: a second pass does not report these names again.
        mDefaultTemp.clear();
        setDefault(knownSpecies(model, names, ModelObjectLookup<Species>::missingDefault(), errors));
    }
}

void SpeciesVectorParameter::addXMLElements(jovXMLElement *element)
{
    if (!element)
        return;
    // One element per species in list order, the form setValueFromXML reads. An empty list adds no
    // value elements, but the link element is still handled.
    for (Species *species : mValue)
        element->addElement(new jovXMLElement("ParameterValue", species->getName()));
    addLinkElement(*this, element);
}

void SpeciesVectorParameter::forgetSpecies(Species *species)
{
    if (!species)
        return;
    // The default comes first because the method returns early when the value does not hold the
    // species.
    mDefault.erase(std::remove(mDefault.begin(), mDefault.end(), species), mDefault.end());
    auto it = std::find(mValue.begin(), mValue.end(), species);
    if (it == mValue.end())
        return;
    std::vector<Species *> list = mValue;
    list.erase(list.begin() + (it - mValue.begin()));
    // An ordinary set, so the shortened list reaches linked values too.
    setValue(&list, JOV_TYPE_WORD("species vector"));
}

// ---- IndividualParameter ----

IndividualParameter::IndividualParameter(const jovString &name, VisibleModel *) : jovTools::jovValue(name)
{
    // No string type is offered: an individual is not looked up by name, so this kind has no
    // pending names.
    addValueType(JOV_TYPE_WORD("individual"));
}

IndividualParameter::~IndividualParameter()
{
    // Without this the individual would later send its death notice to a parameter that no longer
    // exists.
    if (mValue)
        mValue->removeListener(this);
}

bool IndividualParameter::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::Individual}, type))
        return false;
    *static_cast<Individual **>(data) = mValue;
    return true;
}

bool IndividualParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::Individual}, type))
        return false;
    // Kept so that the listener can be moved after mValue has changed. Setting the same individual
    // again leaves the registration alone but still pushes and announces.
    Individual *previous = mValue;
    mValue = *static_cast<Individual **>(data);
    // One individual for another: no lists (the focal individual of a rule
    // function is set this way for every individual of every step).
    if (previous != mValue) {
        // During a death notice the previous individual is the one in mDying, and it is not asked
        // to remove its listener.
        if (previous && previous != mDying)
            previous->removeListener(this);
        if (mValue)
            mValue->addListener(this);
    }
    // Comes after the listener has moved, so the new individual is already followed when linked
    // values and announcements run.
    if (word.exact != TypeWord::NativeNoLink)
        setLinkedValues();
    announceChange();
    return true;
}

int IndividualParameter::compareTo(jovValue *other)
{
    Individual *theirs = nullptr;
    if (!other || !other->getValue(&theirs, "individual", 4))
        return kNotComparable;
    // Compares pointers; two empty parameters are therefore equal.
    return theirs == mValue ? kEqual : 8;
}

// This kind keeps no default of its own, so restoring means holding no individual.
void IndividualParameter::restoreToDefaultValue()
{
    Individual *none = nullptr;
    setValue(&none, JOV_TYPE_WORD("individual"));
}

void IndividualParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void IndividualParameter::IndividualHasDied(Individual *individual)
{
    // A notice about an individual that is no longer held changes nothing.
    if (!individual || mValue != individual)
        return;
    // Must be set before the restore, because setValue reads it, and reset afterwards so that
    // later sets remove listeners as usual.
    mDying = individual;
    restoreToDefaultValue();
    mDying = nullptr;
}

// ---- IndividualVectorParameter ----

IndividualVectorParameter::IndividualVectorParameter(const jovString &name, VisibleModel *)
    : jovTools::jovValue(name)
{
    // Takes a list or a single individual, the latter read and written as a list of at most one.
    addValueType(JOV_TYPE_WORD("individual vector"));
    addValueType(JOV_TYPE_WORD("individual"));
}

IndividualVectorParameter::~IndividualVectorParameter()
{
    // Compared with an empty list, each individual held counts as dropped and loses this listener.
    follow(this, mValue, {}, nullptr);
}

bool IndividualVectorParameter::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::IndividualVector, TypeWord::Individual}, type))
        return false;
    // Reading a single individual gives the first of the list, or null when the list is empty; the
    // others are not reported.
    if (word.caseless == TypeWord::Individual) {
        *static_cast<Individual **>(data) = mValue.empty() ? nullptr : mValue.front();
        return true;
    }
    if (word.caseless == TypeWord::IndividualVector) {
        *static_cast<std::vector<Individual *> *>(data) = mValue;
        return true;
    }
    return false; // the native words give nothing
}

bool IndividualVectorParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::IndividualVector, TypeWord::Individual}, type))
        return false;
    // A copy of the old list is needed because finishSet compares it with the new one to move the
    // listeners.
    const std::vector<Individual *> previous = mValue;
    if (word.caseless == TypeWord::Individual) {
        Individual *individual = *static_cast<Individual **>(data);
        // A single individual replaces the whole list, and a null one leaves it empty.
        mValue.clear();
        if (individual)
            mValue.push_back(individual);
    } else {
        // "individual vector", and the native words a linked list pushes with.
        mValue = *static_cast<const std::vector<Individual *> *>(data);
    }
    finishSet(previous, word.exact != TypeWord::NativeNoLink);
    return true;
}

void IndividualVectorParameter::finishSet(const std::vector<Individual *> &previous, bool push)
{
    // Expects mValue to hold the new list already. Listeners move first, so the new individuals
    // are followed before linked values and announcements run.
    follow(this, previous, mValue, mDying);
    if (push)
        setLinkedValues();
    announceChange();
}

int IndividualVectorParameter::compareTo(jovValue *other)
{
    std::vector<Individual *> theirs;
    if (!other || !other->getValue(&theirs, "individual vector", 4))
        return kNotComparable;
    // Order and repeats count: {A, B} and {B, A} differ although they hold the same individuals.
    return theirs == mValue ? kEqual : 8;
}

void IndividualVectorParameter::restoreToDefaultValue()
{
    // There is no stored default; restoring empties the list, and through the set each individual
    // dropped loses the listener.
    std::vector<Individual *> none;
    setValue(&none, JOV_TYPE_WORD("individual vector"));
}

void IndividualVectorParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void IndividualVectorParameter::IndividualHasDied(Individual *individual)
{
    if (!individual || std::find(mValue.begin(), mValue.end(), individual) == mValue.end())
        return;
    std::vector<Individual *> list = mValue;
    // Takes out each occurrence: when A dies, {A, B, A} becomes {B}.
    list.erase(std::remove(list.begin(), list.end(), individual), list.end());
    // Tells follow, reached through setValue and finishSet, to pass over the dying individual,
    // which is in the old list but not in the new one.
    mDying = individual;
    setValue(&list, JOV_TYPE_WORD("individual vector"));
    mDying = nullptr;
}

} // namespace ZylModel
