#pragma once
// Functions whose result is a list of individuals (read as "individual" it is
// the first of them, or none): all individuals of some species at the focal
// site, the individuals nearest the focal individual, those sharing an object
// of an object environment with it, and two filters that narrow a list by a
// discrete or a quantitative trait.

#include "model/function/ModelFunction.h"

#include <utility>
#include <vector>

namespace ZylModel {

class SpatialObject;

class IndividualMF : public ModelFunction
{
public:
    IndividualMF(const jovTools::jovString &typeName, const jovTools::jovString &name, VisibleModel *model);
};

class FindAllIndividualsMF : public IndividualMF
{
public:
    explicit FindAllIndividualsMF(VisibleModel *model);
    bool evaluate() override;

private:
    Role mSite, mSpecies;
    std::vector<Individual *> mFound;
};

// Gathers candidates ring by ring of grid cells outward from the focal
// individual's cell (inside the square of the search distance), stops once it
// holds as many as it may return, and keeps the nearest of them.
class FindClosestIndividualsMF : public IndividualMF
{
public:
    explicit FindClosestIndividualsMF(VisibleModel *model);
    bool evaluate() override;

private:
    struct Candidate
    {
        Individual *individual;
        float distance; // squared
    };

    Role mIndividual, mSite, mSpecies, mMaximum, mDistance, mOrder, mEnvironment;
    // Scratch kept between evaluations so that a search allocates little.
    std::vector<Individual *> mRing;
    std::vector<Individual *> mCandidates;
    std::vector<Candidate> mSelected;
    std::vector<Individual *> mFound;
};

class FindIndividualsInOjbectMF : public IndividualMF
{
public:
    explicit FindIndividualsInOjbectMF(VisibleModel *model);
    bool evaluate() override;

private:
    Role mIndividual, mSite, mSpecies, mEnvironment;
    std::vector<Individual *> mFound;
};

class FilterIndividualsMF : public IndividualMF
{
public:
    FilterIndividualsMF(const jovTools::jovString &typeName, const jovTools::jovString &name, VisibleModel *model);

protected:
    Role mUnfiltered;
    std::vector<Individual *> mFound;
};

class DiscreteTraitFilterIndividualsMF : public FilterIndividualsMF
{
public:
    explicit DiscreteTraitFilterIndividualsMF(VisibleModel *model);
    bool evaluate() override;

private:
    Role mTrait, mAllowed;
};

class QuantTraitFilterIndividualsMF : public FilterIndividualsMF
{
public:
    explicit QuantTraitFilterIndividualsMF(VisibleModel *model);
    bool evaluate() override;

private:
    Role mTrait, mThreshold, mCompareType;
};

} // namespace ZylModel
