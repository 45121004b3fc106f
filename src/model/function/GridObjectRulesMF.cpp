/*
 * Environment rules that change a site's layers in place when doRule() runs. A rule that takes
 * input ties role names to its Role members in the constructor and reads them anew on each run,
 * next to the environment and site that the base class supplies. The tests come before the writes:
 * false reports a missing or unsuitable input, while true can also mean that there was nothing to
 * change. Grid values are written through the site, object values through the objects of the
 * site's ObjectEnvLayer.
 */
#include "model/function/GridObjectRulesMF.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <list>
#include <vector>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Casting a null pointer gives null, so a missing object, a missing shape and a shape that is
// neither circle nor rectangle end alike at (-1, -1).
jovPosition centreOrDefault(SpatialObject *object)
{
    jovTools::jovProjectile *shape = object ? object->getShape() : nullptr;
    if (auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(shape))
        return circle->center;
    if (auto *rect = dynamic_cast<jovTools::jovMovingRect *>(shape))
        return rect->centerF();
    return jovPosition(-1.0f, -1.0f);
}

} // namespace

ResetToDiscreteDefaultEnvRuleMF::ResetToDiscreteDefaultEnvRuleMF(VisibleModel *model)
    : EnvironmentRuleMF("Reset to Discrete Default Value", model)
{
}

bool ResetToDiscreteDefaultEnvRuleMF::doRule()
{
    auto *environment = dynamic_cast<DiscreteEnvironmentImp *>(getEnvironment());
    SimulationSiteImp *site = getSite();
    if (!environment || !site)
        return false;
    // The grid takes the number of a state, so the default state is converted first. With a layer
    // that is not a grid nothing is written and the rule still succeeds.
    if (environment->getLayerType() == GridLayer)
        site->populateEnvGrid(environment, environment->getReverseState(environment->getDefaultState()), false);
    return true;
}

ClearObjectsEnvRuleMF::ClearObjectsEnvRuleMF(VisibleModel *model) : EnvironmentRuleMF("Clear Objects", model) {}

bool ClearObjectsEnvRuleMF::doRule()
{
    Environment *environment = getEnvironment();
    SimulationSiteImp *site = getSite();
    // A missing site, environment or layer means that there are no objects to remove; here that
    // counts as success, unlike in the other rules, which fail without a site.
    ObjectEnvLayer *layer = site && environment ? site->getObjEnvLayer(environment) : nullptr;
    if (!layer)
        return true;
    for (SpatialObject *object : layer->getSpatialObjects())
        layer->removeSpatialObject(object, true, nullptr);
    return true;
}

SetInitialFromCurrentEnvRuleMF::SetInitialFromCurrentEnvRuleMF(VisibleModel *model)
    : EnvironmentRuleMF("Set Initial from Current", model)
{
}

bool SetInitialFromCurrentEnvRuleMF::doRule()
{
    Environment *environment = getEnvironment();
    if (!environment)
        return false;
    // Other variable types fail before the site is asked for; a fitting type on a layer that is
    // not a grid succeeds without a copy.
    const VariableType type = environment->getEnvVariableType();
    if (type != DiscreteVariable && type != QuantitativeVariable)
        return false;
    SimulationSiteImp *site = getSite();
    if (!site)
        return false;
    if (environment->getLayerType() != GridLayer)
        return true;
    if (auto *discrete = dynamic_cast<DiscreteEnvironment *>(environment))
        site->setInitialFromCurrentEnv(discrete);
    else if (auto *quant = dynamic_cast<QuantEnvironment *>(environment))
        site->setInitialFromCurrentEnv(quant);
    return true;
}

TidesEnvRuleMF::TidesEnvRuleMF(VisibleModel *model) : EnvironmentRuleMF("Tides", model)
{
    defineStringRole("discrete tidal value", mState, false, false, nullptr, jovString());
    defineFloatRole("midline y value", mMidline, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("tidal displacement", mDisplacement, false, false, 0.0f, 0.0f, 0.0f);
    defineSiteTraitRole("tide site trait", mTideTrait, false);
    defineSiteTraitRole("tide height trait", mHeightTrait, false);
}

bool TidesEnvRuleMF::doRule()
{
    auto *environment = dynamic_cast<DiscreteEnvironmentImp *>(getEnvironment());
    if (!environment || environment->getEnvVariableType() != DiscreteVariable)
        return false;
    SimulationSiteImp *site = getSite();
    if (!site)
        return false;
    // A negative number is taken as an unknown state, and the rule stops before it touches a trait
    // or the grid.
    const short state = environment->getReverseState(readString(mState));
    if (state < 0)
        return false;
    const float midline = readFloat(mMidline);
    const float displacement = readFloat(mDisplacement);
    const unsigned int t = site->getTimestep();
    const jovTools::jovRect bounds = site->getLandscapeBounds();
    // The cycle spans four timesteps. With midline 10 and displacement 3, timesteps 0, 1, 2 and 3
    // give the levels 13, 7, 13 and 7 and the trait states "High1", "Low1", "High2" and "Low2".
    const bool high = t % 2 == 0;
    const float level = high ? midline + displacement : midline - displacement;
    ModelSite *traitSite = nullptr;
    Trait *trait = nullptr;
    // The trait is written only when it belongs to the site being run and is discrete; otherwise
    // the tide goes on without it.
    if (readSiteTrait(mTideTrait, traitSite, trait) && traitSite == site->getModelSite() &&
        trait->getTraitType() == DiscreteTraitType)
        site->setDiscreteTraitValue(trait, jovString(high ? "High" : "Low") + (t % 4 >= 2 ? "2" : "1"));
    // Covers the full width from the lower bound up to the level. The rule writes no state above
    // it, so cells set by an earlier, higher tide are not put back here.
    jovTools::jovRect rect(bounds.minPoint.x, bounds.maxPoint.x, bounds.minPoint.y, level, true);
    if (environment->getLayerType() == GridLayer)
        site->setEnvValueForRect(environment, rect, state, false);
    // Reuses traitSite and trait, so the result of the call has to be tested first; otherwise
    // values left from the tide trait could be taken for the height trait.
    if (readSiteTrait(mHeightTrait, traitSite, trait) && traitSite == site->getModelSite() &&
        trait->getTraitType() == QuantTraitType)
        site->setQuantTraitValue(trait, level);
    return true;
}

SetObjValPopSizeEnvRuleMF::SetObjValPopSizeEnvRuleMF(VisibleModel *model)
    : EnvironmentRuleMF("Set Object Value to Population Size", model)
{
    defineSpeciesVectorRole("species", mSpecies, false);
}

bool SetObjValPopSizeEnvRuleMF::doRule()
{
    Environment *environment = getEnvironment();
    if (!environment || environment->getEnvVariableType() != QuantitativeVariable)
        return false;
    SimulationSiteImp *site = getSite();
    if (!site)
        return false;
    const std::vector<Species *> species = readSpeciesList(mSpecies);
    if (species.empty())
        return false;
    // A missing layer leaves no object to write to and succeeds, whereas the empty species list
    // above fails.
    ObjectEnvLayer *layer = site->getObjEnvLayer(environment);
    if (!layer)
        return true;
    std::vector<Individual *> found;
    for (SpatialObject *object : layer->getSpatialObjects()) {
        auto *quant = dynamic_cast<QuantSpatialObject *>(object);
        if (!quant)
            continue;
        // Emptied for each object so that the size counts that object's individuals alone. An
        // object whose shape is neither circle nor rectangle keeps its old value, as the continue
        // below skips the write.
        found.clear();
        if (auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(quant->getShape()))
            site->getIndividualsInCircle(circle->center, circle->radius, found, species);
        else if (auto *rect = dynamic_cast<jovTools::jovMovingRect *>(quant->getShape()))
            site->getIndividualsInRect(*rect, found, species);
        else
            continue;
        quant->setValue(float(found.size()));
    }
    return true;
}

SetObjValEnvRuleMF::SetObjValEnvRuleMF(VisibleModel *model) : EnvironmentRuleMF("Set Object Value", model)
{
    defineStringRole("discrete value", mDiscreteValue, false, false, nullptr, jovString());
    defineFloatRole("quantitative value", mQuantValue, false, false, 0.0f, 0.0f, 0.0f);
    defineStringRole("object select mode", mMode, false, false, nullptr, "none");
    defineFloatRole("object x", mX, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("object y", mY, false, false, 0.0f, 0.0f, 0.0f);
    defineStringRole("object x value name", mXName, false, false, nullptr, jovString());
    defineStringRole("object y value name", mYName, false, false, nullptr, jovString());
    defineSpeciesTraitRole("objects species trait", mSpeciesTrait, false);
}

// Appends the object's id to the list trait of the chosen species' individuals on the site. It
// runs once per written object, so mode "all" with three objects adds three ids to each list.
// Without a trait of the list type nothing is recorded, but the value already written to the
// object stands.
void SetObjValEnvRuleMF::record(SimulationSiteImp *site, SpatialObject *object)
{
    Species *species = nullptr;
    Trait *trait = nullptr;
    if (!readSpeciesTrait(mSpeciesTrait, species, trait) || trait->getTraitType() != QuantListTraitType)
        return;
    std::list<Individual *> *individuals = site->getIndividuals(species);
    if (!individuals)
        return;
    const float id = float(object->getId().ToDouble());
    for (Individual *individual : *individuals) {
        auto *values = dynamic_cast<TraitValueOwnerImp *>(individual);
        if (!values)
            continue;
        // This is a copy of the list, so it has to be set back after the id is added.
        std::list<float> list = individual->getQuantListTraitValue(trait);
        list.push_back(id);
        values->setQuantListTraitValue(trait, list);
    }
}

bool SetObjValEnvRuleMF::doRule()
{
    Environment *environment = getEnvironment();
    if (!environment)
        return false;
    const VariableType type = environment->getEnvVariableType();
    if (type != DiscreteVariable && type != QuantitativeVariable)
        return false;
    const jovString text = type == DiscreteVariable ? readString(mDiscreteValue) : jovString();
    const float number = type == QuantitativeVariable ? readFloat(mQuantValue) : 0.0f;
    SimulationSiteImp *site = getSite();
    if (!site)
        return false;
    const jovString mode = readString(mMode);
    ObjectEnvLayer *layer = site->getObjEnvLayer(environment);
    // A missing layer and a layer without objects both give an empty vector, and the rule fails
    // before the mode is looked at.
    const std::vector<SpatialObject *> objects = layer ? layer->getSpatialObjects() : std::vector<SpatialObject *>();
    if (objects.empty())
        return false;
    auto write = [&](SpatialObject *object) {
        if (auto *discrete = dynamic_cast<DiscreteSpatialObject *>(object))
            discrete->setValue(text);
        else if (auto *quant = dynamic_cast<QuantSpatialObject *>(object))
            quant->setValue(number);
        record(site, object);
    };
    if (mode.IsSameAs("all", false)) {
        for (SpatialObject *object : objects)
            write(object);
        return true;
    }
    // Another mode, such as "none", writes nothing and still succeeds.
    if (!mode.IsSameAs("nearest center", false))
        return true;
    const jovPosition target(readFloat(mX), readFloat(mY));
    SpatialObject *nearest = nullptr;
    jovPosition nearestCentre;
    // Squared distances are enough to compare. For the target (0, 0), the centres (3, 4) and (6,
    // 0) give 25 and 36, so the first wins; on a tie the earlier object stays. A squared distance
    // of 1e37 or more is not taken, which can leave nearest null.
    float best = 1e37f;
    for (SpatialObject *object : objects) {
        const jovPosition centre = centreOrDefault(object);
        const float d2 = centre.getSquareDistanceTo(target);
        if (d2 < best) {
            best = d2;
            nearest = object;
            nearestCentre = centre;
        }
    }
    if (!nearest)
        return true;
    write(nearest);
    const jovString xName = readString(mXName);
    const jovString yName = readString(mYName);
    // The centre is passed on only when both names are set; a name for which the model has no
    // value is then skipped by itself. setValue() takes an address, hence the local floats.
    if (!xName.IsEmpty() && !yName.IsEmpty() && getModel()) {
        float x = nearestCentre.x;
        float y = nearestCentre.y;
        if (jovTools::jovValue *value = getModel()->getValueForId(xName))
            value->setValue(&x, "float");
        if (jovTools::jovValue *value = getModel()->getValueForId(yName))
            value->setValue(&y, "float");
    }
    return true;
}

} // namespace ZylModel
