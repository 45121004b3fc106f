/*
 * Narrows a list of individuals to those whose trait value passes a test, and applies the same
 * kind of test to the trait of one site. The base class holds the two trait parameters, and the
 * discrete and quantitative kinds add their own criteria and the actual tests. loadTraitFilter
 * picks the kind from the saved type word and then loads its parameters. An incomplete choice does
 * not block: without a usable species or trait the whole input passes, and without a usable site
 * or trait the site check is true. Parameters are read anew at each call, so a changed setting
 * takes effect at the next one.
 */
#include "model/organism/TraitFilter.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Trait.h"
#include "model/param/ParameterElement.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Being noreturn lets the base versions of getTraitType and checkSite end without a return value.
[[noreturn]] void filterBaseCall()
{
    throw ZylModelException("Illegal call of base class method");
}

// The list is static because its address is handed to addStringParameter, so it must outlive the
// constructor call. Each word here needs a branch in filterTest; one without it would become
// Unknown, which passes no individual and fails the site check.
const std::vector<jovString> &filterTypeWords()
{
    static const std::vector<jovString> words = {
        "greater than threshold", "greater than", "greaterthan", "less than threshold", "less than", "lessthan",
        "highest value",          "lowest value", "always false", "always true"};
    return words;
}

enum class FilterTest { Greater, Less, Highest, Lowest, False, True, Unknown };

// Reduces the spellings to one test, so "greater than threshold", "greater than" and "greaterthan"
// all give Greater. The comparison is made against the whole word.
FilterTest filterTest(const jovString &word)
{
    if (word == "greater than threshold" || word == "greater than" || word == "greaterthan")
        return FilterTest::Greater;
    if (word == "less than threshold" || word == "less than" || word == "lessthan")
        return FilterTest::Less;
    if (word == "highest value")
        return FilterTest::Highest;
    if (word == "lowest value")
        return FilterTest::Lowest;
    if (word == "always false")
        return FilterTest::False;
    if (word == "always true")
        return FilterTest::True;
    return FilterTest::Unknown;
}

} // namespace

// ---- TraitFilter ----

TraitFilter::TraitFilter(VisibleModel *model) : ParameterOwnerImp(jovString(), model)
{
    mTrait = addSpeciesTraitParameter("Trait to filter");
    mSiteTrait = addSiteTraitParameter("Site trait to check");
}

// Deletes just the two parameters created by the base constructor; each derived destructor has
// already deleted its own by then, so no parameter may be deleted in both places.
TraitFilter::~TraitFilter()
{
    delete mTrait;
    delete mSiteTrait;
}

int TraitFilter::getTraitType()
{
    filterBaseCall();
}

void TraitFilter::filterIndividuals(const std::vector<Individual *> &, std::vector<Individual *> &)
{
    filterBaseCall();
}

void TraitFilter::filterIndividuals(const std::list<Individual *> &, std::list<Individual *> &)
{
    filterBaseCall();
}

bool TraitFilter::checkSite()
{
    filterBaseCall();
}

// getTraitType is virtual and throws in the base, so this works only on a derived kind. The word
// written here is the one loadTraitFilter uses to choose the class, so both must change together.
jovXMLElement *TraitFilter::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("TraitFilter");
    element->addElement(new jovXMLElement("TraitFilterType", getTraitType() == 0 ? "discrete" : "quantitative"));
    addParameterXMLElements(element);
    return element;
}

// Returns a new filter that the caller owns, or null when the element or its type child is absent,
// the type word is neither kind, or the parameters fail to load.
TraitFilter *TraitFilter::loadTraitFilter(jovXMLElement *element, VisibleModel *model,
                                          std::vector<TempLinkedParamValue> &pendingLinks,
                                          std::vector<jovString> *errors)
{
    jovXMLElement *typeElement = element ? element->getFirstChild("TraitFilterType") : nullptr;
    if (!typeElement)
        return nullptr;
    const jovString type = typeElement->getValue(false);
    TraitFilter *filter = nullptr;
    if (type.IsSameAs("discrete", false))
        filter = new DiscreteTraitFilter(model);
    else if (type.IsSameAs("quantitative", false))
        filter = new QuantTraitFilter(model);
    else
        return nullptr;
    // Loading has to follow construction, since the derived constructor is what adds the kind's
    // own parameters.
    if (!filter->loadParameters(element->getChildren("Parameter"), pendingLinks, errors)) {
        delete filter;
        return nullptr;
    }
    return filter;
}

// ---- DiscreteTraitFilter ----

DiscreteTraitFilter::DiscreteTraitFilter(VisibleModel *model) : TraitFilter(model)
{
    mStates = addStringVectorParameter("Filter trait states");
}

DiscreteTraitFilter::~DiscreteTraitFilter()
{
    delete mStates;
}

// Keeps the input order and any duplicates. An empty state list lets nobody through, unlike a
// missing species or trait, which lets everybody through. The input and output must be different
// containers, because matches are appended while the input is being walked.
template <class Container>
void DiscreteTraitFilter::filter(const Container &in, Container &out)
{
    Species *species = mTrait->getSpecies();
    Trait *trait = mTrait->getTrait();
    if (!species || !trait || trait->getTraitType() != DiscreteTraitType) {
        // Assignment replaces what the output held, whereas the loop below appends to it, so the
        // two paths agree only when the output starts empty.
        out = in;
        return;
    }
    const std::vector<jovString> &states = mStates->getStrings();
    for (Individual *individual : in) {
        if (!individual || individual->getSpecies() != species)
            continue;
        const jovString state = individual->getDiscreteTraitValue(trait);
        if (std::find(states.begin(), states.end(), state) != states.end())
            out.push_back(individual);
    }
}

void DiscreteTraitFilter::filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out)
{
    filter(in, out);
}

void DiscreteTraitFilter::filterIndividuals(const std::list<Individual *> &in, std::list<Individual *> &out)
{
    filter(in, out);
}

bool DiscreteTraitFilter::checkSite()
{
    ModelSite *site = mSiteTrait->getSite();
    Trait *trait = mSiteTrait->getTrait();
    if (!site || !trait || trait->getTraitType() != DiscreteTraitType)
        return true;
    // The value is read from the running site; while there is none, nothing can be compared and
    // the check passes.
    SimulationSite *running = site->getSimulationSite();
    if (!running)
        return true;
    const std::vector<jovString> &states = mStates->getStrings();
    return std::find(states.begin(), states.end(), running->getDiscreteTraitValue(trait)) != states.end();
}

// Joins the chosen states with commas and no spaces: "red" and "blue" give "red,blue", and no
// states give an empty text.
jovString DiscreteTraitFilter::getSuggestedLabelPostfix()
{
    jovString text;
    for (const jovString &state : mStates->getStrings()) {
        if (!text.IsEmpty())
            text.Append(',');
        text.Append(state);
    }
    return text;
}

// ---- QuantTraitFilter ----

QuantTraitFilter::QuantTraitFilter(VisibleModel *model) : TraitFilter(model)
{
    mThreshold = addFloatParameter("Filter trait threshold", false, 0.0f, 0.0f, 0.0f);
    mType = addStringParameter("Trait filter type", true, &filterTypeWords(), "always false");
}

QuantTraitFilter::~QuantTraitFilter()
{
    delete mThreshold;
    delete mType;
}

// The threshold and constant tests judge each individual alone, while highest and lowest pick at
// most one from the whole input, added after the loop. An empty input leaves the output untouched.
template <class Container>
void QuantTraitFilter::filter(const Container &in, Container &out)
{
    if (in.empty())
        return;
    Species *species = mTrait->getSpecies();
    Trait *trait = mTrait->getTrait();
    if (!species || !trait || trait->getTraitType() != QuantTraitType) {
        out = in;
        return;
    }
    const FilterTest test = filterTest(mType->getString());
    const float threshold = mThreshold->getFloat();
    // Only individuals of the chosen species are compared: another species
    // has no value of the trait and must not pass or win.
    Individual *best = nullptr;
    float bestValue = 0.0f;
    try {
        for (Individual *individual : in) {
            if (!individual || individual->getSpecies() != species)
                continue;
            switch (test) {
            case FilterTest::True:
                out.push_back(individual);
                break;
            case FilterTest::Greater:
                // Strict comparison: with threshold 5, a value of 5 passes neither this test nor
                // the less-than one.
                if (individual->getQuantTraitValue(trait) > threshold)
                    out.push_back(individual);
                break;
            case FilterTest::Less:
                if (individual->getQuantTraitValue(trait) < threshold)
                    out.push_back(individual);
                break;
            case FilterTest::Highest:
            case FilterTest::Lowest: {
                const float value = individual->getQuantTraitValue(trait);
                const bool better = test == FilterTest::Highest ? value > bestValue : value < bestValue;
                // The first candidate is taken whatever its value, so the starting 0 never
                // competes. For highest with -5 then -2, -5 is taken first and -2 replaces it. On
                // a tie the earlier individual stays.
                if (!best || better) {
                    best = individual;
                    bestValue = value;
                }
                break;
            }
            // False and Unknown both end here and add nobody.
            default:
                break;
            }
        }
    } catch (const ZylModelException &) {
        // Model exceptions keep their own message; anything else is turned into one general model
        // error. Individuals appended before the throw remain in the output.
        throw;
    } catch (...) {
        throw ZylModelException("Error accessing or setting a trait value");
    }
    if (best)
        out.push_back(best);
}

void QuantTraitFilter::filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out)
{
    filter(in, out);
}

void QuantTraitFilter::filterIndividuals(const std::list<Individual *> &in, std::list<Individual *> &out)
{
    filter(in, out);
}

bool QuantTraitFilter::checkSite()
{
    ModelSite *site = mSiteTrait->getSite();
    Trait *trait = mSiteTrait->getTrait();
    if (!site || !trait || trait->getTraitType() != QuantTraitType)
        return true;
    SimulationSite *running = site->getSimulationSite();
    if (!running)
        return true;
    const float value = running->getQuantTraitValue(trait);
    switch (filterTest(mType->getString())) {
    case FilterTest::False:
        return false;
    case FilterTest::True:
    // Highest and lowest have no rivals when a single site is checked, so they count as passed.
    case FilterTest::Highest:
    case FilterTest::Lowest:
        return true;
    case FilterTest::Greater:
        return value > mThreshold->getFloat();
    case FilterTest::Less:
        return value < mThreshold->getFloat();
    default:
        return false;
    }
}

} // namespace ZylModel
