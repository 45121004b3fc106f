#pragma once
// Individual getters that search the individuals of chosen species at the
// site a rule works on: the single- and multi-species bases, searches over
// whole species lists (a random sample, the nearest by a full scan, one drawn
// among those passing the filters, the members of an individual-list trait),
// and the nearest searches that walk the site's individual grid outward
// ring by ring from the reference cell.
//
// Every search reuses lists held in the getter, so once they have grown a
// search allocates nothing.

#include "model/core/ZylModelGlobals.h"
#include "model/rule/InfoGetter.h"

#include <utility>
#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IntParameter;
class SpeciesNumberMapParameter;
class SpeciesParameter;
class SpeciesTraitParameter;
class SpeciesVectorParameter;
class Trait;

// How a trait filter that judges each individual alone (it compares none
// with another, draws nothing and changes nothing) decides an individual of
// one searched species: nobody passes, everybody does, the state of a
// discrete trait is one of the states, or a quantitative trait is above or
// below the threshold. NotAlone for a filter that cannot say so. The checks
// themselves are in rule/IndividualTest.h.
struct IndividualTest
{
    enum Kind : unsigned char { NotAlone = 0, NonePass, AllPass, StateIn, ValueAbove, ValueBelow };
    Kind kind = NotAlone;
    Trait *trait = nullptr;
    const std::vector<jovTools::jovString> *states = nullptr;
    float threshold = 0.0f;
};

// The last two state texts held, each kept so its data stays its own:
// while it is held, a text that shares its data (the same address and size)
// has its characters. Two, because the same state often comes in two texts
// (say one drawn at birth and one set by a rule) met in turn.
class HeldStateText
{
public:
    bool holds(const jovTools::jovString &text) const
    {
        const QByteArray &bytes = text.toByteArray();
        const char *data = bytes.constData();
        const int size = bytes.size();
        return (data == mData[0] && size == mSize[0]) || (data == mData[1] && size == mSize[1]);
    }
    // The text becomes the newest held; the older of the two is let go.
    void hold(const jovTools::jovString &text)
    {
        // The older one's place read from its own copy (none held: none).
        mText[1] = mText[0];
        mData[1] = mSize[0] < 0 ? nullptr : mText[1].toByteArray().constData();
        mSize[1] = mSize[0] < 0 ? -1 : mText[1].toByteArray().size();
        mText[0] = text;
        mData[0] = mText[0].toByteArray().constData();
        mSize[0] = mText[0].toByteArray().size();
    }
    void release()
    {
        for (int i = 0; i < 2; ++i) {
            mText[i] = jovTools::jovString();
            mData[i] = nullptr;
            mSize[i] = -1;
        }
    }

private:
    jovTools::jovString mText[2];
    const char *mData[2] = {nullptr, nullptr};
    int mSize[2] = {-1, -1};
};

// What a single-species getter knows of a trait filter: it narrows a list of
// individuals. The trait filter family provides the kinds and installs
// their maker with setTraitFilterMaker; until then "TraitFilter" elements
// make no filter.
class IndividualFilter
{
public:
    virtual ~IndividualFilter() = default;
    // Appends to out, in order, the individuals of in that pass.
    virtual void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out) = 0;
    // The same for a list whose members are all of the given species (not
    // null), so a filter need not ask each one; the answer is that of
    // filterIndividuals.
    virtual void filterIndividualsOfSpecies(const std::vector<Individual *> &in, Species *species,
                                            std::vector<Individual *> &out)
    {
        (void)species;
        filterIndividuals(in, out);
    }
    // How the filter decides each individual of the species (not null) when
    // it judges each alone: what filterIndividualsOfSpecies keeps of a list
    // of them is then exactly those that pass, in order. NotAlone here.
    virtual IndividualTest testOfEach(Species *species)
    {
        (void)species;
        return IndividualTest();
    }
    // The filter's settings, which join the getter's parameters.
    virtual ParameterOwnerImp *parameterOwner() = 0;

    // What testOfEach reads of the filter's settings, so a getter can keep
    // the test made while none of it changes: the species and the trait
    // chosen, read in place (each still the one seen), and the kind of that
    // trait. A test also made of anything else cannot be kept.
    struct TestInputs
    {
        Species *const *speciesAt = nullptr;
        Species *speciesSeen = nullptr;
        Trait *const *traitAt = nullptr;
        Trait *traitSeen = nullptr;
        int traitType = 0;
    };
    // Fills inputs (empty when given) with what testOfEach reads; false
    // when the test cannot be kept (the default).
    virtual bool testInputs(TestInputs &inputs)
    {
        (void)inputs;
        return false;
    }
};

// Searches one species ("Species to search for"), narrowed by trait filters.
class SingleSpecIndividualGetter : public IndividualGetter
{
public:
    // kind: "discrete" or "quantitative" (any case); null for other words.
    using TraitFilterMaker = IndividualFilter *(*)(const jovTools::jovString &kind, VisibleModel *model);

    SingleSpecIndividualGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                               VisibleModel *model);
    ~SingleSpecIndividualGetter() override;

    Species *getSearchedSpecies() const;
    int getNumTraitFilters() const { return int(mFilters.size()); }

    // Runs in through the filters in order into out (appended); a copy of in
    // without filters. ofSpecies as for standardFilterChain.
    void filterByTraits(const std::vector<Individual *> &in, std::vector<Individual *> &out,
                        Species *ofSpecies = nullptr);
    // "TraitFilter" children, then a filter of the element's own
    // "TraitFilterType" when "HasTraitFilter" is true.
    void configureTraitFiltersWithXML(jovTools::jovXMLElement *element, VisibleModel *model,
                                      std::vector<TempLinkedParamValue> &pendingLinks,
                                      std::vector<jovTools::jovString> *errors) override;

    static void setTraitFilterMaker(TraitFilterMaker maker);

protected:
    // Environment, trait filters, then the focal individual left out;
    // appends the survivors of in to out. ofSpecies, when given, is the
    // species every member of in belongs to. Lists are copied only between
    // filters that run.
    void standardFilterChain(const std::vector<Individual *> &in, std::vector<Individual *> &out, SimulationSiteImp *site,
                             Individual *focal, Species *ofSpecies = nullptr);
    void addOwnXMLElements(jovTools::jovXMLElement *element) override;
    // For a search that filters individuals of the species while gathering
    // them: the tests of the trait filters in order into mEachTests (only
    // those that can fail; mEachCount of them), when no environment filter
    // runs, every trait filter judges each individual alone and at most
    // kMostEachTests can fail. -1 when that is not so (standardFilterChain
    // answers then), 0 when nobody can pass, else 1; passing them all is
    // then what standardFilterChain keeps.
    int prepareEachTests(Species *species);
    // prepareEachTests' answer for a search without an environment filter,
    // made again only when the species, the filters or what their tests
    // read have changed since the last time (rule/IndividualTest.h).
    inline int keptEachTests(Species *species);
    // Whether the last answer of keptEachTests holds while the engine's
    // change count stands.
    bool eachTestsKept() const { return mEachKept; }

    static constexpr int kMostEachTests = 4;
    SpeciesParameter *mSpecies = nullptr;
    IndividualTest mEachTests[kMostEachTests];
    int mEachCount = 0;
    // Scratch lists of the searches.
    std::vector<Individual *> mSiteList;
    std::vector<Individual *> mCandidates;
    std::vector<Individual *> mEnvPassed;
    std::vector<Individual *> mChained;

private:
    struct OwnedFilter
    {
        IndividualFilter *filter;
        jovTools::jovString kind;
        bool declaredOnGetter; // its parameters are the getter's own
    };
    std::vector<OwnedFilter> mFilters;
    std::vector<Individual *> mFilterScratch;

    int keepEachTests(Species *species);
    // What the kept tests were made of, one entry per filter.
    std::vector<IndividualFilter::TestInputs> mEachInputs;
    Species *mEachKeptSpecies = nullptr;
    int mEachKeptAnswer = -1;
    // The change count at which the kept inputs were last found to hold (0:
    // not yet).
    unsigned mEachHeldGeneration = 0;
    bool mEachKept = false;
};

// Searches a list of species ("Species to search for"); no trait filters.
class MultiSpecIndividualGetter : public IndividualGetter
{
public:
    MultiSpecIndividualGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                              VisibleModel *model);
    ~MultiSpecIndividualGetter() override;

protected:
    SpeciesVectorParameter *mSpeciesList = nullptr;
};

// "Random Individual Search (Single Species)": all candidates, or a sample
// drawn with repetition of "Number of individuals" (a fraction rounds up by
// chance).
class RandomSingleSpecIndivGetter : public SingleSpecIndividualGetter
{
public:
    RandomSingleSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                VisibleModel *model);
    ~RandomSingleSpecIndivGetter() override;
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

protected:
    // The candidates after the filter chain; false when the search stops.
    bool filteredCandidates(SimulationSiteImp *site, Individual *focal);
    FloatParameter *mNumber = nullptr;
};

// "Closest Individual Search NS (Single Species)": all candidates when they
// are no more than "Number of individuals", else the nearest by a full scan
// when that number is 1, else nobody.
class ClosestSingleSpecNSIndivGetter : public RandomSingleSpecIndivGetter
{
public:
    using RandomSingleSpecIndivGetter::RandomSingleSpecIndivGetter;
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;
};

// "Pick Random From All": one individual drawn uniformly among those that
// pass the filters; the filters run only on the individuals drawn.
class RandomFromAllIndivGetter : public SingleSpecIndividualGetter
{
public:
    RandomFromAllIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                             VisibleModel *model);
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

private:
    std::vector<Individual *> mPool;
    std::vector<Individual *> mOne;
};

// "Species Individual Trait Value": the members of the focal individual's
// individual-list trait "Trait"; nobody without a focal individual.
class SpeciesIndividualTraitValueGetter : public IndividualGetter
{
public:
    SpeciesIndividualTraitValueGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                      VisibleModel *model);
    ~SpeciesIndividualTraitValueGetter() override;
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

private:
    SpeciesTraitParameter *mTrait = nullptr;
};

// The ring walk over the site's individual grid and the three ways of
// choosing the nearest candidates.
class ClosestIndivGetter
{
public:
    virtual ~ClosestIndivGetter() = default;

    // The reference cell and the block of cells within the distance, cut at
    // the reference cell on the side the limit names.
    void getSearchExtent(SimulationSiteImp *site, const jovTools::jovPosition &p, float distance,
                         SearchLimitType limit);
    // Appends the individuals of the cells at ring distance k from the
    // reference cell within the extent, each cell read once over all rings;
    // false when the ring lies wholly outside the extent.
    bool searchLayer(int k, SimulationSiteImp *site, const std::vector<Species *> &species,
                     std::vector<Individual *> &out);

    void findSingleClosest(const jovTools::jovPosition &p, const std::vector<Individual *> &candidates,
                           std::vector<Individual *> &out, float distance);
    void findMultipleUnorderedClosest(const jovTools::jovPosition &p, const std::vector<Individual *> &candidates,
                                      std::vector<Individual *> &out, int n, float distance);
    void findMultipleOrderedClosest(const jovTools::jovPosition &p, const std::vector<Individual *> &candidates,
                                    std::vector<Individual *> &out, int n, float distance);

    int referenceRow() const { return mRefRow; }
    int referenceColumn() const { return mRefCol; }

protected:
    int mRefRow = 0;
    int mRefCol = 0;
    int mLowRow = 0;
    int mHighRow = -1;
    int mLowCol = 0;
    int mHighCol = -1;
    std::vector<Individual *> mRing;
    std::vector<Individual *> mGathered;

private:
    std::vector<std::pair<Individual *, float>> mHeld;
};

// "Closest Individual Search (Single Species)".
class ClosestSingleSpecIndivGetter : public SingleSpecIndividualGetter, public ClosestIndivGetter
{
public:
    ClosestSingleSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                 VisibleModel *model);
    ~ClosestSingleSpecIndivGetter() override;
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

protected:
    // Walks the rings until at least n candidates passed the filters.
    void gather(SimulationSiteImp *site, Species *species, int n, Individual *focal);

    FloatParameter *mDistance = nullptr;
    IntParameter *mNumber = nullptr;
    BoolParameter *mOrdered = nullptr;
    StringParameter *mLimit = nullptr;
    std::vector<Species *> mSpeciesFilter;

private:
    jovTools::jovString mLimitWord;
    SearchLimitType mLimitType = NoSearchLimit;
};

// "Similar Trait Individual Search": the first near candidate accepted with
// chance exp(-(difference of "Trait to match")^2 x "Selectivity").
class SingleSpecSimilarTraitIndivGetter : public SingleSpecIndividualGetter, public ClosestIndivGetter
{
public:
    SingleSpecSimilarTraitIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                      VisibleModel *model);
    ~SingleSpecSimilarTraitIndivGetter() override;
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

private:
    FloatParameter *mDistance = nullptr;
    IntParameter *mNumber = nullptr;
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mSelectivity = nullptr;
    std::vector<Species *> mSpeciesFilter;
};

// "Closest Individual Search (Multiple Species)".
class ClosestMultiSpecIndivGetter : public MultiSpecIndividualGetter, public ClosestIndivGetter
{
public:
    ClosestMultiSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                VisibleModel *model);
    ~ClosestMultiSpecIndivGetter() override;
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

protected:
    // The search for n individuals (the parameter is not touched).
    void searchClosest(SimulationSiteImp *site, std::vector<Individual *> &found, const ReferencePositions &positions,
                       Individual *focal, int n);

    FloatParameter *mDistance = nullptr;
    IntParameter *mNumber = nullptr;
    BoolParameter *mOrdered = nullptr;
    std::vector<Individual *> mConsidered;
};

// "Closest Individual Search (Ordered Species)": of the nearest "Number of
// individuals to consider", those of the first listed species first.
class ClosestOrderedSpecIndivGetter : public ClosestMultiSpecIndivGetter
{
public:
    ClosestOrderedSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                  VisibleModel *model);
    ~ClosestOrderedSpecIndivGetter() override;
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

protected:
    IntParameter *mConsider = nullptr;
};

// "Closest Preferred Individual Search": the first of the nearest accepted
// with the chance its species' preference gives.
class ClosestPreferredIndivGetter : public ClosestOrderedSpecIndivGetter
{
public:
    ClosestPreferredIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                VisibleModel *model);
    ~ClosestPreferredIndivGetter() override;
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

private:
    SpeciesNumberMapParameter *mPreferences = nullptr;
    BoolParameter *mNormalize = nullptr;
};

} // namespace ZylModel
