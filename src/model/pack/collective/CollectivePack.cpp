/*
 * Ties seven rule classes to the names they are registered under, one addBehaviorKind call per
 * class; a further rule of this group needs its header included here and a line of its own in the
 * function below.
 */
#include "model/pack/collective/CollectivePack.h"

#include "model/behavior/BehaviorKind.h"
#include "model/pack/collective/FlockingRules.h"
#include "model/pack/collective/NeighborStateRules.h"
#include "model/pack/collective/ScatterRules.h"

namespace ZylModel {

void registerCollectivePack()
{
    addBehaviorKind<BirdMoveBehRule>("Bird Movement");
    addBehaviorKind<BirdFlockBehRule>("Bird Flock");
    addBehaviorKind<ScatterFirefliesBehRule>("Firefly Scatter");
    addBehaviorKind<ScatterFishBehRule>("Fish Scatter");
    addBehaviorKind<QiXFlockBehRule>("QiX Flock");
    addBehaviorKind<MatchNeighborStateBehRule>("Match Neighbor State");
    addBehaviorKind<BlinkWithNeighborsBehRule>("Blink With Neighbors");
}

} // namespace ZylModel
