/*
 * Keeps the individual getter handed to a rule and later queries it around an individual's
 * position, answering an empty list as long as no getter has been set.
 */
#include "model/pack/collective/NeighborGetterRule.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/organism/Trait.h"
#include "model/rule/InfoGetter.h"

namespace ZylModel {

namespace {
// The individual's position as the one reference position; one per stepping thread.
thread_local ReferencePoint tNeighborPoint;
// Lives at file scope because neighborsOf returns a reference, which must outlive the call.
const std::vector<Individual *> kCollectiveNoNeighbors;
} // namespace

void NeighborGetterRule::setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                                       std::vector<jovTools::jovString> *)
{
    if (getter && useName == "Neighbor getter" && getter->getInfoType() == IndividualInfo) {
        // A failed cast gives null, which is skipped so that a getter set earlier stays in place.
        if (auto *individuals = dynamic_cast<IndividualGetter *>(getter))
            mNeighborGetter = individuals;
    }
}

InfoGetterUseNameVecHolder *NeighborGetterRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Neighbor getter", mNeighborGetter);
    return holder;
}

const std::vector<Individual *> &NeighborGetterRule::neighborsOf(IndividualImp *individual, SimulationSiteImp *site)
{
    if (!mNeighborGetter)
        return kCollectiveNoNeighbors;
    return mNeighborGetter->foundIndividuals(site, tNeighborPoint.at(individual->position()), individual);
}

float NeighborGetterRule::maximumOf(Trait *trait)
{
    // Checked first because the cast below is only valid for a quantitative trait.
    if (!trait || trait->getTraitType() != QuantTraitType)
        return 1e37f;
    return static_cast<QuantTrait *>(trait)->getMaxValue();
}

} // namespace ZylModel
