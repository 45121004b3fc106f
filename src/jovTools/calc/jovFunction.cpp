#include "jovTools/calc/jovFunction.h"

#include "jovTools/calc/jovFunctionResponder.h"
#include "jovTools/calc/jovFunctionFloatValue.h"
#include "jovTools/calc/jovFunctionFloatVectorValue.h"
#include "jovTools/calc/jovFunctionIntValue.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/values/jovValueManager.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QtGlobal>

namespace jovTools {

std::map<jovString, jovFunction *> jovFunction::sIdFunctionMap;

namespace {

const jovString &floatWord()
{
    static const jovString word("float");
    return word;
}

const jovString &functionWord()
{
    static const jovString word("function");
    return word;
}

jovXMLElement *firstChild(jovXMLElement *element, const char *name)
{
    return element ? element->getFirstChild(jovString(name)) : nullptr;
}

jovValue *makeFunctionForManager(jovXMLElement *element, jovValueManager *manager)
{
    return jovFunction::createFunction(element, manager);
}

// Value managers make the "Function" children of role and value elements
// through this factory.
const bool sFunctionMakerInstalled = (jovFunction::installFunctionMaker(), true);

} // namespace

void jovFunction::installFunctionMaker()
{
    jovValueManager::setFunctionMaker(&makeFunctionForManager);
}

jovFunction::jovFunction(const jovString &name, jovValueManager *manager)
    : jovValue(name), mManager(manager)
{
    addValueType(functionWord());
}

jovFunction::~jovFunction()
{
    delete mOutput;
    mOutput = nullptr;
    mFloatOutput = nullptr;
    if (!mFunctionId.IsEmpty()) {
        auto found = sIdFunctionMap.find(mFunctionId);
        if (found != sIdFunctionMap.end() && found->second == this)
            sIdFunctionMap.erase(found);
    }
    // The value-owner base deletes the owned role values.
}

jovFunction *jovFunction::getFunction(const jovString &id)
{
    auto found = sIdFunctionMap.find(id);
    return found == sIdFunctionMap.end() ? nullptr : found->second;
}

void jovFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovValue::configureWithXML(element, mManager);

    if (jovXMLElement *idElement = firstChild(element, "Id")) {
        const jovString id = idElement->getValue(false);
        if (!id.IsEmpty()) {
            mFunctionId = id;
            sIdFunctionMap[id] = this;
        }
    }
    if (jovXMLElement *cleanable = firstChild(element, "Cleanable")) {
        const char first = cleanable->getValue(false).GetChar(0);
        mCleanable = first == 'T' || first == 't';
    }
    for (jovXMLElement *roleElement : element->getChildren(jovString("Role"), false, false))
        bindRoleFromElement(roleElement);
}

void jovFunction::bindRoleFromElement(jovXMLElement *roleElement)
{
    jovXMLElement *nameElement = firstChild(roleElement, "RoleName");
    if (!nameElement)
        return;
    const jovString roleName = nameElement->getValue(false).ToLower();
    jovXMLElement *valueElement = firstChild(roleElement, "Value");
    jovXMLElement *idElement = firstChild(roleElement, "ValueId");
    const jovString valueId = idElement ? idElement->getValue(false) : jovString();

    if (valueElement) {
        jovValue *current = getRoleValue(roleName);
        if (!current)
            return;
        current->setValueFromXML(valueElement, mManager);
        if (idElement && mManager && mManager->addValueForId(valueId, current))
            current->setId(valueId);
        return;
    }
    if (idElement) {
        // A shared value; a role whose id names nothing known keeps its value.
        jovValue *shared = mManager ? mManager->getValueForId(valueId) : nullptr;
        if (shared)
            configureRole(roleName, shared, false);
        return;
    }
    if (!mManager)
        return;
    jovValue *made = mManager->createValueFromXML(roleElement);
    if (made && !configureRole(roleName, made, true))
        delete made;
}

void jovFunction::defineRole(jovString roleName, jovString typeWord, jovValue *value,
                             jovValue **slot, bool owned)
{
    roleName = roleName.ToLower();
    if (roleName.IsEmpty() || typeWord.IsEmpty()) {
        if (owned)
            delete value;
        return;
    }
    mRoleTypes[roleName] = typeWord;
    if (slot)
        mRoleSlots[roleName] = slot;
    if (!configureRole(roleName, value, owned) && owned)
        delete value;
}

bool jovFunction::configureRole(jovString roleName, jovValue *value, bool owned)
{
    roleName = roleName.ToLower();
    jovValue *previous = nullptr;
    if (!setFunctionRoleValue(roleName, value, previous))
        return false;
    if (previous)
        releasePrevious(previous);
    addValue(value, owned);
    return true;
}

void jovFunction::releasePrevious(jovValue *previous)
{
    // Still bound to another role: it stays.
    for (const auto &entry : mRoleValues) {
        if (entry.second == previous)
            return;
    }
    // An owned value that carries an id may have been handed to other functions
    // through the value manager; it is kept until this function is destroyed
    // rather than deleted under them.
    if (isOwned(previous) && !previous->getId().IsEmpty())
        return;
    removeValue(previous, isOwned(previous));
}

bool jovFunction::setFunctionRoleValue(jovString roleName, jovValue *value, jovValue *&previous)
{
    previous = nullptr;
    roleName = roleName.ToLower();
    auto type = mRoleTypes.find(roleName);
    if (type == mRoleTypes.end() || !value)
        return false;
    if (!value->isType(type->second))
        return false;
    jovValue *&bound = mRoleValues[roleName];
    if (bound && bound != value)
        previous = bound;
    bound = value;
    auto slot = mRoleSlots.find(roleName);
    if (slot != mRoleSlots.end() && slot->second)
        *slot->second = value;
    return true;
}

jovValue *jovFunction::getRoleValue(jovString roleName) const
{
    roleName = roleName.ToLower();
    auto found = mRoleValues.find(roleName);
    return found == mRoleValues.end() ? nullptr : found->second;
}

bool jovFunction::loadValueForRole(jovXMLElement *element, jovString roleName)
{
    if (!element)
        return false;
    jovValue *value = getRoleValue(roleName);
    if (!value)
        return false;
    value->setValueFromXML(element, mManager);
    return true;
}

bool jovFunction::getValue(void *value, jovString type, int size)
{
    // The common read, under the cached word "float", needs no lower-casing.
    const bool floatRead = mFloatOutput && type == floatWord() && answersToFloat();
    if (!floatRead && !isType(type))
        return false;
    evaluateIfDirty();
    if (!value)
        return true;
    if (floatRead)
        *static_cast<float *>(value) = mFloatOutput->getFloat();
    else if (mOutput)
        mOutput->getValue(value, type, size);
    return true;
}

float jovFunction::currentFloat()
{
    evaluateIfDirty();
    if (mFloatOutput)
        return mFloatOutput->getFloat();
    float result = 0.0f;
    if (mOutput)
        mOutput->getValue(&result, floatWord(), 4);
    return result;
}

void jovFunction::evaluateIfDirty()
{
    if (!mDirty || mEvaluating)
        return;
    mEvaluating = true;
    evaluate();
    mEvaluating = false;
    if (mCleanable)
        mDirty = false;
}

bool jovFunction::answersToFloat()
{
    if (mAnswersToFloat < 0)
        mAnswersToFloat = isType(floatWord()) ? 1 : 0;
    return mAnswersToFloat == 1;
}

bool jovFunction::setValue(void *, jovString)
{
    return false;
}

int jovFunction::compareTo(jovValue *other)
{
    if (!other || !other->isType(functionWord()))
        return 16;
    if (other == this)
        return 1;
    jovFunction *otherFunction = dynamic_cast<jovFunction *>(other);
    if (!otherFunction)
        return 16;
    if (mRoleTypes.size() < otherFunction->mRoleTypes.size())
        return 2;
    if (mRoleTypes.size() > otherFunction->mRoleTypes.size())
        return 4;
    if (mRoleTypes.empty())
        return 1;
    const jovString &mine = mRoleTypes.begin()->second;
    const jovString &theirs = otherFunction->mRoleTypes.begin()->second;
    if (mine != theirs)
        return qstrcmp(mine.toByteArray(), theirs.toByteArray()) < 0 ? 2 : 4;
    return 8; // same shape: different without an order
}

jovString jovFunction::getNativeType()
{
    return mOutput ? mOutput->getNativeType() : jovValue::getNativeType();
}

void jovFunction::connectValues(jovString type, jovString roleName, jovValue *value)
{
    if (mConnecting)
        return; // a function bound into its own roles
    mConnecting = true;
    // Copy: a role value may rebind roles while it is told.
    std::vector<jovValue *> values;
    values.reserve(mRoleValues.size());
    for (const auto &entry : mRoleValues)
        values.push_back(entry.second);
    for (jovValue *roleValue : values) {
        if (roleValue)
            roleValue->connectValues(type, roleName, value);
    }
    mConnecting = false;
}

void jovFunction::setFunctionValues(jovString text)
{
    setFunctionValuesSub(text);
    const std::vector<jovFunctionResponder *> responders = mResponders;
    for (jovFunctionResponder *responder : responders)
        responder->onFunctionValuesChanged(this);
}

bool jovFunction::setDirty(bool dirty)
{
    if (!mCleanable)
        return false;
    mDirty = dirty;
    return true;
}

void jovFunction::addFunctionResponder(jovFunctionResponder *responder)
{
    mResponders.push_back(responder);
}

void jovFunction::removeFunctionResponder(jovFunctionResponder *responder)
{
    for (auto it = mResponders.begin(); it != mResponders.end(); ++it) {
        if (*it == responder) {
            mResponders.erase(it);
            return;
        }
    }
}

float jovFunction::readFloat(jovValue *value)
{
    if (!value)
        return 0.0f;
    if (jovFunctionFloatValue *floatValue = dynamic_cast<jovFunctionFloatValue *>(value))
        return floatValue->getFloat();
    if (jovFunction *function = dynamic_cast<jovFunction *>(value))
        return function->currentFloat();
    if (jovFunctionIntValue *intValue = dynamic_cast<jovFunctionIntValue *>(value))
        return float(intValue->getInt());
    float result = 0.0f;
    value->getValue(&result, floatWord(), 4);
    return result;
}

void jovFunction::setResult(float result)
{
    if (mFloatOutput)
        mFloatOutput->setFloat(result);
    else if (mOutput)
        mOutput->setValue(&result, floatWord());
}

void jovFunction::makeFloatOutput()
{
    delete mOutput;
    mFloatOutput = new jovFunctionFloatValue(0.0f);
    mOutput = mFloatOutput;
}

void jovFunction::setOutputValue(jovValue *output)
{
    if (output == mOutput)
        return;
    delete mOutput;
    mOutput = output;
    mFloatOutput = dynamic_cast<jovFunctionFloatValue *>(output);
}

void jovFunction::defineFloatRole(const char *roleName, float defaultValue, jovValue **slot)
{
    defineRole(jovString(roleName), floatWord(), new jovFunctionFloatValue(defaultValue), slot, true);
}

bool jovFunction::bindFloat(const jovString &roleName, float value)
{
    jovFunctionFloatValue *bound = new jovFunctionFloatValue(value);
    if (configureRole(roleName, bound, true))
        return true;
    delete bound;
    return false;
}

void jovFunction::loadRoleElements(jovXMLElement *element, std::initializer_list<ElementRole> pairs)
{
    if (!element)
        return;
    for (const ElementRole &pair : pairs) {
        if (jovXMLElement *child = firstChild(element, pair.element))
            loadValueForRole(child, jovString(pair.role));
    }
}

jovString jovFunction::textValueForKey(const jovString &text, const char *key)
{
    jovString value = jovStringParser::getValueForKey(text, jovString(key), '*');
    value.TrimSurroundingWhitespace();
    return value;
}

void jovFunction::setFloatRolesFromText(const jovString &text, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const jovString value = textValueForKey(text, key);
        if (!value.IsEmpty())
            bindFloat(jovString(key), float(value.ToDouble()));
    }
}

const std::vector<float> &jovFunction::readFloatVector(jovValue *value, std::vector<float> &scratch)
{
    if (jovFunctionFloatVectorValue *vectorValue = dynamic_cast<jovFunctionFloatVectorValue *>(value))
        return vectorValue->getVector();
    scratch.clear();
    if (value) {
        static const jovString vectorWord("float vector");
        value->getValue(&scratch, vectorWord, 0);
    }
    return scratch;
}

void jovFunction::defineFloatVectorRole(const char *roleName, jovValue **slot)
{
    defineRole(jovString(roleName), jovString("float vector"),
               new jovFunctionFloatVectorValue(std::vector<float>()), slot, true);
}

bool jovFunction::bindFloatVector(const jovString &roleName, const std::vector<float> &values)
{
    jovFunctionFloatVectorValue *bound = new jovFunctionFloatVectorValue(values);
    if (configureRole(roleName, bound, true))
        return true;
    delete bound;
    return false;
}

void jovFunction::setFloatVectorRolesFromText(const jovString &text,
                                              std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const jovString value = textValueForKey(text, key);
        if (value.IsEmpty())
            continue;
        std::vector<float> numbers;
        jovStringParser words(value, ',', jovString());
        for (const jovString &word : words.toStringVector()) {
            jovString trimmed = word;
            trimmed.TrimSurroundingWhitespace();
            numbers.push_back(float(trimmed.ToDouble()));
        }
        bindFloatVector(jovString(key), numbers);
    }
}

} // namespace jovTools
