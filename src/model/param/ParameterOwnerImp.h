#pragma once
// An owner of named, typed parameters that the user can see and edit: the base
// of rules, site functions, trait filters and trait initializers. Least form:
// declaring float and string parameters, finding them, loading and writing
// their "Parameter" elements; the parameter owner proper replaces it.

#include "jovTools/util/jovString.h"

#include <vector>

namespace jovTools {
class jovValue;
class jovXMLElement;
}

namespace ZylModel {

class FloatParameter;
class StringParameter;
class TempLinkedParamValue;
class VisibleModel;

class ParameterOwnerImp
{
public:
    ParameterOwnerImp(const jovTools::jovString &name, VisibleModel *model);
    // Does not delete the parameters: each owner deletes those it declared.
    virtual ~ParameterOwnerImp();

    ParameterOwnerImp(const ParameterOwnerImp &) = delete;
    ParameterOwnerImp &operator=(const ParameterOwnerImp &) = delete;

    virtual std::vector<ParameterOwnerImp *> getSubParameterOwners();
    // Reads each "Parameter" element into the parameter of its name; false
    // when one fails (its message appended to the errors).
    virtual bool loadParameters(const std::vector<jovTools::jovXMLElement *> &elements,
                                std::vector<TempLinkedParamValue> &pendingLinks,
                                std::vector<jovTools::jovString> *errors);
    virtual void reset();

    const jovTools::jovString &getName() const { return mName; }
    VisibleModel *getModel() const { return mModel; }
    // In declaration order.
    const std::vector<jovTools::jovValue *> &getParameters() const { return mParameters; }
    jovTools::jovValue *getParameter(const jovTools::jovString &name) const;

    // Null (nothing added) when the owner has a parameter of that name.
    FloatParameter *addFloatParameter(const jovTools::jovString &name, bool bounded, float min, float max,
                                      float defaultValue);
    StringParameter *addStringParameter(const jovTools::jovString &name, const jovTools::jovString &defaultValue);

    // One "Parameter" element per parameter, in declaration order.
    void addParameterXMLElements(jovTools::jovXMLElement *element);

private:
    jovTools::jovString mName;
    VisibleModel *mModel;
    std::vector<jovTools::jovValue *> mParameters;
};

} // namespace ZylModel
