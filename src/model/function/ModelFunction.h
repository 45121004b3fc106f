#pragma once
// A function of a model file's function graph: a curve function whose named,
// typed roles hold parameters, plain values or other functions, and whose
// result is read like any value (a float, a text, a bool or individuals).
//
// Kinds declare their roles in their constructors; the model makes functions
// from "ModelFunction" elements (makeModelFunction) and value objects from
// "ModelValue" elements (makeModelValue), configures them from the element,
// and after the whole file is read lets every function made meanwhile resolve
// the names its values hold (finishLoading). Roles declared as connected are
// bound later to the values an enclosing rule shares out (its focal
// individual and focal site).
//
// Evaluation is the per-individual hot path: a kind reads each role once per
// evaluation through the role readers below, which reach the engine's own
// parameter kinds and functions through a cached cast (no type word, no
// allocation) and fall back to a read by type word for any other value.

#include "model/core/Factory.h"
#include "model/core/ZylModelGlobals.h"

#include "jovTools/calc/jovFunction.h"

#include <map>
#include <vector>

namespace jovTools {
class jovBoolValue;
class jovStringValue;
class jovXMLElement;
} // namespace jovTools

namespace ZylModel {

class Environment;
class Individual;
class IndividualVectorParameter;
class ModelSite;
class Species;
class Trait;
class VisibleModel;
struct SpeciesTrait;

class ModelFunction : public jovTools::jovFunction
{
public:
    // Kinds by type name, without regard to case: (model) -> new function.
    using FunctionTable = Factory<ModelFunction, VisibleModel *>;

    // The first text is the kind's type name (not kept); the function is named
    // by the second until its element gives a "Name". Enters the function in
    // the model's list of functions being loaded.
    ModelFunction(const jovTools::jovString &typeName, const jovTools::jovString &name, VisibleModel *model);
    // Leaves the list of functions being loaded.
    ~ModelFunction() override;

    static FunctionTable &functionKinds();
    // A new function of the kind, not configured; null after the alert
    // "Model function name <type> not recognized." for an unknown name.
    static ModelFunction *makeModelFunction(const jovTools::jovString &type, VisibleModel *model);
    // A new parameter of the type word (exact spelling), named and, for a
    // non-empty id, with that id; null, silently, for an unknown word.
    static jovTools::jovValue *makeModelValue(const jovTools::jovString &type, const jovTools::jovString &name,
                                              const jovTools::jovString &id, VisibleModel *model);
    // The value of a value element holding a "ModelFunction" (with a "Type")
    // or a "ModelValue" child, made and configured; handled is false when the
    // element holds neither (another value manager may read it then).
    static jovTools::jovValue *createFromElement(jovTools::jovXMLElement *element, VisibleModel *model,
                                                 bool *handled = nullptr);
    // Every function made since the list was last cleared resolves the names
    // its values hold, in the order they were made.
    static void finishLoading(VisibleModel *model);

    using jovTools::jovFunction::configureWithXML;
    // Owned values, then the connected flags of roles the element binds
    // itself, then name, id, "Cleanable" and the roles, then "Parameter"
    // children. The element is kept to be written back.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // Sets roles from "Parameter" elements; false when one names no role.
    bool loadParametersForRoles(const std::vector<jovTools::jovXMLElement *> &parameters,
                                std::vector<jovTools::jovString> &messages);
    bool loadParamValueXML(jovTools::jovXMLElement *parameter, jovTools::jovValue *value,
                           std::vector<jovTools::jovString> &messages);
    // Binds the connected roles of that name (exact spelling) to the value,
    // then passes the call to every role value below.
    void connectValues(jovTools::jovString type, jovTools::jovString roleName, jovTools::jovValue *value) override;
    // At the end of loading: the owned values resolve their names.
    void setValueFromTemp(jovTools::jovValueManager *manager) override;
    void setFunctionValuesSub(jovTools::jovString) override {}
    virtual void connectFocalValues() {}
    virtual void resetFunction() {}

    VisibleModel *getModel() const { return mModel; }
    // A copy of the element the function was read from (null when it was
    // not read from one, or for a kind that is written back by its owner's
    // element); the caller owns it.
    jovTools::jovXMLElement *makeXMLRepresentation() const;

    // The result, brought up to date; for readers that know the kind.
    float floatResult();
    bool boolResult();
    const jovTools::jovString &stringResult();
    const std::vector<Individual *> &individualsResult();

protected:
    // A "Role" of the file left unbound is named in a "MODEL ERROR" alert.
    void roleRefused(const jovTools::jovString &roleName, RoleRefusal why) override;

    // A role's slot (kept current by the framework) and what a reader
    // learned about the value bound to it.
    struct Role
    {
        jovTools::jovValue *value = nullptr;
        jovTools::jovValue *seen = nullptr;
        int kind = 0;
        void *typed = nullptr;
    };

    void defineMFRole(const char *name, Role &role, bool connected, const jovTools::jovString &typeWord);
    void defineBoolRole(const char *name, Role &role, bool connected, bool defaultValue);
    void defineIntRole(const char *name, Role &role, bool connected, bool bounded, int min, int max,
                       int defaultValue);
    void defineFloatRole(const char *name, Role &role, bool connected, bool bounded, float min, float max,
                         float defaultValue);
    void defineStringRole(const char *name, Role &role, bool connected, bool bounded,
                          const std::vector<jovTools::jovString> *possible, const jovTools::jovString &defaultValue);
    void defineCompareTypeRole(const char *name, Role &role, bool connected, CompareType defaultValue);
    void defineDoubleVectorRole(const char *name, Role &role, bool connected, bool bounded, double min, double max,
                                int count);
    void defineSpeciesRole(const char *name, Role &role, bool connected);
    void defineSpeciesVectorRole(const char *name, Role &role, bool connected);
    void defineSpeciesTraitRole(const char *name, Role &role, bool connected);
    void defineSiteRole(const char *name, Role &role, bool connected);
    void defineSiteTraitRole(const char *name, Role &role, bool connected);
    void defineEnvironmentRole(const char *name, Role &role, bool connected);
    void defineStringVectorRole(const char *name, Role &role, bool connected);
    void defineIndividualRole(const char *name, Role &role, bool connected);
    void defineIndividualVectorRole(const char *name, Role &role, bool connected);

    // Role readers: a bound function is evaluated by the read.
    float readFloat(Role &role);
    int readInt(Role &role);
    bool readBool(Role &role);
    const jovTools::jovString &readString(Role &role);
    CompareType readCompareType(Role &role);
    Individual *readIndividual(Role &role);
    const std::vector<Individual *> &readIndividuals(Role &role);
    ModelSite *readSite(Role &role);
    Environment *readEnvironment(Role &role);
    Species *readSpecies(Role &role);
    const std::vector<Species *> &readSpeciesList(Role &role);
    // Species and trait of a "species trait" role; false when either is unset.
    bool readSpeciesTrait(Role &role, Species *&species, Trait *&trait);
    bool readSiteTrait(Role &role, ModelSite *&site, Trait *&trait);
    const std::vector<jovTools::jovString> &readStrings(Role &role);

    // Results, made in the kind's constructor.
    void makeFloatResult();
    void setFloatResult(float value);
    void makeBoolResult(bool start);
    void setBoolResult(bool value);
    void makeStringResult();
    void setStringResult(const jovTools::jovString &value);
    void makeIndividualsResult();
    void setIndividualsResult(const std::vector<Individual *> &individuals);

    // Whether the function keeps a copy of its element to be written back:
    // rule functions, which their owners write; plain functions are written
    // inside the element of what holds them.
    virtual bool keepsElement() const { return false; }
    // Marks every owned model function dirty (a rule does so before a run).
    void markOwnedFunctionsDirty();
    // The roles' readers learn their values again (after any rebinding).
    void forgetRoleKinds();

private:
    void classify(Role &role);

    VisibleModel *mModel;
    std::map<jovTools::jovString, bool> mConnected;
    std::vector<Role *> mRoles;
    std::vector<jovTools::jovFunction *> mOwnedFunctions;
    int mOwnedSeen = -1;
    jovTools::jovBoolValue *mBoolOut = nullptr;
    jovTools::jovStringValue *mStringOut = nullptr;
    IndividualVectorParameter *mIndividualsOut = nullptr;
    jovTools::jovXMLElement *mElement = nullptr;
    // Scratch for fallback reads by type word.
    jovTools::jovString mScratchText;
    std::vector<Individual *> mScratchIndividuals;
    std::vector<Species *> mScratchSpecies;
    std::vector<jovTools::jovString> mScratchTexts;
};

// Fills the function kinds of this folder and installs the model's makers
// for "ModelFunction" and "ModelValue" elements. Called by registerEngine().
void registerModelFunctions();

} // namespace ZylModel
