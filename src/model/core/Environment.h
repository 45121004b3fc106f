#pragma once
// Environments: named layers over the sites whose cells or objects hold a
// state (discrete) or a number (quantitative); their values at a place are
// read through the running site. Operations an implementer does not provide
// throw "Illegal call of interface method".

#include "model/core/ModelTypes.h"

#include "jovTools/spatial/jovXMLSaver.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {

class ModelSite;
class ParameterOwnerImp;

class Environment : public jovTools::jovXMLSaver
{
public:
    ~Environment() override;

    jovTools::jovXMLElement *makeXMLRepresentation() override;
    virtual jovTools::jovString getName();
    virtual VariableType getEnvVariableType();
    virtual EnvironmentLayerType getLayerType();
    virtual float getCellSize();
    virtual std::vector<ParameterOwnerImp *> getAllInitializationRules();
    virtual std::vector<ParameterOwnerImp *> getAllSimulationRules();
    virtual std::vector<ModelSite *> getSitesForRule(ParameterOwnerImp *rule);
};

class DiscreteEnvironment : public Environment
{
public:
    ~DiscreteEnvironment() override;

    // The index of a state in this list is the number stored in grid cells.
    virtual std::vector<jovTools::jovString> getStates();
};

class QuantEnvironment : public Environment
{
public:
    ~QuantEnvironment() override;

    virtual bool getBounded();
    virtual float getMinValue();
    virtual float getMaxValue();
};

} // namespace ZylModel
