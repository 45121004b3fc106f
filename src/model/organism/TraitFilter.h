#pragma once
// Trait filters narrow individuals to those whose value of one species trait
// passes a test, and tell whether a site trait lets their owner act at all.
// Population and immigration rules, information getters and statistics hold
// them ("TraitFilter" elements). Two kinds: DiscreteTraitFilter (the state is
// one of a list) and QuantTraitFilter (a threshold test, or the single
// highest or lowest individual). Individuals of another species than the
// chosen trait's never pass either kind.

#include "model/param/ParameterOwnerImp.h"

#include "jovTools/spatial/jovXMLSaver.h"

#include <list>
#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace ZylModel {

class FloatParameter;
class Individual;
class SiteTraitParameter;
class SpeciesTraitParameter;
class StringParameter;
class StringVectorParameter;
class TempLinkedParamValue;

class TraitFilter : public ParameterOwnerImp
{
public:
    explicit TraitFilter(VisibleModel *model);
    ~TraitFilter() override;

    TraitFilter(const TraitFilter &) = delete;
    TraitFilter &operator=(const TraitFilter &) = delete;

    // 0 discrete, 1 quantitative; the base throws "Illegal call of base class
    // method" here and in the two operations below.
    virtual int getTraitType();
    // Appends the individuals of in that pass to out, in their order; a
    // filter that cannot apply (no trait, wrong kind) copies in to out.
    virtual void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out);
    virtual void filterIndividuals(const std::list<Individual *> &in, std::list<Individual *> &out);
    // Whether the chosen site trait lets the owner act now; true without one.
    virtual bool checkSite();
    virtual jovTools::jovString getSuggestedLabelPostfix() = 0;

    // "TraitFilter" with "TraitFilterType" and the parameters.
    jovTools::jovXMLElement *makeXMLRepresentation();
    // The filter of the element's "TraitFilterType" ("discrete" or
    // "quantitative", any case) with its parameters loaded; null for another
    // word or parameters that fail to load.
    static TraitFilter *loadTraitFilter(jovTools::jovXMLElement *element, VisibleModel *model,
                                        std::vector<TempLinkedParamValue> &pendingLinks,
                                        std::vector<jovTools::jovString> *errors);

protected:
    SpeciesTraitParameter *mTrait = nullptr;
    SiteTraitParameter *mSiteTrait = nullptr;
};

class DiscreteTraitFilter : public TraitFilter
{
public:
    explicit DiscreteTraitFilter(VisibleModel *model);
    ~DiscreteTraitFilter() override;

    int getTraitType() override { return 0; }
    void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out) override;
    void filterIndividuals(const std::list<Individual *> &in, std::list<Individual *> &out) override;
    bool checkSite() override;
    // The allowed states joined by ",".
    jovTools::jovString getSuggestedLabelPostfix() override;

private:
    template <class Container>
    void filter(const Container &in, Container &out);
    StringVectorParameter *mStates = nullptr;
};

class QuantTraitFilter : public TraitFilter
{
public:
    explicit QuantTraitFilter(VisibleModel *model);
    ~QuantTraitFilter() override;

    int getTraitType() override { return 1; }
    void filterIndividuals(const std::vector<Individual *> &in, std::vector<Individual *> &out) override;
    void filterIndividuals(const std::list<Individual *> &in, std::list<Individual *> &out) override;
    bool checkSite() override;
    jovTools::jovString getSuggestedLabelPostfix() override { return jovTools::jovString(); }

private:
    template <class Container>
    void filter(const Container &in, Container &out);
    FloatParameter *mThreshold = nullptr;
    StringParameter *mType = nullptr;
};

} // namespace ZylModel
