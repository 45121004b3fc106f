/*
 * Lets a test set by hand what a statistic would read from a running simulation, so that results
 * can be checked against known numbers. A statistic asks the StatModel for sites and species by
 * name, goes from a model site to its running site and reads the individuals listed there, whose
 * values are looked up by the address of the trait. The element helpers build the XML that a
 * statistic is loaded from. The two filters share one global trait, so a test installs the hooks
 * before loading and sets the trait before reading.
 */
#pragma once
// A small world for the statistics tests: species, traits, individuals,
// running and model sites and environments as plain stand-ins, a model that
// finds them by name and keeps values by id, and two stand-in trait filters
// installed through the statistics' filter hooks.

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/Trait.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SpatialObject.h"
#include "model/stat/ModelStat.h"
#include "model/stat/StatRegistration.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace stattest {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace ZylModel;

// Describes a trait without holding a value. Values sit in the individual or the running site
// under the address of this object, so two traits of the same name are still different keys.
class TestQuantTrait : public QuantTrait
{
public:
    explicit TestQuantTrait(const jovString &name, GenderType expression = EitherGender)
        : mName(name), mExpression(expression)
    {
    }
    jovString getName() override { return mName; }
    int getTraitType() override { return QuantTraitType; }
    int getInitType() override { return DefaultValueInit; }
    GenderType getGenderExpression() override { return mExpression; }
    bool getCopyParentValue() override { return false; }
    std::vector<Locus *> getLoci() override { return {}; }
    // The trait has no bounds, so the two zeros that follow are not limits.
    bool getBounded() override { return false; }
    float getMinValue() override { return 0.0f; }
    float getMaxValue() override { return 0.0f; }

private:
    jovString mName;
    GenderType mExpression;
};

// The states are given out in the order the test lists them. Nothing compares them with the states
// set on individuals or sites, so a test has to keep the two in step.
class TestDiscreteTrait : public DiscreteTrait
{
public:
    TestDiscreteTrait(const jovString &name, std::vector<jovString> states) : mName(name), mStates(std::move(states))
    {
    }
    jovString getName() override { return mName; }
    int getTraitType() override { return DiscreteTraitType; }
    int getInitType() override { return DefaultValueInit; }
    GenderType getGenderExpression() override { return EitherGender; }
    bool getCopyParentValue() override { return false; }
    std::vector<Locus *> getLoci() override { return {}; }
    std::vector<jovString> getStates() override { return mStates; }

private:
    jovString mName;
    std::vector<jovString> mStates;
};

// Offers a ready list of genotypes in place of one worked out from alleles. The allele list is
// empty, so what a test expects has to rest on the genotypes.
class TestLocus : public Locus
{
public:
    TestLocus(const jovString &name, std::vector<jovString> genotypes) : mName(name), mGenotypes(std::move(genotypes))
    {
    }
    jovString getName() override { return mName; }
    int getMutationRateType() override { return NoMutation; }
    // Accepts any letter, so a test can give individuals alleles without declaring them here.
    bool isAllele(char) override { return true; }
    std::vector<Allele *> getAlleles() override { return {}; }
    int getAlleleCount() override { return 0; }
    jovString getAlleleDescription(char) override { return jovString(); }
    std::vector<char> getAlleleDNA(char) override { return {}; }
    std::vector<jovString> getAllPossibleGenotypes() override { return mGenotypes; }
    Chromosome *getChromosome() override { return nullptr; }
    bool getOnY() override { return true; }

private:
    jovString mName;
    std::vector<jovString> mGenotypes;
};

// The length is just a number given by the test. The letters themselves are in
// TestIndividual::letters and are not checked against it.
class TestSequence : public Sequence
{
public:
    TestSequence(const jovString &name, int length) : mName(name), mLength(length) {}
    jovString getName() override { return mName; }
    int getMutationRateType() override { return NoMutation; }
    float getMutationRate() override { return 0.0f; }
    int getLength() override { return mLength; }
    std::vector<char> getInitialSequence() override { return {}; }
    std::vector<NucleotideFrequency> getInitialNucleotideFrequencies() override { return {}; }
    bool isRNA() override { return false; }

private:
    jovString mName;
    int mLength;
};

// Sequences, loci and traits are borrowed pointers: the test owns them and must keep them alive as
// long as the species is used.
class TestSpecies : public Species
{
public:
    explicit TestSpecies(const jovString &name) : mName(name) {}
    jovString getName() override { return mName; }
    // The first sequence of the name wins, and an unknown name gives null. The other lookups by
    // name in this header work the same way.
    Sequence *getSequence(const jovString &name) override
    {
        for (Sequence *sequence : sequences)
            if (sequence->getName() == name)
                return sequence;
        return nullptr;
    }
    Locus *getLocus(const jovString &name) override
    {
        for (Locus *locus : loci)
            if (locus->getName() == name)
                return locus;
        return nullptr;
    }
    int getGeneticMultiplicity() override { return multiplicity; }
    std::vector<Sequence *> sequences;
    std::vector<Locus *> loci;
    // Two copies unless a test sets another number.
    int multiplicity = 2;
    Trait *getTrait(const jovString &name) override
    {
        for (Trait *trait : traits)
            if (trait->getName() == name)
                return trait;
        return nullptr;
    }
    std::vector<Trait *> traits;

private:
    jovString mName;
};

// Whatever a statistic may ask of an individual is either fixed by the constructor or sits in a
// public map that the test fills.
class TestIndividual : public Individual
{
public:
    // The species may be null, which suits individuals that are handed to a statistic directly.
    TestIndividual(Species *species, float x, float y, GenderType gender = Female)
        : mSpecies(species), mPosition(x, y), mGender(gender)
    {
    }
    jovPosition getPosition() override { return mPosition; }
    Species *getSpecies() override { return mSpecies; }
    GenderType getGender() override { return mGender; }
    float getQuantTraitValue(Trait *trait) override
    {
        const auto it = quant.find(trait);
        // An unset trait gives the missing-value marker. Using find keeps the read from adding an
        // entry of 0, which would look like a real value on the next read.
        return it == quant.end() ? NoTraitValue : it->second;
    }
    jovString getDiscreteTraitValue(Trait *trait) override
    {
        const auto it = states.find(trait);
        // The same rule for states: an unset one gives the text for "no state", not an empty text.
        return it == states.end() ? jovString(noStateText()) : it->second;
    }
    // A sequence without letters gives an empty vector.
    std::vector<char> getSequence1(Sequence *sequence) override { return letters[sequence]; }
    // The two alleles are the first and second letter stored for the locus: "Aa" gives 'A' here
    // and 'a' from getAllele2. Store both letters before asking for either.
    char getAllele1(Locus *locus) override { return alleles[locus].GetChar(0); }
    char getAllele2(Locus *locus) override { return alleles[locus].GetChar(1); }
    // Joins the stored letters in the order of the loci passed in, so "Aa" and "Bb" read "AaBb". A
    // locus without letters adds nothing.
    jovString getGenotype(std::vector<Locus *> &loci) override
    {
        jovString text;
        for (Locus *locus : loci)
            text += alleles[locus];
        return text;
    }
    bool isGamete() override { return gamete; }
    void addListener(IndividualListener *listener) override { listeners.push_back(listener); }
    void removeListener(IndividualListener *listener) override
    {
        // Takes out all entries of this listener, even if it was added twice, and does nothing if
        // it was not there.
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }

    std::map<Trait *, float> quant;
    std::map<Trait *, jovString> states;
    std::map<Sequence *, std::vector<char>> letters;
    // The allele letters at each locus, as the genotype reads.
    std::map<Locus *, jovString> alleles;
    bool gamete = false;
    // Public so that a test can see who is listening. This class does not call the listeners
    // itself.
    std::vector<IndividualListener *> listeners;

private:
    Species *mSpecies;
    jovPosition mPosition;
    GenderType mGender;
};

// Serves as a key: the objects that belong to it are kept in the running site under its address.
class TestEnvironment : public Environment
{
public:
    explicit TestEnvironment(const jovString &name) : mName(name) {}
    jovString getName() override { return mName; }
    VariableType getEnvVariableType() override { return QuantitativeVariable; }
    EnvironmentLayerType getLayerType() override { return ObjectLayer; }

private:
    jovString mName;
};

// Holds no states of its own. The running site answers for the state at a point and for the area
// of a state.
class TestDiscreteEnvironment : public DiscreteEnvironment
{
public:
    explicit TestDiscreteEnvironment(const jovString &name) : mName(name) {}
    jovString getName() override { return mName; }
    VariableType getEnvVariableType() override { return DiscreteVariable; }
    EnvironmentLayerType getLayerType() override { return GridLayer; }

private:
    jovString mName;
};

// A running site: individuals per species, a timestep, a rectangle and the
// objects of each environment.
class TestRunningSite : public SimulationSite
{
public:
    // The default rectangle runs from 0 to 100 both ways, so the change of state at x = 50 cuts it
    // in half.
    explicit TestRunningSite(const jovTools::jovRect &bounds = jovTools::jovRect(0.0f, 100.0f, 0.0f, 100.0f))
        : mBounds(bounds)
    {
    }
    unsigned int getTimestep() override { return timestep; }
    jovTools::jovRect getLandscapeBounds() override { return mBounds; }
    float getQuantTraitValue(Trait *trait) override
    {
        // These are the values of the site itself, separate from those of the individuals on it.
        const auto it = quant.find(trait);
        return it == quant.end() ? NoTraitValue : it->second;
    }
    jovString getDiscreteTraitValue(Trait *trait) override
    {
        const auto it = states.find(trait);
        return it == states.end() ? jovString(noStateText()) : it->second;
    }
    // States left of x = 50 read "wet", the rest "dry".
    jovString getDiscreteEnvironmentValueAtPoint(DiscreteEnvironment *, float x, float) override
    {
        // The line itself belongs to the right half: x = 49.9 is "wet" and x = 50 is "dry". The
        // environment and y play no part.
        return x < 50.0f ? "wet" : "dry";
    }
    float getDiscreteEnvironmentArea(DiscreteEnvironment *, const jovString &state) override
    {
        // Areas are kept by state alone, so two environments with a state of the same name share
        // one area. A state without an entry has area 0.
        const auto it = areas.find(state);
        return it == areas.end() ? 0.0f : it->second;
    }
    std::list<Individual *> *getIndividuals(Species *species) override
    {
        const auto it = lists.find(species);
        // Null means that the species has no entry here, which a caller has to tell apart from an
        // empty list. Otherwise the pointer leads to the live list, so later additions show
        // through it; entries of a std::map stay in place when others are added.
        return it == lists.end() ? nullptr : &it->second;
    }
    std::vector<SpatialObject *> getEnvSpatialObjects(Environment *environment) override
    {
        std::vector<SpatialObject *> found;
        // The caller gets plain pointers in the order of adding, and the site goes on owning the
        // objects.
        for (auto &object : objects[environment])
            found.push_back(object.get());
        return found;
    }
    SpatialObject *getEnvSpatialObject(Environment *environment, const jovString &id) override
    {
        // Ids are looked up within one environment, so two environments may use the same id.
        for (auto &object : objects[environment])
            if (object->getId() == id)
                return object.get();
        return nullptr;
    }

    // The individual lives here (the site keeps it).
    TestIndividual *add(Species *species, float x, float y, GenderType gender = Female)
    {
        // The individual is owned by mOwned, and the list holds a plain pointer to it. Taking it
        // off the list therefore removes it from the counts but does not destroy it. The returned
        // pointer stays good while the running site lives, since a growing vector moves its
        // unique_ptrs and not the individuals.
        mOwned.emplace_back(new TestIndividual(species, x, y, gender));
        lists[species].push_back(mOwned.back().get());
        return mOwned.back().get();
    }
    // Circles and rectangles go into the same list of an environment, so their order is the order
    // of the calls.
    void addCircle(Environment *environment, const jovString &id, float x, float y, float radius)
    {
        objects[environment].emplace_back(new SpatialObject(
            new jovTools::jovMovingCircle(jovPosition(x, y), radius, 1.0f, false, mBounds), id));
    }
    // Mind the order of the numbers: both x edges come first, then both y edges.
    void addRect(Environment *environment, const jovString &id, float x1, float x2, float y1, float y2)
    {
        objects[environment].emplace_back(
            new SpatialObject(new jovTools::jovMovingRect(x1, x2, y1, y2, 1.0f, false, mBounds), id));
    }

    // Does not advance by itself; a test that needs a new timestep has to set it.
    unsigned int timestep = 0;
    std::map<Trait *, float> quant;
    std::map<Trait *, jovString> states;
    std::map<jovString, float> areas;
    // Keyed by address, so the same species object must be used for adding and for asking.
    std::map<Species *, std::list<Individual *>> lists;
    std::map<Environment *, std::vector<std::unique_ptr<SpatialObject>>> objects;

private:
    jovTools::jovRect mBounds;
    std::vector<std::unique_ptr<TestIndividual>> mOwned;
};

// A named site that may or may not have a running site. With a null one it stands for a site where
// nothing runs. The running site is borrowed and must outlive the use of this object.
class TestModelSite : public ModelSite
{
public:
    TestModelSite(const jovString &name, SimulationSite *running) : mName(name), mRunning(running) {}
    jovString getName() override { return mName; }
    SimulationSite *getSimulationSite() override { return mRunning; }
    jovTools::jovRect getLandscapeBounds() override
    {
        // Without a running site there are no bounds to pass on, so a default rectangle is
        // returned.
        return mRunning ? mRunning->getLandscapeBounds() : jovTools::jovRect();
    }
    Trait *getTrait(const jovString &name) override
    {
        for (Trait *trait : traits)
            if (trait->getName() == name)
                return trait;
        return nullptr;
    }
    // The traits of the site itself, found by name apart from those of any species.
    std::vector<Trait *> traits;

private:
    jovString mName;
    SimulationSite *mRunning;
};

// The global timestep, which is not tied to that of any running site. A test has to move the one
// that its statistic follows.
class TestRunData : public VisibleSimulationData
{
public:
    int getGlobalTimestep() const override { return timestep; }
    int timestep = 0;
};

// Finds sites, species and environments by name; keeps values by id and
// the registered owners.
class StatModel : public VisibleModel
{
public:
    // Registering here means that a test which has a StatModel can make statistics by id without
    // further setup. It runs again for each model made.
    StatModel() { registerStatistics(); }

    // The returned pointer stays valid when more sites are added, because the vector holds
    // unique_ptrs and growing it does not move the sites. The model does not own the running site.
    TestModelSite *addSite(const jovString &name, TestRunningSite *running)
    {
        mSites.emplace_back(new TestModelSite(name, running));
        return mSites.back().get();
    }
    TestSpecies *addSpecies(const jovString &name)
    {
        // The model owns the species, so a test can keep the plain pointer as long as the model
        // lives.
        mSpecies.emplace_back(new TestSpecies(name));
        return mSpecies.back().get();
    }

    // Hands out the public member, so a test that sets runData.timestep changes what statistics
    // see at once.
    VisibleSimulationData *getVisibleSimulationData() override { return &runData; }
    std::vector<ModelSite *> getAllModelSites() override
    {
        std::vector<ModelSite *> all;
        for (auto &site : mSites)
            all.push_back(site.get());
        return all;
    }
    ModelSite *getModelSite(const jovString &name) override
    {
        // Names are not checked for duplicates on adding; of two sites with one name the first
        // added is found.
        for (auto &site : mSites)
            if (site->getName() == name)
                return site.get();
        return nullptr;
    }
    std::vector<Species *> getAllSpecies() override
    {
        std::vector<Species *> all;
        for (auto &species : mSpecies)
            all.push_back(species.get());
        return all;
    }
    Species *getSpecies(const jovString &name) override
    {
        for (auto &species : mSpecies)
            if (species->getName() == name)
                return species.get();
        return nullptr;
    }
    Environment *getEnvironment(const jovString &name) override
    {
        for (Environment *environment : environments)
            if (environment->getName() == name)
                return environment;
        return nullptr;
    }
    // Notes the pointer without owning the object. Since the removal that follows does nothing,
    // the list is a record of registrations and not of owners still alive.
    void registerParameterOwner(ParameterOwnerImp *owner) override { registered.push_back(owner); }
    void removeParameterOwner(ParameterOwnerImp *) override {}
    jovTools::jovValue *getValueForId(jovString id) override
    {
        const auto it = values.find(id);
        return it == values.end() ? nullptr : it->second;
    }
    bool addValueForId(jovString id, jovTools::jovValue *value) override
    {
        // A second value under the same id replaces the first, and the answer is true in both
        // cases.
        values[id] = value;
        return true;
    }

    TestRunData runData;
    // Borrowed pointers that the test adds directly; there is no helper for it as there is for
    // sites and species.
    std::vector<Environment *> environments;
    std::vector<ParameterOwnerImp *> registered;
    std::map<jovString, jovTools::jovValue *> values;

private:
    std::vector<std::unique_ptr<TestModelSite>> mSites;
    std::vector<std::unique_ptr<TestSpecies>> mSpecies;
};

// ---- stand-in trait filters ----

// The trait both stand-ins read; set by the test.
inline Trait *&filterTrait()
{
    // A static inside an inline function is one variable for the whole program, so all test
    // sources share it. The function returns a reference to the pointer, which is what lets a test
    // write filterTrait() = &colour. It is null until then.
    static Trait *trait = nullptr;
    return trait;
}

// The common type that the hooks cast back to. Deriving from ParameterOwnerImp lets a filter take
// its settings from "Parameter" elements.
class TestFilter : public ParameterOwnerImp
{
public:
    using ParameterOwnerImp::ParameterOwnerImp;
    // Appends to out and does not clear it, so the caller passes an empty vector to get just this
    // filter's choice.
    virtual void filter(const ModelStat::IndividualVector &in, ModelStat::IndividualVector &out) = 0;
    virtual jovString postfix() = 0;
};

// Keeps the individuals whose state of the trait is one of "Filter trait states".
class TestStateFilter : public TestFilter
{
public:
    explicit TestStateFilter(VisibleModel *model) : TestFilter(jovString(), model)
    {
        // The name has to match the "ParameterName" in the element, or the states are not set.
        mStates = addStringVectorParameter("Filter trait states");
    }
    // The filter deletes the parameter that its constructor made.
    ~TestStateFilter() override { delete mStates; }
    void filter(const ModelStat::IndividualVector &in, ModelStat::IndividualVector &out) override
    {
        for (Individual *individual : in) {
            // Reads the shared trait for each individual, so filterTrait() must be set by now.
            const jovString state = individual->getDiscreteTraitValue(filterTrait());
            for (const jovString &allowed : mStates->getStrings())
                if (allowed == state) {
                    out.push_back(individual);
                    // Stops at the first match, so a state listed twice does not keep an
                    // individual twice. With an empty list of states nobody is kept.
                    break;
                }
        }
    }
    // The states in the order they were set, as in "red,blue"; this becomes part of the label of
    // the statistic.
    jovString postfix() override { return jovString::fromStringVect(mStates->getStrings(), ','); }

private:
    StringVectorParameter *mStates;
};

// Keeps the individuals whose value of the trait is above "Filter trait threshold".
class TestThresholdFilter : public TestFilter
{
public:
    explicit TestThresholdFilter(VisibleModel *model) : TestFilter(jovString(), model)
    {
        mThreshold = addFloatParameter("Filter trait threshold", false, 0.0f, 0.0f, 0.0f);
    }
    ~TestThresholdFilter() override { delete mThreshold; }
    void filter(const ModelStat::IndividualVector &in, ModelStat::IndividualVector &out) override
    {
        // A value equal to the threshold is dropped: with a threshold of 5, a value of 5 goes and
        // 5.5 stays. The order of the individuals is kept.
        for (Individual *individual : in)
            if (individual->getQuantTraitValue(filterTrait()) > mThreshold->getFloat())
                out.push_back(individual);
    }
    // Adds no text of its own to the label.
    jovString postfix() override { return jovString(); }

private:
    FloatParameter *mThreshold;
};

// The hooks are set through a static call, so they are not tied to one model or test and stay in
// place after the test that installed them.
inline void installTestFilters()
{
    ModelStat::TraitFilterHooks hooks;
    // Compares with lower-case words, so the caller has to lower the case of the kind first. Null
    // tells it that there is no such filter.
    hooks.make = [](const jovString &kind, VisibleModel *model) -> ParameterOwnerImp * {
        if (kind == "discrete")
            return new TestStateFilter(model);
        if (kind == "quantitative")
            return new TestThresholdFilter(model);
        return nullptr;
    };
    // The unchecked cast holds because the make hook above creates nothing but kinds of
    // TestFilter.
    hooks.filter = [](ParameterOwnerImp *filter, const ModelStat::IndividualVector &in,
                      ModelStat::IndividualVector &out) { static_cast<TestFilter *>(filter)->filter(in, out); };
    hooks.labelPostfix = [](ParameterOwnerImp *filter) { return static_cast<TestFilter *>(filter)->postfix(); };
    ModelStat::setTraitFilterHooks(hooks);
}

// ---- building elements ----

inline jovXMLElement *child(jovXMLElement *parent, const jovString &name, const jovString &value = jovString())
{
    // The new element goes to the parent. The returned pointer is there for adding children to it,
    // as for the parameters inside a "TraitFilter".
    auto *element = new jovXMLElement(name, value);
    parent->addElement(element);
    return element;
}

// Builds the form that loading expects: a "Parameter" with one name child and one value child. The
// value is given as text whatever the type of the parameter.
inline jovXMLElement *parameter(jovXMLElement *parent, const jovString &name, const jovString &value)
{
    jovXMLElement *element = child(parent, "Parameter");
    child(element, "ParameterName", name);
    child(element, "ParameterValue", value);
    return element;
}

// A "Parameter" whose values are several "ParameterValue" children.
inline jovXMLElement *listParameter(jovXMLElement *parent, const jovString &name, const std::vector<jovString> &values)
{
    // With the values "red" and "blue" this makes one "ParameterName" followed by two
    // "ParameterValue" children in that order.
    jovXMLElement *element = child(parent, "Parameter");
    child(element, "ParameterName", name);
    for (const jovString &value : values)
        child(element, "ParameterValue", value);
    return element;
}

// The element of a statistic: "StatisticID" and nothing else yet.
inline std::unique_ptr<jovXMLElement> statElement(const jovString &id)
{
    // The caller owns the root and passes get() to the loader, so the unique_ptr has to stay in
    // scope until the load is done.
    std::unique_ptr<jovXMLElement> element(new jovXMLElement("Statistic"));
    child(element.get(), "StatisticID", id);
    return element;
}

} // namespace stattest
