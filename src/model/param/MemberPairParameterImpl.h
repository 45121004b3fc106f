/*
 * Holds a pair of pointers, an object of the model and one of its members, and moves it between
 * typed reads, "object.member" text and XML. Changes of the value end in store(), which pushes to
 * linked values when asked and then announces; changes of the default stay silent. Names that
 * cannot be found are parked beside the pair, and setValueFromTemp() or resolvePendingNames()
 * later turns them into pointers and empties them. The forget methods drop pointers to an object
 * or member that goes away. Kind supplies the types, words, element names, member lookup and
 * messages.
 */
#pragma once
// The bodies of MemberPairParameter, included only by the sources that
// instantiate it for a kind.

#include "model/core/VisibleModel.h"
#include "model/param/MemberPairParameter.h"
#include "model/param/ModelObjectLookup.h"
#include "model/param/ParameterSupport.h"

namespace ZylModel {

// The four parked names start as modelErrorText(), whereas a resolving pass leaves them empty. The
// model pointer is kept because setValue() needs it to look up names from text.
template <class Kind>
MemberPairParameter<Kind>::MemberPairParameter(const jovTools::jovString &name, VisibleModel *model)
    : jovTools::jovValue(name), mTempObject(paramsupport::modelErrorText()),
      mTempMember(paramsupport::modelErrorText()), mDefaultTempObject(paramsupport::modelErrorText()),
      mDefaultTempMember(paramsupport::modelErrorText()), mModel(model)
{
    addValueType(paramsupport::kindWord<Kind>());
    addValueType(JOV_TYPE_WORD("string"));
}

template <class Kind>
jovTools::jovString MemberPairParameter<Kind>::getNativeType()
{
    return Kind::text();
}

template <class Kind>
typename Kind::Object *MemberPairParameter<Kind>::findObject(VisibleModel *model,
                                                             const jovTools::jovString &name) const
{
    return paramsupport::findInModel<Object>(model, name);
}

// The null check lets callers pass on the result of an object lookup untested: an object that was
// not found simply gives no member.
template <class Kind>
typename Kind::Member *MemberPairParameter<Kind>::findMember(Object *object, const jovTools::jovString &name) const
{
    return object ? Kind::findMember(object, name) : nullptr;
}

// The object comes first because the member is searched within it. On false the pair may still
// hold an object without its member, so callers use the pair only on true.
template <class Kind>
bool MemberPairParameter<Kind>::lookUp(VisibleModel *model, const jovTools::jovString &objectName,
                                       const jovTools::jovString &memberName, Pair &pair) const
{
    pair = Pair{};
    Kind::object(pair) = findObject(model, objectName);
    Kind::member(pair) = findMember(Kind::object(pair), memberName);
    return Kind::object(pair) && Kind::member(pair);
}

template <class Kind>
bool MemberPairParameter<Kind>::getValue(void *data, jovTools::jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !paramsupport::accepts(*this, word, {Kind::word, TypeWord::String}, type))
        return false;
    if (word.caseless != TypeWord::String) {
        *static_cast<Pair *>(data) = mValue;
        return true;
    }
    Object *object = Kind::object(mValue);
    Member *member = Kind::member(mValue);
    // The dot is written even when a half is missing: the empty pair reads ".", and an object A
    // without a member reads "A.". setValue() takes both forms back.
    jovTools::jovString text = object ? object->getName() : jovTools::jovString();
    text += ".";
    if (member)
        text += member->getName();
    *static_cast<jovTools::jovString *>(data) = text;
    return true;
}

template <class Kind>
bool MemberPairParameter<Kind>::setValue(void *data, jovTools::jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !paramsupport::accepts(*this, word, {Kind::word, TypeWord::String}, type))
        return false;
    if (word.caseless != TypeWord::String)
        return store(*static_cast<const Pair *>(data), word.exact != TypeWord::NativeNoLink);
    const jovTools::jovString &text = *static_cast<const jovTools::jovString *>(data);
    // Without a "." both names are empty.
    const jovTools::jovString objectName = text.BeforeFirst('.', true);
    // The first dot splits, so "A.b.c" gives object "A" and member "b.c".
    const jovTools::jovString memberName = text.AfterFirst('.', true);
    Pair pair{};
    if (!objectName.IsEmpty())
        Kind::object(pair) = findObject(mModel, objectName);
    if (!memberName.IsEmpty())
        Kind::member(pair) = findMember(Kind::object(pair), memberName);
    // An empty name is allowed and leaves its half null, so "." stores the empty pair. A name that
    // is given but not found fails the whole set: the value stays as it was, nothing is announced,
    // and both names are parked for a later pass. ".b" ends here too, since no member can be found
    // without an object.
    if ((!objectName.IsEmpty() && !Kind::object(pair)) || (!memberName.IsEmpty() && !Kind::member(pair))) {
        setTempValueStrings(objectName, memberName);
        return false;
    }
    return store(pair, true);
}

template <class Kind>
bool MemberPairParameter<Kind>::store(const Pair &pair, bool push)
{
    mValue = pair;
    // Linked values receive the address of mValue, so it must hold the new pair before the push.
    if (push)
        setLinkedValues();
    announceChange();
    return true;
}

template <class Kind>
int MemberPairParameter<Kind>::compareTo(jovTools::jovValue *other)
{
    Pair theirs{};
    if (!other || !other->getValue(&theirs, Kind::text(), 4))
        return kNotComparable;
    // Both halves are compared by address, so equal names on different objects do not make equal
    // pairs. Pairs have no before or after; each difference gives the same 8.
    return Kind::object(theirs) == Kind::object(mValue) && Kind::member(theirs) == Kind::member(mValue) ? kEqual
                                                                                                       : 8;
}

template <class Kind>
void MemberPairParameter<Kind>::restoreToDefaultValue()
{
    Pair pair = mDefault;
    setValue(&pair, Kind::text());
}

template <class Kind>
void MemberPairParameter<Kind>::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

template <class Kind>
void MemberPairParameter<Kind>::setValueFromXML(jovTools::jovXMLElement *element,
                                                jovTools::jovValueManager *manager)
{
    // The callback brings the default in line with the value: it copies the pointers when the
    // value has an object, otherwise the parked names.
    if (!paramsupport::readPlainText(*this, element, [&] {
            if (Kind::object(mValue))
                mDefault = mValue;
            else
                setDefaultTempValueStrings(mTempObject, mTempMember);
        }))
        return;
    VisibleModel *model = paramsupport::modelOr(manager, mModel);
    // A missing value element reads as empty names: nothing changes.
    jovTools::jovXMLElement *valueElement = element->getFirstChild(Kind::valueElement());
    const jovTools::jovString objectName = paramsupport::childText(valueElement, Kind::objectElement());
    const jovTools::jovString memberName = paramsupport::childText(valueElement, Kind::memberElement());
    // Both names are required here, unlike in text, where "A." is accepted. Returning this early
    // also leaves a DefaultValue element unread.
    if (objectName.IsEmpty() || memberName.IsEmpty())
        return;
    Pair pair{};
    const bool found = lookUp(model, objectName, memberName, pair);
    if (found)
        store(pair, true);
    else
        setTempValueStrings(objectName, memberName);
    // The default is looked up on its own, so it can be found while the value still waits, or the
    // reverse. Without the element it follows the value, as pointers or as parked names.
    if (jovTools::jovXMLElement *defaultElement = element->getFirstChild("DefaultValue")) {
        const jovTools::jovString defaultObject = paramsupport::childText(defaultElement, Kind::objectElement());
        const jovTools::jovString defaultMember = paramsupport::childText(defaultElement, Kind::memberElement());
        Pair defaultPair{};
        if (lookUp(model, defaultObject, defaultMember, defaultPair))
            mDefault = defaultPair;
        else
            setDefaultTempValueStrings(defaultObject, defaultMember);
    } else if (found) {
        mDefault = pair;
    } else {
        setDefaultTempValueStrings(objectName, memberName);
    }
}

template <class Kind>
void MemberPairParameter<Kind>::setValueFromTemp(jovTools::jovValueManager *manager)
{
    VisibleModel *model = paramsupport::modelOr(manager, mModel);
    // An object that is not found leaves the value untouched and is not reported; a member that is
    // not found still sets the object alone.
    if (paramsupport::isPending(mTempObject)) {
        if (Object *object = findObject(model, mTempObject)) {
            Pair pair{};
            Kind::object(pair) = object;
            if (paramsupport::isPending(mTempMember))
                Kind::member(pair) = findMember(object, mTempMember);
            setValue(&pair, Kind::text());
        }
    }
    // The names are emptied whether or not the lookup succeeded, so they get one try. When this
    // runs before resolvePendingNames(), that pass no longer has them to report.
    setTempValueStrings(jovTools::jovString(), jovTools::jovString());
    if (paramsupport::isPending(mDefaultTempObject)) {
        if (Object *object = findObject(model, mDefaultTempObject)) {
            Pair pair{};
            Kind::object(pair) = object;
            if (paramsupport::isPending(mDefaultTempMember))
                Kind::member(pair) = findMember(object, mDefaultTempMember);
            mDefault = pair;
        }
    }
    setDefaultTempValueStrings(jovTools::jovString(), jovTools::jovString());
}

// Does the work of setValueFromTemp() but reports what is missing. If A exists without member b,
// the value becomes A with no member and one message is given; if A is missing, the value stays
// and only the object is reported.
template <class Kind>
void MemberPairParameter<Kind>::resolvePendingNames(VisibleModel *model, std::vector<jovTools::jovString> *errors)
{
    const jovTools::jovString name = getName();
    if (paramsupport::isPending(mTempObject)) {
        Pair pair{};
        if (Object *object = findObject(model, mTempObject)) {
            Kind::object(pair) = object;
            if (paramsupport::isPending(mTempMember)) {
                Kind::member(pair) = findMember(object, mTempMember);
                if (!Kind::member(pair))
                    paramsupport::report(errors, Kind::missingMember(mTempMember, name));
            }
            setValue(&pair, Kind::text());
        } else {
            paramsupport::report(errors, Kind::missingObject(mTempObject, name));
        }
    }
    // Emptying has to wait until here because the messages above quote the names.
    setTempValueStrings(jovTools::jovString(), jovTools::jovString());
    if (paramsupport::isPending(mDefaultTempObject)) {
        Pair pair{};
        if (Object *object = findObject(model, mDefaultTempObject)) {
            Kind::object(pair) = object;
            if (paramsupport::isPending(mDefaultTempMember)) {
                Kind::member(pair) = findMember(object, mDefaultTempMember);
                if (!Kind::member(pair))
                    paramsupport::report(errors, Kind::missingMember(mDefaultTempMember, name));
            }
            // This sets the pointers without an announcement, unlike the value above, which goes
            // through setValue().
            setDefault(pair);
        } else {
            paramsupport::report(errors, Kind::missingDefaultObject(mDefaultTempObject, name));
        }
    }
    setDefaultTempValueStrings(jovTools::jovString(), jovTools::jovString());
}

template <class Kind>
void MemberPairParameter<Kind>::addXMLElements(jovTools::jovXMLElement *element)
{
    Member *member = Kind::member(mValue);
    // A pair without a member writes nothing, not even the link element. setValueFromXML() would
    // turn it away as well, since it needs both names.
    if (!element || !member)
        return;
    Object *object = Kind::object(mValue);
    auto *value = new jovTools::jovXMLElement(Kind::valueElement());
    value->addElement(new jovTools::jovXMLElement(Kind::objectElement(),
                                                  object ? object->getName() : jovTools::jovString()));
    value->addElement(new jovTools::jovXMLElement(Kind::memberElement(), member->getName()));
    element->addElement(value);
    paramsupport::addLinkElement(*this, element);
}

template <class Kind>
void MemberPairParameter<Kind>::forgetObject(Object *object)
{
    if (!object)
        return;
    // The default is cleared before the value, so whoever reacts to the value's announcement no
    // longer finds the object in the default. The value goes through setValue() so that the change
    // is announced.
    if (Kind::object(mDefault) == object)
        mDefault = Pair{};
    if (Kind::object(mValue) == object) {
        Pair empty{};
        setValue(&empty, Kind::text());
    }
}

template <class Kind>
void MemberPairParameter<Kind>::forgetMember(Object *object, Member *member)
{
    if (!object || !member)
        return;
    // Both halves must match: forgetting member c of A leaves the pair (A, b) alone, while
    // forgetting b turns it into A with no member.
    if (Kind::object(mDefault) == object && Kind::member(mDefault) == member)
        Kind::member(mDefault) = nullptr;
    if (Kind::object(mValue) == object && Kind::member(mValue) == member) {
        Pair pair{};
        Kind::object(pair) = object;
        setValue(&pair, Kind::text());
    }
}

} // namespace ZylModel
