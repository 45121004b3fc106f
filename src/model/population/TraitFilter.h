#pragma once
// Trait filters narrow a list of individuals to those whose value of one
// species trait passes a test, and tell whether a site trait currently lets
// their owner act at all. Population and immigration rules (and getters and
// statistics) hold them, read from "TraitFilter" elements:
//   "TraitFilterType"  "discrete" or "quantitative" (any case)
//   "Parameter"*       the filter's settings
// A discrete filter keeps the individuals of its species whose state is one
// of its states; a quantitative filter compares a trait with a threshold, or
// keeps the single highest or lowest individual.

#include "model/param/ParameterOwnerImp.h"

#include <vector>

namespace ZylModel {

class Individual;
class SiteTraitParameter;
class Species;
class SpeciesTraitParameter;
class StringParameter;
class StringVectorParameter;
class FloatParameter;
struct IndividualTest;

class TraitFilter : public ParameterOwnerImp
{
public:
    explicit TraitFilter(VisibleModel *model);
    ~TraitFilter() override;

    // 0 discrete, 1 quantitative; throws on the base.
    virtual int getTraitType();
    // Appends the individuals of in that pass, in order; a filter that cannot
    // apply (no trait, wrong kind) copies in instead. Never allocates beyond
    // the growth of out.
    virtual void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out);
    // The same answer for a list whose members are all of the given species
    // (not null): the filter need not ask each one its species.
    virtual void filterIndividualsOfSpecies(const std::vector<Individual *> &in, Species *species,
                                            std::vector<Individual *> &out);
    // How the filter decides each individual of the species (not null) when
    // it judges each alone (see IndividualTest); NotAlone here.
    virtual IndividualTest testOfEach(Species *species);
    // Whether the chosen site trait lets the owner act now (true when none is
    // chosen or the site is not running).
    virtual bool checkSite();
    // Text a display may append to a label: the discrete kind's allowed
    // states joined by ","; empty for the quantitative kind.
    virtual jovTools::jovString getSuggestedLabelPostfix();

    // "TraitFilter": "TraitFilterType" and the parameters.
    jovTools::jovXMLElement *makeXMLRepresentation();
    // "Trait to filter".
    const SpeciesTraitParameter *traitParameter() const { return mTrait; }

    // The filter a "TraitFilter" element describes, its parameters loaded;
    // loaded tells whether they all loaded. Null for a missing or unknown type.
    static TraitFilter *fromXML(jovTools::jovXMLElement *element, VisibleModel *model,
                                std::vector<TempLinkedParamValue> &pendingLinks,
                                std::vector<jovTools::jovString> *errors, bool &loaded);

protected:
    SpeciesTraitParameter *mTrait;
    SiteTraitParameter *mSiteTrait;
};

class DiscreteTraitFilter : public TraitFilter
{
public:
    explicit DiscreteTraitFilter(VisibleModel *model);
    ~DiscreteTraitFilter() override;
    int getTraitType() override { return 0; }
    void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out) override;
    void filterIndividualsOfSpecies(const std::vector<Individual *> &in, Species *species,
                                    std::vector<Individual *> &out) override;
    IndividualTest testOfEach(Species *species) override;
    bool checkSite() override;
    jovTools::jovString getSuggestedLabelPostfix() override;

private:
    bool allowed(const jovTools::jovString &state) const;
    // ofSpecies: null, or the species of every member of in.
    void filterStates(const std::vector<Individual *> &in, std::vector<Individual *> &out, Species *ofSpecies);
    StringVectorParameter *mStates;
};

class QuantTraitFilter : public TraitFilter
{
public:
    explicit QuantTraitFilter(VisibleModel *model);
    ~QuantTraitFilter() override;
    int getTraitType() override { return 1; }
    void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out) override;
    void filterIndividualsOfSpecies(const std::vector<Individual *> &in, Species *species,
                                    std::vector<Individual *> &out) override;
    IndividualTest testOfEach(Species *species) override;
    bool checkSite() override;

private:
    // ofSpecies: null, or the species of every member of in.
    void filterValues(const std::vector<Individual *> &in, std::vector<Individual *> &out, Species *ofSpecies);
    enum class Test { Greater, Less, Highest, Lowest, AlwaysFalse, AlwaysTrue, Unknown };
    Test test() const;
    static Test testOf(const jovTools::jovString &word);
    FloatParameter *mThreshold;
    StringParameter *mType;
    // The test of the word last read (the word kept shares its text).
    mutable jovTools::jovString mTestWord;
    mutable Test mTest = Test::Unknown;
    mutable bool mTestKnown = false;
};

// Installs the filters where single-species getters and statistics make
// them from "TraitFilter" elements; called once from registerEngine().
void registerTraitFilters();

} // namespace ZylModel
