#pragma once
// The model's succession table: which species settles empty ground (one
// settlement table) and which species replaces an individual of a species
// (one replacement table per species). Tables are roulette tables whose
// weights are scaled to sum 1 when stored.
//
// The site step calls doSettlement once after immigration, then
// doSuccessionForIndividual for every living individual before it behaves.
//
// The "Succession" element:
//   "MaxSettlers", "MaxGridSquareDensity"
//   "DensitySpeciesName"*
//   "SettlementProbability"* ("Species", "Probability")
//   "SpeciesSuccessionProbability"* ("Species", "SuccessionProbability"* ("Species", "Probability"))

#include "model/core/ModelTypes.h"

#include "jovTools/spatial/jovXMLSaver.h"
#include "jovTools/text/jovString.h"

#include <map>
#include <vector>

namespace ZylModel {

class Individual;
class IndividualImp;
class SimulationSiteImp;
class Species;
class VisibleModel;

class Succession : public jovTools::jovXMLSaver
{
public:
    // A density above 0 and a settler count of 0 or more replace the
    // defaults 1 and 10.
    Succession(int maxGridSquareDensity = 1, int maxSettlers = 10,
               const std::vector<Species *> &densitySpecies = std::vector<Species *>());
    ~Succession() override;

    // Scale the rows to sum 1 (in the caller's vector too) and store a copy;
    // false, and nothing changed, for an empty or zero-sum table.
    bool setSettlementProbabilityVector(std::vector<SpeciesProb> &probabilities);
    bool setSuccessionProbabilityVector(Species *species, std::vector<SpeciesProb> &probabilities);
    // A copy of the species' replacement table (empty without one).
    std::vector<SpeciesProb> getSuccessionProbabilityVector(Species *species) const;
    const std::vector<SpeciesProb> &getSettlementProbabilityVector() const { return mSettlement; }

    int getMaxSettlers() const { return mMaxSettlers; }
    int getMaxGridSquareDensity() const { return mMaxGridSquareDensity; }

    // The species itself without a replacement table (no draw), else the
    // roulette's choice, which may be none.
    Species *getSuccessionSpecies(Species *species);
    // False when the individual left the site (replaced or removed).
    virtual bool doSuccessionForIndividual(IndividualImp *individual, SimulationSiteImp *site);
    // maxSettlers tries at random positions, each settling only a grid
    // square with room.
    virtual void doSettlement(SimulationSiteImp *site);

    // "Succession"; rows without a species are left out.
    jovTools::jovXMLElement *makeXMLRepresentation() override;
    // The table a "Succession" element describes; names the model does not
    // know are reported in errors (such rows are kept without a species).
    static Succession *fromXML(jovTools::jovXMLElement *element, VisibleModel *model,
                               std::vector<jovTools::jovString> *errors);

private:
    static bool scale(std::vector<SpeciesProb> &probabilities);
    static Species *roulette(const std::vector<SpeciesProb> &rows);

    std::map<Species *, std::vector<SpeciesProb>> mSuccession;
    std::vector<SpeciesProb> mSettlement;
    int mMaxSettlers = 10;
    int mMaxGridSquareDensity = 1;
    std::vector<Species *> mDensitySpecies;
    // The density species without empty entries, and the individuals found
    // on a square; reused so settling allocates nothing once grown.
    std::vector<Species *> mCounted;
    std::vector<Individual *> mFound;
};

} // namespace ZylModel
