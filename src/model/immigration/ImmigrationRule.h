#pragma once
// An immigration rule of a species. Least form: what a species needs to file
// and release its rules; the immigration family proper replaces it.

#include "model/param/ParameterOwnerImp.h"

namespace ZylModel {

class ModelSite;

class ImmigrationRule : public ParameterOwnerImp
{
public:
    ImmigrationRule(const jovTools::jovString &typeName, const jovTools::jovString &nickname, VisibleModel *model)
        : ParameterOwnerImp(nickname, model), mTypeName(typeName)
    {
    }
    ~ImmigrationRule() override = default;

    // The name of the kind the rule was made as.
    const jovTools::jovString &getRuleName() const { return mTypeName; }

    // Immigration at the site when the rule's timer and filters allow it;
    // does nothing here.
    virtual void doRule(ModelSite *, unsigned int) {}
    // Clears the cached answers of the rule's information getters.
    virtual void resetGetters() {}

private:
    jovTools::jovString mTypeName;
};

} // namespace ZylModel
