#include "model/behavior/BehaviorSupport.h"

namespace ZylModel {

using jovTools::jovString;

void reportWrongGetterKind(std::vector<jovString> *errors, const jovString &id, const char *ruleLabel,
                           const char *mustBe)
{
    if (errors)
        errors->push_back("The info getter with ID '" + id + "' is the wrong type for the " + ruleLabel +
                          " rule. Must be " + mustBe);
}

void reportUnknownGetterUse(std::vector<jovString> *errors, const jovString &useName, const jovString &id,
                            const char *ruleLabel)
{
    if (errors)
        errors->push_back("There is no info getter with a Use Name of '" + useName + "' for the " + ruleLabel +
                          " rule. The getter with ID '" + id + "' was not used.");
}

void bindOneIndividualGetter(const jovString &useName, InfoGetter *getter, const char *expectedUse,
                             IndividualGetter *&slot, const char *wrongKindMessage, std::vector<jovString> *errors)
{
    if (useName == expectedUse) {
        auto *individuals = dynamic_cast<IndividualGetter *>(getter);
        if (individuals && getter->getInfoType() == IndividualInfo)
            slot = individuals;
        else if (errors)
            errors->push_back(wrongKindMessage);
        return;
    }
    if (errors)
        errors->push_back("Unrecognized name '" + useName + "' for the info getter in a behavior rule");
}

} // namespace ZylModel
