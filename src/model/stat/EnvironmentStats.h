#pragma once
// The current timestep, the value of a model value found by id, the area of
// a discrete environment in chosen states, the density and count of a
// species' individuals on those states (and a windowed average of the
// density), and Simpson's diversity index over a list of species.

#include "model/stat/ModelStat.h"

#include <vector>

namespace ZylModel {

class DiscreteEnvironment;

// A single true flag as label, shared by the kinds below.
class FlagLabelledStat : public ModelStat
{
public:
    using ModelStat::ModelStat;
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
};

// "CURRENT_TIME": the site's timestep, else the model's (an int).
class CurrentTimeStat : public FlagLabelledStat
{
public:
    explicit CurrentTimeStat(VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::Int; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
};

// "PARAMETER_VALUE": the value filed with the model under "Parameter id",
// as a float (int values too, so float readers find it), else as text.
class ParameterValueStat : public FlagLabelledStat
{
public:
    explicit ParameterValueStat(VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::Float; }
    // "ParameterID", as text.
    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringParameter *mParameterId = nullptr;
};

// What the discrete-environment kinds share: "Environment", a list of
// states, and the legacy "Environment" and "EnvironmentState" children.
class DiscreteEnvStatBase : public FlagLabelledStat
{
public:
    DiscreteEnvStatBase(const jovTools::jovString &id, VisibleModel *model, const char *statesName);
    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    // The discrete environment; null when unset or not discrete.
    DiscreteEnvironment *getDiscreteEnvironment();
    // The area the listed states cover at the site.
    float listedArea(SimulationSite *site, DiscreteEnvironment *environment);
    // The chosen individuals standing on a listed state.
    int countOnListedStates(SimulationSite *site, DiscreteEnvironment *environment);

    EnvironmentParameter *mEnvironment = nullptr;
    StringVectorParameter *mStates = nullptr;
    IndividualVector mIndividuals;
};

// "DISCRETE_ENV_AREA": the area of the states times the scaling factor.
class DiscreteEnvAreaStat : public DiscreteEnvStatBase
{
public:
    explicit DiscreteEnvAreaStat(VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::Float; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
};

// "POP_DENSITY_IN_DISCRETE_ENV": the individuals on the states, times the
// scaling factor, per unit of their area (0 for an area below 1e-7).
class PopDensityInDiscreteEnvStat : public DiscreteEnvStatBase
{
public:
    explicit PopDensityInDiscreteEnvStat(VisibleModel *model);
    PopDensityInDiscreteEnvStat(const jovTools::jovString &id, VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::Float; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
    // False (nothing to add) without a running site or environment.
    bool density(float &value);
};

// "AVG_POP_DENSITY_IN_DISCRETE_ENV": the mean of the last "Time" densities
// read, scaled once more.
class AveragePopDensityInDiscreteEnvStat : public PopDensityInDiscreteEnvStat
{
public:
    explicit AveragePopDensityInDiscreteEnvStat(VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::MovingAverage; }
    void clearStoredData() override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    IntParameter *mTime = nullptr;
    std::vector<float> mWindow;
};

// "POP_SIZE_IN_DISCRETE_ENV": the number of individuals on the states.
class PopSizeInDiscreteEnvStat : public PopDensityInDiscreteEnvStat
{
public:
    explicit PopSizeInDiscreteEnvStat(VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::Int; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
};

// "SIMPSONS_DIVERSITY_INDEX": 1 / sum of squared shares of the listed
// species at the site (or every site); 0 without individuals.
class SimpsonsDiversityIndexStat : public FlagLabelledStat
{
public:
    explicit SimpsonsDiversityIndexStat(VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::Float; }
    // Reads nothing.
    void loadLegacyParameters(jovTools::jovXMLElement *, std::vector<jovTools::jovString> *) override {}

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    SpeciesVectorParameter *mSpecies = nullptr;
};

} // namespace ZylModel
