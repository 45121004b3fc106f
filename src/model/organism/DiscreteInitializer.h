#pragma once
// What gives a discrete trait its first value in a new holder: a default state
// (a parameter the lab may change), a probability table over the states, or
// a genotype-to-phenotype map. Each writes the initialisation part of its
// trait's XML.

#include "model/param/ParameterOwnerImp.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <memory>

namespace jovTools {
class jovDiscreteProbDist;
struct DiscreteProb;
}

namespace ZylModel {

class AlleleToDiscTraitMap;
class Individual;
class LocusImp;
class SimulationSite;
class StringParameter;

class DiscreteInitializer : public ParameterOwnerImp, public jovTools::jovXMLSaver
{
public:
    DiscreteInitializer(const jovTools::jovString &name, VisibleModel *model);
    ~DiscreteInitializer() override;

    // The base throws "Illegal call of base class method".
    virtual jovTools::jovString getInitialTraitValue(Individual *individual, SimulationSite *site);
    // The base writes an empty "Error_in_saving_initializer_for_discrete_trait".
    jovTools::jovXMLElement *makeXMLRepresentation() override;
};

class DefaultValDiscreteInitializer : public DiscreteInitializer
{
public:
    DefaultValDiscreteInitializer(const jovTools::jovString &name, VisibleModel *model,
                                  const jovTools::jovString &defaultValue);
    ~DefaultValDiscreteInitializer() override;

    // The current value of the parameter "Default value".
    jovTools::jovString getInitialTraitValue(Individual *individual, SimulationSite *site) override;
    // "DefaultValue" with the current default.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    void initParameters();
    jovTools::jovString getDefaultVal() const;
    StringParameter *getDefaultParameter() const { return mDefault; }

private:
    StringParameter *mDefault = nullptr;
};

class ProbabilisticDiscreteInitializer : public DiscreteInitializer
{
public:
    // The weights are scaled to sum 1; a table that sums to 0 throws the
    // distribution's exception.
    ProbabilisticDiscreteInitializer(const jovTools::jovString &name, VisibleModel *model,
                                     const std::vector<jovTools::DiscreteProb> &pairs);
    ~ProbabilisticDiscreteInitializer() override;

    // One draw over the table; the empty text when no pair is reached.
    jovTools::jovString getInitialTraitValue(Individual *individual, SimulationSite *site) override;
    // The distribution's "DiscreteDistribution".
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    jovTools::jovDiscreteProbDist *getDistribution() const { return mDistribution.get(); }
    // Replaces the table (an empty one draws the empty text), scaled to sum
    // 1. A table summing to 0 throws the distribution's exception and keeps
    // the previous table.
    void setProbabilities(const std::vector<jovTools::DiscreteProb> &pairs);

private:
    std::unique_ptr<jovTools::jovDiscreteProbDist> mDistribution;
};

class GeneticDiscreteInitializer : public DiscreteInitializer
{
public:
    // Keeps its own copy of the map; the caller keeps its own.
    GeneticDiscreteInitializer(const jovTools::jovString &name, VisibleModel *model, AlleleToDiscTraitMap *map);
    ~GeneticDiscreteInitializer() override;

    // The map's state; any failure becomes "Error implementing genetic code".
    jovTools::jovString getInitialTraitValue(Individual *individual, SimulationSite *site) override;
    // "AlleleToTraitMap" with the map's children, then "MapType".
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // Copies the map (kinds 0, 1, 2, 3, 6); any other kind or failure
    // throws "Error implementing genetic code".
    void setMap(AlleleToDiscTraitMap *map);
    std::vector<LocusImp *> getLociUsedInMap() const;
    AlleleToDiscTraitMap *getMap() const { return mMap.get(); }

private:
    std::unique_ptr<AlleleToDiscTraitMap> mMap;
};

} // namespace ZylModel
