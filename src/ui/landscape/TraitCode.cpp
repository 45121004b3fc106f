/*
 * Builds trait codes from XML and evaluates them against an individual. createTraitCode picks the
 * subclass and calls itself for nested elements, so one call yields a whole tree in which each
 * code owns its children. getTraitCode then relies on the virtual indivQualifies to join the ids
 * that apply.
 */
#include "ui/landscape/TraitCode.h"

#include "jovTools/xml/jovXMLElement.h"
#include "model/core/Individual.h"

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

std::unique_ptr<TraitCode> TraitCode::createTraitCode(jovXMLElement *element)
{
    if (!element)
        return nullptr;
    jovXMLElement *traitName = element->getFirstChild("TraitName");
    jovXMLElement *codeId = element->getFirstChild("TraitCodeID");
    if (!traitName || !codeId)
        return nullptr;

    std::unique_ptr<TraitCode> code;
    // "MinVal" alone decides the kind: with it present, a missing "MaxVal" fails the element even
    // if it also has a "Value".
    if (jovXMLElement *minimum = element->getFirstChild("MinVal")) {
        jovXMLElement *maximum = element->getFirstChild("MaxVal");
        if (!maximum)
            return nullptr;
        auto quantitative = std::make_unique<QuanTraitCode>();
        quantitative->mLowerBound = float(minimum->getFloatValue(false));
        quantitative->mUpperBound = float(maximum->getFloatValue(false));
        code = std::move(quantitative);
    } else {
        jovXMLElement *value = element->getFirstChild("Value");
        if (!value)
            return nullptr;
        auto discrete = std::make_unique<DiscreteTraitCode>();
        discrete->mValue = value->getValue(false);
        code = std::move(discrete);
    }
    code->mTraitName = traitName->getValue(false);
    code->mCodeId = codeId->getValue(false);
    if (jovXMLElement *overlay = element->getFirstChild("Overlay"))
        code->mOverlay = overlay->getBoolValue(false);
    for (jovXMLElement *child : element->getChildren(jovString("TraitCode"))) {
        // A malformed nested code is dropped by itself; its parent and siblings are kept.
        if (std::unique_ptr<TraitCode> nested = createTraitCode(child))
            code->mNestedCodes.push_back(std::move(nested));
    }
    return code;
}

jovString TraitCode::getTraitCode(ZylModel::Individual *individual)
{
    jovString text;
    if (indivQualifies(individual))
        text = mCodeId;
    for (const std::unique_ptr<TraitCode> &nested : mNestedCodes) {
        if (!nested->indivQualifies(individual))
            continue;
        // The separator is added only after existing text: if A and its nested C qualify but
        // nested B does not, the result is "A_C"; if only C does, it is "C".
        if (!text.IsEmpty())
            text += '_';
        text += nested->mCodeId;
    }
    return text;
}

bool DiscreteTraitCode::indivQualifies(ZylModel::Individual *individual)
{
    return individual && individual->getDiscreteTraitValue(mTraitName) == mValue;
}

bool QuanTraitCode::indivQualifies(ZylModel::Individual *individual)
{
    if (!individual)
        return false;
    const float value = individual->getQuantTraitValue(mTraitName);
    // The half-open range lets ranges adjoin without overlap: 10 falls in 10 to 20, not in 0 to
    // 10.
    return value >= mLowerBound && value < mUpperBound;
}

} // namespace vornik
