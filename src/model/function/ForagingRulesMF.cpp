/*
 * Updates an individual's traits from its foraging and picks objects for it to visit or hide in.
 * Each rule first resolves its roles into traits, a site and an object layer, and answers true
 * without changing anything when a required one is missing or of the wrong type. The two averaging
 * rules turn trip amounts or visited object ids into statistics held in traits. The two choosing
 * rules select one object of the layer and then record it. The list of chosen ids that one rule
 * appends to has the same form, ids held as floats, as the visited list the distance average
 * reads.
 */
#include "model/function/ForagingRulesMF.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovNumerics.h"

#include <cmath>
#include <list>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// The centre of a circle or rectangle; false for other shapes.
bool objectCentre(SpatialObject *object, jovPosition &centre)
{
    // The centre is written only on success, so for a null object or another shape the caller
    // keeps the value it passed in.
    jovTools::jovProjectile *shape = object ? object->getShape() : nullptr;
    if (auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(shape)) {
        centre = circle->center;
        return true;
    }
    if (auto *rect = dynamic_cast<jovTools::jovMovingRect *>(shape)) {
        centre = rect->centerF();
        return true;
    }
    return false;
}

// Folds a missing site, a missing environment and a layer type other than object into one null, so
// callers need a single test.
ObjectEnvLayer *objectLayerOf(SimulationSiteImp *site, Environment *environment)
{
    if (!site || !environment || environment->getLayerType() != ObjectLayer)
        return nullptr;
    return site->getObjEnvLayer(environment);
}

} // namespace


// ---- average net harvest ----

AverageNetHarvestPerTripRuleMF::AverageNetHarvestPerTripRuleMF(VisibleModel *model)
    : BehaviorRuleMF("Average Net Harvest Per Trip", model)
{
    defineSpeciesTraitRole("harvest trait", mHarvest, false);
    defineSpeciesTraitRole("distance trait", mDistance, false);
    defineSpeciesTraitRole("trips trait", mTrips, false);
    defineSpeciesTraitRole("average net harvest trait", mAverage, false);
    defineFloatRole("harvest multiplier", mHarvestMultiplier, false, false, 0.0f, 0.0f, 1.0f);
    defineFloatRole("distance multiplier", mDistanceMultiplier, false, false, 0.0f, 0.0f, 1.0f);
    defineBoolRole("clear traits?", mClear, false, true);
    defineSpeciesTraitRole("average benefit trait", mBenefit, false);
    defineSpeciesTraitRole("average cost trait", mCost, false);
}

// Folds the trip just finished into running means, using the trip count as the weight of the old
// mean. No history of trips is needed, but the count and the mean must stay in step: resetting one
// without the other distorts later results.
bool AverageNetHarvestPerTripRuleMF::doBehavior()
{
    Individual *individual = getIndiv();
    auto *values = dynamic_cast<TraitValueOwnerImp *>(individual);
    // Answers the role's trait if it is quantitative and belongs to the individual's own species,
    // otherwise null. The individual is tested first, so a missing one gives null instead of being
    // dereferenced.
    auto fitting = [&](Role &role) -> Trait * {
        Species *species = nullptr;
        Trait *trait = nullptr;
        readSpeciesTrait(role, species, trait);
        return individual && species && trait && individual->getSpecies() == species &&
                       trait->getTraitType() == QuantTraitType
                   ? trait
                   : nullptr;
    };
    Trait *harvest = fitting(mHarvest);
    Trait *distance = fitting(mDistance);
    Trait *trips = fitting(mTrips);
    Trait *average = fitting(mAverage);
    if (!values || !harvest || !distance || !trips || !average)
        return true;
    // The old values are all read before the first write, because the new mean needs the count and
    // mean from before this trip.
    const float t = individual->getQuantTraitValue(trips);
    const float a = individual->getQuantTraitValue(average);
    const float h = individual->getQuantTraitValue(harvest);
    const float d = individual->getQuantTraitValue(distance);
    const float hm = readFloat(mHarvestMultiplier);
    const float dm = readFloat(mDistanceMultiplier);
    const float n = t + 1.0f;
    values->setQuantTraitValue(trips, n);
    // With 3 earlier trips averaging 10, a harvest of 30, a distance of 4 and multipliers 1 and
    // 0.5, the new mean is (30 + 10 * 3 - 2) / 4 = 14.5. On a first trip the old mean has weight 0
    // and drops out.
    values->setQuantTraitValue(average, (hm * h + a * t - dm * d) / n);
    Trait *cost = fitting(mCost);
    Trait *benefit = fitting(mBenefit);
    // Cost and benefit are optional but work as a pair: if one does not fit, neither is updated.
    // Here n - 1 is the old trip count, so a cost mean of 1 over 3 trips and a new cost of 2 give
    // (1 * 3 + 2) / 4 = 1.25.
    if (cost && benefit) {
        values->setQuantTraitValue(cost, (individual->getQuantTraitValue(cost) * (n - 1.0f) + dm * d) / n);
        values->setQuantTraitValue(benefit, (individual->getQuantTraitValue(benefit) * (n - 1.0f) + hm * h) / n);
    }
    // Clearing lets the next trip add up from zero. With the option off the amounts stay in the
    // traits and enter the next mean again unless something else resets them.
    if (readBool(mClear)) {
        values->setQuantTraitValue(harvest, 0.0f);
        values->setQuantTraitValue(distance, 0.0f);
    }
    return true;
}

// ---- average distance ----

AverageDistancePerTripRuleMF::AverageDistancePerTripRuleMF(VisibleModel *model)
    : BehaviorRuleMF("Average Distance Per Trip", model)
{
    defineSpeciesTraitRole("average distance trait", mAverage, false);
    defineSpeciesTraitRole("standard deviation of distance trait", mDeviation, false);
    defineSpeciesTraitRole("trips trait", mTrips, false);
    defineSpeciesTraitRole("recently visited objects trait", mVisited, false);
    defineFloatRole("home base x", mHomeX, false, false, 0.0f, 0.0f, 1.0f);
    defineFloatRole("home base y", mHomeY, false, false, 0.0f, 0.0f, 1.0f);
    defineEnvironmentRole("object environment", mEnvironment, false);
}

// Recomputes the mean and spread from the whole visited list each time, so unlike the net harvest
// rule it does not build on the previous average.
bool AverageDistancePerTripRuleMF::doBehavior()
{
    Individual *individual = getIndiv();
    auto *values = dynamic_cast<TraitValueOwnerImp *>(individual);
    // Same test as in the net harvest rule, with the wanted trait type as a parameter because the
    // visited trait is a list of numbers.
    auto fitting = [&](Role &role, int type) -> Trait * {
        Species *species = nullptr;
        Trait *trait = nullptr;
        readSpeciesTrait(role, species, trait);
        return individual && species && trait && individual->getSpecies() == species && trait->getTraitType() == type
                   ? trait
                   : nullptr;
    };
    Trait *average = fitting(mAverage, QuantTraitType);
    Trait *deviation = fitting(mDeviation, QuantTraitType);
    Trait *visited = fitting(mVisited, QuantListTraitType);
    Trait *trips = fitting(mTrips, QuantTraitType);
    if (!values || !average || !deviation || !visited || !trips)
        return true;
    Environment *environment = readEnvironment(mEnvironment);
    if (!environment || environment->getLayerType() != ObjectLayer)
        return true;
    const jovPosition home(readFloat(mHomeX), readFloat(mHomeY));
    const std::list<float> ids = individual->getQuantListTraitValue(visited);
    if (ids.empty()) {
        values->setQuantTraitValue(average, 0.0f);
        return true;
    }
    SimulationSiteImp *site = getSite();
    double sum = 0.0;
    // Sum, sum of squares and count are enough for both results in one pass. Distances 3 and 5
    // give sum 8, squares 34 and k = 2, so the mean is 4 and the radicand (34 * 2 - 64) / 4 = 1, a
    // deviation of 1. It divides by k squared, which makes this the deviation of the whole set,
    // not a sample estimate.
    double squares = 0.0;
    long k = 0;
    // The trait holds ids as floats, so each is turned back into text for the lookup. An id listed
    // twice counts twice.
    for (float id : ids) {
        SpatialObject *object =
            site ? site->getEnvSpatialObject(environment, jovString::stringFromFloat(id)) : nullptr;
        // An id without an object on the site is left out of the count too, so the mean covers the
        // objects found, not the length of the list.
        if (!object)
            continue;
        jovPosition centre(-1.0f, -1.0f);
        objectCentre(object, centre);
        const float d = home.getDistanceTo(centre);
        sum += d;
        // Converting before multiplying keeps the square in double precision, which matters
        // because the radicand is a difference of two large, close numbers.
        squares += double(d) * double(d);
        ++k;
    }
    if (k > 0) {
        const double kk = double(k * k);
        // Rounding can leave the radicand just below 0: never a NaN.
        const double radicand = std::max(0.0, (squares * double(k) - sum * sum) / kk);
        values->setQuantTraitValue(average, float(sum / double(k)));
        values->setQuantTraitValue(deviation, float(std::sqrt(radicand)));
    } else {
        // Reached when none of the listed ids was found; zeros are stored instead of dividing by k
        // = 0.
        values->setQuantTraitValue(average, 0.0f);
        values->setQuantTraitValue(deviation, 0.0f);
    }
    return true;
}

// ---- choose an object by its distance ----

ChooseObjectByDistanceRuleMF::ChooseObjectByDistanceRuleMF(VisibleModel *model)
    : BehaviorRuleMF("Choose Object By Distance", model)
{
    defineFloatRole("optimal object distance", mOptimal, false, false, 0.0f, 0.0f, 10.0f);
    defineFloatRole("100% buffer distance", mSureBuffer, false, false, 0.0f, 0.0f, 1.0f);
    defineFloatRole("zone 2 buffer distance", mZone2Buffer, false, false, 0.0f, 0.0f, 2.0f);
    defineFloatRole("zone 2 probability", mZone2Probability, false, true, 0.0f, 1.0f, 0.5f);
    defineEnvironmentRole("object environment", mEnvironment, false);
    defineStringRole("object value", mObjectValue, false, false, nullptr, jovString());
    defineStringRole("object x value name", mXName, false, false, nullptr, jovString());
    defineStringRole("object y value name", mYName, false, false, nullptr, jovString());
    defineBoolRole("can choose an object multiple times?", mMultiple, false, true);
    defineSpeciesTraitRole("chosen objects trait", mChosenTrait, false);
    defineSpeciesTraitRole("choice indicated trait", mIndicatedTrait, false);
    defineStringRole("choice indicated value", mIndicatedValue, false, false, nullptr, jovString());
}

// Draws candidates at random without putting them back and takes the first that passes the
// distance test. The result is therefore not the object closest to the optimal distance, but a
// random one among those that are acceptable.
bool ChooseObjectByDistanceRuleMF::doBehavior()
{
    Individual *individual = getIndiv();
    SimulationSiteImp *site = getSite();
    Environment *environment = readEnvironment(mEnvironment);
    ObjectEnvLayer *layer = objectLayerOf(site, environment);
    if (!individual || !layer)
        return true;
    // A local copy of the list, so erasing candidates leaves the layer as it is. The pointers
    // still refer to the layer's own objects, and the chosen one is changed through them.
    std::vector<SpatialObject *> candidates = layer->getSpatialObjects();
    const float optimal = readFloat(mOptimal);
    const float sure = readFloat(mSureBuffer);
    const float zone2 = readFloat(mZone2Buffer);
    const float probability = readFloat(mZone2Probability);
    const bool multiple = readBool(mMultiple);
    Species *species = nullptr;
    Trait *chosenTrait = nullptr;
    readSpeciesTrait(mChosenTrait, species, chosenTrait);
    // A trait of another species or type counts as no trait. Earlier choices are then neither
    // excluded nor recorded, even when repeated choices are turned off.
    if (!(species == individual->getSpecies() && chosenTrait && chosenTrait->getTraitType() == QuantListTraitType))
        chosenTrait = nullptr;
    // Serves both as the exclusion list during the search and as the base the new id is appended
    // to afterwards.
    const std::list<float> chosenBefore =
        chosenTrait ? individual->getQuantListTraitValue(chosenTrait) : std::list<float>();
    const jovPosition pos = individual->getPosition();
    jovPosition centre(-1.0f, -1.0f);
    SpatialObject *chosen = nullptr;
    while (!chosen && !candidates.empty()) {
        const size_t index = Draws::randomInt(unsigned(candidates.size()));
        SpatialObject *object = candidates[index];
        // Removed before it is tested, so every turn shortens the list and the loop ends even when
        // no object is acceptable.
        candidates.erase(candidates.begin() + std::ptrdiff_t(index));
        if (!object)
            continue;
        if (!multiple && chosenTrait) {
            // The stored choices are floats, so the id takes the same path through float and
            // rounding before the two are compared. An id "12" thus matches a stored 12.0.
            const double id = jovRound(float(object->getId().ToDouble()));
            bool seen = false;
            for (float value : chosenBefore)
                seen = seen || double(jovRound(value)) == id;
            if (seen)
                continue;
        }
        objectCentre(object, centre);
        const float d = pos.getDistanceTo(centre);
        // Both bands are measured from the optimal distance. With optimal 10, buffers 1 and 3 and
        // probability 0.5, a distance of 10.5 is taken at once, 12 is taken about half the time
        // and 14 is refused. The random number is drawn just for objects in the outer band, so
        // reordering these tests would change the sequence of draws.
        if (optimal - sure <= d && d <= optimal + sure)
            chosen = object;
        else if (optimal - zone2 <= d && d <= optimal + zone2 && probability > Draws::random01())
            chosen = object;
    }
    // With no object accepted, the model values, the traits and the objects all stay as they were.
    if (!chosen)
        return true;
    // One text serves both kinds of object: it is parsed as a number for a quantitative object and
    // passed on as text for a discrete one.
    const jovString value = readString(mObjectValue);
    if (auto *quant = dynamic_cast<QuantSpatialObject *>(chosen))
        quant->setValue(float(value.ToDouble()));
    else if (auto *discrete = dynamic_cast<DiscreteSpatialObject *>(chosen))
        discrete->setValue(value);
    const jovString xName = readString(mXName);
    const jovString yName = readString(mYName);
    // Both names must be given before either coordinate is written. After that each name is looked
    // up by itself, so an unknown x name does not stop y from being set.
    if (!xName.IsEmpty() && !yName.IsEmpty() && getModel()) {
        float x = centre.x;
        float y = centre.y;
        if (jovTools::jovValue *xValue = getModel()->getValueForId(xName))
            xValue->setValue(&x, "float");
        if (jovTools::jovValue *yValue = getModel()->getValueForId(yName))
            yValue->setValue(&y, "float");
    }
    auto *values = dynamic_cast<TraitValueOwnerImp *>(individual);
    // The id is recorded just when repeated choices are off. With them on, the list is neither
    // consulted nor extended.
    if (!multiple && chosenTrait && values) {
        std::list<float> list = chosenBefore;
        list.push_back(float(chosen->getId().ToDouble()));
        values->setQuantListTraitValue(chosenTrait, list);
    }
    // This reuses the species variable of the chosen trait, so the species has to be compared with
    // the individual's again before the write.
    Trait *indicated = nullptr;
    readSpeciesTrait(mIndicatedTrait, species, indicated);
    if (values && indicated && species == individual->getSpecies() && indicated->getTraitType() == DiscreteTraitType)
        values->setDiscreteTraitValue(indicated, readString(mIndicatedValue));
    return true;
}

// ---- choose a hiding place ----

ChooseHidingPlaceRuleMF::ChooseHidingPlaceRuleMF(VisibleModel *model) : BehaviorRuleMF("Choose Hiding Place", model)
{
    defineSpeciesTraitRole("hiding position trait", mPositionTrait, false);
    defineSpeciesTraitRole("status trait", mStatusTrait, false);
    defineStringRole("home status", mHomeStatus, false, false, nullptr, jovString());
    defineStringRole("other status", mOtherStatus, false, false, nullptr, jovString());
    defineSpeciesRole("predator species", mPredator, false);
    defineEnvironmentRole("object environment", mEnvironment, false);
    defineFloatRole("home base x", mHomeX, false, false, 0.0f, 0.0f, 1.0f);
    defineFloatRole("home base y", mHomeY, false, false, 0.0f, 0.0f, 1.0f);
    defineBoolRole("use edge?", mUseEdge, false, false);
}

// Stores the centre of the nearest circular object as the hiding position and, if a status trait
// is given, whether that object covers the home base.
bool ChooseHidingPlaceRuleMF::doBehavior()
{
    Individual *individual = getIndiv();
    auto *values = dynamic_cast<TraitValueOwnerImp *>(individual);
    Species *species = nullptr;
    Trait *position = nullptr;
    readSpeciesTrait(mPositionTrait, species, position);
    // Testing the trait owner first also covers a missing individual, since casting null gives
    // null; getSpecies is then not reached.
    if (!values || !position || species != individual->getSpecies() || position->getTraitType() != PositionTraitType)
        return true;
    Trait *status = nullptr;
    readSpeciesTrait(mStatusTrait, species, status);
    // The status trait is optional, but one that is present and not discrete stops the whole rule
    // before the position is written.
    if (status && status->getTraitType() != DiscreteTraitType)
        return true;
    readSpecies(mPredator);
    ObjectEnvLayer *layer = objectLayerOf(getSite(), readEnvironment(mEnvironment));
    if (!layer)
        return true;
    const std::vector<SpatialObject *> objects = layer->getSpatialObjects();
    if (objects.empty())
        return true;
    const jovPosition pos = individual->getPosition();
    SpatialObject *chosen = nullptr;
    // A lone object is taken whatever its shape or distance. With two or more, only circles
    // compete.
    if (objects.size() == 1) {
        chosen = objects.front();
    } else {
        const bool useEdge = readBool(mUseEdge);
        // Larger than any distance expected in a model, so the first circle wins its comparison.
        // The strict test below keeps the earlier object on a tie.
        float best = 1e37f;
        for (SpatialObject *object : objects) {
            auto *circle = object ? dynamic_cast<jovTools::jovMovingCircle *>(object->getShape()) : nullptr;
            if (!circle)
                continue;
            float d = pos.getDistanceTo(circle->center);
            // Measures to the rim instead of the centre, which favours large circles: a centre 10
            // away with radius 4 gives 6 and beats one 8 away with radius 1, which gives 7. From
            // inside a circle the value is negative.
            if (useEdge)
                d -= circle->radius;
            if (d < best) {
                best = d;
                chosen = object;
            }
        }
    }
    // Happens when several objects exist but none of them is a circle.
    if (!chosen)
        return true;
    jovPosition centre(1e37f, 1e37f);
    objectCentre(chosen, centre);
    // The centre is stored even when the choice was made by distance to the edge.
    values->setPositionTraitValue(position, centre);
    if (status) {
        const jovPosition home(readFloat(mHomeX), readFloat(mHomeY));
        // The home status needs a circle that contains the home base; an object of another shape
        // gets the other status.
        auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(chosen->getShape());
        const bool atHome = circle && circle->contains(home);
        values->setDiscreteTraitValue(status, readString(atHome ? mHomeStatus : mOtherStatus));
    }
    return true;
}

} // namespace ZylModel
