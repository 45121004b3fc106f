/*
 * Picks individuals out of a list by a trait value, and decides by a site trait whether a site
 * passes. The discrete filter asks whether a state is in its list; the quantitative one compares
 * with a threshold, takes the single highest or lowest, or gives a fixed answer. Both let
 * everything through while the choice of trait is incomplete or of the wrong kind. testOfEach
 * describes the same decision as data instead of running it, so its cases have to agree with
 * filterStates and filterValues. registerTraitFilters connects the filters to the individual
 * getters, through an owning wrapper, and to the statistics, through plain function hooks.
 */
#include "model/population/TraitFilter.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/rule/IndividualTest.h"
#include "model/stat/ModelStat.h"

#include "jovTools/xml/jovXMLElement.h"

#include <typeinfo>


namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

const float kFilterNoValue = 1e37f;

// The order is part of the meaning, because testOf maps positions to tests: 0 to 2 are greater, 3
// to 5 less, and 6 to 9 one test each. A word inserted in the middle would shift the others. The
// vector is static so that the address given to the filter type parameter stays valid.
const std::vector<jovString> &filterTestWords()
{
    static const std::vector<jovString> words = {"greater than threshold", "greater than", "greaterthan",
                                                 "less than threshold",    "less than",    "lessthan",
                                                 "highest value",          "lowest value", "always false",
                                                 "always true"};
    return words;
}

// The running site of the chosen site trait, or null.
SimulationSite *filterRunningSite(SiteTraitParameter *parameter)
{
    ModelSite *site = parameter ? parameter->getSite() : nullptr;
    return site ? site->getSimulationSite() : nullptr;
}

} // namespace

// ---- base ---------------------------------------------------------------------

TraitFilter::TraitFilter(VisibleModel *model) : ParameterOwnerImp(jovString(), model)
{
    // mTrait serves the filtering of individuals and mSiteTrait only checkSite; the two are chosen
    // independently.
    mTrait = addSpeciesTraitParameter("Trait to filter");
    mSiteTrait = addSiteTraitParameter("Site trait to check");
}

TraitFilter::~TraitFilter()
{
    delete mTrait;
    delete mSiteTrait;
}

// The base has no kind of its own. makeXMLRepresentation calls this, so it works only on a
// subclass that overrides it.
int TraitFilter::getTraitType()
{
    throw ZylModelException("Illegal call of base class method");
}

void TraitFilter::filterIndividuals(const std::vector<Individual *> &, std::vector<Individual *> &)
{
    throw ZylModelException("Illegal call of base class method");
}

// A default test for a filter that does not describe its decision; both kinds below replace it.
IndividualTest TraitFilter::testOfEach(Species *)
{
    return IndividualTest();
}

bool TraitFilter::checkSite()
{
    throw ZylModelException("Illegal call of base class method");
}

// The base makes no use of knowing the species. The subclasses override this to save asking each
// individual.
void TraitFilter::filterIndividualsOfSpecies(const std::vector<Individual *> &in, Species *,
                                             std::vector<Individual *> &out)
{
    filterIndividuals(in, out);
}

jovXMLElement *TraitFilter::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("TraitFilter");
    // Kind 0 is written as discrete and any other as quantitative, the two words that fromXML
    // understands.
    element->addElement(new jovXMLElement("TraitFilterType", getTraitType() == 0 ? "discrete" : "quantitative"));
    addParameterXMLElements(element);
    return element;
}

// Returns null, with loaded false, for a missing element or an unknown type word. If the
// parameters fail to load, the filter is still returned with loaded false, so the caller has to
// look at both results and take over the filter in either case.
TraitFilter *TraitFilter::fromXML(jovXMLElement *element, VisibleModel *model,
                                  std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors,
                                  bool &loaded)
{
    loaded = false;
    if (!element)
        return nullptr;
    const jovString type = RuleSupport::childValue(element, "TraitFilterType").ToLower();
    TraitFilter *filter = nullptr;
    if (type == jovString("discrete"))
        filter = new DiscreteTraitFilter(model);
    else if (type == jovString("quantitative"))
        filter = new QuantTraitFilter(model);
    else
        return nullptr;
    loaded = filter->loadParameters(element->getChildren("Parameter"), pendingLinks, errors);
    return filter;
}

jovString TraitFilter::getSuggestedLabelPostfix()
{
    return jovString();
}

// ---- discrete -----------------------------------------------------------------

DiscreteTraitFilter::DiscreteTraitFilter(VisibleModel *model) : TraitFilter(model)
{
    mStates = addStringVectorParameter("Filter trait states");
}

DiscreteTraitFilter::~DiscreteTraitFilter()
{
    delete mStates;
}

bool DiscreteTraitFilter::allowed(const jovString &state) const
{
    return stateIsOneOf(mStates->getStrings(), state);
}

void DiscreteTraitFilter::filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out)
{
    filterStates(in, out, nullptr);
}

void DiscreteTraitFilter::filterIndividualsOfSpecies(const std::vector<Individual *> &in, Species *species,
                                                     std::vector<Individual *> &out)
{
    filterStates(in, out, species);
}

// Passing individuals are appended to out in the order of the input; what out already holds is
// kept. A null ofSpecies means the list may be mixed.
void DiscreteTraitFilter::filterStates(const std::vector<Individual *> &in, std::vector<Individual *> &out,
                                       Species *ofSpecies)
{
    Species *species = mTrait->getSpecies();
    Trait *trait = mTrait->getTrait();
    // Without a complete discrete choice the filter is inactive and copies the list as it stands,
    // null entries included.
    if (!species || !trait || trait->getTraitType() != 0) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    const std::vector<jovString> &states = mStates->getStrings();
    if (ofSpecies) {
        // Of another species nobody has the trait; of the trait's species
        // everybody does, and only the state is asked.
        if (ofSpecies != species)
            return;
        for (Individual *individual : in)
            if (individual && stateIsOneOf(states, individual->getDiscreteTraitValueRef(trait)))
                out.push_back(individual);
        return;
    }
    // The species is compared first, so the trait is read only from individuals of the species it
    // was chosen for.
    for (Individual *individual : in)
        if (individual && individual->getSpecies() == species &&
            stateIsOneOf(states, individual->getDiscreteTraitValueRef(trait)))
            out.push_back(individual);
}

IndividualTest DiscreteTraitFilter::testOfEach(Species *ofSpecies)
{
    // The decisions of filterStates for a list of that species.
    IndividualTest each;
    Species *species = mTrait->getSpecies();
    Trait *trait = mTrait->getTrait();
    // The order of these cases follows filterStates: an incomplete choice passes everyone even
    // when the species differs.
    if (!species || !trait || trait->getTraitType() != 0) {
        each.kind = IndividualTest::AllPass;
    } else if (ofSpecies != species) {
        each.kind = IndividualTest::NonePass;
    } else {
        each.kind = IndividualTest::StateIn;
        each.trait = trait;
        // Points into this filter's own parameter, so the test sees later changes to the states
        // but must not outlive the filter.
        each.states = &mStates->getStrings();
    }
    return each;
}

// Joins the states with commas, so "red" and "blue" give "red,blue"; no states give an empty
// postfix.
jovString DiscreteTraitFilter::getSuggestedLabelPostfix()
{
    jovString joined;
    const std::vector<jovString> &states = mStates->getStrings();
    for (size_t i = 0; i < states.size(); ++i) {
        if (i > 0)
            joined += ",";
        joined += states[i];
    }
    return joined;
}

bool DiscreteTraitFilter::checkSite()
{
    Trait *trait = mSiteTrait->getTrait();
    SimulationSite *site = filterRunningSite(mSiteTrait);
    // A site that is not running, or a trait that is missing or not discrete, does not hold the
    // site back.
    if (!site || !trait || trait->getTraitType() != 0)
        return true;
    return allowed(site->getDiscreteTraitValue(trait));
}

// ---- quantitative ---------------------------------------------------------------

QuantTraitFilter::QuantTraitFilter(VisibleModel *model) : TraitFilter(model)
{
    mThreshold = addFloatParameter("Filter trait threshold", false, -kFilterNoValue, kFilterNoValue, 0.0f);
    // The initial word is "always false", so a filter with a quantitative trait chosen passes
    // nobody until another test is set.
    mType = addStringParameter("Trait filter type", true, &filterTestWords(), "always false");
}

QuantTraitFilter::~QuantTraitFilter()
{
    delete mThreshold;
    delete mType;
}

QuantTraitFilter::Test QuantTraitFilter::test() const
{
    // The word is read again only when the parameter's text changed.
    const jovString &word = mType->getString();
    // Compares the address and length of the text, not its characters. Equal text in another
    // buffer only costs a fresh run of testOf, so the answer stays right.
    if (mTestKnown && word.toByteArray().constData() == mTestWord.toByteArray().constData() &&
        word.Length() == mTestWord.Length())
        return mTest;
    mTest = testOf(word);
    mTestWord = word;
    mTestKnown = true;
    return mTest;
}

// Matches the whole word against the list and derives the test from its position: "less than" is
// at 4, which is below 6 and so gives Less. A word not in the list gives Unknown, which the
// callers treat like always false.
QuantTraitFilter::Test QuantTraitFilter::testOf(const jovString &word)
{
    const std::vector<jovString> &words = filterTestWords();
    for (size_t i = 0; i < words.size(); ++i) {
        if (word != words[i])
            continue;
        if (i < 3)
            return Test::Greater;
        if (i < 6)
            return Test::Less;
        switch (i) {
        case 6:
            return Test::Highest;
        case 7:
            return Test::Lowest;
        case 8:
            return Test::AlwaysFalse;
        default:
            return Test::AlwaysTrue;
        }
    }
    return Test::Unknown;
}

void QuantTraitFilter::filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out)
{
    filterValues(in, out, nullptr);
}

void QuantTraitFilter::filterIndividualsOfSpecies(const std::vector<Individual *> &in, Species *species,
                                                  std::vector<Individual *> &out)
{
    filterValues(in, out, species);
}

void QuantTraitFilter::filterValues(const std::vector<Individual *> &in, std::vector<Individual *> &out,
                                    Species *ofSpecies)
{
    if (in.empty())
        return;
    Trait *trait = mTrait->getTrait();
    // Checked before the test word is read, so an incomplete choice passes everyone even under
    // "always false".
    if (!mTrait->getSpecies() || !trait || trait->getTraitType() != 1) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    Species *species = mTrait->getSpecies();
    const float threshold = mThreshold->getFloat();
    // Individuals of another species carry no value of the trait: they
    // never pass a comparison and are never the highest or lowest.
    // A list known to be of one species answers without asking each.
    const bool allOfSpecies = ofSpecies == species;
    const bool noneOfSpecies = ofSpecies && ofSpecies != species;
    auto isOfSpecies = [species, allOfSpecies, noneOfSpecies](Individual *individual) {
        // Null entries are refused here, before anything reads through the pointer.
        if (!individual || noneOfSpecies)
            return false;
        return allOfSpecies || individual->getSpecies() == species;
    };
    auto valueOf = [trait](Individual *individual) { return individual->getQuantTraitValue(trait); };
    const Test kind = test();
    switch (kind) {
    // Copies the list without looking at it, so individuals of other species and null entries pass
    // too.
    case Test::AlwaysTrue:
        out.insert(out.end(), in.begin(), in.end());
        return;
    // Both comparisons are strict: with a threshold of 5, a value of exactly 5 passes neither
    // Greater nor Less.
    case Test::Greater:
        for (Individual *individual : in)
            if (isOfSpecies(individual) && valueOf(individual) > threshold)
                out.push_back(individual);
        return;
    case Test::Less:
        for (Individual *individual : in)
            if (isOfSpecies(individual) && valueOf(individual) < threshold)
                out.push_back(individual);
        return;
    case Test::Highest:
    // Adds one individual at most, and none if the list has nobody of the trait's species.
    case Test::Lowest: {
        const bool highest = kind == Test::Highest;
        try {
            Individual *best = nullptr;
            float bestValue = 0.0f;
            for (Individual *individual : in) {
                if (!isOfSpecies(individual))
                    continue;
                const float value = valueOf(individual);
                // The first candidate is taken whatever its value, so the initial 0 in bestValue
                // never competes with negative values. Strict comparison keeps the earliest of
                // equals: for 3, 7, 7 the highest is the first 7.
                if (!best || (highest ? value > bestValue : value < bestValue)) {
                    best = individual;
                    bestValue = value;
                }
            }
            if (best)
                out.push_back(best);
        } catch (...) {
            throw ZylModelException("Error accessing or setting a trait value");
        }
        return;
    }
    // AlwaysFalse and Unknown add nobody.
    default:
        return;
    }
}

IndividualTest QuantTraitFilter::testOfEach(Species *ofSpecies)
{
    // The decisions of filterValues for a list of that species; the highest
    // and the lowest compare individuals among themselves.
    IndividualTest each;
    Trait *trait = mTrait->getTrait();
    if (!mTrait->getSpecies() || !trait || trait->getTraitType() != 1) {
        each.kind = IndividualTest::AllPass;
        return each;
    }
    // The species has to be given here: null counts as another species, while in filterValues it
    // stands for a mixed list.
    const bool ofOtherSpecies = ofSpecies != mTrait->getSpecies();
    const Test kind = test();
    switch (kind) {
    // Comes before any question of species, as in filterValues, where this word passes individuals
    // of other species too.
    case Test::AlwaysTrue:
        each.kind = IndividualTest::AllPass;
        break;
    case Test::Greater:
    case Test::Less:
        if (ofOtherSpecies) {
            each.kind = IndividualTest::NonePass;
            break;
        }
        each.kind = kind == Test::Greater ? IndividualTest::ValueAbove : IndividualTest::ValueBelow;
        each.trait = trait;
        // The threshold is copied, unlike the discrete states, so a test made earlier does not
        // follow a later change of the parameter.
        each.threshold = mThreshold->getFloat();
        break;
    case Test::Highest:
    case Test::Lowest:
        // Whether one individual is the highest depends on the rest of the list, so no test of a
        // single individual can stand in for filterValues here.
        each.kind = IndividualTest::NotAlone;
        break;
    default:
        each.kind = IndividualTest::NonePass;
    }
    return each;
}

bool QuantTraitFilter::checkSite()
{
    Trait *trait = mSiteTrait->getTrait();
    SimulationSite *site = filterRunningSite(mSiteTrait);
    if (!site || !trait || trait->getTraitType() != 1)
        return true;
    const float value = site->getQuantTraitValue(trait);
    switch (test()) {
    case Test::AlwaysTrue:
    // A single site has no others to be compared with, so highest and lowest let it pass.
    case Test::Highest:
    case Test::Lowest:
        return true;
    case Test::Greater:
        return value > mThreshold->getFloat();
    case Test::Less:
        return value < mThreshold->getFloat();
    default:
        return false;
    }
}

// ---- installation -----------------------------------------------------------------

namespace {

// A filter of the kind word ("discrete" or "quantitative", any case), or null.
TraitFilter *makeTraitFilterOfKind(const jovString &kind, VisibleModel *model)
{
    const jovString lowered = kind.ToLower();
    if (lowered == jovString("discrete"))
        return new DiscreteTraitFilter(model);
    if (lowered == jovString("quantitative"))
        return new QuantTraitFilter(model);
    return nullptr;
}

// A trait filter as a single-species getter holds it; owns the filter.
class GetterTraitFilter : public IndividualFilter
{
public:
    // The filter must not be null, since typeid looks at the object itself. The exact type is
    // asked for because testOfEach calls the discrete version by its qualified name, which would
    // bypass an override in a further subclass.
    explicit GetterTraitFilter(TraitFilter *filter)
        : mFilter(filter),
          mDiscrete(typeid(*filter) == typeid(DiscreteTraitFilter) ? static_cast<DiscreteTraitFilter *>(filter)
                                                                  : nullptr)
    {
    }
    ~GetterTraitFilter() override { delete mFilter; }
    // The destructor deletes mFilter, so two copies would delete the same filter twice.
    GetterTraitFilter(const GetterTraitFilter &) = delete;
    GetterTraitFilter &operator=(const GetterTraitFilter &) = delete;

    void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out) override
    {
        mFilter->filterIndividuals(in, out);
    }
    void filterIndividualsOfSpecies(const std::vector<Individual *> &in, Species *species,
                                    std::vector<Individual *> &out) override
    {
        mFilter->filterIndividualsOfSpecies(in, species, out);
    }
    IndividualTest testOfEach(Species *species) override
    {
        // The kind made here is known: no second dispatch.
        return mDiscrete ? mDiscrete->DiscreteTraitFilter::testOfEach(species) : mFilter->testOfEach(species);
    }
    ParameterOwnerImp *parameterOwner() override { return mFilter; }
    bool testInputs(TestInputs &inputs) override
    {
        // The discrete test is made of the chosen species and trait, the
        // trait's kind and the filter's own list of states (read through
        // its address, so its contents may change freely).
        if (!mDiscrete)
            return false;
        // The addresses go out together with the values found now, so a later change of species or
        // trait shows as a difference between them. They point into the filter's trait parameter
        // and are good only while the filter lives.
        const auto &pair = mDiscrete->traitParameter()->getPair();
        inputs.speciesAt = &pair.species;
        inputs.speciesSeen = pair.species;
        inputs.traitAt = &pair.trait;
        inputs.traitSeen = pair.trait;
        // A missing trait reports 0, the same number as a discrete one; traitSeen being null tells
        // the two apart.
        inputs.traitType = pair.trait ? pair.trait->getTraitType() : 0;
        return true;
    }

private:
    TraitFilter *mFilter;
    DiscreteTraitFilter *mDiscrete; // mFilter when it is exactly that kind
};

IndividualFilter *makeGetterTraitFilter(const jovString &kind, VisibleModel *model)
{
    TraitFilter *filter = makeTraitFilterOfKind(kind, model);
    // An unknown kind gives null and no wrapper, because the wrapper needs a filter to look at.
    return filter ? new GetterTraitFilter(filter) : nullptr;
}

// The statistics get the bare filter as a parameter owner; the two hooks below cast it back to
// reach the filtering.
ParameterOwnerImp *makeStatTraitFilter(const jovString &kind, VisibleModel *model)
{
    return makeTraitFilterOfKind(kind, model);
}

void runStatTraitFilter(ParameterOwnerImp *owner, const ModelStat::IndividualVector &in,
                        ModelStat::IndividualVector &out)
{
    // A null owner or one that is no trait filter leaves the statistic unfiltered. That branch
    // replaces out, while filterIndividuals appends to it, so out should come in empty.
    if (auto *filter = dynamic_cast<TraitFilter *>(owner))
        filter->filterIndividuals(in, out);
    else
        out = in;
}

jovString statTraitFilterPostfix(ParameterOwnerImp *owner)
{
    auto *filter = dynamic_cast<TraitFilter *>(owner);
    return filter ? filter->getSuggestedLabelPostfix() : jovString();
}

} // namespace

// Getters and statistics keep only function pointers, which create filters later from a kind word.
// A new kind therefore has to be added to makeTraitFilterOfKind, and to fromXML for loading.
void registerTraitFilters()
{
    SingleSpecIndividualGetter::setTraitFilterMaker(&makeGetterTraitFilter);
    ModelStat::TraitFilterHooks hooks;
    hooks.make = &makeStatTraitFilter;
    hooks.filter = &runStatTraitFilter;
    hooks.labelPostfix = &statTraitFilterPostfix;
    ModelStat::setTraitFilterHooks(hooks);
}

} // namespace ZylModel
