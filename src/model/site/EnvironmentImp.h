#pragma once
// Environments of the model: a named property of the landscape that every
// running site carries as a layer of its own (grid cells or shaped objects),
// with named states (discrete) or a default number (quantitative), and the
// rules that set up and change the layer, each attached to one site. They read
// and write the model file's "Environment" element.

#include "model/core/Environment.h"

#include <map>
#include <vector>

namespace ZylModel {

class DiscreteGridEnvLayer;
class EnvironmentRule;
class EnvironmentRuleMF;
class ModelSiteImp;
class TempLinkedParamValue;
class VisibleModel;

class EnvironmentBase : public jovTools::jovXMLSaver
{
public:
    EnvironmentBase(const jovTools::jovString &name, EnvironmentLayerType layerType, float cellSize);
    // Unregisters and deletes every rule it owns.
    ~EnvironmentBase() override;

    EnvironmentBase(const EnvironmentBase &) = delete;
    EnvironmentBase &operator=(const EnvironmentBase &) = delete;

    virtual jovTools::jovString getName() { return mName; }
    virtual EnvironmentLayerType getLayerType() { return mLayerType; }
    virtual float getCellSize() { return mCellSize; }
    // False and no change for an empty name.
    virtual bool setName(const jovTools::jovString &name);
    // Null (and no change) when the rule name is not known.
    virtual EnvironmentRule *addInitializationRule(const jovTools::jovString &ruleName,
                                                   const jovTools::jovString &nickname, ModelSiteImp *site,
                                                   VisibleModel *model);
    virtual EnvironmentRule *addSimulationRule(const jovTools::jovString &ruleName,
                                               const jovTools::jovString &nickname, ModelSiteImp *site,
                                               VisibleModel *model);

    // The rules attached to a site, in the order they were added.
    std::vector<ParameterOwnerImp *> getInitializationRules(ModelSite *site) const;
    std::vector<ParameterOwnerImp *> getSimulationRules(ModelSite *site) const;
    std::vector<EnvironmentRuleMF *> getInitMF_Rules(ModelSite *site) const;
    std::vector<EnvironmentRuleMF *> getSimMF_Rules(ModelSite *site) const;
    // Without copying: the step reads these every step. Null when none.
    const std::vector<EnvironmentRule *> *initRulesFor(ModelSite *site) const;
    const std::vector<EnvironmentRule *> *simRulesFor(ModelSite *site) const;
    const std::vector<EnvironmentRuleMF *> *initMFRulesFor(ModelSite *site) const;
    const std::vector<EnvironmentRuleMF *> *simMFRulesFor(ModelSite *site) const;

    std::vector<ParameterOwnerImp *> allInitializationRules() const;
    std::vector<ParameterOwnerImp *> allSimulationRules() const;
    // Sites holding the rule: initialisation lists first, then simulation.
    std::vector<ModelSite *> sitesForRule(ParameterOwnerImp *rule) const;

    // Reads the rule children of an "Environment" element; false when an
    // old-style rule failed (model-function rule problems are alerted).
    bool loadEnvironment(jovTools::jovXMLElement *element, VisibleModel *model,
                         std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovTools::jovString> *errors);

protected:
    // The element head shared by both kinds, then the kind's own children
    // through writeOwnContent, then the rules.
    jovTools::jovXMLElement *writeEnvironment(VariableType type);
    virtual void writeOwnContent(jovTools::jovXMLElement *element) = 0;

private:
    template <class Rule>
    using SiteTable = std::map<ModelSite *, std::vector<Rule *>>;

    EnvironmentRule *addRule(bool initialization, const jovTools::jovString &ruleName,
                             const jovTools::jovString &nickname, ModelSiteImp *site, VisibleModel *model);
    bool loadOldRules(jovTools::jovXMLElement *element, const jovTools::jovString &tag, bool initialization,
                      VisibleModel *model, std::vector<TempLinkedParamValue> &pendingLinks,
                      std::vector<jovTools::jovString> *errors);
    void loadMFRules(jovTools::jovXMLElement *element, const jovTools::jovString &tag, bool initialization,
                     VisibleModel *model);
    void writeMFRules(jovTools::jovXMLElement *element, const jovTools::jovString &tag,
                      const std::vector<EnvironmentRuleMF *> &rules, const SiteTable<EnvironmentRuleMF> &table);

    jovTools::jovString mName;
    EnvironmentLayerType mLayerType;
    float mCellSize;
    std::vector<EnvironmentRuleMF *> mInitMF;
    SiteTable<EnvironmentRuleMF> mInitMFBySite;
    std::vector<EnvironmentRuleMF *> mSimMF;
    SiteTable<EnvironmentRuleMF> mSimMFBySite;
    std::vector<EnvironmentRule *> mInit;
    SiteTable<EnvironmentRule> mInitBySite;
    std::vector<EnvironmentRule *> mSim;
    SiteTable<EnvironmentRule> mSimBySite;
};

class DiscreteEnvironmentImp : public DiscreteEnvironment, public EnvironmentBase
{
public:
    DiscreteEnvironmentImp(const jovTools::jovString &name, EnvironmentLayerType layerType, float cellSize);
    ~DiscreteEnvironmentImp() override;

    jovTools::jovXMLElement *makeXMLRepresentation() override;
    jovTools::jovString getName() override { return EnvironmentBase::getName(); }
    VariableType getEnvVariableType() override { return DiscreteVariable; }
    EnvironmentLayerType getLayerType() override { return EnvironmentBase::getLayerType(); }
    std::vector<ParameterOwnerImp *> getAllInitializationRules() override { return allInitializationRules(); }
    std::vector<ParameterOwnerImp *> getAllSimulationRules() override { return allSimulationRules(); }
    std::vector<ModelSite *> getSitesForRule(ParameterOwnerImp *rule) override { return sitesForRule(rule); }
    std::vector<jovTools::jovString> getStates() override;

    // Reads "DefaultState" and the "State" children, then the rules.
    virtual bool loadDiscreteEnvironment(jovTools::jovXMLElement *element, VisibleModel *model,
                                         std::vector<TempLinkedParamValue> &pendingLinks,
                                         std::vector<jovTools::jovString> *errors);

    // False (no change) when the name is a state already; codes count up from 0.
    bool addState(const jovTools::jovString &name);
    // Empty for an unknown code.
    jovTools::jovString getState(short code) const;
    // -1 for an unknown name.
    short getReverseState(const jovTools::jovString &name) const;
    int getStateCount() const { return int(mNames.size()); }
    jovTools::jovString getDefaultState() const { return mDefaultState; }
    float getAreaOfValue(DiscreteGridEnvLayer *layer, const jovTools::jovString &name);

protected:
    void writeOwnContent(jovTools::jovXMLElement *element) override;

private:
    // Codes are dense from 0, so the name of a code is an index.
    std::vector<jovTools::jovString> mNames;
    std::map<jovTools::jovString, short> mCodes;
    jovTools::jovString mDefaultState;
};

class QuantEnvironmentImp : public QuantEnvironment, public EnvironmentBase
{
public:
    QuantEnvironmentImp(const jovTools::jovString &name, EnvironmentLayerType layerType, float cellSize);
    ~QuantEnvironmentImp() override;

    jovTools::jovXMLElement *makeXMLRepresentation() override;
    jovTools::jovString getName() override { return EnvironmentBase::getName(); }
    VariableType getEnvVariableType() override { return QuantitativeVariable; }
    EnvironmentLayerType getLayerType() override { return EnvironmentBase::getLayerType(); }
    std::vector<ParameterOwnerImp *> getAllInitializationRules() override { return allInitializationRules(); }
    std::vector<ParameterOwnerImp *> getAllSimulationRules() override { return allSimulationRules(); }
    std::vector<ModelSite *> getSitesForRule(ParameterOwnerImp *rule) override { return sitesForRule(rule); }

    // Reads "DefaultValue", then the rules.
    virtual bool loadQuantEnvironment(jovTools::jovXMLElement *element, VisibleModel *model,
                                      std::vector<TempLinkedParamValue> &pendingLinks,
                                      std::vector<jovTools::jovString> *errors);

    float getDefaultValue() const { return mDefaultValue; }
    void setDefaultValue(float value) { mDefaultValue = value; }

protected:
    void writeOwnContent(jovTools::jovXMLElement *element) override;

private:
    float mDefaultValue = 0.0f;
};

// The base an environment is built on, or null for another kind.
EnvironmentBase *environmentBase(Environment *environment);

} // namespace ZylModel
