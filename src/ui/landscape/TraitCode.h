#pragma once
// A trait code: a small rule that turns an individual's trait value into a
// text code, which selects or adds an image layer of the individual's picture.
// The lab drawing tool keeps the codes of each model and species and owns them.
// A code owns its nested codes.
//
// Description ("TraitCode" element): "TraitName" and "TraitCodeID" (both
// required), "Overlay" (false when absent), then either "MinVal" and "MaxVal"
// (a quantitative code: lower bound inclusive, upper bound exclusive, "MaxVal"
// required) or "Value" (a discrete code, required), and any number of nested
// "TraitCode" elements.

#include "jovTools/text/jovString.h"

#include <memory>
#include <vector>

namespace jovTools {
class jovXMLElement;
}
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

    // A quantitative code when the element has "MinVal", else a discrete
    // one, with its nested codes. Null for a null element or one that lacks
    // a required child (its nested codes are not made either).
    static std::unique_ptr<TraitCode> createTraitCode(jovTools::jovXMLElement *element);

    // The code's id when it qualifies, then the id of every nested code (of
    // the first level only) that qualifies, joined by "_"; empty when none
    // qualifies. A nested code counts whether or not this one qualified.
    jovTools::jovString getTraitCode(ZylModel::Individual *individual);

    // The trait the code reads.
    jovTools::jovString mTraitName;
    // The text the code contributes.
    jovTools::jovString mCodeId;
    // The code names an extra image layer instead of a suffix of the
    // species image.
    bool mOverlay = false;
    std::vector<std::unique_ptr<TraitCode>> mNestedCodes;
};

// Qualifies when the individual's discrete value of the trait is exactly the
// value (same bytes, case-sensitive).
class DiscreteTraitCode : public TraitCode
{
public:
    bool indivQualifies(ZylModel::Individual *individual) override;

    jovTools::jovString mValue;
};

// Qualifies when the individual's quantitative value of the trait is at least
// the lower bound and below the upper bound; a value that is not a number
// never qualifies.
class QuanTraitCode : public TraitCode
{
public:
    bool indivQualifies(ZylModel::Individual *individual) override;

    float mLowerBound = 0.0f;
    float mUpperBound = 0.0f;
};

} // namespace vornik
