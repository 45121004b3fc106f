/*
 * Builds a world in memory and turns XML text into functions that run in it, so a test can state a
 * rule as a string and check its effect. A test adds species, traits and environments first and
 * sites last, because a site is handed just what exists when it is added. Text then goes through
 * parse and the model's createValueFromXML, which tries the function makers before the plain value
 * makers. The model owns its species, environments and sites, but values registered by id stay the
 * property of whoever made them. Recorded alerts and the probe's count are static, hence shared
 * between tests.
 */
#pragma once
// A small model for the function tests: species with traits, sites with
// running sites and environments, values by id, and "ModelFunction" /
// "ModelValue" elements made through the model functions' own makers. Also an
// alert recorder, a scripted draw source and a probe kind that counts its
// evaluations.

#include "../ScriptedUniformDraws.h"
#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"
#include "model/core/VisibleModel.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/function/ModelFunction.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace functiontest {

using jovTools::jovString;
using jovTools::jovXMLElement;

// Catches engine alerts for as long as it lives. The handler is a plain static function without an
// object to write to, so the list is static as well; a new recorder empties it, and the destructor
// removes the handler. Two recorders alive at once would share the list, and the first to go would
// end recording for both.
class AlertRecorder
{
public:
    AlertRecorder()
    {
        messages().clear();
        ZylModel::setEngineAlertHandler(&record);
    }
    ~AlertRecorder() { ZylModel::setEngineAlertHandler(nullptr); }
    static std::vector<jovString> &messages()
    {
        static std::vector<jovString> list;
        return list;
    }

private:
    static void record(const jovString &, const jovString &message) { messages().push_back(message); }
};

// Uniform draws from a script, 0 once it runs out.
using ScriptedDraws = scripteddraws::ScriptedUniformDraws<false>;

// A function that counts its evaluations: "probe" answers its float role
// "value", "bool probe" its bool role "value" (true unless set).
class ProbeMF : public ZylModel::ModelFunction
{
public:
    // The result kind and the type of the "value" role are chosen together here, and evaluate()
    // relies on the same flag to pick the matching read and write.
    ProbeMF(ZylModel::VisibleModel *model, bool asBool) : ModelFunction("probe", "probe", model), mAsBool(asBool)
    {
        if (asBool) {
            makeBoolResult(true);
            defineBoolRole("value", mValue, false, true);
        } else {
            makeFloatResult();
            defineFloatRole("value", mValue, false, false, 0.0f, 0.0f, 0.0f);
        }
    }
    // Counts before it reads the role, so the number tells how often a reader caused a
    // computation, whatever the value was.
    bool evaluate() override
    {
        ++evaluations();
        if (mAsBool)
            setBoolResult(readBool(mValue));
        else
            setFloatResult(readFloat(mValue));
        return true;
    }
    // One count for the probes of both kinds and for the whole test program; a test sets it to 0
    // through the reference before it measures.
    static int &evaluations()
    {
        static int n = 0;
        return n;
    }

private:
    bool mAsBool;
    Role mValue;
};

// Runs for each FunctionModel, so it is repeated many times in one program. That works because the
// kind tables ignore a name they already hold.
inline void registerOnce()
{
    ZylModel::registerEngine();
    ZylModel::ModelFunction::functionKinds().add("probe", [](ZylModel::VisibleModel *model) -> ZylModel::ModelFunction * {
        return new ProbeMF(model, false);
    });
    ZylModel::ModelFunction::functionKinds().add(
        "bool probe",
        [](ZylModel::VisibleModel *model) -> ZylModel::ModelFunction * { return new ProbeMF(model, true); });
}

class FunctionModel : public ZylModel::VisibleModel
{
public:
    FunctionModel() { registerOnce(); }
    ~FunctionModel() override
    {
        // Each site lets go of its running site before mRunning deletes them, so no site is left
        // pointing at a deleted object. The remaining members then go in reverse order of
        // declaration: sites, environments, species.
        for (auto &site : mSites)
            site->setSimulationSite(nullptr);
        mRunning.clear();
    }

    ZylModel::SpeciesImp *addSpecies(const jovString &name)
    {
        mSpecies.emplace_back(new ZylModel::SpeciesImp(name));
        // The vector holds owning pointers, so the returned address stays valid when later
        // additions make the vector grow.
        return mSpecies.back().get();
    }
    ZylModel::Trait *addQuantTrait(ZylModel::SpeciesImp *species, const jovString &name, float value)
    {
        ZylModel::TraitCreationInfo info;
        info.name = name;
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = value;
        species->addTrait(&info, -1);
        return species->getTrait(name);
    }
    ZylModel::Trait *addDiscreteTrait(ZylModel::SpeciesImp *species, const jovString &name,
                                      std::vector<jovString> states)
    {
        ZylModel::TraitCreationInfo info;
        info.name = name;
        info.traitType = ZylModel::DiscreteTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.states = states;
        // The first state is the default, so the list must hold at least one; front() of an empty
        // vector is undefined.
        info.defaultState = states.front();
        species->addTrait(&info, -1);
        return species->getTrait(name);
    }
    ZylModel::DiscreteEnvironmentImp *addDiscreteEnvironment(const jovString &name, ZylModel::EnvironmentLayerType layer,
                                                            float cellSize, std::vector<jovString> states)
    {
        auto *environment = new ZylModel::DiscreteEnvironmentImp(name, layer, cellSize);
        for (const jovString &state : states)
            environment->addState(state);
        mEnvironments.emplace_back(environment);
        // Remembered because addSite has to pass the cell size again when it adds the environment
        // to a site.
        mCellSizes[environment] = cellSize;
        return environment;
    }
    ZylModel::QuantEnvironmentImp *addQuantEnvironment(const jovString &name, ZylModel::EnvironmentLayerType layer,
                                                      float cellSize)
    {
        auto *environment = new ZylModel::QuantEnvironmentImp(name, layer, cellSize);
        mEnvironments.emplace_back(environment);
        mCellSizes[environment] = cellSize;
        return environment;
    }
    // A site from (0, 0) to (width, height) with individual cells of the
    // size, running with every species and environment added so far.
    ZylModel::ModelSiteImp *addSite(const jovString &name, float width, float height, float cellSize)
    {
        // The rectangle takes both x bounds before both y bounds, not two corners.
        mSites.emplace_back(new ZylModel::ModelSiteImp(name, true, jovTools::jovRect(0.0f, width, 0.0f, height), true,
                                                       cellSize, ZylModel::ReflectingEdge, jovTools::RungaKutta, 1.0f));
        ZylModel::ModelSiteImp *site = mSites.back().get();
        std::list<ZylModel::SpeciesImp *> species;
        // The lists are filled from what the model holds at this moment. A species or environment
        // added after this call is not passed to this site.
        for (auto &one : mSpecies)
            species.push_back(one.get());
        std::list<ZylModel::Environment *> environments;
        for (auto &one : mEnvironments)
            environments.push_back(one.get());
        // The running site is made first and owned by mRunning, while the ModelSiteImp refers to
        // it; the environments are added once it exists.
        mRunning.emplace_back(site->makeSimulationSite(species, {}, ZylModel::ReflectingEdge));
        for (ZylModel::Environment *environment : environments)
            site->addEnvironment(environment, mCellSizes[environment]);
        return site;
    }

    ZylModel::ModelSite *getModelSite(const jovString &name) override
    {
        for (auto &site : mSites)
            if (site->getName() == name)
                return site.get();
        return nullptr;
    }
    ZylModel::Species *getSpecies(const jovString &name) override
    {
        for (auto &species : mSpecies)
            if (species->getName() == name)
                return species.get();
        return nullptr;
    }
    ZylModel::Environment *getEnvironment(const jovString &name) override
    {
        for (auto &environment : mEnvironments)
            if (environment->getName() == name)
                return environment.get();
        return nullptr;
    }
    jovTools::jovValue *getValueForId(jovString id) override
    {
        auto found = mValues.find(id);
        return found == mValues.end() ? nullptr : found->second;
    }
    // Refuses an empty id or a null value. A second value under the same id replaces the first in
    // the table without deleting it, and whoever registers a value must keep it alive for as long
    // as it may be looked up.
    bool addValueForId(jovString id, jovTools::jovValue *value) override
    {
        if (id.IsEmpty() || !value)
            return false;
        mValues[id] = value;
        return true;
    }
    jovTools::jovValue *createValueFromXML(jovXMLElement *element) override
    {
        // "handled" separates two kinds of null: an element that is no function element goes on to
        // the plain value maker, whereas a function element that could not be made stays null and
        // is not tried again.
        bool handled = false;
        jovTools::jovValue *value = ZylModel::ModelFunction::createFromElement(element, this, &handled);
        return handled ? value : jovTools::jovValueManager::createValueFromXML(element);
    }

private:
    std::vector<std::unique_ptr<ZylModel::SpeciesImp>> mSpecies;
    std::vector<std::unique_ptr<ZylModel::Environment>> mEnvironments;
    std::vector<std::unique_ptr<ZylModel::ModelSiteImp>> mSites;
    std::vector<std::unique_ptr<ZylModel::SimulationSiteImp>> mRunning;
    // Pointers that are not owned, unlike those in the four vectors above.
    std::map<jovString, jovTools::jovValue *> mValues;
    std::map<ZylModel::Environment *, float> mCellSizes;
};

inline std::unique_ptr<jovXMLElement> parse(const jovString &text)
{
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(text));
}

// The function of a "ModelFunction" element's text, configured.
inline std::unique_ptr<ZylModel::ModelFunction> makeFunction(FunctionModel &model, const jovString &functionXml)
{
    // The maker looks for the function as a child of the element it is given, so the text is
    // wrapped in a "Role" first.
    auto holder = parse("<Role>" + functionXml + "</Role>");
    return std::unique_ptr<ZylModel::ModelFunction>(
        dynamic_cast<ZylModel::ModelFunction *>(model.createValueFromXML(holder.get())));
}

// A "Role" element naming a plain value.
inline jovString valueRole(const jovString &name, const jovString &value)
{
    return "<Role><RoleName>" + name + "</RoleName><Value>" + value + "</Value></Role>";
}

// What the site step does for each individual: the focal site and
// individual set, the rule function run, and its result as it stands (a read
// by type word would run it again).
inline bool runRuleFunctionFor(ZylModel::BehaviorRuleMF &root, ZylModel::ModelSite *site,
                               ZylModel::Individual *individual)
{
    // Both focal values are set through the address of a pointer and must be in place before
    // evaluate(), because the functions in the tree read them while they run.
    root.getRoleValue("focal site")->setValue(&site, "site");
    root.getRoleValue("focal individual")->setValue(&individual, "individual");
    root.evaluate();
    bool result = false;
    root.getOutputValue()->getValue(&result, "bool", 4);
    return result;
}

inline float floatOf(jovTools::jovValue *value)
{
    // Stays in place if the value refuses to be read as a float, so a failed read does not pass
    // for an ordinary result such as 0.
    float result = -999.0f;
    value->getValue(&result, "float", 4);
    return result;
}

inline bool boolOf(jovTools::jovValue *value)
{
    // A value that cannot be read as a bool therefore reports false.
    bool result = false;
    value->getValue(&result, "bool", 4);
    return result;
}

} // namespace functiontest
