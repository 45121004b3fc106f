#pragma once
// Spatial behaviour rules: finding a free nest (an individual or a
// position) through a getter, and fire that ignites flammable individuals
// near it, each burned one becoming a new fire that spreads in turn.

#include "model/param/ChangeGeneration.h"
#include "model/rule/BehaviorRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class AreaMultiSpecIndivGetter;
class BoolParameter;
class EnvironmentParameter;
class FloatParameter;
class IndividualGetter;
class IndividualImp;
class IntParameter;
class PositionGetter;
class RandomInRectPosGetter;
class SimulationSiteImp;
class SpeciesNumberMapParameter;
class SpeciesParameter;
class SpeciesTraitParameter;
class StringParameter;
class Trait;

// "Find Unoccupied Nest": an individual without a nest asks the "Nest
// getter" for one and, unless a conspecific found by the "Nest occupant
// getter" is closer than "Maximum conspecific distance" to it, records it
// in "Nest trait" (an individual list or a position).
class FindUnoccupiedNestBehRule : public BehaviorRule
{
public:
    FindUnoccupiedNestBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~FindUnoccupiedNestBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

    // Whether the rule runs as its doRule alone (exactly this kind, without
    // sub-rules): a chain may then run it in a run of such looks.
    static FindUnoccupiedNestBehRule *lookOnly(BehaviorRule *rule);
    // Makes the rule the first of a run of looks: the rules in order, each
    // one lookOnly gives (this rule first).
    void setLookRun(const std::vector<FindUnoccupiedNestBehRule *> &run) { mLookRun = run; }
    // What the doRule of each rule of the run of the first (setLookRun) does
    // in turn: every look answers true, so all are made; the individual and
    // the site are told once.
    static bool lookInTurn(BehaviorRule *first, Individual *individual, SimulationSite *site);

private:
    void initParameters();
    // doRule for the engine's own individual at the engine's own site.
    inline void lookFor(IndividualImp *self, SimulationSiteImp *running, Individual *individual);
    bool nestIsFree(SimulationSiteImp *site, const jovTools::jovPosition &nest, Individual *searcher);
    // doRule beyond a random point of a Random in Rect Search taken as a
    // position.
    [[gnu::noinline]] bool lookGenerally(IndividualImp *self, SimulationSiteImp *running, Trait *nestTrait, int kind,
                                         Individual *individual);
    // The same, the one-cell read of an occupant getter that reads cells in
    // place asked without a call.
    inline bool nestIsFreeInline(SimulationSiteImp *site, const jovTools::jovPosition &nest, Individual *searcher);
    // The same without the occupant getter holding its answer (see
    // AreaMultiSpecIndivGetter::takeInCellAt), for a getter of the rule's own.
    inline bool nestIsFreeUnheld(SimulationSiteImp *site, const jovTools::jovPosition &nest, Individual *searcher);
    template <class Others>
    static bool noneWithin(const jovTools::jovPosition &nest, float reach, const Others &others);
    // Whether the nest and occupant getters are both among the rule's own
    // and reset after every turn of a step (the looks may then leave their
    // answers unheld).
    bool answersUnheld() const;
    // The kind of the nest trait, kept with the trait and the engine's
    // change count it was read at.
    int nestTraitKind(Trait *trait)
    {
        if (trait != mKindTrait || mKindGeneration != modelChangeGeneration())
            readNestTraitKind(trait);
        return mTraitKind;
    }
    void readNestTraitKind(Trait *trait);
    // The position as the one reference position of a search.
    const std::vector<jovTools::jovPosition *> &referenceAt(const jovTools::jovPosition &position);
    FloatParameter *mNestDistance = nullptr;
    SpeciesTraitParameter *mNestTrait = nullptr;
    BoolParameter *mCheckOccupancy = nullptr;
    FloatParameter *mConspecificDistance = nullptr;
    InfoGetter *mNestGetter = nullptr;
    // The nest getter when it is exactly a Random in Rect Search (asked
    // without the virtual search); null otherwise.
    RandomInRectPosGetter *mRectNestGetter = nullptr;
    // Whether the nest getter answers positions (its kind says so once).
    bool mNestPositions = false;
    IndividualGetter *mOccupantGetter = nullptr;
    // The occupant getter when it reads a cell in place
    // (AreaMultiSpecIndivGetter::cellReader); null otherwise.
    AreaMultiSpecIndivGetter *mOccupantCells = nullptr;
    Trait *mKindTrait = nullptr;
    unsigned mKindGeneration = 0;
    int mTraitKind = 0;
    jovTools::jovPosition mReference;
    std::vector<jovTools::jovPosition *> mReferenceList;
    // The occupants nestIsFreeUnheld found.
    std::vector<IndividualImp *> mOccupants;
    // The run of looks this rule begins in its chain (see setLookRun).
    std::vector<FindUnoccupiedNestBehRule *> mLookRun;
};

// "Fire Spread": with "Probability of fire spreading", a fire burns fuel
// within "Maximum fuel distance" by the species' flammabilities; burned
// fuel becomes new fire (and a co-created individual) and marks the ground
// with the burned state. New fires spread depth first, generation by
// generation, up to "Maximum number of recursions"; the spreading keeps its
// own stack, so a deep fire needs no deep call stack.
class FireSpreadBehRule : public BehaviorRule
{
public:
    FireSpreadBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                      SpeciesImp *species);
    ~FireSpreadBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

    // Spreads from the fire and every fire it starts, depth first.
    void recurseFlameSpread(Individual *fire, SimulationSite *site, int depth);
    // False once the capped fire has reached its size.
    bool fireCanSpread(SimulationSite *site);

private:
    void initParameters();
    // One generation: the new fires this fire starts, into out.
    void igniteAround(Individual *fire, SimulationSiteImp *site, int depth, std::vector<Individual *> &out);
    FloatParameter *mProbability = nullptr;
    FloatParameter *mFuelDistance = nullptr;
    SpeciesNumberMapParameter *mFlammabilities = nullptr;
    BoolParameter *mBurnAll = nullptr;
    SpeciesParameter *mCoSpecies = nullptr;
    EnvironmentParameter *mCoEnvironment = nullptr;
    StringParameter *mBurnedState = nullptr;
    IntParameter *mMaxRecursions = nullptr;
    BoolParameter *mCapSize = nullptr;
    IntParameter *mMaxCoPopulation = nullptr;
    FloatParameter *mMaxCoArea = nullptr;
    IndividualGetter *mFuelGetter = nullptr;
    jovTools::jovPosition mReference;
    std::vector<jovTools::jovPosition *> mReferenceList;
    // The new fires of each open generation and the next one to spread.
    std::vector<std::vector<Individual *>> mGenerations;
    std::vector<size_t> mNextFire;
};

// Adds the rules above to BehaviorRule::factory().
void registerNestFireRules();

} // namespace ZylModel
