#pragma once
// Biomass per unit of area, and statistics of the objects an object-layer
// environment holds on the statistic's site: the area on one side of an
// object, the objects' total area, an object's coordinate, the number of
// objects, those whose value is not zero, and their mean value. Without a
// running site none adds a value.

#include "model/stat/ModelStat.h"

namespace ZylModel {

class Environment;
class SpatialObject;

// A single true flag as label; reads "Environment" and the site's objects.
class ObjectStatBase : public ModelStat
{
public:
    ObjectStatBase(const jovTools::jovString &id, VisibleModel *model);
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    jovTools::jovString getReturnType() override { return StatReturn::Float; }

protected:
    EnvironmentParameter *mEnvironment = nullptr;
};

// "BIOMASS_DENSITY": each chosen individual weighs "Scaling trait" (when a
// quantitative trait of the species) times the scaling factor, else the
// scaling factor; the total over the area of the listed states of a discrete
// "Environment" (or of the site), scaled once more.
class BiomassDensityStat : public ObjectStatBase
{
public:
    explicit BiomassDensityStat(VisibleModel *model);
    void loadLegacyParameters(jovTools::jovXMLElement *, std::vector<jovTools::jovString> *) override {}

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    SpeciesTraitParameter *mScalingTrait = nullptr;
    StringVectorParameter *mStates = nullptr;
    IndividualVector mIndividuals;
};

// "OBJECT_BOUNDED_AREA": the part of the site's rectangle on one side of an
// object's location, times the scaling factor; nothing without the object.
class ObjectBoundedAreaStat : public ObjectStatBase
{
public:
    explicit ObjectBoundedAreaStat(VisibleModel *model);

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringParameter *mObjectId = nullptr;
    StringParameter *mRelativePosition = nullptr;
};

// "OBJECT_AREA": the rectangles' and circles' area, times the scaling factor;
// nothing when there are no objects.
class ObjectAreaStat : public ObjectStatBase
{
public:
    explicit ObjectAreaStat(VisibleModel *model);

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
};

// "OBJECT_POSITION": the x or y of an object's location; the text of
// "Value if null" when there is no such object.
class ObjectPositionStat : public ObjectStatBase
{
public:
    explicit ObjectPositionStat(VisibleModel *model);

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringParameter *mObjectId = nullptr;
    StringParameter *mPosition = nullptr;
    StringParameter *mValueIfNull = nullptr;
};

// "NUM_OBJECTS": the number of objects (0 for a grid environment).
class NumObjectsStat : public ObjectStatBase
{
public:
    explicit NumObjectsStat(VisibleModel *model);

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
};

// "NONZERO_OBJECTS": the objects of a quantitative environment whose value
// is not zero, as a count or a share.
class NonzeroObjectStat : public ObjectStatBase
{
public:
    explicit NonzeroObjectStat(VisibleModel *model);

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    BoolParameter *mUseProportions = nullptr;
};

// "AVG_OBJECT_VALUE": the mean value of the objects of a quantitative environment.
class AverageObjectValueStat : public ObjectStatBase
{
public:
    explicit AverageObjectValueStat(VisibleModel *model);

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
};

} // namespace ZylModel
