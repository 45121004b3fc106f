#pragma once
// A small system of equations over site trait values, integrated once per
// step of the site that owns it. Its state quantities (variables) are
// site-trait parameters naming a model site and one of its quantitative
// traits; its constants are ordinary typed parameters. The site merges the
// variables of all its functions into one state vector, tells each function
// where its variables sit (setVariableIndices) and lets its integrator call
// calculate() as often as it needs.
//
// Kinds are made by exact name from the table kinds(), which
// registerSiteFunctions() fills with the kinds of this folder. The model
// file's "SiteFunction" element is read by loadSiteFunction().

#include "model/core/Factory.h"
#include "model/rule/RuleBase.h"

#include "jovTools/calc/jovIntegratorFunction.h"

#include <vector>

namespace ZylModel {

class ModelSite;
class SimulationSite;
class SiteTraitParameter;
class TempLinkedParamValue;

class SiteFunction : public RuleBaseOld, public jovTools::jovIntegratorFunction
{
public:
    // Kinds by name: (nickname, model, owning site) -> new function.
    using KindTable = Factory<SiteFunction, const jovTools::jovString &, VisibleModel *, ModelSite *>;

    SiteFunction(const jovTools::jovString &kindName, const jovTools::jovString &nickname, VisibleModel *model,
                 ModelSite *site = nullptr);
    // Deletes the variable parameters.
    ~SiteFunction() override;

    ModelSite *getOwningSite() const { return mSite; }

    // Declares the kind's parameters and variables; nothing in the base.
    virtual void initParameters() {}

    // The state variables in slot order.
    virtual std::vector<SiteTraitParameter *> getVariableTraits();
    // The place of each variable (slot order) in the state vector.
    virtual void setVariableIndices(const std::vector<int> &indices);
    const std::vector<int> &getVariableIndices() const { return mIndices; }

    // A new "SiteFunction" element: "FunctionName", "Nickname", the owned
    // curve functions and getters, the parameters and the role bindings.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    static KindTable &kinds();
    // The kind of that exact name, or null after an alert naming the kind
    // and the site.
    static SiteFunction *makeSiteFunction(const jovTools::jovString &kindName, const jovTools::jovString &nickname,
                                          VisibleModel *model, ModelSite *site);
    // Reads one "SiteFunction" element ("FunctionName", "Nickname", curve
    // functions, getters, parameters and bindings). Null, with the problem
    // in errors, for a missing or unknown kind name.
    static SiteFunction *loadSiteFunction(jovTools::jovXMLElement *element, VisibleModel *model, ModelSite *site,
                                          std::vector<TempLinkedParamValue> &pendingLinks,
                                          std::vector<jovTools::jovString> *errors);

    // The running site of a model site, or null.
    static SimulationSite *runningSiteOf(ModelSite *site);
    // The quantitative value of the parameter's trait on its site's running
    // site; 1 when the parameter lacks site or trait (or, with quantOnly,
    // when the trait is not quantitative).
    static float siteTraitValue(const SiteTraitParameter *parameter, bool quantOnly);
    // Individuals of the species on the owning site's running site; 0 when
    // the species is unset or has no list there.
    int populationOnOwnSite(Species *species) const;

protected:
    // Empties the variable slots and makes n new empty ones.
    void setNumVariables(int n);
    // Declares a site-trait parameter of that name in the given slot.
    SiteTraitParameter *addFunctionVariable(const jovTools::jovString &name, int slot);

    // The value and the derivative entry of variable k.
    float var(const float *values, int k) const { return values[mIndices[size_t(k)]]; }
    void setDerivative(float *derivatives, int k, float value) const { derivatives[mIndices[size_t(k)]] = value; }
    // Whether setVariableIndices gave an index to every slot.
    bool indicesReady() const { return mIndices.size() == mVariables.size() && !mVariables.empty(); }

    // Declare a parameter the function owns (deleted with it); unbounded
    // floats keep min and max 0 unless a declared range is given.
    FloatParameter *ownFloat(const jovTools::jovString &name, float defaultValue, bool bounded = false,
                             float min = 0.0f, float max = 0.0f);
    IntParameter *ownInt(const jovTools::jovString &name, int defaultValue);
    BoolParameter *ownBool(const jovTools::jovString &name, bool defaultValue);
    StringParameter *ownString(const jovTools::jovString &name, const jovTools::jovString &defaultValue);
    SpeciesParameter *ownSpecies(const jovTools::jovString &name);
    SiteTraitParameter *ownSiteTrait(const jovTools::jovString &name);

private:
    ModelSite *mSite;
    std::vector<SiteTraitParameter *> mVariables;
    std::vector<int> mIndices;
    std::vector<jovTools::jovValue *> mOwned;
};

// Fills SiteFunction::kinds() with every kind (once; later calls do nothing).
void registerSiteFunctions();

} // namespace ZylModel
