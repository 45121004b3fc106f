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
#include "model/rule/InfoGetterClasses.h"
#include "model/stat/ModelStat.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

const float kFilterNoValue = 1e37f;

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
    mTrait = addSpeciesTraitParameter("Trait to filter");
    mSiteTrait = addSiteTraitParameter("Site trait to check");
}

TraitFilter::~TraitFilter()
{
    delete mTrait;
    delete mSiteTrait;
}

int TraitFilter::getTraitType()
{
    throw ZylModelException("Illegal call of base class method");
}

void TraitFilter::filterIndividuals(const std::vector<Individual *> &, std::vector<Individual *> &)
{
    throw ZylModelException("Illegal call of base class method");
}

bool TraitFilter::checkSite()
{
    throw ZylModelException("Illegal call of base class method");
}

jovXMLElement *TraitFilter::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("TraitFilter");
    element->addElement(new jovXMLElement("TraitFilterType", getTraitType() == 0 ? "discrete" : "quantitative"));
    addParameterXMLElements(element);
    return element;
}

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
    loaded = filter->loadParameters(element->getChildren(jovString("Parameter")), pendingLinks, errors);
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
    for (const jovString &one : mStates->getStrings())
        if (one == state)
            return true;
    return false;
}

void DiscreteTraitFilter::filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out)
{
    Species *species = mTrait->getSpecies();
    Trait *trait = mTrait->getTrait();
    if (!species || !trait || trait->getTraitType() != 0) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    for (Individual *individual : in)
        if (individual && individual->getSpecies() == species && allowed(individual->getDiscreteTraitValueRef(trait)))
            out.push_back(individual);
}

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
    if (!site || !trait || trait->getTraitType() != 0)
        return true;
    return allowed(site->getDiscreteTraitValue(trait));
}

// ---- quantitative ---------------------------------------------------------------

QuantTraitFilter::QuantTraitFilter(VisibleModel *model) : TraitFilter(model)
{
    mThreshold = addFloatParameter("Filter trait threshold", false, -kFilterNoValue, kFilterNoValue, 0.0f);
    mType = addStringParameter("Trait filter type", true, &filterTestWords(), "always false");
}

QuantTraitFilter::~QuantTraitFilter()
{
    delete mThreshold;
    delete mType;
}

QuantTraitFilter::Test QuantTraitFilter::test() const
{
    const jovString &word = mType->getString();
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
    if (in.empty())
        return;
    Trait *trait = mTrait->getTrait();
    if (!mTrait->getSpecies() || !trait || trait->getTraitType() != 1) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    Species *species = mTrait->getSpecies();
    const float threshold = mThreshold->getFloat();
    // Individuals of another species carry no value of the trait: they
    // never pass a comparison and are never the highest or lowest.
    auto ofSpecies = [species](Individual *individual) {
        return individual && individual->getSpecies() == species;
    };
    auto valueOf = [trait](Individual *individual) { return individual->getQuantTraitValue(trait); };
    switch (test()) {
    case Test::AlwaysTrue:
        out.insert(out.end(), in.begin(), in.end());
        return;
    case Test::Greater:
        for (Individual *individual : in)
            if (ofSpecies(individual) && valueOf(individual) > threshold)
                out.push_back(individual);
        return;
    case Test::Less:
        for (Individual *individual : in)
            if (ofSpecies(individual) && valueOf(individual) < threshold)
                out.push_back(individual);
        return;
    case Test::Highest:
    case Test::Lowest: {
        const bool highest = test() == Test::Highest;
        try {
            Individual *best = nullptr;
            float bestValue = 0.0f;
            for (Individual *individual : in) {
                if (!ofSpecies(individual))
                    continue;
                const float value = valueOf(individual);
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
    default:
        return;
    }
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
    explicit GetterTraitFilter(TraitFilter *filter) : mFilter(filter) {}
    ~GetterTraitFilter() override { delete mFilter; }
    GetterTraitFilter(const GetterTraitFilter &) = delete;
    GetterTraitFilter &operator=(const GetterTraitFilter &) = delete;

    void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out) override
    {
        mFilter->filterIndividuals(in, out);
    }
    ParameterOwnerImp *parameterOwner() override { return mFilter; }

private:
    TraitFilter *mFilter;
};

IndividualFilter *makeGetterTraitFilter(const jovString &kind, VisibleModel *model)
{
    TraitFilter *filter = makeTraitFilterOfKind(kind, model);
    return filter ? new GetterTraitFilter(filter) : nullptr;
}

ParameterOwnerImp *makeStatTraitFilter(const jovString &kind, VisibleModel *model)
{
    return makeTraitFilterOfKind(kind, model);
}

void runStatTraitFilter(ParameterOwnerImp *owner, const ModelStat::IndividualVector &in,
                        ModelStat::IndividualVector &out)
{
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
