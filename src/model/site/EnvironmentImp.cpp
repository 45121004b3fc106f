/*
 * Loads, keeps and saves the environments of a model together with their rules. Each rule is held
 * twice: in a flat list, which owns it and fixes the order of saving, and in a table by site,
 * which answers what runs where. Both have to be filled together, as addRule and loadMFRules do.
 * The discrete and quantitative kinds read their own states or default first and then hand the
 * element to loadEnvironment; saving goes through writeEnvironment, which calls back for those
 * same parts before it writes the rules.
 */
#include "model/site/EnvironmentImp.h"

#include "model/core/EngineAlert.h"
#include "model/core/ModelSite.h"
#include "model/core/VisibleModel.h"
#include "model/function/EnvironmentRuleMF.h"
#include "model/param/ParameterElement.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/ModelSiteImp.h"
#include "model/siterule/EnvironmentRule.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

namespace {

// Each pointer is converted to its ParameterOwnerImp base while it is copied. A null list, which
// is what a site without rules yields, becomes an empty vector, so callers need no test.
template <class Rule>
std::vector<ParameterOwnerImp *> asOwners(const std::vector<Rule *> *rules)
{
    std::vector<ParameterOwnerImp *> out;
    if (rules)
        out.assign(rules->begin(), rules->end());
    return out;
}

// Looks up with find rather than the index operator, so asking about a site never files an empty
// list for it. The address returned stays good while lists for other sites are added, because map
// nodes do not move.
template <class Table>
const typename Table::mapped_type *findList(const Table &table, ModelSite *site)
{
    const auto it = table.find(site);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

// ---- EnvironmentBase ------------------------------------------------------

EnvironmentBase::EnvironmentBase(const jovTools::jovString &name, EnvironmentLayerType layerType, float cellSize)
    : mName(name), mLayerType(layerType), mCellSize(cellSize)
{
}

// The flat lists alone are walked because the site tables hold the same pointers; deleting through
// both would free each rule twice. Old-style rules were registered with the model by addRule, so
// they are taken out of it before they are freed. Model-function rules are not registered in
// loadMFRules and are just deleted.
EnvironmentBase::~EnvironmentBase()
{
    for (EnvironmentRule *rule : mInit) {
        rule->unregsiterFromModel();
        delete rule;
    }
    for (EnvironmentRuleMF *rule : mInitMF)
        delete rule;
    for (EnvironmentRule *rule : mSim) {
        rule->unregsiterFromModel();
        delete rule;
    }
    for (EnvironmentRuleMF *rule : mSimMF)
        delete rule;
}

bool EnvironmentBase::setName(const jovTools::jovString &name)
{
    if (name.IsEmpty())
        return false;
    mName = name;
    return true;
}

// Shared by both kinds of adding; the flag picks the pair of containers. Nothing is filed until
// the rule exists, so an unknown name leaves lists and tables as they were. Once filed, the rule
// belongs to this environment, and the pointer handed back is only for use.
EnvironmentRule *EnvironmentBase::addRule(bool initialization, const jovTools::jovString &ruleName,
                                          const jovTools::jovString &nickname, ModelSiteImp *site,
                                          VisibleModel *model)
{
    // The cast goes sideways: this class does not derive from Environment, only the concrete
    // classes join the two. It therefore works on a finished object, not from within this base's
    // constructor or destructor, where the cast would give null.
    EnvironmentRule *rule =
        EnvironmentRule::makeEnvironmentRule(ruleName, nickname, model, dynamic_cast<Environment *>(this));
    if (!rule)
        return nullptr;
    (initialization ? mInit : mSim).push_back(rule);
    (initialization ? mInitBySite : mSimBySite)[site].push_back(rule);
    // Without a model the rule is still kept and owned here, only not registered as a parameter
    // owner.
    if (model)
        model->registerParameterOwner(rule);
    return rule;
}

EnvironmentRule *EnvironmentBase::addInitializationRule(const jovTools::jovString &ruleName,
                                                        const jovTools::jovString &nickname, ModelSiteImp *site,
                                                        VisibleModel *model)
{
    return addRule(true, ruleName, nickname, site, model);
}

EnvironmentRule *EnvironmentBase::addSimulationRule(const jovTools::jovString &ruleName,
                                                    const jovTools::jovString &nickname, ModelSiteImp *site,
                                                    VisibleModel *model)
{
    return addRule(false, ruleName, nickname, site, model);
}

// A list comes into being with its first rule and no rule is taken out again, so a list that is
// not null holds at least one. Adding a rule to the same site may move the list's elements, so do
// not add while walking it.
const std::vector<EnvironmentRule *> *EnvironmentBase::initRulesFor(ModelSite *site) const
{
    return findList(mInitBySite, site);
}
const std::vector<EnvironmentRule *> *EnvironmentBase::simRulesFor(ModelSite *site) const
{
    return findList(mSimBySite, site);
}
const std::vector<EnvironmentRuleMF *> *EnvironmentBase::initMFRulesFor(ModelSite *site) const
{
    return findList(mInitMFBySite, site);
}
const std::vector<EnvironmentRuleMF *> *EnvironmentBase::simMFRulesFor(ModelSite *site) const
{
    return findList(mSimMFBySite, site);
}

std::vector<ParameterOwnerImp *> EnvironmentBase::getInitializationRules(ModelSite *site) const
{
    return asOwners(initRulesFor(site));
}
std::vector<ParameterOwnerImp *> EnvironmentBase::getSimulationRules(ModelSite *site) const
{
    return asOwners(simRulesFor(site));
}
// Hands out a copy, so the caller's vector stays as it is when rules are added later; the rules in
// it are still owned here.
std::vector<EnvironmentRuleMF *> EnvironmentBase::getInitMF_Rules(ModelSite *site) const
{
    const auto *rules = initMFRulesFor(site);
    return rules ? *rules : std::vector<EnvironmentRuleMF *>();
}
std::vector<EnvironmentRuleMF *> EnvironmentBase::getSimMF_Rules(ModelSite *site) const
{
    const auto *rules = simMFRulesFor(site);
    return rules ? *rules : std::vector<EnvironmentRuleMF *>();
}

// Taken from the flat list, so the rules of all sites come in the order they were added, not
// grouped by site.
std::vector<ParameterOwnerImp *> EnvironmentBase::allInitializationRules() const
{
    return asOwners(&mInit);
}
std::vector<ParameterOwnerImp *> EnvironmentBase::allSimulationRules() const
{
    return asOwners(&mSim);
}

// Within one table the sites come in the map's key order, which is the order of their addresses
// and can differ from run to run.
std::vector<ModelSite *> EnvironmentBase::sitesForRule(ParameterOwnerImp *rule) const
{
    std::vector<ModelSite *> sites;
    for (const SiteTable<EnvironmentRule> *table : {&mInitBySite, &mSimBySite})
        for (const auto &entry : *table)
            for (EnvironmentRule *held : entry.second)
                if (static_cast<ParameterOwnerImp *>(held) == rule) {
                    sites.push_back(entry.first);
                    // One match settles this site, so a table names it at most once; the search
                    // goes on with the next site.
                    break;
                }
    return sites;
}

// Makes a separate rule object for each "SiteName" of a rule element: one element naming two sites
// gives two rules with the same parameters, each filed under its own site. A bad site or rule name
// is reported and skipped, and the rest is still read, so a false result can go with rules that
// were loaded.
bool EnvironmentBase::loadOldRules(jovTools::jovXMLElement *element, const jovTools::jovString &tag,
                                   bool initialization, VisibleModel *model,
                                   std::vector<TempLinkedParamValue> &pendingLinks,
                                   std::vector<jovTools::jovString> *errors)
{
    // The caller may pass no error list; the messages are then dropped and only the result tells
    // of the failure.
    auto report = [errors](const jovTools::jovString &message) {
        if (errors)
            errors->push_back(message);
    };
    bool ok = true;
    for (jovTools::jovXMLElement *ruleElement : element->getChildren(tag)) {
        jovTools::jovXMLElement *nameElement = ruleElement->getFirstChild("RuleName");
        const jovTools::jovString ruleName = nameElement ? nameElement->getValue(false) : jovTools::jovString();
        jovTools::jovXMLElement *nickElement = ruleElement->getFirstChild("Nickname");
        // A rule without a nickname goes by its rule name.
        const jovTools::jovString nickname = nickElement ? nickElement->getValue(false) : ruleName;
        const std::vector<jovTools::jovXMLElement *> parameters = ruleElement->getChildren("Parameter");
        for (jovTools::jovXMLElement *siteElement : ruleElement->getChildren("SiteName")) {
            const jovTools::jovString siteName = siteElement->getValue(false);
            // With no model no site can be found, so every site name is reported as not
            // recognized.
            auto *site = model ? dynamic_cast<ModelSiteImp *>(model->getModelSite(siteName)) : nullptr;
            if (!site) {
                report(jovTools::jovString("Site name not recognized: ") + siteName);
                ok = false;
                continue;
            }
            EnvironmentRule *rule = initialization ? addInitializationRule(ruleName, nickname, site, model)
                                                   : addSimulationRule(ruleName, nickname, site, model);
            if (!rule) {
                report(jovTools::jovString("Environment rule name not recognized: ") + ruleName);
                ok = false;
                continue;
            }
            // A rule whose parameters fail to load stays attached to its site; only the result and
            // the message show the failure.
            if (!rule->loadParameters(parameters, pendingLinks, errors)) {
                report(jovTools::jovString("Error loading parameters for environment rule: ") + ruleName);
                ok = false;
            }
            if (model)
                model->registerParameterOwner(rule);
        }
    }
    return ok;
}

// The first element without a usable site or rule ends the reading of this tag, unlike in
// loadOldRules. With three elements and a wrong site in the second, the first rule is kept and the
// third is not read. Nothing is returned, so the result of loadEnvironment does not reflect it.
void EnvironmentBase::loadMFRules(jovTools::jovXMLElement *element, const jovTools::jovString &tag,
                                  bool initialization, VisibleModel *model)
{
    for (jovTools::jovXMLElement *ruleElement : element->getChildren(tag)) {
        jovTools::jovXMLElement *siteElement = ruleElement->getFirstChild("SiteName");
        if (!siteElement) {
            engineAlert("MODEL ERROR", jovTools::jovString("No site specified for rule for environment ") + mName);
            return;
        }
        ModelSite *site = model ? model->getModelSite(siteElement->getValue(false)) : nullptr;
        if (!site) {
            engineAlert("MODEL ERROR",
                        jovTools::jovString("Incorrect site specified for rule for environment ") + mName);
            return;
        }
        // The new rule passes into the ownership of this environment, whose destructor deletes it.
        EnvironmentRuleMF *rule = EnvironmentRuleMF::loadEnvironmentRule(ruleElement, model);
        if (!rule)
            return;
        (initialization ? mInitMF : mSimMF).push_back(rule);
        (initialization ? mInitMFBySite : mSimMFBySite)[site].push_back(rule);
    }
}

// Reads only the rules: name, layer type and cell size came in through the constructor and are not
// taken from the element here.
bool EnvironmentBase::loadEnvironment(jovTools::jovXMLElement *element, VisibleModel *model,
                                      std::vector<TempLinkedParamValue> &pendingLinks,
                                      std::vector<jovTools::jovString> *errors)
{
    if (!element)
        return false;
    // Both results are held in variables and joined at the end, so a failed initialization rule
    // does not keep the simulation rules from being read.
    const bool initOk = loadOldRules(element, "InitializationRule", true, model, pendingLinks, errors);
    loadMFRules(element, "InitializationRuleMF", true, model);
    const bool simOk = loadOldRules(element, "SimulationRule", false, model, pendingLinks, errors);
    loadMFRules(element, "SimulationRuleMF", false, model);
    return initOk && simOk;
}

// Walks the flat list and searches the table for each rule's site. Walking the table instead would
// write the rules in the order of site addresses and so change their order between saves.
void EnvironmentBase::writeMFRules(jovTools::jovXMLElement *element, const jovTools::jovString &tag,
                                   const std::vector<EnvironmentRuleMF *> &rules,
                                   const SiteTable<EnvironmentRuleMF> &table)
{
    for (EnvironmentRuleMF *rule : rules) {
        ModelSite *site = nullptr;
        for (const auto &entry : table)
            for (EnvironmentRuleMF *held : entry.second)
                if (held == rule)
                    site = entry.first;
        jovTools::jovXMLElement *ruleElement = rule->makeXMLRepresentation();
        if (!ruleElement)
            continue;
        // The reader finds rules by tag, and the tag alone tells initialization from simulation,
        // so the name the rule gave its element is replaced.
        ruleElement->setName(tag);
        // The reader takes the first "SiteName" as the rule's site.
        if (site && !ruleElement->getFirstChild("SiteName"))
            ruleElement->addElement(new jovTools::jovXMLElement("SiteName", site->getName()));
        element->addElement(ruleElement);
    }
}

// The caller receives a newly allocated element. The variable type is passed in because this base
// does not know which kind it is part of.
jovTools::jovXMLElement *EnvironmentBase::writeEnvironment(VariableType type)
{
    auto *element = new jovTools::jovXMLElement("Environment");
    element->addElement(new jovTools::jovXMLElement("EnvironmentName", mName));
    element->addElement(
        new jovTools::jovXMLElement("VariableType", type == DiscreteVariable ? "discrete" : "quantitative"));
    // Any layer type other than the grid is written as "object".
    element->addElement(new jovTools::jovXMLElement("LayerType", mLayerType == GridLayer ? "grid" : "object"));
    element->addElement(new jovTools::jovXMLElement("CellSize", jovTools::jovString::stringFromFloat(mCellSize)));
    writeOwnContent(element);
    auto writeOld = [&](const std::vector<EnvironmentRule *> &rules, const char *tag) {
        for (EnvironmentRule *rule : rules) {
            jovTools::jovXMLElement *ruleElement = rule->makeXMLRepresentation();
            if (!ruleElement)
                continue;
            ruleElement->setName(tag);
            // A rule made by addRule is filed under one site, so an element that named two sites
            // when read is written back as two elements, each given one site here.
            for (ModelSite *site : sitesForRule(rule))
                ruleElement->addElement(new jovTools::jovXMLElement("SiteName", site->getName()));
            element->addElement(ruleElement);
        }
    };
    writeOld(mInit, "InitializationRule");
    writeOld(mSim, "SimulationRule");
    // Model-function rules are written in the form their reader takes, so a
    // saved model keeps them.
    writeMFRules(element, "InitializationRuleMF", mInitMF, mInitMFBySite);
    writeMFRules(element, "SimulationRuleMF", mSimMF, mSimMFBySite);
    return element;
}

// ---- DiscreteEnvironmentImp -------------------------------------------------

DiscreteEnvironmentImp::DiscreteEnvironmentImp(const jovTools::jovString &name, EnvironmentLayerType layerType,
                                               float cellSize)
    : EnvironmentBase(name, layerType, cellSize), mDefaultState("MODEL ERROR")
{
}

DiscreteEnvironmentImp::~DiscreteEnvironmentImp() = default;

jovTools::jovXMLElement *DiscreteEnvironmentImp::makeXMLRepresentation()
{
    return writeEnvironment(DiscreteVariable);
}

// The states go out in code order, which lets a reload give them the same codes, since the default
// state was the first one added when loading.
void DiscreteEnvironmentImp::writeOwnContent(jovTools::jovXMLElement *element)
{
    for (const jovTools::jovString &state : mNames)
        element->addElement(new jovTools::jovXMLElement("State", state));
    element->addElement(new jovTools::jovXMLElement("DefaultState", mDefaultState));
}

std::vector<jovTools::jovString> DiscreteEnvironmentImp::getStates()
{
    return mNames;
}

// The code is the number of states before the new one is added, so the map entry has to be made
// before the list grows. Codes are shorts: the limit lets the last state have code 32766, and a
// further one is refused just as a duplicate is.
bool DiscreteEnvironmentImp::addState(const jovTools::jovString &name)
{
    if (mCodes.count(name) || mNames.size() >= 32767)
        return false;
    mCodes.emplace(name, short(mNames.size()));
    mNames.push_back(name);
    return true;
}

// Negative codes are turned away before the conversion to size_t, so the -1 that getReverseState
// gives for an unknown name is answered like any other unknown code.
jovTools::jovString DiscreteEnvironmentImp::getState(short code) const
{
    if (code < 0 || size_t(code) >= mNames.size())
        return jovTools::jovString();
    return mNames[size_t(code)];
}

short DiscreteEnvironmentImp::getReverseState(const jovTools::jovString &name) const
{
    const auto it = mCodes.find(name);
    return it == mCodes.end() ? short(-1) : it->second;
}

// The layer does the measuring; with no layer the area is 0.
float DiscreteEnvironmentImp::getAreaOfValue(DiscreteGridEnvLayer *layer, const jovTools::jovString &name)
{
    return layer ? layer->getAreaOfValue(name) : 0.0f;
}

// The default state is added before the others and so gets code 0 in a fresh environment. With
// default "B" and states "A", "B", "C" the codes are B 0, A 1 and C 2; the second "B" is refused
// by addState without harm.
bool DiscreteEnvironmentImp::loadDiscreteEnvironment(jovTools::jovXMLElement *element, VisibleModel *model,
                                                     std::vector<TempLinkedParamValue> &pendingLinks,
                                                     std::vector<jovTools::jovString> *errors)
{
    if (!element)
        return false;
    bool ok = true;
    jovTools::jovXMLElement *defaultElement = element->getFirstChild("DefaultState");
    if (defaultElement) {
        mDefaultState = defaultElement->getValue(false);
        addState(mDefaultState);
    } else {
        // Without a default state no grid of this environment can be filled.
        if (errors)
            errors->push_back(jovTools::jovString("No default state given for environment ") + getName());
        ok = false;
    }
    for (jovTools::jovXMLElement *stateElement : element->getChildren("State"))
        addState(stateElement->getValue(false));
    // The rules are loaded before the flag is tested, so a missing default state does not stop
    // them from being read and their errors from being collected.
    return loadEnvironment(element, model, pendingLinks, errors) && ok;
}

// ---- QuantEnvironmentImp ----------------------------------------------------

QuantEnvironmentImp::QuantEnvironmentImp(const jovTools::jovString &name, EnvironmentLayerType layerType,
                                         float cellSize)
    : EnvironmentBase(name, layerType, cellSize)
{
}

QuantEnvironmentImp::~QuantEnvironmentImp() = default;

jovTools::jovXMLElement *QuantEnvironmentImp::makeXMLRepresentation()
{
    return writeEnvironment(QuantitativeVariable);
}

void QuantEnvironmentImp::writeOwnContent(jovTools::jovXMLElement *element)
{
    element->addElement(
        new jovTools::jovXMLElement("DefaultValue", jovTools::jovString::stringFromFloat(mDefaultValue)));
}

bool QuantEnvironmentImp::loadQuantEnvironment(jovTools::jovXMLElement *element, VisibleModel *model,
                                               std::vector<TempLinkedParamValue> &pendingLinks,
                                               std::vector<jovTools::jovString> *errors)
{
    if (!element)
        return false;
    // Without a "DefaultValue" child the present value stays, which is 0 unless it was set before,
    // and this does not count as an error.
    if (jovTools::jovXMLElement *value = element->getFirstChild("DefaultValue"))
        mDefaultValue = float(value->getFloatValue(false));
    return loadEnvironment(element, model, pendingLinks, errors);
}

// The reverse of the cast in addRule: Environment and EnvironmentBase meet only in the concrete
// class, so the type has to be looked up at run time. A null argument gives null.
EnvironmentBase *environmentBase(Environment *environment)
{
    return dynamic_cast<EnvironmentBase *>(environment);
}

} // namespace ZylModel
