#include "model/function/ModelFunction.h"

#include "model/core/EngineAlert.h"
#include "model/core/Model.h"
#include "model/core/StepContext.h"
#include "model/core/ModelFileFamilies.h"
#include "model/core/VisibleModel.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/function/EnvironmentRuleMF.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ParameterKinds.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/values/jovBoolValue.h"
#include "jovTools/values/jovStringValue.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXMLNesting.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovValue;
using jovTools::jovXMLElement;

namespace {

// Type words, made once.
const jovString &mfWord(int which)
{
    static const jovString words[] = {"float",   "int",         "bool",   "string",       "compare type",
                                      "individual", "individual vector", "site", "environment", "species",
                                      "species vector", "species trait", "site trait", "string vector",
                                      "model function"};
    return words[which];
}
enum Word {
    WFloat,
    WInt,
    WBool,
    WString,
    WCompare,
    WIndividual,
    WIndividuals,
    WSite,
    WEnvironment,
    WSpecies,
    WSpeciesVector,
    WSpeciesTrait,
    WSiteTrait,
    WStringVector,
    WModelFunction
};

// What a role reader found bound to a role.
enum RoleKind {
    KNone = 0,
    KFloat,
    KInt,
    KBool,
    KString,
    KCompare,
    KIndividual,
    KIndividuals,
    KSite,
    KEnvironment,
    KSpecies,
    KSpeciesVector,
    KSpeciesTrait,
    KSiteTrait,
    KStringVector,
    KModelFunction,
    KCurveFunction,
    KOther
};

// Results that their function reads and writes directly.
class ResultBool : public jovTools::jovBoolValue
{
public:
    explicit ResultBool(bool value) : jovBoolValue(value) {}
    bool get() const { return mValue; }
    void set(bool value) { mValue = value; }
};

class ResultString : public jovTools::jovStringValue
{
public:
    ResultString() : jovStringValue(jovString()) {}
    const jovString &get() const { return mValue; }
    void set(const jovString &value) { mValue = value; }
};

jovXMLElement *mfChild(jovXMLElement *element, const char *name)
{
    return element ? element->getFirstChild(jovString(name)) : nullptr;
}

jovValue *makeFunctionForModel(const jovString &type, jovXMLElement *element, Model *model)
{
    ModelFunction *function = ModelFunction::makeModelFunction(type, model);
    if (function)
        function->configureWithXML(element);
    return function;
}

jovValue *makeValueForModel(const jovString &type, jovXMLElement *element, Model *model)
{
    jovValue *value = ModelFunction::makeModelValue(type, jovString(), jovString(), model);
    if (value)
        value->configureWithXML(element, model);
    return value;
}

} // namespace

ModelFunction::ModelFunction(const jovString &, const jovString &name, VisibleModel *model)
    : jovFunction(name, model), mModel(model)
{
    Model::sLoadingModelFunctions.push_back(this);
    addValueType(mfWord(WModelFunction));
}

ModelFunction::~ModelFunction()
{
    // A function replaced while the file loads is deleted before the list is
    // walked at the end of the load: it must not be found there.
    auto &loading = Model::sLoadingModelFunctions;
    loading.erase(std::remove(loading.begin(), loading.end(), this), loading.end());
    delete mElement;
}

ModelFunction::FunctionTable &ModelFunction::functionKinds()
{
    static FunctionTable *table = new FunctionTable(false);
    return *table;
}

ModelFunction *ModelFunction::makeModelFunction(const jovString &type, VisibleModel *model)
{
    ModelFunction *function = functionKinds().make(type, model);
    if (!function)
        engineAlert("MODEL ERROR", "Model function name " + type + " not recognized.");
    return function;
}

jovValue *ModelFunction::makeModelValue(const jovString &type, const jovString &name, const jovString &id,
                                        VisibleModel *model)
{
    jovValue *value = parameterKinds().make(type, name, model);
    if (value && !id.IsEmpty())
        value->setId(id);
    return value;
}

jovValue *ModelFunction::createFromElement(jovXMLElement *element, VisibleModel *model, bool *handled)
{
    if (handled)
        *handled = false;
    if (!element)
        return nullptr;
    if (jovXMLElement *function = element->getFirstChild("ModelFunction")) {
        if (handled)
            *handled = true;
        jovXMLElement *type = mfChild(function, "Type");
        if (!type)
            return nullptr;
        ModelFunction *made = makeModelFunction(type->getValue(false), model);
        if (made)
            made->configureWithXML(function);
        return made;
    }
    if (jovXMLElement *valueElement = element->getFirstChild("ModelValue")) {
        if (handled)
            *handled = true;
        jovXMLElement *type = mfChild(valueElement, "Type");
        if (!type)
            return nullptr;
        jovValue *value = makeModelValue(type->getValue(false), jovString(), jovString(), model);
        if (value)
            value->configureWithXML(valueElement, model);
        return value;
    }
    return nullptr;
}

void ModelFunction::finishLoading(VisibleModel *model)
{
    // By index: a function may be added or removed while another resolves.
    auto &loading = Model::sLoadingModelFunctions;
    for (size_t i = 0; i < loading.size(); ++i)
        loading[i]->setValueFromTemp(model);
}

void ModelFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    // Functions written inside functions past the common bound are not read
    // (a model file is outside input).
    const jovTools::jovXMLNesting level;
    if (!level.entered()) {
        engineAlert("MODEL ERROR", "Model functions nested too deeply in model function " + getName());
        return;
    }
    for (jovXMLElement *owned : element->getChildren(jovString("OwnedValue"), false, false)) {
        jovValue *value = mModel ? mModel->createValueFromXML(owned) : nullptr;
        if (!value) {
            engineAlert("MODEL ERROR", "Cannot construct owned value for model function " + getName());
            continue;
        }
        addValue(value, true);
        if (value->getId().IsEmpty())
            engineAlert("MODEL ERROR", "No Id for owned value in model function " + getName());
    }
    for (jovXMLElement *role : element->getChildren(jovString("Role"), false, false)) {
        jovXMLElement *name = mfChild(role, "RoleName");
        if (!name)
            continue;
        auto connected = mConnected.find(name->getValue(false));
        if (connected != mConnected.end())
            connected->second = false;
    }
    jovFunction::configureWithXML(element);
    std::vector<jovString> messages;
    loadParametersForRoles(element->getChildren(jovString("Parameter"), false, false), messages);

    if (keepsElement()) {
        delete mElement;
        mElement = jovXMLElement::clone(element);
    }
    forgetRoleKinds();
}

void ModelFunction::roleRefused(const jovString &roleName, RoleRefusal why)
{
    const jovString label = cycleLabel();
    const jovString function =
        "model function " + (label == getName() ? label : label + " (" + getName() + ")");
    if (why == NoSuchRole)
        engineAlert("MODEL ERROR", "Role '" + roleName + "' is not a role of " + function +
                                       "; what the file gives it is not loaded.");
    else
        engineAlert("MODEL ERROR", "The value given to role '" + roleName + "' of " + function +
                                       " is not of the role's type; the role keeps its value.");
}

bool ModelFunction::loadParametersForRoles(const std::vector<jovXMLElement *> &parameters,
                                           std::vector<jovString> &messages)
{
    bool result = true;
    for (jovXMLElement *parameter : parameters) {
        jovXMLElement *nameElement = mfChild(parameter, "ParameterName");
        const jovString name = nameElement ? nameElement->getValue(false) : jovString();
        jovValue *value = getRoleValue(name);
        if (!value) {
            messages.push_back("Parameter name not recognized: " + name);
            result = false;
            continue;
        }
        if (jovXMLElement *id = mfChild(parameter, "ParameterID"))
            value->setId(id->getValue(false));
        loadParamValueXML(parameter, value, messages);
        value->setBoundsFromXML(parameter);
    }
    forgetRoleKinds();
    return result;
}

bool ModelFunction::loadParamValueXML(jovXMLElement *parameter, jovValue *value, std::vector<jovString> &messages)
{
    if (!mfChild(parameter, "ParameterValue") && !mfChild(parameter, "SpeciesTraitParameterValue") &&
        !mfChild(parameter, "SiteTraitParameterValue")) {
        messages.push_back("No value found for parameter '" + value->getName() + "'");
        return true;
    }
    value->setValueFromXML(parameter, mModel);
    return true;
}

void ModelFunction::connectValues(jovString type, jovString roleName, jovValue *value)
{
    if (value && isType(type)) {
        auto connected = mConnected.find(roleName);
        if (connected != mConnected.end() && connected->second)
            configureRole(roleName, value, false);
    }
    jovFunction::connectValues(type, roleName, value);
    forgetRoleKinds();
}

void ModelFunction::setValueFromTemp(jovTools::jovValueManager *manager)
{
    if (!manager || manager != getValueManager())
        return;
    for (int i = 0; i < getValueCount(); ++i) {
        jovValue *value = getValueByIndex(i);
        if (value && isOwned(value))
            value->setValueFromTemp(manager);
    }
    forgetRoleKinds();
}

jovXMLElement *ModelFunction::makeXMLRepresentation() const
{
    return mElement ? jovXMLElement::clone(mElement) : nullptr;
}

// ---- roles ----

void ModelFunction::defineMFRole(const char *name, Role &role, bool connected, const jovString &typeWord)
{
    jovValue *value = makeModelValue(typeWord, jovString(name), jovString(), mModel);
    if (std::find(mRoles.begin(), mRoles.end(), &role) == mRoles.end())
        mRoles.push_back(&role);
    defineRole(jovString(name), typeWord, value, &role.value, true);
    if (connected)
        mConnected[jovString(name)] = true;
}

void ModelFunction::defineBoolRole(const char *name, Role &role, bool connected, bool defaultValue)
{
    defineMFRole(name, role, connected, mfWord(WBool));
    if (role.value)
        role.value->setValue(&defaultValue, mfWord(WBool));
}

void ModelFunction::defineIntRole(const char *name, Role &role, bool connected, bool bounded, int min, int max,
                                  int defaultValue)
{
    defineMFRole(name, role, connected, mfWord(WInt));
    if (auto *parameter = dynamic_cast<IntParameter *>(role.value)) {
        parameter->setInt(defaultValue);
        parameter->setDefault(defaultValue);
        if (bounded)
            parameter->setBounds(true, &min, &max);
    }
}

void ModelFunction::defineFloatRole(const char *name, Role &role, bool connected, bool bounded, float min,
                                    float max, float defaultValue)
{
    defineMFRole(name, role, connected, mfWord(WFloat));
    if (auto *parameter = dynamic_cast<FloatParameter *>(role.value)) {
        parameter->setFloat(defaultValue);
        parameter->setDefault(defaultValue);
        if (bounded)
            parameter->setBounds(true, &min, &max);
    }
}

void ModelFunction::defineStringRole(const char *name, Role &role, bool connected, bool bounded,
                                     const std::vector<jovString> *possible, const jovString &defaultValue)
{
    defineMFRole(name, role, connected, mfWord(WString));
    if (auto *parameter = dynamic_cast<StringParameter *>(role.value)) {
        parameter->setString(defaultValue);
        parameter->setDefault(defaultValue);
        if (bounded)
            parameter->setBounds(true, possible);
    }
}

void ModelFunction::defineCompareTypeRole(const char *name, Role &role, bool connected, CompareType defaultValue)
{
    defineMFRole(name, role, connected, mfWord(WCompare));
    if (auto *parameter = dynamic_cast<CompareTypeParameter *>(role.value)) {
        parameter->setCompareType(defaultValue);
        parameter->setDefault(defaultValue);
    }
}

void ModelFunction::defineDoubleVectorRole(const char *name, Role &role, bool connected, bool bounded, double min,
                                           double max, int count)
{
    if (std::find(mRoles.begin(), mRoles.end(), &role) == mRoles.end())
        mRoles.push_back(&role);
    defineRole(jovString(name), jovString("double vector"),
               new DoubleVectorParameter(jovString(name), count, bounded, min, max), &role.value, true);
    if (connected)
        mConnected[jovString(name)] = true;
}

void ModelFunction::defineSpeciesRole(const char *name, Role &role, bool connected)
{
    defineMFRole(name, role, connected, mfWord(WSpecies));
}

void ModelFunction::defineSpeciesVectorRole(const char *name, Role &role, bool connected)
{
    defineMFRole(name, role, connected, mfWord(WSpeciesVector));
}

void ModelFunction::defineSpeciesTraitRole(const char *name, Role &role, bool connected)
{
    defineMFRole(name, role, connected, mfWord(WSpeciesTrait));
}

void ModelFunction::defineSiteRole(const char *name, Role &role, bool connected)
{
    defineMFRole(name, role, connected, mfWord(WSite));
}

void ModelFunction::defineSiteTraitRole(const char *name, Role &role, bool connected)
{
    defineMFRole(name, role, connected, mfWord(WSiteTrait));
}

void ModelFunction::defineEnvironmentRole(const char *name, Role &role, bool connected)
{
    defineMFRole(name, role, connected, mfWord(WEnvironment));
}

void ModelFunction::defineStringVectorRole(const char *name, Role &role, bool connected)
{
    defineMFRole(name, role, connected, mfWord(WStringVector));
}

void ModelFunction::defineIndividualRole(const char *name, Role &role, bool connected)
{
    defineMFRole(name, role, connected, mfWord(WIndividual));
}

void ModelFunction::defineIndividualVectorRole(const char *name, Role &role, bool connected)
{
    defineMFRole(name, role, connected, mfWord(WIndividuals));
}

void ModelFunction::forgetRoleKinds()
{
    for (Role *role : mRoles)
        role->seen = nullptr, role->kind = KNone, role->typed = nullptr;
    mOwnedSeen = -1;
}

void ModelFunction::classify(Role &role)
{
    jovValue *value = role.value;
    role.seen = value;
    role.typed = value;
    role.kind = KNone;
    if (!value)
        return;
    if (auto *p = dynamic_cast<FloatParameter *>(value))
        role.kind = KFloat, role.typed = p;
    else if (auto *p = dynamic_cast<IntParameter *>(value))
        role.kind = KInt, role.typed = p;
    else if (auto *p = dynamic_cast<BoolParameter *>(value))
        role.kind = KBool, role.typed = p;
    else if (auto *p = dynamic_cast<StringParameter *>(value))
        role.kind = KString, role.typed = p;
    else if (auto *p = dynamic_cast<CompareTypeParameter *>(value))
        role.kind = KCompare, role.typed = p;
    else if (auto *p = dynamic_cast<IndividualParameter *>(value))
        role.kind = KIndividual, role.typed = p;
    else if (auto *p = dynamic_cast<IndividualVectorParameter *>(value))
        role.kind = KIndividuals, role.typed = p;
    else if (auto *p = dynamic_cast<SiteParameter *>(value))
        role.kind = KSite, role.typed = p;
    else if (auto *p = dynamic_cast<EnvironmentParameter *>(value))
        role.kind = KEnvironment, role.typed = p;
    else if (auto *p = dynamic_cast<SpeciesParameter *>(value))
        role.kind = KSpecies, role.typed = p;
    else if (auto *p = dynamic_cast<SpeciesVectorParameter *>(value))
        role.kind = KSpeciesVector, role.typed = p;
    else if (auto *p = dynamic_cast<SpeciesTraitParameter *>(value))
        role.kind = KSpeciesTrait, role.typed = p;
    else if (auto *p = dynamic_cast<SiteTraitParameter *>(value))
        role.kind = KSiteTrait, role.typed = p;
    else if (auto *p = dynamic_cast<StringVectorParameter *>(value))
        role.kind = KStringVector, role.typed = p;
    else if (auto *p = dynamic_cast<ModelFunction *>(value))
        role.kind = KModelFunction, role.typed = p;
    else if (auto *p = dynamic_cast<jovFunction *>(value))
        role.kind = KCurveFunction, role.typed = p;
    else
        role.kind = KOther;
}

float ModelFunction::readFloat(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    switch (role.kind) {
    case KFloat:
        return static_cast<FloatParameter *>(role.typed)->getFloat();
    case KInt:
        return float(static_cast<IntParameter *>(role.typed)->getInt());
    case KModelFunction:
        return static_cast<ModelFunction *>(role.typed)->floatResult();
    case KCurveFunction:
        return static_cast<jovFunction *>(role.typed)->currentFloat();
    default:
        break;
    }
    float result = 0.0f;
    if (role.value)
        role.value->getValue(&result, mfWord(WFloat), 4);
    return result;
}

int ModelFunction::readInt(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KInt)
        return static_cast<IntParameter *>(role.typed)->getInt();
    int result = 0;
    if (role.value)
        role.value->getValue(&result, mfWord(WInt), 4);
    return result;
}

bool ModelFunction::readBool(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KBool)
        return static_cast<BoolParameter *>(role.typed)->getBool();
    if (role.kind == KModelFunction)
        return static_cast<ModelFunction *>(role.typed)->boolResult();
    bool result = false;
    if (role.value)
        role.value->getValue(&result, mfWord(WBool), 4);
    return result;
}

const jovString &ModelFunction::readString(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KString)
        return static_cast<StringParameter *>(role.typed)->getString();
    if (role.kind == KModelFunction && static_cast<ModelFunction *>(role.typed)->mStringOut)
        return static_cast<ModelFunction *>(role.typed)->stringResult();
    mScratchText = jovString();
    if (role.value)
        role.value->getValue(&mScratchText, mfWord(WString), 4);
    return mScratchText;
}

CompareType ModelFunction::readCompareType(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KCompare)
        return static_cast<CompareTypeParameter *>(role.typed)->getCompareType();
    int result = 0;
    if (role.value)
        role.value->getValue(&result, mfWord(WCompare), 4);
    return CompareType(result);
}

Individual *ModelFunction::readIndividual(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    switch (role.kind) {
    case KIndividual:
        return static_cast<IndividualParameter *>(role.typed)->getIndividual();
    case KIndividuals: {
        const auto &list = static_cast<IndividualVectorParameter *>(role.typed)->getIndividuals();
        return list.empty() ? nullptr : list.front();
    }
    case KModelFunction: {
        auto *function = static_cast<ModelFunction *>(role.typed);
        if (function->mIndividualsOut) {
            const auto &list = function->individualsResult();
            return list.empty() ? nullptr : list.front();
        }
        break;
    }
    default:
        break;
    }
    Individual *result = nullptr;
    if (role.value)
        role.value->getValue(&result, mfWord(WIndividual), 4);
    return result;
}

const std::vector<Individual *> &ModelFunction::readIndividuals(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KIndividuals)
        return static_cast<IndividualVectorParameter *>(role.typed)->getIndividuals();
    if (role.kind == KModelFunction && static_cast<ModelFunction *>(role.typed)->mIndividualsOut)
        return static_cast<ModelFunction *>(role.typed)->individualsResult();
    mScratchIndividuals.clear();
    if (role.value)
        role.value->getValue(&mScratchIndividuals, mfWord(WIndividuals), 4);
    return mScratchIndividuals;
}

ModelSite *ModelFunction::readSite(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KSite)
        return static_cast<SiteParameter *>(role.typed)->getSite();
    ModelSite *result = nullptr;
    if (role.value)
        role.value->getValue(&result, mfWord(WSite), 4);
    return result;
}

Environment *ModelFunction::readEnvironment(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KEnvironment)
        return static_cast<EnvironmentParameter *>(role.typed)->getEnvironment();
    Environment *result = nullptr;
    if (role.value)
        role.value->getValue(&result, mfWord(WEnvironment), 4);
    return result;
}

Species *ModelFunction::readSpecies(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KSpecies)
        return static_cast<SpeciesParameter *>(role.typed)->getSpecies();
    Species *result = nullptr;
    if (role.value)
        role.value->getValue(&result, mfWord(WSpecies), 4);
    return result;
}

const std::vector<Species *> &ModelFunction::readSpeciesList(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KSpeciesVector)
        return static_cast<SpeciesVectorParameter *>(role.typed)->getSpeciesList();
    mScratchSpecies.clear();
    if (role.value)
        role.value->getValue(&mScratchSpecies, mfWord(WSpeciesVector), 4);
    return mScratchSpecies;
}

bool ModelFunction::readSpeciesTrait(Role &role, Species *&species, Trait *&trait)
{
    if (role.value != role.seen)
        classify(role);
    SpeciesTrait pair;
    if (role.kind == KSpeciesTrait)
        pair = static_cast<SpeciesTraitParameter *>(role.typed)->getPair();
    else if (role.value)
        role.value->getValue(&pair, mfWord(WSpeciesTrait), 4);
    species = pair.species;
    trait = pair.trait;
    return species && trait;
}

bool ModelFunction::readSiteTrait(Role &role, ModelSite *&site, Trait *&trait)
{
    if (role.value != role.seen)
        classify(role);
    SiteTrait pair;
    if (role.kind == KSiteTrait)
        pair = static_cast<SiteTraitParameter *>(role.typed)->getPair();
    else if (role.value)
        role.value->getValue(&pair, mfWord(WSiteTrait), 4);
    site = pair.site;
    trait = pair.trait;
    return site && trait;
}

const std::vector<jovString> &ModelFunction::readStrings(Role &role)
{
    if (role.value != role.seen)
        classify(role);
    if (role.kind == KStringVector)
        return static_cast<StringVectorParameter *>(role.typed)->getStrings();
    mScratchTexts.clear();
    if (role.value)
        role.value->getValue(&mScratchTexts, mfWord(WStringVector), 4);
    return mScratchTexts;
}

// ---- results ----

void ModelFunction::makeFloatResult()
{
    makeFloatOutput();
    addValueType(mfWord(WFloat));
}

void ModelFunction::setFloatResult(float value)
{
    setResult(value);
}

float ModelFunction::floatResult()
{
    return currentFloat();
}

void ModelFunction::makeBoolResult(bool start)
{
    auto *output = new ResultBool(start);
    setOutputValue(output);
    mBoolOut = output;
    addValueType(mfWord(WBool));
}

void ModelFunction::setBoolResult(bool value)
{
    if (mBoolOut)
        static_cast<ResultBool *>(mBoolOut)->set(value);
}

bool ModelFunction::boolResult()
{
    refresh();
    if (mBoolOut)
        return static_cast<ResultBool *>(mBoolOut)->get();
    bool result = false;
    if (getOutputValue())
        getOutputValue()->getValue(&result, mfWord(WBool), 4);
    return result;
}

void ModelFunction::makeStringResult()
{
    auto *output = new ResultString();
    setOutputValue(output);
    mStringOut = output;
    addValueType(mfWord(WString));
}

void ModelFunction::setStringResult(const jovString &value)
{
    if (mStringOut)
        static_cast<ResultString *>(mStringOut)->set(value);
}

const jovString &ModelFunction::stringResult()
{
    refresh();
    if (mStringOut)
        return static_cast<ResultString *>(mStringOut)->get();
    mScratchText = jovString();
    if (getOutputValue())
        getOutputValue()->getValue(&mScratchText, mfWord(WString), 4);
    return mScratchText;
}

void ModelFunction::makeIndividualsResult()
{
    auto *output = new IndividualVectorParameter(getName(), mModel);
    setOutputValue(output);
    mIndividualsOut = output;
    addValueType(mfWord(WIndividual));
    addValueType(mfWord(WIndividuals));
}

void ModelFunction::setIndividualsResult(const std::vector<Individual *> &individuals)
{
    // The parameter copies the list it is given.
    if (mIndividualsOut)
        mIndividualsOut->setValue(const_cast<std::vector<Individual *> *>(&individuals), mfWord(WIndividuals));
}

const std::vector<Individual *> &ModelFunction::individualsResult()
{
    refresh();
    if (mIndividualsOut)
        return mIndividualsOut->getIndividuals();
    mScratchIndividuals.clear();
    return mScratchIndividuals;
}

void ModelFunction::markOwnedFunctionsDirty()
{
    // The owned list changes only while the function is configured: the
    // functions among it are found again when its length changed.
    if (mOwnedSeen != getValueCount()) {
        mOwnedFunctions.clear();
        for (int i = 0; i < getValueCount(); ++i) {
            jovValue *value = getValueByIndex(i);
            if (value && isOwned(value) && value->isType(mfWord(WModelFunction)))
                if (auto *function = dynamic_cast<jovFunction *>(value))
                    mOwnedFunctions.push_back(function);
        }
        mOwnedSeen = getValueCount();
    }
    for (jovFunction *function : mOwnedFunctions)
        function->setDirty(true);
}

// ---- registration ----

void registerModelFunctionKinds();

namespace {

// How the model file reaches the function family.
BehaviorRuleMF *loadSpeciesFunctionTree(jovXMLElement *element, VisibleModel *model)
{
    BehaviorRuleMF *tree = BehaviorRuleMF::loadBehaviorRule(element, model);
    if (tree)
        tree->connectFocalValues();
    return tree;
}

jovTools::jovFunction *loadBehaviorEventTree(jovXMLElement *element, VisibleModel *model)
{
    return loadSpeciesFunctionTree(element, model);
}

jovTools::jovFunction *loadEnvironmentEventTree(jovXMLElement *element, VisibleModel *model)
{
    return EnvironmentRuleMF::loadEnvironmentRule(element, model);
}

void resolveLoadedFunction(ModelFunction *function, VisibleModel *model)
{
    if (auto *manager = dynamic_cast<jovTools::jovValueManager *>(model))
        function->setValueFromTemp(manager);
}

// Functions of one file calling each other in a cycle answer their last
// value inside it: said once at load, where the cycle is seen.
void checkLoadedFunctions(const std::vector<ModelFunction *> &functions, std::vector<jovString> *errors)
{
    const std::vector<jovTools::jovFunction *> from(functions.begin(), functions.end());
    for (const std::vector<jovTools::jovFunction *> &cycle : jovTools::jovFunction::findCallCycles(from)) {
        const jovString message = jovTools::jovFunction::describeCycle(cycle);
        if (errors)
            errors->push_back(message);
    }
}

// A cycle no file showed is told at its first evaluation: after the step
// that met it, or at once on the main thread.
void tellFunctionCycle(const jovString &message)
{
    if (StepContext *context = StepContext::current()) {
        if (StepRecord *record = context->record()) {
            record->addNotice(message);
            return;
        }
    }
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        engineAlert("MODEL ERROR", message);
    else
        qWarning("%s", message.toCString());
}

} // namespace

void registerModelFunctions()
{
    registerModelFunctionKinds();
    registerBehaviorRuleFunctions();
    registerEnvironmentRuleFunctions();
    Model::setModelValueMakers(&makeFunctionForModel, &makeValueForModel);
    ModelFileFamilies &families = modelFileFamilies();
    families.loadBehaviorRuleMF = &loadSpeciesFunctionTree;
    families.loadBehaviorEventFunction = &loadBehaviorEventTree;
    families.loadEnvironmentEventFunction = &loadEnvironmentEventTree;
    families.resolveModelFunction = &resolveLoadedFunction;
    families.checkModelFunctions = &checkLoadedFunctions;
    jovTools::jovFunction::setCycleReporter(&tellFunctionCycle);
}

} // namespace ZylModel
