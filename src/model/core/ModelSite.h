#pragma once
// The definition of a site in the model: name, rectangle, rules, site
// functions and its own traits. Its running counterpart is a SimulationSite.
// Operations an implementer does not provide throw "Illegal call of interface
// method".

#include "model/core/TraitOwner.h"

#include "jovTools/spatial/jovXMLSaver.h"

namespace jovTools {
class jovRect;
}

namespace ZylModel {

class ParameterOwnerImp;
class SimulationSite;
class SiteFunction;
class SiteRule;
class VisibleModel;

class ModelSite : public TraitOwner, public jovTools::jovXMLSaver
{
public:
    ~ModelSite() override;

    virtual jovTools::jovString getName();
    // Null when no running site is attached.
    virtual SimulationSite *getSimulationSite();
    virtual bool getCanSimulate();
    virtual jovTools::jovRect getLandscapeBounds();
    virtual float getIndivGridCellSize();
    virtual bool isCooler();
    jovTools::jovXMLElement *makeXMLRepresentation() override;
    virtual void setCanSimulate(bool canSimulate);
    virtual SiteRule *getSiteRule(const jovTools::jovString &ruleName);
    virtual std::vector<ParameterOwnerImp *> getAllSiteRules();
    virtual SiteRule *getInitSiteRule(const jovTools::jovString &ruleName);
    virtual std::vector<ParameterOwnerImp *> getAllInitSiteRules();
    virtual SiteFunction *getSiteFunction(const jovTools::jovString &name);
    virtual std::vector<ParameterOwnerImp *> getAllSiteFunctions();
    virtual int getNumberOfSiteRules();
    // Made by name; null when no site rule kind has that name.
    virtual SiteRule *addSiteRule(const jovTools::jovString &ruleName, VisibleModel *model, int index,
                                  const jovTools::jovString &nickname);
    virtual bool changeSiteRuleIndex(int from, int to);
    virtual void removeSiteRule(const jovTools::jovString &ruleName);
    virtual void removeSiteRule(int index);
};

} // namespace ZylModel
