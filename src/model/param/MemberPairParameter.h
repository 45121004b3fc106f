#pragma once
// A parameter naming an object of the model and one of its members: a site
// and one of its traits, a species and one of its traits, a species and one
// of its sequences. In text the pair reads object name "." member name. Names
// read before the objects exist wait as pending names until the pass after
// loading. The kind (Kind) fixes the object and member types, the words, the
// element names, the lookups and the messages.

#include "model/param/ModelReferences.h"
#include "model/param/ParameterBase.h"

#include "jovTools/values/jovValue.h"

namespace ZylModel {

class VisibleModel;

// What every kind shares: the types and the pair's two pointers by field. A
// kind adds its words, element names, member lookup and messages; the object
// is found in the model by its type and both read their names themselves.
template <class ObjectT, class MemberT, class PairT, ObjectT *PairT::*ObjectField, MemberT *PairT::*MemberField>
struct MemberPairKind
{
    using Object = ObjectT;
    using Member = MemberT;
    using Pair = PairT;
    static Object *&object(Pair &pair) { return pair.*ObjectField; }
    static Member *&member(Pair &pair) { return pair.*MemberField; }
};

template <class Kind>
class MemberPairParameter : public jovTools::jovValue, public ParameterBase, public ModelReferences
{
public:
    using Object = typename Kind::Object;
    using Member = typename Kind::Member;
    using Pair = typename Kind::Pair;

    MemberPairParameter(const jovTools::jovString &name, VisibleModel *model);

    // The cheap reads for rules.
    const Pair &getPair() const { return mValue; }
    const Pair &getDefault() const { return mDefault; }

    bool setPair(const Pair &pair) { return store(pair, true); }
    // No broadcast.
    bool setDefault(const Pair &pair)
    {
        mDefault = pair;
        return true;
    }
    void setTempValueStrings(const jovTools::jovString &object, const jovTools::jovString &member)
    {
        mTempObject = object;
        mTempMember = member;
    }
    void setDefaultTempValueStrings(const jovTools::jovString &object, const jovTools::jovString &member)
    {
        mDefaultTempObject = object;
        mDefaultTempMember = member;
    }
    const jovTools::jovString &getTempObjectValueString() const { return mTempObject; }
    const jovTools::jovString &getTempMemberValueString() const { return mTempMember; }
    const jovTools::jovString &getDefaultTempObjectValueString() const { return mDefaultTempObject; }
    const jovTools::jovString &getDefaultTempMemberValueString() const { return mDefaultTempMember; }

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    int compareTo(jovTools::jovValue *other) override;
    jovTools::jovString getNativeType() override;
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void setValueFromTemp(jovTools::jovValueManager *manager) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

    void resolvePendingNames(VisibleModel *model, std::vector<jovTools::jovString> *errors) override;

protected:
    // The object goes away: the value becomes the empty pair (a set), the
    // default lets go silently.
    void forgetObject(Object *object);
    // The member goes away: the pair keeps its object and loses the member.
    void forgetMember(Object *object, Member *member);

private:
    bool store(const Pair &pair, bool push);
    Object *findObject(VisibleModel *model, const jovTools::jovString &name) const;
    Member *findMember(Object *object, const jovTools::jovString &name) const;
    // Both names found: true with the pair filled.
    bool lookUp(VisibleModel *model, const jovTools::jovString &objectName, const jovTools::jovString &memberName,
                Pair &pair) const;

    Pair mValue{};
    jovTools::jovString mTempObject;
    jovTools::jovString mTempMember;
    Pair mDefault{};
    jovTools::jovString mDefaultTempObject;
    jovTools::jovString mDefaultTempMember;
    VisibleModel *mModel;
};

} // namespace ZylModel
