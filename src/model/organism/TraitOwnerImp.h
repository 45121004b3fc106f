#pragma once
// The ordered list of trait definitions a species, a site or the model owns.
// Least form: lookups over an owned list; the trait list proper replaces it.

#include "model/core/TraitOwner.h"

namespace ZylModel {

class TraitOwnerImp : public TraitOwner
{
public:
    TraitOwnerImp();
    ~TraitOwnerImp() override;

    TraitOwnerImp(const TraitOwnerImp &) = delete;
    TraitOwnerImp &operator=(const TraitOwnerImp &) = delete;

    Trait *getTrait(const jovTools::jovString &name) override;
    std::vector<Trait *> getAllTraits() override;
    int getNumberOfTraits() override;
    bool isTraitEditable(const jovTools::jovString &name) override;
    bool hasTrait(Trait *trait) override;

protected:
    std::vector<Trait *> mTraits;
};

} // namespace ZylModel
