#pragma once
// The conditions of a function graph: two logical combinations of up to five
// conditions (each stops reading at the first value that decides it, so a
// combination of rule functions runs rules in sequence), comparisons of two
// numbers and of two texts, membership of a text in a list, and two spatial
// tests of the focal individual. Results are bools.

#include "model/function/ModelFunction.h"

namespace ZylModel {

// True when all five values are true; stops at the first false one.
class Union : public ModelFunction
{
public:
    explicit Union(VisibleModel *model);
    bool evaluate() override;

private:
    Role mValues[5];
};

// True as soon as one of the five values is true.
class Intersection : public ModelFunction
{
public:
    explicit Intersection(VisibleModel *model);
    bool evaluate() override;

private:
    Role mValues[5];
};

class CompareFloats : public ModelFunction
{
public:
    explicit CompareFloats(VisibleModel *model);
    bool evaluate() override;

private:
    Role mValue1, mValue2, mCompareType;
};

class CompareStrings : public ModelFunction
{
public:
    explicit CompareStrings(VisibleModel *model);
    bool evaluate() override;

private:
    Role mValue1, mValue2, mCaseSensitive, mMatchAs;
};

class StringInVector : public ModelFunction
{
public:
    explicit StringInVector(VisibleModel *model);
    bool evaluate() override;

private:
    Role mString, mVector, mMatchAs;
};

// Whether a rectangle or circle of an object environment holds the focal
// individual.
class IndivInsideObject : public ModelFunction
{
public:
    explicit IndivInsideObject(VisibleModel *model);
    bool evaluate() override;

private:
    Role mIndividual, mSite, mEnvironment;
};

class IndivNearPosition : public ModelFunction
{
public:
    explicit IndivNearPosition(VisibleModel *model);
    bool evaluate() override;

private:
    Role mIndividual, mSite, mDistance, mX, mY;
};

} // namespace ZylModel
