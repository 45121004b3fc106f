#pragma once
// A small system of equations over site trait values, integrated once per
// step of its site. Least form: its state variables, the indices the site
// gives them, the derivatives (through the integrator-function part), the
// element and the table of kinds by name; the site functions proper replace
// this file.

#include "model/core/Factory.h"
#include "model/param/ParameterOwnerImp.h"

#include "jovTools/calc/jovIntegratorFunction.h"

#include <vector>

namespace ZylModel {

class ModelSite;
class SiteTraitParameter;
class TempLinkedParamValue;

class SiteFunction : public ParameterOwnerImp, public jovTools::jovIntegratorFunction
{
public:
    // Kinds by name: (nickname, model, site) -> new function.
    using KindTable = Factory<SiteFunction, const jovTools::jovString &, VisibleModel *, ModelSite *>;

    SiteFunction(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model);
    ~SiteFunction() override;

    const jovTools::jovString &getRuleName() const { return mRuleName; }

    // The state variables, each naming a site and one of its traits.
    virtual std::vector<SiteTraitParameter *> getVariableTraits();
    // The place of each variable (in the order reported) in the state array.
    virtual void setVariableIndices(const std::vector<int> &indices) { mIndices = indices; }
    const std::vector<int> &getVariableIndices() const { return mIndices; }
    // A new "SiteFunction" element: "RuleName", "Nickname", parameters.
    virtual jovTools::jovXMLElement *makeXMLRepresentation();

    static KindTable &kinds();
    // Made from "RuleName" and configured from the "Parameter" children;
    // null on failure, with the problem in errors.
    static SiteFunction *loadSiteFunction(jovTools::jovXMLElement *element, VisibleModel *model, ModelSite *site,
                                          std::vector<TempLinkedParamValue> &pendingLinks,
                                          std::vector<jovTools::jovString> *errors);

private:
    jovTools::jovString mRuleName;
    std::vector<int> mIndices;
};

} // namespace ZylModel
