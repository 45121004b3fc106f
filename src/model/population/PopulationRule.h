#pragma once
// A population rule of a species, run once per step for the species at a
// site. Least form: what a species needs to make, file, find by name and
// release its rules; the population-rule family proper replaces it.

#include "model/core/Factory.h"
#include "model/param/ParameterOwnerImp.h"

namespace ZylModel {

class ModelSite;
class SpeciesImp;
class VisibleModel;

class PopulationRule : public ParameterOwnerImp
{
public:
    // Makers get the kind's name, the rule's own name (its nickname), the
    // model and the species.
    using Maker = Factory<PopulationRule, const jovTools::jovString &, const jovTools::jovString &, VisibleModel *,
                          SpeciesImp *>;

    PopulationRule(const jovTools::jovString &typeName, const jovTools::jovString &nickname, VisibleModel *model)
        : ParameterOwnerImp(nickname, model), mTypeName(typeName)
    {
    }
    ~PopulationRule() override = default;

    // The name of the kind the rule was made as.
    const jovTools::jovString &getRuleName() const { return mTypeName; }

    // Runs the rule for its species at the site; does nothing here.
    virtual void doRule(ModelSite *) {}

    // The table the population-rule kinds register into at start-up.
    static Maker &factory();
    // A new rule of the kind named (exact name), or null for a kind nobody
    // registered.
    static PopulationRule *makePopulationRule(const jovTools::jovString &typeName,
                                              const jovTools::jovString &ruleName, VisibleModel *model,
                                              SpeciesImp *species);

private:
    jovTools::jovString mTypeName;
};

} // namespace ZylModel
