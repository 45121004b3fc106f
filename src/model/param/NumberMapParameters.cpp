/*
 * Keeps a number for each of several species or sites and converts the map to and from
 * comma-joined text and XML. Each change of the value ends in store, which corrects the numbers,
 * passes them to linked values and announces the change; the default is written directly and
 * corrected only when restored. Text or XML with an unknown name leaves the whole set of names
 * waiting in mTemp or mDefaultTemp. Later resolvePendingNames, which reports unknown names, or
 * setValueFromTemp, which does not, turns them into objects. The keys are plain pointers that text
 * and XML output follow, so forgetObject has to run before the model deletes an object.
 */
#include "model/param/NumberMapParameters.h"

#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/param/ModelObjectLookup.h"
#include "model/param/ParameterSupport.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/values/jovValueHelpers.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace paramsupport;

namespace {

// Declared without a body, so a map over an object type with no specialization below does not
// compile.
template <class Object>
struct MapKind;

template <>
struct MapKind<Species> : ModelObjectLookup<Species>
{
    // Must be the class of the word text() returns: sets made in this file pass text(), and
    // setValue checks it against this value.
    static constexpr TypeWord word = TypeWord::SpeciesNumberMap;
    static const char *text() { return "species number map"; }
    // The child tag that holds the object's name; readEntries and addXMLElements share it, so
    // saved maps can be read back.
    static const char *element() { return "Species"; }
};

template <>
struct MapKind<ModelSite> : ModelObjectLookup<ModelSite>
{
    static constexpr TypeWord word = TypeWord::SiteNumberMap;
    static const char *text() { return "site number map"; }
    static const char *element() { return "Site"; }
};

} // namespace

template <class Object>
NumberMapParameter<Object>::NumberMapParameter(const jovString &name, VisibleModel *model)
    : jovTools::jovValue(name), mModel(model)
{
    addValueType(paramsupport::kindWord<MapKind<Object>>());
    addValueType(JOV_TYPE_WORD("string"));
}

template <class Object>
jovString NumberMapParameter<Object>::getNativeType()
{
    return MapKind<Object>::text();
}

// Adds to out without clearing it, and fills in the known objects even when it returns false, so
// callers must look at the result before using a partial map.
template <class Object>
bool NumberMapParameter<Object>::resolve(VisibleModel *model, const NameMap &names, ObjectMap &out) const
{
    bool all = true;
    for (const auto &entry : names) {
        if (Object *object = findInModel<Object>(model, entry.first))
            out[object] = entry.second;
        else
            all = false;
    }
    return all;
}

// Works on a copy, so the caller's map stays as it was. setBounds turns the total off when it sets
// bounds, so at most one of the two corrections applies.
template <class Object>
typename NumberMapParameter<Object>::ObjectMap NumberMapParameter<Object>::getGoodValue(const ObjectMap &map) const
{
    if (map.empty() || (!mHasBounds && !mHasSum))
        return map;
    ObjectMap good = map;
    if (mHasSum) {
        float total = 0.0f;
        for (const auto &entry : good)
            total += entry.second;
        if (total == 0.0f) {
            const float share = float(1.0 / double(good.size()));
            for (auto &entry : good)
                entry.second = share;
        } else {
            // Scales in proportion: 1 and 3 with a total of 10 become 1*10/4 = 2.5 and 3*10/4 =
            // 7.5.
            for (auto &entry : good)
                entry.second = entry.second * mSum / total;
        }
        return good;
    }
    // Each number is clamped by itself: with bounds 0 and 1, 1.5 becomes 1 and 0.4 stays.
    for (auto &entry : good) {
        if (entry.second < mMin)
            entry.second = mMin;
        else if (entry.second > mMax)
            entry.second = mMax;
    }
    return good;
}

template <class Object>
void NumberMapParameter<Object>::setBounds(bool bounded, float min, float max, bool hasSum, float sum)
{
    mHasBounds = bounded;
    if (bounded) {
        // The two may come in either order: 5 and 2 give the bounds 2 to 5.
        mMin = std::min(min, max);
        mMax = std::max(min, max);
        mHasSum = false;
        return;
    }
    mHasSum = hasSum;
    if (!hasSum)
        return;
    mSum = sum;
    // mSum and mHasSum are already in place, so setting the present map again scales it through
    // getGoodValue.
    ObjectMap current = mValue;
    setValue(&current, MapKind<Object>::text());
}

// data must point to a jovString for the string word and to an ObjectMap for the others; the cast
// cannot check this. The precision affects the text form alone.
template <class Object>
bool NumberMapParameter<Object>::getValue(void *data, jovString type, int precision)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {MapKind<Object>::word, TypeWord::String}, type))
        return false;
    if (word.caseless != TypeWord::String) {
        *static_cast<ObjectMap *>(data) = mValue;
        return true;
    }
    jovString text;
    bool first = true;
    // Gives text such as "A=2,B=3". The map is ordered by pointer, so the entries do not come in
    // alphabetical order.
    for (const auto &entry : mValue) {
        if (!first)
            text += ",";
        first = false;
        text += entry.first->getName() + "=" + jovSigFig(entry.second, precision);
    }
    *static_cast<jovString *>(data) = text;
    return true;
}

template <class Object>
bool NumberMapParameter<Object>::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {MapKind<Object>::word, TypeWord::String}, type))
        return false;
    // The no-link word stores the map without passing it on to linked values.
    if (word.caseless != TypeWord::String)
        return store(*static_cast<const ObjectMap *>(data), word.exact != TypeWord::NativeNoLink);
    NameMap names;
    for (const jovString &item : jovTools::valuehelpers::splitAtCommas(*static_cast<const jovString *>(data))) {
        // A word without "=" is an entry with an empty name and the number 0.
        const jovString name = item.BeforeFirst('=', true);
        // A name given twice keeps its last number.
        names[name] = float(item.AfterFirst('=', true).ToDouble());
    }
    ObjectMap objects;
    resolve(mModel, names, objects);
    // A smaller object map means that a name was unknown or two names led to one object. The value
    // then stays as it is and all the names wait, including those found.
    if (objects.size() != names.size()) {
        mTemp = names;
        return false;
    }
    return store(objects, true);
}

template <class Object>
bool NumberMapParameter<Object>::store(const ObjectMap &map, bool push)
{
    // Stored before the push, because setLinkedValues hands out mValue itself; linked values
    // therefore get the corrected numbers.
    mValue = getGoodValue(map);
    if (push)
        setLinkedValues();
    announceChange();
    return true;
}

template <class Object>
int NumberMapParameter<Object>::compareTo(jovValue *other)
{
    ObjectMap theirs;
    if (!other || !other->getValue(&theirs, MapKind<Object>::text(), 4))
        return kNotComparable;
    if (mValue.size() != theirs.size())
        return mValue.size() < theirs.size() ? kBefore : kAfter;
    for (const auto &entry : mValue) {
        const auto it = theirs.find(entry.first);
        if (it == theirs.end())
            return kBefore;
        if (std::fabs(double(entry.second - it->second)) > 0.0001)
            return kBefore;
    }
    return kEqual;
}

template <class Object>
void NumberMapParameter<Object>::restoreToDefaultValue()
{
    // Goes through a normal set, so the default is corrected to the present bounds or total while
    // mDefault keeps its own numbers.
    ObjectMap map = mDefault;
    setValue(&map, MapKind<Object>::text());
}

template <class Object>
void NumberMapParameter<Object>::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

template <class Object>
typename NumberMapParameter<Object>::NameMap NumberMapParameter<Object>::readEntries(jovXMLElement *element,
                                                                                      const jovString &childName) const
{
    // Collects by name, so a later entry for the same object name replaces an earlier one.
    NameMap names;
    for (jovXMLElement *entry : element->getAllChildren()) {
        if (!entry || entry->getName() != childName)
            continue;
        jovXMLElement *nameElement = entry->getFirstChild(MapKind<Object>::element());
        jovXMLElement *numberElement = entry->getFirstChild("Number");
        if (!nameElement || !numberElement)
            continue; // an incomplete entry names nothing
        names[nameElement->getValue(false)] = float(numberElement->getFloatValue(false));
    }
    return names;
}

template <class Object>
void NumberMapParameter<Object>::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *manager)
{
    // The callback lets the default follow the value: the held map if there is one, otherwise the
    // names that wait.
    if (!readPlainText(*this, element, [&] {
            if (!mValue.empty())
                mDefault = mValue;
            else
                mDefaultTemp = mTemp;
        }))
        return;
    VisibleModel *model = modelOr(manager, mModel);
    const NameMap names = readEntries(element, "ParameterValue");
    // Without entries the value, the default and the pending names all stay, and DefaultValue
    // entries are not read.
    if (names.empty())
        return;
    ObjectMap objects;
    // One unknown name makes the whole map wait; the value held until now stays in the meantime.
    const bool all = resolve(model, names, objects);
    if (all)
        setValue(&objects, MapKind<Object>::text());
    else
        mTemp = names;
    const NameMap defaults = readEntries(element, "DefaultValue");
    if (!defaults.empty()) {
        ObjectMap defaultObjects;
        if (resolve(model, defaults, defaultObjects))
            mDefault = defaultObjects;
        else
            mDefaultTemp = defaults;
    } else if (all) {
        // With no default of its own, the default takes the numbers as read, before any scaling or
        // clamping.
        mDefault = objects;
    } else {
        mDefaultTemp = names;
    }
}

template <class Object>
void NumberMapParameter<Object>::setBoundsFromXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovXMLElement *minElement = element->getFirstChild("ParameterMinValue");
    jovXMLElement *maxElement = element->getFirstChild("ParameterMaxValue");
    // A minimum without a maximum changes nothing, and once a minimum is present a sum element is
    // ignored.
    if (minElement) {
        if (maxElement)
            setBounds(true, float(minElement->getFloatValue(false)), float(maxElement->getFloatValue(false)), false,
                      0.0f);
        return;
    }
    if (jovXMLElement *sumElement = element->getFirstChild("ParameterSumValue"))
        setBounds(false, 0.0f, 0.0f, true, float(sumElement->getFloatValue(false)));
}

template <class Object>
void NumberMapParameter<Object>::setValueFromTemp(jovTools::jovValueManager *manager)
{
    VisibleModel *model = modelOr(manager, mModel);
    if (!mTemp.empty()) {
        // Unknown names are dropped without a message; if none is known, the value becomes an
        // empty map.
        ObjectMap objects = known(model, mTemp, "", nullptr);
        setValue(&objects, MapKind<Object>::text());
        mTemp.clear();
    }
    if (!mDefaultTemp.empty()) {
        mDefault = known(model, mDefaultTemp, "", nullptr);
        mDefaultTemp.clear();
    }
}

template <class Object>
typename NumberMapParameter<Object>::ObjectMap NumberMapParameter<Object>::known(
    VisibleModel *model, const NameMap &names, const char *message, std::vector<jovString> *errors) const
{
    ObjectMap objects;
    for (const auto &entry : names) {
        // Names that isPending rejects are skipped without a message.
        if (!isPending(entry.first))
            continue;
        if (Object *object = findInModel<Object>(model, entry.first))
            objects[object] = entry.second;
        else
            report(errors, message + entry.first);
    }
    return objects;
}

template <class Object>
void NumberMapParameter<Object>::resolvePendingNames(VisibleModel *model, std::vector<jovString> *errors)
{
    if (!mTemp.empty()) {
        const NameMap names = mTemp;
        // Emptied before the set, so the names no longer count as pending while linked values are
        // updated and the change is announced.
        mTemp.clear();
        ObjectMap objects = known(model, names, MapKind<Object>::missing(), errors);
        setValue(&objects, MapKind<Object>::text());
    }
    if (!mDefaultTemp.empty()) {
        const NameMap names = mDefaultTemp;
        mDefaultTemp.clear();
        mDefault = known(model, names, MapKind<Object>::missingDefault(), errors);
    }
}

template <class Object>
void NumberMapParameter<Object>::addXMLElements(jovXMLElement *element)
{
    if (!element)
        return;
    // Writes the value alone, neither default nor pending names; reading it back without
    // DefaultValue entries makes the value the default too.
    for (const auto &entry : mValue) {
        auto *value = new jovXMLElement("ParameterValue");
        value->addElement(new jovXMLElement(MapKind<Object>::element(), entry.first->getName()));
        value->addElement(new jovXMLElement("Number", jovString::stringFromFloat(entry.second)));
        element->addElement(value);
    }
    addLinkElement(*this, element);
}

template <class Object>
void NumberMapParameter<Object>::forgetObject(Object *object)
{
    if (!object)
        return;
    // Done before the early return, since the default can hold an object that the value lacks.
    mDefault.erase(object);
    if (!mValue.count(object))
        return;
    ObjectMap map = mValue;
    map.erase(object);
    // The set rescales what is left: with a total of 10 and A=2.5, B=7.5, forgetting A makes B 10.
    setValue(&map, MapKind<Object>::text());
}

// The member bodies are visible only in this source, so a further object type needs a MapKind
// specialization and an instantiation here.
template class NumberMapParameter<Species>;
template class NumberMapParameter<ModelSite>;

} // namespace ZylModel
