#pragma once
// Statistics that count or locate the individuals a statistic covers: the
// population size, the population on one side of an environment object or
// inside the objects of an environment, a population estimate from the count
// inside sampling objects, and the mean position.

#include "model/stat/ModelStat.h"

namespace ZylModel {

class Environment;

// "POP_SIZE": the number of chosen individuals (an int).
class PopSizeStat : public ModelStat
{
public:
    explicit PopSizeStat(VisibleModel *model);

    // "Pop_Size", then "_" and each trait filter's label postfix.
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    jovTools::jovString getReturnType() override { return StatReturn::Int; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

    IndividualVector mIndividuals;
};

// "POP_SIZE_SPATIAL" (reports "POP_SIZE"): the individuals on one side
// ("right", "left", "up", "down", any case) of an environment object's
// location; one exactly on it counts on no side.
class PopSizeSpatialStat : public PopSizeStat
{
public:
    explicit PopSizeSpatialStat(VisibleModel *model);

    void filterIndividuals(const IndividualVector &in, IndividualVector &out) override;

protected:
    // Nothing without a running site.
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    EnvironmentParameter *mEnvironment = nullptr;
    StringParameter *mObjectId = nullptr;
    StringParameter *mRelativePosition = nullptr;
    IndividualVector mFiltered;
};

// "POP_SIZE_IN_OBJECTS" (reports "POP_SIZE"): the individuals inside a
// rectangle or circle object of an environment, each counted once.
class PopSizeInObjectsStat : public PopSizeStat
{
public:
    explicit PopSizeInObjectsStat(VisibleModel *model);

    void filterIndividuals(const IndividualVector &in, IndividualVector &out) override;

protected:
    // Nothing without a running site.
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    EnvironmentParameter *mEnvironment = nullptr;
    IndividualVector mFiltered;
};

// "EST_POP_SIZE": count inside the sampling objects times the landscape
// area over the objects' area, times the scaling factor.
class EstPopSizeFromObjectsStat : public ModelStat
{
public:
    explicit EstPopSizeFromObjectsStat(VisibleModel *model);

    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    jovTools::jovString getReturnType() override { return StatReturn::Float; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    EnvironmentParameter *mEnvironment = nullptr;
    IndividualVector mIndividuals;
};

// "AVG_POSITION": the mean position of the chosen individuals, as the
// packet's object; nothing when there are none.
class AveragePositionStat : public ModelStat
{
public:
    explicit AveragePositionStat(VisibleModel *model);

    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    jovTools::jovString getReturnType() override { return StatReturn::Position; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    IndividualVector mIndividuals;
};

} // namespace ZylModel
