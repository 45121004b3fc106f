#pragma once
// A site of the model: a named rectangle with the cell size of its
// individual grid, its own traits, site rules and site functions, the grid
// cell sizes of the environments placed on it and the integrator of its site
// functions. It makes its running site and drives it every model step: site
// rules, site functions, environment rules, immigration, settlement, every
// individual's behaviour in shuffled order, population rules, ageing and the
// advance of the site's timestep.

#include "model/core/ModelSite.h"
#include "model/core/ModelTypes.h"
#include "model/organism/TraitOwnerImp.h"

#include "jovTools/calc/jovIntegrator.h"
#include "jovTools/spatial/jovRect.h"

#include <list>
#include <map>
#include <memory>
#include <vector>

namespace jovTools {
class jovValue;
}

namespace ZylModel {

class BehaviorRule;
class BehaviorRuleMF;
class Environment;
class SimulationSiteImp;
class SiteFunction;
class SiteRule;
class Species;
class SpeciesImp;
class Succession;
class TempLinkedParamValue;

class ModelSiteImp : public ModelSite, public TraitOwnerImp
{
public:
    // Throws "Error creating model element" for bounds without positive
    // width and height. Without a cell size the smaller side / 50 is used.
    ModelSiteImp(const jovTools::jovString &name, bool canSimulate, const jovTools::jovRect &bounds,
                 bool hasCellSize, float cellSize, EdgeType edge, jovTools::IntegratorType integratorType,
                 float maxIntegratorStep);
    // Unregisters and destroys the site rules and site functions.
    ~ModelSiteImp() override;

    ModelSiteImp(const ModelSiteImp &) = delete;
    ModelSiteImp &operator=(const ModelSiteImp &) = delete;

    // ---- identity ----
    jovTools::jovString getName() override { return mName; }
    // False for an empty name.
    bool setName(const jovTools::jovString &name);
    SimulationSite *getSimulationSite() override;
    SimulationSiteImp *getSimulationSiteImp() const { return mSimulationSite; }
    void setSimulationSite(SimulationSiteImp *site) { mSimulationSite = site; }
    bool getCanSimulate() override { return mCanSimulate; }
    void setCanSimulate(bool canSimulate) override { mCanSimulate = canSimulate; }
    jovTools::jovRect getLandscapeBounds() override { return mBounds; }
    float getIndivGridCellSize() override { return mCellSize; }
    bool isCooler() override { return false; }

    // ---- traits (forwarded to the trait list) ----
    Trait *getTrait(const jovTools::jovString &name) override { return TraitOwnerImp::getTrait(name); }
    std::vector<Trait *> getAllTraits() override { return TraitOwnerImp::getAllTraits(); }
    bool changeTraitIndex(int from, int to) override { return TraitOwnerImp::changeTraitIndex(from, to); }
    bool changeTraitIndex(const jovTools::jovString &name, int to) override
    {
        return TraitOwnerImp::changeTraitIndex(name, to);
    }
    bool changeTraitName(const jovTools::jovString &oldName, const jovTools::jovString &newName) override
    {
        return TraitOwnerImp::changeTraitName(oldName, newName);
    }
    void removeTrait(const jovTools::jovString &name) override { TraitOwnerImp::removeTrait(name); }
    void removeTrait(int index) override { TraitOwnerImp::removeTrait(index); }
    bool hasTrait(Trait *trait) override { return TraitOwnerImp::hasTrait(trait); }
    // The trait list answers these through the site interface as well.
    int getNumberOfTraits() override { return TraitOwnerImp::getNumberOfTraits(); }
    bool isTraitEditable(const jovTools::jovString &name) override { return TraitOwnerImp::isTraitEditable(name); }
    void addTraitXMLElements(jovTools::jovXMLElement *parent) override
    {
        TraitOwnerImp::addTraitXMLElements(parent);
    }
    void cleanUpRemoveTrait(Trait *) override {}

    // ---- site rules and site functions ----
    SiteRule *getSiteRule(const jovTools::jovString &ruleName) override;
    std::vector<ParameterOwnerImp *> getAllSiteRules() override;
    SiteRule *getInitSiteRule(const jovTools::jovString &ruleName) override;
    std::vector<ParameterOwnerImp *> getAllInitSiteRules() override;
    SiteFunction *getSiteFunction(const jovTools::jovString &name) override;
    std::vector<ParameterOwnerImp *> getAllSiteFunctions() override;
    int getNumberOfSiteRules() override { return int(mSiteRules.size()); }
    SiteRule *addSiteRule(const jovTools::jovString &ruleName, VisibleModel *model, int index,
                          const jovTools::jovString &nickname) override;
    bool changeSiteRuleIndex(int from, int to) override;
    void removeSiteRule(const jovTools::jovString &ruleName) override;
    void removeSiteRule(int index) override;

    // ---- environments ----
    // Records a grid environment's cell size (false when recorded already)
    // and makes its layer on the running site.
    virtual bool addEnvironment(Environment *environment, float cellSize);
    bool makeSimSiteEnvironment(Environment *environment);
    // Rows and columns of a grid of that cell size over the bounds; false
    // when the cell size is not positive or larger than a side.
    static bool calculateRowsCols(const jovTools::jovRect &bounds, float cellSize, int &rows, int &cols);

    // ---- running site ----
    // Replaces the running site by a new one with the site's trait values,
    // the species and the environment layers. The caller owns it.
    SimulationSiteImp *makeSimulationSite(const std::list<SpeciesImp *> &species,
                                          const std::list<Environment *> &environments, EdgeType edge);
    bool addSpecies(Species *species);

    virtual void initialize(const std::vector<Species *> &species, const std::vector<Environment *> &environments);
    virtual void doStep(const std::vector<Species *> &species, const std::vector<Environment *> &environments,
                        Succession *succession);
    virtual void initializeEnvironments(const std::vector<Environment *> &environments);

    // ---- XML ----
    // The traits, site rules and site functions of a "Site" element; false
    // when anything failed (each problem appended to errors).
    virtual bool loadSite(jovTools::jovXMLElement *element, VisibleModel *model,
                          std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);
    jovTools::jovXMLElement *makeXMLRepresentation() override;

protected:
    void doEnvironmentRules(const std::vector<Environment *> &environments, bool init);
    void integrateFunctions();

private:
    // Per species met in a step (defined with the step): how its step
    // behaviour rule runs, its behaviour-rule function and that function's
    // "focal individual" role, looked up once per step instead of once per
    // individual.
    struct StepSpecies;
    StepSpecies &addStepSpecies(TraitOwnerImp *owner);
    // Whether the table of species met in the last step still holds (no
    // change to the model since, each species with the same rule and
    // function); if so, makes it ready for a new step.
    bool stepSpeciesKept();
    // Every individual's turn in the acting order, the first count entries;
    // the next individuals are hinted into the cache when the order is long.
    // OwnTurns: a species' turns may be made in the step itself (a step
    // whose table holds no such species goes without the check).
    void takeTurns(SimulationSiteImp *site, uint64_t count, Succession *succession);
    template <bool WithSuccession, bool FetchAhead, bool OwnTurns>
    void takeTurnsWith(SimulationSiteImp *site, uint64_t count, Succession *succession);
    void setFocalSiteRole(StepSpecies &known);
    static void shuffleIndices(std::vector<unsigned long> &order, size_t count);

    jovTools::jovString mName;
    SimulationSiteImp *mSimulationSite = nullptr;
    bool mCanSimulate;
    jovTools::jovRect mBounds;
    float mCellSize;
    std::vector<SiteRule *> mSiteRules;
    std::vector<SiteRule *> mInitSiteRules;
    std::vector<SiteFunction *> mSiteFunctions;
    std::map<Environment *, float> mEnvironmentCellSizes;
    std::unique_ptr<jovTools::jovIntegrator> mIntegrator;

    // Scratch of the step, kept between steps so a step allocates nothing
    // once their sizes settle.
    std::vector<unsigned long> mOrder;
    std::vector<unsigned long> mEnvOrder;
    std::vector<StepSpecies> mStepSpecies;
    // The change count the table was made at (0: none made).
    unsigned mStepSpeciesGeneration = 0;
    std::vector<float> mStart;
    std::vector<float> mResult;
};

// A site that never simulates: it keeps its definition and its running
// site's individuals, but its step, initialisation and environments do nothing.
class CoolerModelSite : public ModelSiteImp
{
public:
    CoolerModelSite(const jovTools::jovString &name, const jovTools::jovRect &bounds, bool hasCellSize,
                    float cellSize);
    ~CoolerModelSite() override;

    void setCanSimulate(bool) override {}
    bool isCooler() override { return true; }
    bool addEnvironment(Environment *, float) override { return false; }
    void initialize(const std::vector<Species *> &, const std::vector<Environment *> &) override {}
    void doStep(const std::vector<Species *> &, const std::vector<Environment *> &, Succession *) override {}
    void initializeEnvironments(const std::vector<Environment *> &) override {}
};

} // namespace ZylModel
