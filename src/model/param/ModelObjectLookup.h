#pragma once
// Internal to the parameter kinds' sources: finding a model object by name,
// with the messages a kind reports when the name is unknown. Include from
// .cpp files only; it brings in the model's object headers.

#include "model/core/Environment.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"

namespace ZylModel {
namespace paramsupport {

template <class Object>
struct ModelObjectLookup;

template <>
struct ModelObjectLookup<Environment>
{
    static Environment *find(VisibleModel *model, const jovTools::jovString &name)
    {
        return model->getEnvironment(name);
    }
    static const char *missing() { return "Cannot locate environment for parameter value: "; }
    static const char *missingDefault() { return "Cannot locate environment for default parameter value: "; }
};

template <>
struct ModelObjectLookup<ModelSite>
{
    static ModelSite *find(VisibleModel *model, const jovTools::jovString &name) { return model->getModelSite(name); }
    static const char *missing() { return "Cannot locate site for parameter value: "; }
    static const char *missingDefault() { return "Cannot locate site for default parameter value: "; }
};

template <>
struct ModelObjectLookup<Species>
{
    static Species *find(VisibleModel *model, const jovTools::jovString &name) { return model->getSpecies(name); }
    static const char *missing() { return "Cannot locate species for parameter value: "; }
    static const char *missingDefault() { return "Cannot locate species for default parameter value: "; }
};

// Null when there is no model or no object of that name.
template <class Object>
Object *findInModel(VisibleModel *model, const jovTools::jovString &name)
{
    return model ? ModelObjectLookup<Object>::find(model, name) : nullptr;
}

inline Species *findSpecies(VisibleModel *model, const jovTools::jovString &name)
{
    return findInModel<Species>(model, name);
}

// Null when there is no species or it has no trait of that name.
inline Trait *findTrait(Species *species, const jovTools::jovString &name)
{
    return species ? species->getTrait(name) : nullptr;
}

} // namespace paramsupport
} // namespace ZylModel
