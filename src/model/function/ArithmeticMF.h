#pragma once
// The small functions at the leaves and inner nodes of a function graph:
// sums, differences, products and quotients, trait values of an individual
// or a site, a site's timestep, population counts, the distance between two
// individuals, the state of a discrete environment under an individual and an
// individual's species name. Missing inputs leave the result as it was
// (except where a kind says otherwise); every evaluation reports success.

#include "model/function/ModelFunction.h"

namespace ZylModel {

class AddMF : public ModelFunction
{
public:
    explicit AddMF(VisibleModel *model);
    bool evaluate() override;

private:
    Role mAddend1, mAddend2;
};

class SubtractMF : public ModelFunction
{
public:
    explicit SubtractMF(VisibleModel *model);
    bool evaluate() override;

private:
    Role mMinuend, mSubtrahend;
};

// A product, or with "divide by factor 2?" a quotient that is 0 when the
// divisor is within 1e-7 of 0.
class MultiplyMF : public ModelFunction
{
public:
    explicit MultiplyMF(VisibleModel *model);
    bool evaluate() override;

private:
    Role mFactor1, mFactor2, mDivide;
};

// The focal individual's value of a quantitative trait of its own species.
class IndivQuantTrait : public ModelFunction
{
public:
    explicit IndivQuantTrait(VisibleModel *model);
    bool evaluate() override;

private:
    Role mIndividual, mTrait;
};

class SiteQuantTrait : public ModelFunction
{
public:
    explicit SiteQuantTrait(VisibleModel *model);
    bool evaluate() override;

private:
    Role mSite, mTraitName;
};

// The focal site's own timestep (not the model's global one).
class SiteTimestep : public ModelFunction
{
public:
    explicit SiteTimestep(VisibleModel *model);
    bool evaluate() override;

private:
    Role mSite;
};

class PopInSiteMF : public ModelFunction
{
public:
    explicit PopInSiteMF(VisibleModel *model);
    bool evaluate() override;

private:
    Role mSite, mSpecies;
};

class NumIndivsMF : public ModelFunction
{
public:
    explicit NumIndivsMF(VisibleModel *model);
    bool evaluate() override;

private:
    Role mIndividuals;
};

// The distance between the focal and the other individual, or "return value
// if no other" when either is missing.
class DistanceBetweenIndividuals : public ModelFunction
{
public:
    explicit DistanceBetweenIndividuals(VisibleModel *model);
    bool evaluate() override;

private:
    Role mIndividual, mOther, mFallback;
};

class IndivDiscreteTrait : public ModelFunction
{
public:
    explicit IndivDiscreteTrait(VisibleModel *model);
    bool evaluate() override;

private:
    Role mIndividual, mTrait;
};

class SiteDiscreteTrait : public ModelFunction
{
public:
    explicit SiteDiscreteTrait(VisibleModel *model);
    bool evaluate() override;

private:
    Role mSite, mTraitName;
};

class DiscreteEnvAtIndivLocation : public ModelFunction
{
public:
    explicit DiscreteEnvAtIndivLocation(VisibleModel *model);
    bool evaluate() override;

private:
    Role mIndividual, mSite, mEnvironment;
};

class IndivSpecies : public ModelFunction
{
public:
    explicit IndivSpecies(VisibleModel *model);
    bool evaluate() override;

private:
    Role mIndividual;
};

} // namespace ZylModel
