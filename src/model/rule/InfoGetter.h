#pragma once
// A named, id-carrying query a rule asks about the individual it works on.
// Least form: what rules need to own, bind, reset and write their getters;
// the getter family proper (typed answers, the name table) replaces it. Until
// then getters are made from "InfoGetter" elements through the loader
// installed with setLoader (none by default: no getter is made).

#include "model/param/ParameterOwnerImp.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <vector>

namespace ZylModel {

class StringParameter;

class InfoGetter : public ParameterOwnerImp, public jovTools::jovXMLSaver
{
public:
    using Loader = InfoGetter *(*)(jovTools::jovXMLElement *element, VisibleModel *model,
                                   std::vector<TempLinkedParamValue> &pendingLinks,
                                   std::vector<jovTools::jovString> *errors);

    // name: the kind's name; nickname: the owner's display name.
    InfoGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~InfoGetter() override;

    const jovTools::jovString &getGetterName() const { return mGetterName; }
    // The value of the parameter "Value identifier"; rules bind getters by it.
    const jovTools::jovString &getID() const;
    void setID(const jovTools::jovString &id);

    // Forgets the cached answer.
    virtual void resetGetter() { mCached = false; }
    bool isCached() const { return mCached; }
    // The kind of answer; the base has none and throws.
    virtual int getInfoType();
    // "InfoGetter" with the name and the parameters.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // The getter an "InfoGetter" element describes, or null.
    static InfoGetter *loadGetter(jovTools::jovXMLElement *element, VisibleModel *model,
                                  std::vector<TempLinkedParamValue> &pendingLinks,
                                  std::vector<jovTools::jovString> *errors);
    static void setLoader(Loader loader);

protected:
    bool mCached = false;

private:
    jovTools::jovString mGetterName;
    StringParameter *mIdParameter = nullptr;
};

} // namespace ZylModel
