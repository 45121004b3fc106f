#pragma once
// A trait code: a small rule that turns an individual's trait value into a
// text code, which selects or adds an image layer of the individual's picture.
// The lab drawing tool keeps the codes of each model and species and owns them.
// A code owns its nested codes.

#include "jovTools/text/jovString.h"

#include <memory>
#include <vector>

namespace ZylModel {
class Individual;
}

namespace vornik {

class TraitCode
{
public:
    TraitCode() = default;
    virtual ~TraitCode() = default;

    TraitCode(const TraitCode &) = delete;
    TraitCode &operator=(const TraitCode &) = delete;

    // Whether the individual's value of the trait qualifies for the code.
    virtual bool indivQualifies(ZylModel::Individual *individual) = 0;

    // The trait the code reads.
    jovTools::jovString mTraitName;
    // The text the code contributes.
    jovTools::jovString mCodeId;
    // The code names an extra image layer instead of a suffix of the
    // species image.
    bool mOverlay = false;
    std::vector<std::unique_ptr<TraitCode>> mNestedCodes;
};

} // namespace vornik
