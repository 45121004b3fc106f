#pragma once
// What gives a quantitative trait its first value in a new holder: a default
// value (a parameter the lab may change), a draw from a continuous
// distribution, or a polygenic genotype-to-phenotype map. Each writes the
// initialisation part of its trait's XML.

#include "model/param/ParameterOwnerImp.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <memory>

namespace jovTools {
class jovContProbDist;
struct QuantProb;
}

namespace ZylModel {

class AlleleToQuantTraitMap;
class FloatParameter;
class Individual;
class LocusImp;
class SimulationSite;

class QuantInitializer : public ParameterOwnerImp, public jovTools::jovXMLSaver
{
public:
    QuantInitializer(const jovTools::jovString &name, VisibleModel *model);
    ~QuantInitializer() override;

    // The base answers 1e37, the marker for no value.
    virtual float getInitialTraitValue(Individual *individual, SimulationSite *site);
    // The base throws "Illegal call of interface method".
    jovTools::jovXMLElement *makeXMLRepresentation() override;
};

class DefaultValQuantInitializer : public QuantInitializer
{
public:
    DefaultValQuantInitializer(const jovTools::jovString &name, VisibleModel *model, float defaultValue);
    ~DefaultValQuantInitializer() override;

    float getInitialTraitValue(Individual *individual, SimulationSite *site) override;
    // "DefaultValue" with the current default.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    void initParameters();
    float getDefaultVal() const;
    FloatParameter *getDefaultParameter() const { return mDefault; }

private:
    FloatParameter *mDefault = nullptr;
};

class ProbabilisticQuantInitializer : public QuantInitializer
{
public:
    // Without distribution until a setter is called.
    ProbabilisticQuantInitializer(const jovTools::jovString &name, VisibleModel *model);
    ~ProbabilisticQuantInitializer() override;

    // One draw; 1e37 (no value) while there is no distribution.
    float getInitialTraitValue(Individual *individual, SimulationSite *site) override;
    // The distribution's "ContinuousDistribution"; an empty one without.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // Each builds the new distribution first and keeps the previous one when
    // that fails (the distribution's exception reaches the caller).
    void setNormalDistribution(float mean, float spread);
    void setUniformDistribution(float min, float max);
    void setCustomDistribution(std::vector<jovTools::QuantProb> &pairs);

    int getDistributionType() const { return mDistributionType; }
    jovTools::jovContProbDist *getDistribution() const { return mDistribution.get(); }

private:
    void replace(jovTools::jovContProbDist *made, int type);

    int mDistributionType;
    std::unique_ptr<jovTools::jovContProbDist> mDistribution;
};

class GeneticQuantInitializer : public QuantInitializer
{
public:
    // Keeps its own copy of the map; the caller keeps its own.
    GeneticQuantInitializer(const jovTools::jovString &name, VisibleModel *model, AlleleToQuantTraitMap *map);
    ~GeneticQuantInitializer() override;

    // The map's value; any failure becomes "Error implementing genetic code".
    float getInitialTraitValue(Individual *individual, SimulationSite *site) override;
    // "AlleleToTraitMap" with "MapType" first, then the map's children.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // Copies a map of kind 7 or 8; any other kind or failure throws
    // "Error implementing genetic code".
    void setMap(AlleleToQuantTraitMap *map);
    float getMinPossibleValue() const;
    float getMaxPossibleValue() const;
    std::vector<LocusImp *> getLociUsedInMap() const;
    AlleleToQuantTraitMap *getMap() const { return mMap.get(); }

private:
    std::unique_ptr<AlleleToQuantTraitMap> mMap;
};

} // namespace ZylModel
