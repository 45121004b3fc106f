/*
 * Computes statistics that a running simulation is asked for on demand; each result goes into the
 * packet under the stat's own key. The kinds tied to a discrete environment share one base, which
 * turns the chosen environment and state names into an area and a head count, and the density,
 * average and size kinds build on those two numbers. Lookups are repeated at each read, so changed
 * parameters count from the next one. Where a site, environment, model value or species list is
 * missing, the stat adds nothing, while the timestep falls back to the model's or to 0. Only the
 * averaging kind carries results from one read to the next.
 */
#include "model/stat/EnvironmentStats.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/xml/jovXMLElement.h"

#include <list>

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovString;
using jovTools::jovXMLElement;

void FlagLabelledStat::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
}

// ---- time ----

CurrentTimeStat::CurrentTimeStat(VisibleModel *model) : FlagLabelledStat("CURRENT_TIME", model) {}

// Prefers the site's own timestep, cast to int to match the return type; a stat without a running
// site uses the model's global one, and one without a model still reports 0.
void CurrentTimeStat::calculateValue(jovDataPacket &packet)
{
    if (SimulationSite *site = getSimulationSite()) {
        packet.addData(int(site->getTimestep()), key());
        return;
    }
    VisibleModel *model = getModel();
    packet.addData(model ? model->getGlobalTimestep() : 0, key());
}

// ---- a model value by id ----

ParameterValueStat::ParameterValueStat(VisibleModel *model) : FlagLabelledStat("PARAMETER_VALUE", model)
{
    mParameterId = addStringParameter("Parameter id", jovString());
}

void ParameterValueStat::calculateValue(jovDataPacket &packet)
{
    VisibleModel *model = getModel();
    jovTools::jovValue *value = model ? model->getValueForId(mParameterId->getString()) : nullptr;
    // An id that names this very stat is turned away, since reading it would ask the stat for its
    // own value while that is being worked out.
    if (!value || value == this)
        return;
    // The type decides how the value is read: an int of 7 goes out as 7.0f, and whatever is
    // neither float nor int is asked for as text. If the read fails, nothing is added.
    if (value->isType("float")) {
        float number = 0.0f;
        if (value->getValue(&number, "float", 4))
            packet.addData(number, key());
    } else if (value->isType("int")) {
        int number = 0;
        if (value->getValue(&number, "int", 4))
            packet.addData(float(number), key());
    } else {
        jovString text;
        if (value->getValue(&text, "string", 4))
            packet.addData(text, key());
    }
}

// Does not call the base loader. Without a "ParameterID" child the parameter keeps the value it
// had.
void ParameterValueStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *)
{
    if (jovXMLElement *id = element ? element->getFirstChild("ParameterID") : nullptr)
        mParameterId->setString(id->getValue(false));
}

// ---- discrete environments ----

DiscreteEnvStatBase::DiscreteEnvStatBase(const jovString &id, VisibleModel *model, const char *statesName)
    : FlagLabelledStat(id, model)
{
    mEnvironment = addEnvironmentParameter("Environment");
    mStates = addStringVectorParameter(statesName);
}

// Callers must test the result on each read, because the cast gives null for an environment of
// another kind just as for none.
DiscreteEnvironment *DiscreteEnvStatBase::getDiscreteEnvironment()
{
    return dynamic_cast<DiscreteEnvironment *>(mEnvironment->getEnvironment());
}

float DiscreteEnvStatBase::listedArea(SimulationSite *site, DiscreteEnvironment *environment)
{
    float area = 0.0f;
    for (const jovString &state : mStates->getStrings())
        area += site->getDiscreteEnvironmentArea(environment, state);
    return area;
}

// Each individual is counted at most once, by the state under its position. The member list is
// scratch space, emptied first so that individuals from an earlier read are not counted again.
int DiscreteEnvStatBase::countOnListedStates(SimulationSite *site, DiscreteEnvironment *environment)
{
    mIndividuals.clear();
    getIndividualsForCalculation(mIndividuals);
    const std::vector<jovString> &states = mStates->getStrings();
    int count = 0;
    for (Individual *individual : mIndividuals) {
        const jovTools::jovPosition p = individual->getPosition();
        if (ZylModelGlobals::stringInVector(site->getDiscreteEnvironmentValueAtPoint(environment, p.x, p.y), states))
            ++count;
    }
    return count;
}

// The environment is checked before anything is stored: if it is missing or not discrete, both the
// environment and the state list keep their former values. Only the wrong kind is reported here;
// an unknown name returns without a message.
void DiscreteEnvStatBase::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *errors)
{
    ModelStat::loadLegacyParameters(element, errors);
    jovXMLElement *name = element ? element->getFirstChild("Environment") : nullptr;
    VisibleModel *model = getModel();
    Environment *environment = name && model ? model->getEnvironment(name->getValue(false)) : nullptr;
    if (!environment)
        return;
    if (environment->getEnvVariableType() != DiscreteVariable) {
        if (errors)
            errors->push_back("Environment for statistic should be discrete");
        return;
    }
    mEnvironment->setObject(environment);
    std::vector<jovString> states;
    // The element cannot be null here, because an environment was found only through one of its
    // children.
    for (jovXMLElement *state : element->getChildren("EnvironmentState"))
        states.push_back(state->getValue(false));
    mStates->setStrings(states);
}

DiscreteEnvAreaStat::DiscreteEnvAreaStat(VisibleModel *model)
    : DiscreteEnvStatBase("DISCRETE_ENV_AREA", model, "Environment states for placement")
{
    addValueType(JOV_TYPE_WORD("float"));
}

void DiscreteEnvAreaStat::calculateValue(jovDataPacket &packet)
{
    SimulationSite *site = getSimulationSite();
    DiscreteEnvironment *environment = getDiscreteEnvironment();
    if (site && environment)
        packet.addData(listedArea(site, environment) * getScalingFactor(), key());
}

PopDensityInDiscreteEnvStat::PopDensityInDiscreteEnvStat(VisibleModel *model)
    : PopDensityInDiscreteEnvStat("POP_DENSITY_IN_DISCRETE_ENV", model)
{
}

// Takes the id so that the average and size kinds can reuse the parameters and the density
// calculation under their own names.
PopDensityInDiscreteEnvStat::PopDensityInDiscreteEnvStat(const jovString &id, VisibleModel *model)
    : DiscreteEnvStatBase(id, model, "Environment states")
{
    addValueType(JOV_TYPE_WORD("float"));
}

// Divides the scaled head count by the listed area: 12 individuals, a scaling factor of 1000 and
// an area of 400 give 30. The value is written only when the result is true.
bool PopDensityInDiscreteEnvStat::density(float &value)
{
    SimulationSite *site = getSimulationSite();
    DiscreteEnvironment *environment = getDiscreteEnvironment();
    if (!site || !environment)
        return false;
    const int count = countOnListedStates(site, environment);
    const float area = listedArea(site, environment);
    // The threshold keeps a zero or vanishing area out of the division. The result still counts as
    // a valid density of 0, so the averaging kind stores it in its window.
    value = area < 1e-7f ? 0.0f : float(count) * getScalingFactor() / area;
    return true;
}

void PopDensityInDiscreteEnvStat::calculateValue(jovDataPacket &packet)
{
    float value = 0.0f;
    if (density(value))
        packet.addData(value, key());
}

AveragePopDensityInDiscreteEnvStat::AveragePopDensityInDiscreteEnvStat(VisibleModel *model)
    : PopDensityInDiscreteEnvStat("AVG_POP_DENSITY_IN_DISCRETE_ENV", model)
{
    mTime = addIntParameter("Time", true, 1, 32767, 10);
}

// Empties the window as well, so the next mean starts again from a single density.
void AveragePopDensityInDiscreteEnvStat::clearStoredData()
{
    mWindow.clear();
    ModelStat::clearStoredData();
}

// Each successful read adds one density, so the window spans reads, not timesteps. A read without
// a site or environment returns early and leaves the window unchanged.
void AveragePopDensityInDiscreteEnvStat::calculateValue(jovDataPacket &packet)
{
    float value = 0.0f;
    if (!density(value))
        return;
    // At least 1, because with 0 the loop below would go on erasing from an empty window.
    const size_t n = size_t(std::max(1, mTime->getInt()));
    // Room is made before the new value goes in, so the window never exceeds n: with n = 3, {1, 2,
    // 3} and a new 4 become {2, 3, 4}. A loop is needed because the parameter may have been
    // lowered by more than one since the last read.
    while (mWindow.size() >= n)
        mWindow.erase(mWindow.begin());
    mWindow.push_back(value);
    float sum = 0.0f;
    for (float each : mWindow)
        sum += each;
    packet.addData(sum / float(mWindow.size()) * getScalingFactor(), key());
}

PopSizeInDiscreteEnvStat::PopSizeInDiscreteEnvStat(VisibleModel *model)
    : PopDensityInDiscreteEnvStat("POP_SIZE_IN_DISCRETE_ENV", model)
{
}

// Replaces the inherited density with the plain count; neither the area nor the scaling factor is
// used.
void PopSizeInDiscreteEnvStat::calculateValue(jovDataPacket &packet)
{
    SimulationSite *site = getSimulationSite();
    DiscreteEnvironment *environment = getDiscreteEnvironment();
    if (site && environment)
        packet.addData(countOnListedStates(site, environment), key());
}

// ---- diversity ----

SimpsonsDiversityIndexStat::SimpsonsDiversityIndexStat(VisibleModel *model)
    : FlagLabelledStat("SIMPSONS_DIVERSITY_INDEX", model)
{
    mSpecies = addSpeciesVectorParameter("Species for diversity index");
    addValueType(JOV_TYPE_WORD("float"));
}

// Without listed species nothing is added, whereas listed species without individuals give 0.
// Counts are summed per species over the sites before shares are taken, so several sites are
// treated as one pooled population.
void SimpsonsDiversityIndexStat::calculateValue(jovDataPacket &packet)
{
    const std::vector<Species *> &species = mSpecies->getSpeciesList();
    if (species.empty())
        return;
    std::vector<SimulationSite *> sites;
    if (getSite()) {
        // May be null when the chosen site has no simulation running; the counting loop skips null
        // entries.
        sites.push_back(getSimulationSite());
    } else if (VisibleModel *model = getModel()) {
        for (ModelSite *site : model->getAllModelSites())
            sites.push_back(site ? site->getSimulationSite() : nullptr);
    }
    std::vector<float> counts;
    float total = 0.0f;
    for (Species *one : species) {
        int n = 0;
        for (SimulationSite *site : sites)
            if (site)
                if (std::list<Individual *> *list = site->getIndividuals(one))
                    n += int(list->size());
        counts.push_back(float(n));
        total += float(n);
    }
    float index = 0.0f;
    // A positive total means at least one share is above 0, so the sum cannot be 0 in the
    // division. Counts of 30 and 10 give shares 0.75 and 0.25, a sum of 0.625 and an index of 1.6;
    // two equal counts give 2.
    if (total > 0.0f) {
        float sum = 0.0f;
        for (float n : counts) {
            const float share = n / total;
            sum += share * share;
        }
        index = 1.0f / sum;
    }
    packet.addData(index * getScalingFactor(), key());
}

} // namespace ZylModel
