#pragma once
// What a parameter that refers to objects of the model (sites, species,
// environments, traits, sequences) offers its owner: the pass that turns the
// names read from a model file into the model's objects once the whole file
// is read, and letting go of objects the model is about to delete. The owner
// reaches every such kind through this face, so kinds added later take part
// without changes to the owner.

#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {

class ModelSite;
class Species;
class Trait;
class VisibleModel;

class ModelReferences
{
public:
    virtual ~ModelReferences() = default;

    // Looks the pending names up in the model, sets what it finds and appends
    // one message per name it cannot find. Names once handled are no longer
    // pending, so a second pass reports nothing new.
    virtual void resolvePendingNames(VisibleModel *model, std::vector<jovTools::jovString> *errors) = 0;

    // The model is about to delete the object: a value holding it is set
    // without it (through a broadcast set); a default holding it lets it go
    // silently, so it is never restored afterwards.
    virtual void forgetSite(ModelSite *) {}
    virtual void forgetSpecies(Species *) {}
    virtual void forgetSpeciesTrait(Species *, Trait *) {}
    virtual void forgetSiteTrait(ModelSite *, Trait *) {}
};

} // namespace ZylModel
