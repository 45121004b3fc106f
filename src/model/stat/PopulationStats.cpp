/*
 * Counts or locates the individuals a statistic covers and puts the result in the caller's packet
 * under the statistic's key. A computation refills a member list through
 * getIndividualsForCalculation, then reduces it to a count, an area-based estimate or a mean. The
 * two spatial variants reuse PopSizeStat's counting and only override filterIndividuals, which
 * runs the ModelStat filter into a scratch list before testing positions. The lists are members
 * but hold nothing of use between computations.
 */
#include "model/stat/PopulationStats.h"

#include "model/core/Individual.h"
#include "model/core/SimulationSite.h"
#include "model/param/ObjectParameters.h"
#include "model/param/StringParameters.h"
#include "model/stat/ObjectShapes.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovProjectile.h"
#include "jovTools/spatial/jovRect.h"

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovPosition;
using jovTools::jovString;

// ---- population size ----

PopSizeStat::PopSizeStat(VisibleModel *model) : ModelStat("POP_SIZE", model)
{
    addValueType(JOV_TYPE_WORD("int"));
}

// With two filters whose postfixes are "a" and "b" the label is "Pop_Size_a_b"; without filters it
// stays "Pop_Size".
void PopSizeStat::getSuggestedDataLabels(jovDataPacket &out)
{
    jovString label("Pop_Size");
    for (ParameterOwnerImp *filter : getTraitFilters())
        label += "_" + traitFilterLabelPostfix(filter);
    out.addData(label, key());
}

void PopSizeStat::calculateValue(jovDataPacket &packet)
{
    // The list is a member reused by each computation, so leftovers from the last one would be
    // counted again.
    mIndividuals.clear();
    getIndividualsForCalculation(mIndividuals);
    packet.addData(int(mIndividuals.size()), key());
}

// ---- on one side of an object ----

PopSizeSpatialStat::PopSizeSpatialStat(VisibleModel *model) : PopSizeStat(model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    mObjectId = addStringParameter("Object id", jovString());
    // filterIndividuals compares against these same four words in lower case. A word added here
    // needs a branch there, because an unmatched word lets nobody through.
    const std::vector<jovString> sides{"right", "left", "up", "down"};
    mRelativePosition = addStringParameter("Relative position", true, &sides, "right");
}

// Appends to out and does not clear it. A missing site, environment, object or shape, or an
// unknown side, returns early and adds no individual.
void PopSizeSpatialStat::filterIndividuals(const IndividualVector &in, IndividualVector &out)
{
    mFiltered.clear();
    ModelStat::filterIndividuals(in, mFiltered);
    SimulationSite *site = getSimulationSite();
    Environment *environment = mEnvironment->getEnvironment();
    SpatialObject *object = site && environment ? site->getEnvSpatialObject(environment, mObjectId->getString())
                                                : nullptr;
    if (!object || !object->getShape())
        return;
    const jovPosition location = object->getShape()->getLocation();
    const jovString side = mRelativePosition->getString().ToLower();
    // The side is settled once before the loop, so the text comparisons are not repeated for every
    // individual.
    enum { Right, Left, Up, Down } which;
    if (side == "right")
        which = Right;
    else if (side == "left")
        which = Left;
    else if (side == "up")
        which = Up;
    else if (side == "down")
        which = Down;
    else
        return;
    // The comparisons are strict and look at one axis only. With the object at (10, 5), an
    // individual at (12, 5) passes "right" but neither "up" nor "down".
    for (Individual *individual : mFiltered) {
        const jovPosition p = individual->getPosition();
        const bool keep = which == Right ? p.x > location.x
                          : which == Left ? p.x < location.x
                          : which == Up   ? p.y > location.y
                                          : p.y < location.y;
        if (keep)
            out.push_back(individual);
    }
}

// PopSizeStat::calculateValue adds a number even for an empty list, so this test is what separates
// "no site, no value" from a count of 0.
void PopSizeSpatialStat::calculateValue(jovDataPacket &packet)
{
    if (getSimulationSite())
        PopSizeStat::calculateValue(packet);
}

// ---- inside objects ----

PopSizeInObjectsStat::PopSizeInObjectsStat(VisibleModel *model) : PopSizeStat(model)
{
    mEnvironment = addEnvironmentParameter("Environment");
}

void PopSizeInObjectsStat::filterIndividuals(const IndividualVector &in, IndividualVector &out)
{
    // Holds the result of the ordinary filters, so that the object test sees only individuals that
    // passed them.
    mFiltered.clear();
    ModelStat::filterIndividuals(in, mFiltered);
    statsupport::keepIndividualsInObjects(mFiltered, getSimulationSite(), mEnvironment->getEnvironment(), out);
}

void PopSizeInObjectsStat::calculateValue(jovDataPacket &packet)
{
    if (getSimulationSite())
        PopSizeStat::calculateValue(packet);
}

// ---- estimate from sampling objects ----

EstPopSizeFromObjectsStat::EstPopSizeFromObjectsStat(VisibleModel *model) : ModelStat("EST_POP_SIZE", model)
{
    mEnvironment = addEnvironmentParameter("Environment");
}

void EstPopSizeFromObjectsStat::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
}

void EstPopSizeFromObjectsStat::calculateValue(jovDataPacket &packet)
{
    mIndividuals.clear();
    getIndividualsForCalculation(mIndividuals);
    Environment *environment = mEnvironment->getEnvironment();
    // No environment still yields a value, 0, whereas a failed gather below adds nothing at all.
    if (!environment) {
        packet.addData(0.0f * getScalingFactor(), key());
        return;
    }
    SimulationSite *site = getSimulationSite();
    statsupport::ObjectShapes shapes;
    if (!shapes.gather(site, environment))
        return;
    int count = 0;
    // Containment is a yes or no per individual, so one lying inside two objects raises the count
    // once.
    for (Individual *individual : mIndividuals)
        if (shapes.contains(individual->getPosition()))
            ++count;
    const float area = shapes.area();
    const float landscape = site->getLandscapeBounds().getArea();
    // Scales the sampled density up to the whole landscape: 6 individuals in 20 units of sampled
    // area on a landscape of 100 give 6 * 100 / 20 = 30.
    const float estimate = float(count) * landscape / area;
    packet.addData(estimate * getScalingFactor(), key());
}

// ---- mean position ----

AveragePositionStat::AveragePositionStat(VisibleModel *model) : ModelStat("AVG_POSITION", model) {}

void AveragePositionStat::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
}

void AveragePositionStat::calculateValue(jovDataPacket &packet)
{
    mIndividuals.clear();
    getIndividualsForCalculation(mIndividuals);
    // Leaving here keeps n below from being zero in the divisions.
    if (mIndividuals.empty())
        return;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (Individual *individual : mIndividuals) {
        const jovPosition p = individual->getPosition();
        sumX += p.x;
        sumY += p.y;
    }
    const float n = float(mIndividuals.size());
    // Positions (2, 4) and (6, 8) give (4, 6). The object is a local, so its address must not be
    // used after this method returns.
    jovPosition mean(sumX / n, sumY / n);
    packet.addData(std::vector<jovTools::jovCloneableObject *>{&mean}, key());
}

} // namespace ZylModel
