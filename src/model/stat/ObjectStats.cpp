/*
 * Reduces the objects that an environment has at a running site to single results: areas, a
 * coordinate, counts and a mean of their values, and also works out a species' biomass per unit
 * area. Each statistic declares its parameters in its constructor and reads them again in
 * calculateValue, so changed settings take effect at the next calculation. Results go under the
 * one key shared by all statistics. When something needed is missing, the outcome differs by
 * statistic: some leave the packet empty, others add zero or a fallback text, and readers have to
 * tell these cases apart.
 */
#include "model/stat/ObjectStats.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/stat/ObjectShapes.h"

#include "jovTools/spatial/jovProjectile.h"
#include "jovTools/spatial/jovRect.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovString;

namespace {

// The quantitative values of the site's objects of the environment; false
// when the environment is unset or not quantitative.
bool quantObjectValues(SimulationSite *site, Environment *environment, std::vector<float> &values)
{
    // On false, values is left untouched. True does not promise any values, because the
    // environment may have no objects at the site, so callers also test for an empty vector before
    // dividing by its size.
    if (!site || !environment || environment->getEnvVariableType() != QuantitativeVariable)
        return false;
    // The cast drops null entries and objects of another class, so values can be shorter than the
    // site's object list.
    for (SpatialObject *object : site->getEnvSpatialObjects(environment))
        if (auto *quant = dynamic_cast<QuantSpatialObject *>(object))
            values.push_back(quant->getValue());
    return true;
}

} // namespace

ObjectStatBase::ObjectStatBase(const jovString &id, VisibleModel *model) : ModelStat(id, model) {}

// Announces the same key that the calculations store under, so that a label picked before the
// first calculation matches the later data.
void ObjectStatBase::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
}

// ---- biomass ----

BiomassDensityStat::BiomassDensityStat(VisibleModel *model) : ObjectStatBase("BIOMASS_DENSITY", model)
{
    // The base destructor deletes the parameters declared on this owner, so the pointers kept here
    // must not be deleted by this class.
    mScalingTrait = addSpeciesTraitParameter("Scaling trait");
    mEnvironment = addEnvironmentParameter("Environment");
    mStates = addStringVectorParameter("Environment states");
    addValueType(JOV_TYPE_WORD("float"));
}

void BiomassDensityStat::calculateValue(jovDataPacket &packet)
{
    Species *species = getSpecies();
    SimulationSite *site = getSimulationSite();
    if (!species || !site)
        return;
    const float s = getScalingFactor();
    // The trait counts only if it belongs to the species being measured and is quantitative.
    // Otherwise trait is null and each individual adds the plain scaling factor, which turns the
    // biomass into a scaled head count.
    const SpeciesTrait weight = mScalingTrait->getPair();
    Trait *trait = weight.species == species && weight.trait && weight.trait->getTraitType() == QuantTraitType
                       ? weight.trait
                       : nullptr;
    // With no usable discrete environment the pointer is null, which switches off both the state
    // test in the loop and the area by states further down.
    auto *environment = dynamic_cast<DiscreteEnvironment *>(mEnvironment->getEnvironment());
    if (environment && environment->getEnvVariableType() != DiscreteVariable)
        environment = nullptr;
    const std::vector<jovString> &states = mStates->getStrings();

    // The vector is a member that keeps its contents between calculations, so without this clear
    // the individuals of the previous one would be counted again.
    mIndividuals.clear();
    getIndividualsForCalculation(mIndividuals);
    float biomass = 0.0f;
    for (Individual *individual : mIndividuals) {
        if (environment) {
            const jovTools::jovPosition p = individual->getPosition();
            // An individual is kept only if the state at its own position is among the chosen
            // ones. The area below is summed over those same states, so both halves of the density
            // describe the same ground.
            if (!ZylModelGlobals::stringInVector(site->getDiscreteEnvironmentValueAtPoint(environment, p.x, p.y),
                                                 states))
                continue;
        }
        biomass += trait ? individual->getQuantTraitValue(trait) * s : s;
    }
    float area = 0.0f;
    if (environment) {
        for (const jovString &state : states)
            area += site->getDiscreteEnvironmentArea(environment, state);
    } else {
        area = site->getLandscapeBounds().getArea();
    }
    // An empty state list, or states that cover nothing, gives area 0, and the guard then yields 0
    // instead of dividing. With a scaling factor of 1, trait values 2, 4 and 6 on an area of 24
    // give 12 / 24 = 0.5.
    const float density = area == 0.0f ? 0.0f : biomass / area;
    packet.addData(density * s, key());
}

// ---- one side of an object ----

ObjectBoundedAreaStat::ObjectBoundedAreaStat(VisibleModel *model) : ObjectStatBase("OBJECT_BOUNDED_AREA", model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    mObjectId = addStringParameter("Object id", jovString());
    // These words must match the lower-case ones compared in calculateValue; a word without a
    // branch there yields an area of 0.
    const std::vector<jovString> sides{"right", "left", "up", "down"};
    mRelativePosition = addStringParameter("Relative position", true, &sides, "right");
    addValueType(JOV_TYPE_WORD("float"));
}

void ObjectBoundedAreaStat::calculateValue(jovDataPacket &packet)
{
    SimulationSite *site = getSimulationSite();
    Environment *environment = mEnvironment->getEnvironment();
    SpatialObject *object =
        site && environment ? site->getEnvSpatialObject(environment, mObjectId->getString()) : nullptr;
    if (!object || !object->getShape())
        return;
    const jovTools::jovPosition at = object->getShape()->getLocation();
    // A non-null object implies that getSimulationSite() found a running site, so getSite() can be
    // dereferenced here.
    const jovTools::jovRect r = getSite()->getLandscapeBounds();
    const jovString side = mRelativePosition->getString().ToLower();
    float area = 0.0f;
    // Only the object's location matters, not its extent: a line through that point splits the
    // landscape in two. With bounds 0 to 100 in x and 0 to 50 in y and an object at (30, 20),
    // right gives 70 * 50 = 3500, left 30 * 50 = 1500, up 100 * 30 = 3000 and down 100 * 20 =
    // 2000.
    if (side == "right")
        area = (r.maxPoint.x - at.x) * (r.maxPoint.y - r.minPoint.y);
    else if (side == "left")
        area = (at.x - r.minPoint.x) * (r.maxPoint.y - r.minPoint.y);
    else if (side == "up")
        area = (r.maxPoint.x - r.minPoint.x) * (r.maxPoint.y - at.y);
    else if (side == "down")
        area = (r.maxPoint.x - r.minPoint.x) * (at.y - r.minPoint.y);
    packet.addData(area * getScalingFactor(), key());
}

// ---- total area ----

ObjectAreaStat::ObjectAreaStat(VisibleModel *model) : ObjectStatBase("OBJECT_AREA", model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    addValueType(JOV_TYPE_WORD("float"));
}

void ObjectAreaStat::calculateValue(jovDataPacket &packet)
{
    statsupport::ObjectShapes shapes;
    // gather() answers whether there are objects, not whether any has an area. An environment
    // holding only lines therefore reports 0, while one without objects adds nothing. Areas are
    // summed shape by shape, so overlapping ground counts once for each shape covering it.
    if (shapes.gather(getSimulationSite(), mEnvironment->getEnvironment()))
        packet.addData(shapes.area() * getScalingFactor(), key());
}

// ---- an object's coordinate ----

ObjectPositionStat::ObjectPositionStat(VisibleModel *model) : ObjectStatBase("OBJECT_POSITION", model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    mObjectId = addStringParameter("Object id", jovString());
    const std::vector<jovString> axes{"x", "X", "y", "Y"};
    mPosition = addStringParameter("Position", true, &axes, "x");
    mValueIfNull = addStringParameter("Value if null", "N/A");
    addValueType(JOV_TYPE_WORD("float"));
}

void ObjectPositionStat::calculateValue(jovDataPacket &packet)
{
    SimulationSite *site = getSimulationSite();
    if (!site)
        return;
    Environment *environment = mEnvironment->getEnvironment();
    SpatialObject *object = environment ? site->getEnvSpatialObject(environment, mObjectId->getString()) : nullptr;
    if (!object || !object->getShape()) {
        // The fallback is stored as text under the key that otherwise holds a number, so a reader
        // of the packet must be ready for either.
        packet.addData(mValueIfNull->getString(), key());
        return;
    }
    const jovTools::jovPosition at = object->getShape()->getLocation();
    const jovString axis = mPosition->getString().ToLower();
    // Lower-casing makes "x" and "X" equivalent. The coordinate is reported as it is, without the
    // scaling factor.
    packet.addData(axis == "x" ? at.x : axis == "y" ? at.y : 0.0f, key());
}

// ---- counts and values ----

NumObjectsStat::NumObjectsStat(VisibleModel *model) : ObjectStatBase("NUM_OBJECTS", model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    addValueType(JOV_TYPE_WORD("float"));
}

void NumObjectsStat::calculateValue(jovDataPacket &packet)
{
    SimulationSite *site = getSimulationSite();
    if (!site)
        return;
    Environment *environment = mEnvironment->getEnvironment();
    // Counts the entries of the site's list whatever their shape or value type; an unset
    // environment counts as 0.
    const size_t n = environment ? site->getEnvSpatialObjects(environment).size() : 0;
    packet.addData(float(n), key());
}

NonzeroObjectStat::NonzeroObjectStat(VisibleModel *model) : ObjectStatBase("NONZERO_OBJECTS", model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    mUseProportions = addBoolParameter("Use Proportions", false);
    addValueType(JOV_TYPE_WORD("float"));
}

void NonzeroObjectStat::calculateValue(jovDataPacket &packet)
{
    SimulationSite *site = getSimulationSite();
    if (!site)
        return;
    std::vector<float> values;
    float result = 0.0f;
    // An unset or non-quantitative environment and one without quantitative objects all end as 0,
    // which also keeps the proportion from dividing by zero.
    if (quantObjectValues(site, mEnvironment->getEnvironment(), values) && !values.empty()) {
        int nonzero = 0;
        // The absolute value makes negative values count as nonzero, and the tolerance treats tiny
        // remainders as zero. For 0, 0.5, -2 and 0.00000001 the count is 2, and the proportion is
        // 2 / 4 = 0.5, taken over the quantitative objects only.
        for (float v : values)
            if (std::fabs(double(v)) > 1e-7)
                ++nonzero;
        result = mUseProportions->getBool() ? float(nonzero) / float(values.size()) : float(nonzero);
    }
    packet.addData(result, key());
}

AverageObjectValueStat::AverageObjectValueStat(VisibleModel *model) : ObjectStatBase("AVG_OBJECT_VALUE", model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    addValueType(JOV_TYPE_WORD("float"));
}

void AverageObjectValueStat::calculateValue(jovDataPacket &packet)
{
    SimulationSite *site = getSimulationSite();
    if (!site)
        return;
    std::vector<float> values;
    float mean = 0.0f;
    // The mean stays 0 when there is nothing to average, so a reader cannot tell that case from
    // values that really average 0, such as -3 and 3.
    if (quantObjectValues(site, mEnvironment->getEnvironment(), values) && !values.empty()) {
        float sum = 0.0f;
        for (float v : values)
            sum += v;
        mean = sum / float(values.size());
    }
    packet.addData(mean, key());
}

} // namespace ZylModel
