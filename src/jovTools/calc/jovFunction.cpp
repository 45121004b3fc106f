#include "jovTools/calc/jovFunction.h"

#include "jovTools/calc/jovFunctionResponder.h"
#include "jovTools/calc/jovFunctionFloatValue.h"
#include "jovTools/calc/jovFunctionFloatVectorValue.h"
#include "jovTools/calc/jovFunctionIntValue.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/values/jovValueManager.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>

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

void warnOfCycle(const jovString &message)
{
    qWarning("%s", message.toCString());
}

jovFunction::CycleReporter sCycleReporter = &warnOfCycle;

// The evaluations of one read on this thread: how deep they are, how many
// have begun since the outermost began (which it does at depth 0), whether
// the bound was met during it.
struct ReadWork
{
    int depth = 0;
    long begun = 0;
    jovFunction *outermost = nullptr;
    bool overBound = false;
};
thread_local ReadWork tReadWork;

// One telling of connectValues on this thread: the call from outside starts
// it (at depth 0) with its words and value, and a number no other telling
// on any thread has had.
struct ConnectPass
{
    int depth = 0;
    unsigned long serial = 0;
    jovString type;
    jovString roleName;
    const jovValue *value = nullptr;
};
thread_local ConnectPass tConnectPass;
std::atomic<unsigned long> sConnectSerial{0};

// One level of such a walk on this thread, and the function's mark that it is
// under way there; both are given back however the level ends.
class WalkLevel
{
public:
    WalkLevel(int &depth, bool &underWay) : mDepth(depth), mUnderWay(underWay)
    {
        ++mDepth;
        mUnderWay = true;
    }
    ~WalkLevel()
    {
        mUnderWay = false;
        --mDepth;
    }
    WalkLevel(const WalkLevel &) = delete;
    WalkLevel &operator=(const WalkLevel &) = delete;

private:
    int &mDepth;
    bool &mUnderWay;
};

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

    const jovString &spelled = nameElement->getValue(false);
    if (valueElement) {
        jovValue *current = getRoleValue(roleName);
        if (!current) {
            roleRefused(spelled, NoSuchRole);
            return;
        }
        current->setValueFromXML(valueElement, mManager);
        if (idElement && mManager && mManager->addValueForId(valueId, current))
            current->setId(valueId);
        return;
    }
    if (idElement) {
        // A shared value; a role whose id names nothing known keeps its value.
        jovValue *shared = mManager ? mManager->getValueForId(valueId) : nullptr;
        if (shared && !configureRole(roleName, shared, false))
            roleRefused(spelled, mRoleTypes.count(roleName) ? WrongType : NoSuchRole);
        return;
    }
    if (!mManager)
        return;
    // Nothing is made for a role this function lacks: a value made files
    // itself (and what it holds) under its ids as it reads them.
    if (!mRoleTypes.count(roleName)) {
        roleRefused(spelled, NoSuchRole);
        return;
    }
    jovValue *made = mManager->createValueFromXML(roleElement);
    if (made && !configureRole(roleName, made, true)) {
        // Refused for its type: no id may lead to it once it is deleted.
        forgetFiledValues(made);
        delete made;
        roleRefused(spelled, WrongType);
    }
}

void jovFunction::forgetFiledValues(jovValue *value)
{
    // The value and everything it owns, its owned functions' values too.
    std::vector<jovValue *> pending{value};
    while (!pending.empty()) {
        jovValue *next = pending.back();
        pending.pop_back();
        mManager->forgetValue(next);
        if (auto *owner = dynamic_cast<jovValueOwner *>(next)) {
            for (int i = 0; i < owner->getValueCount(); ++i) {
                jovValue *held = owner->getValueByIndex(i);
                if (held && owner->isOwned(held))
                    pending.push_back(held);
            }
        }
    }
}

void jovFunction::roleRefused(const jovString &, RoleRefusal) {}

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
    if (!mDirty)
        return;
    if (mEvaluating) {
        if (!mCycleTold)
            calledWhileEvaluating();
        return;
    }
    // Every evaluation reads its roles anew, so functions shared by several
    // roles are evaluated once for each: a chain of them costs a number of
    // evaluations exponential in its length. One read is allowed a bounded
    // number of them; past it a function answers its last result.
    ReadWork &work = tReadWork;
    if (work.depth == 0) {
        work.begun = 0;
        work.outermost = this;
        work.overBound = false;
    } else if (++work.begun > kMostEvaluationsPerRead) {
        if (!work.overBound) {
            work.overBound = true;
            if (!work.outermost->mBoundTold)
                tellEvaluationBound(work.outermost);
        }
        return;
    }
    // Given back also when the evaluation throws: the next read starts afresh.
    const WalkLevel level(work.depth, mEvaluating);
    evaluate();
    if (mCleanable)
        mDirty = false;
}

void jovFunction::tellEvaluationBound(jovFunction *outermost)
{
    outermost->mBoundTold = true;
    // The functions evaluating now, from the outermost down, and this one:
    // the way the read went when it met the bound.
    std::vector<jovFunction *> path{outermost};
    std::set<const jovFunction *> seen{outermost};
    for (bool deeper = true; deeper;) {
        deeper = false;
        std::vector<jovFunction *> called;
        path.back()->appendCalledFunctions(called);
        for (jovFunction *next : called) {
            if (next && next->mEvaluating && seen.insert(next).second) {
                path.push_back(next);
                deeper = true;
                break;
            }
        }
    }
    if (path.back() != this)
        path.push_back(this);
    jovString way;
    const size_t shown = 12;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path.size() > shown && i == shown / 2) {
            way += "... -> ";
            i = path.size() - shown / 2;
        }
        way += path[i]->cycleLabel();
        if (i + 1 < path.size())
            way += " -> ";
    }
    sCycleReporter("Model function " + outermost->cycleLabel() + " needs more than " +
                   jovString::stringFromInt(int(kMostEvaluationsPerRead)) +
                   " evaluations of model functions in one reading (model functions shared by several roles are "
                   "evaluated for each); past that a function answers its last value. The reading went " +
                   way + ".");
}

jovFunction::CycleReporter jovFunction::setCycleReporter(CycleReporter reporter)
{
    const CycleReporter previous = sCycleReporter;
    sCycleReporter = reporter ? reporter : &warnOfCycle;
    return previous;
}

void jovFunction::appendCalledFunctions(std::vector<jovFunction *> &called) const
{
    for (const auto &entry : mRoleValues)
        if (auto *function = dynamic_cast<jovFunction *>(entry.second))
            called.push_back(function);
}

std::vector<std::vector<jovFunction *>> jovFunction::findCallCycles(const std::vector<jovFunction *> &from)
{
    // Depth first with an explicit stack: a function on the stack reached
    // again closes a cycle (the stack from it to the top).
    std::vector<std::vector<jovFunction *>> cycles;
    std::set<const jovFunction *> done;
    std::set<const jovFunction *> onStack;
    std::set<const jovFunction *> inCycle;
    struct Frame
    {
        jovFunction *function;
        std::vector<jovFunction *> called;
        size_t next;
    };
    for (jovFunction *start : from) {
        if (!start || done.count(start))
            continue;
        std::vector<Frame> stack;
        auto push = [&](jovFunction *function) {
            Frame frame{function, {}, 0};
            function->appendCalledFunctions(frame.called);
            stack.push_back(std::move(frame));
            onStack.insert(function);
        };
        push(start);
        while (!stack.empty()) {
            Frame &top = stack.back();
            if (top.next == top.called.size()) {
                onStack.erase(top.function);
                done.insert(top.function);
                stack.pop_back();
                continue;
            }
            jovFunction *next = top.called[top.next++];
            if (onStack.count(next)) {
                auto first = std::find_if(stack.begin(), stack.end(),
                                          [next](const Frame &frame) { return frame.function == next; });
                std::vector<jovFunction *> cycle;
                for (auto it = first; it != stack.end(); ++it)
                    cycle.push_back(it->function);
                // A cycle through functions already told is the same loop
                // seen from another entry.
                const bool known = std::all_of(cycle.begin(), cycle.end(),
                                               [&](const jovFunction *f) { return inCycle.count(f) > 0; });
                if (!known) {
                    inCycle.insert(cycle.begin(), cycle.end());
                    cycles.push_back(std::move(cycle));
                }
            } else if (!done.count(next)) {
                push(next);
            }
        }
    }
    return cycles;
}

jovString jovFunction::cycleLabel() const
{
    if (!mFunctionId.IsEmpty())
        return mFunctionId;
    if (!getId().IsEmpty())
        return getId();
    return getName();
}

jovString jovFunction::describeCycle(const std::vector<jovFunction *> &cycle)
{
    if (cycle.empty())
        return jovString();
    for (jovFunction *function : cycle)
        function->mCycleTold = true;
    if (cycle.size() == 1)
        return "Model function " + cycle.front()->cycleLabel() +
               " calls itself; inside the call it answers its last value.";
    jovString path;
    for (jovFunction *function : cycle)
        path += function->cycleLabel() + " -> ";
    path += cycle.front()->cycleLabel();
    return "Model functions call each other in a cycle: " + path +
           "; inside the cycle a function answers its last value.";
}

void jovFunction::calledWhileEvaluating()
{
    // The functions evaluating now are the ones on the way back here.
    std::vector<jovFunction *> path{this};
    std::vector<size_t> nextIndex{0};
    std::vector<std::vector<jovFunction *>> called(1);
    appendCalledFunctions(called.back());
    std::set<const jovFunction *> seen{this};
    while (!path.empty()) {
        if (nextIndex.back() == called.back().size()) {
            path.pop_back();
            nextIndex.pop_back();
            called.pop_back();
            continue;
        }
        jovFunction *next = called.back()[nextIndex.back()++];
        if (next == this) {
            sCycleReporter(describeCycle(path));
            return;
        }
        if (!next->mEvaluating || !seen.insert(next).second)
            continue;
        path.push_back(next);
        nextIndex.push_back(0);
        called.emplace_back();
        next->appendCalledFunctions(called.back());
    }
    // Read again by a way no role shows (a kind's own call): told alone.
    sCycleReporter(describeCycle({this}));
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
    // A function shared by several roles is reached once through each: told
    // again what it was told in the same pass, it has already told its roles
    // (telling is the same every time), so a chain of shared functions costs
    // one telling of each, not one for every way down to it.
    ConnectPass &pass = tConnectPass;
    if (pass.depth == 0) {
        pass.serial = ++sConnectSerial;
        pass.type = type;
        pass.roleName = roleName;
        pass.value = value;
    }
    const bool samePass = value == pass.value && type == pass.type && roleName == pass.roleName;
    if (samePass && mConnectedIn == pass.serial)
        return;
    if (samePass)
        mConnectedIn = pass.serial;
    const WalkLevel level(pass.depth, mConnecting);
    // Copy: a role value may rebind roles while it is told.
    std::vector<jovValue *> values;
    values.reserve(mRoleValues.size());
    for (const auto &entry : mRoleValues)
        values.push_back(entry.second);
    for (jovValue *roleValue : values) {
        if (roleValue)
            roleValue->connectValues(type, roleName, value);
    }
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
