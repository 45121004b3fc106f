#pragma once
// A species of the model. Least form: a name and its variant-number settings;
// the species proper replaces it.

#include "model/core/Species.h"

namespace ZylModel {

class Trait;

class SpeciesImp : public Species
{
public:
    explicit SpeciesImp(const jovTools::jovString &name) : mName(name) {}
    ~SpeciesImp() override = default;

    jovTools::jovString getName() override { return mName; }
    bool setName(const jovTools::jovString &name)
    {
        if (name.IsEmpty())
            return false;
        mName = name;
        return true;
    }
    // The trait holding each individual's variant number; null when none.
    Trait *getVariantTrait() { return nullptr; }
    int getMaxVariantNumber() { return 0; }
    bool getRandomizeVariantNumbers() { return false; }

private:
    jovTools::jovString mName;
};

} // namespace ZylModel
