#pragma once
// A parameterised function that is itself a typed value. Every input and
// parameter is a named role bound to a value object; a kind computes its result
// from its role values into an output value, and reading the function as a
// value answers that result. Functions are made by type name from a function
// element (createFunction) and can be found by id (getFunction).
//
// Role names are lower-cased by every operation that takes one. Roles that a
// kind mirrors in a member ("slot") are read through that member when the kind
// evaluates, so evaluation does no lookup by name.

#include "jovTools/text/jovString.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/values/jovValueOwner.h"

#include <initializer_list>
#include <map>
#include <vector>

namespace jovTools {

class jovFunctionResponder;
class jovFunctionFloatValue;
class jovValueManager;
class jovXMLElement;

class jovFunction : public jovValue, public jovValueOwner
{
public:
    jovFunction(const jovString &name, jovValueManager *manager);
    ~jovFunction() override;

    // The function of the kind named by the element's "Type" (lower-cased), or
    // null for a name no kind answers to. The caller owns the result.
    static jovFunction *createFunction(jovXMLElement *element, jovValueManager *manager);
    // Lets every value manager make "Function" elements through createFunction.
    // Done when the program starts; calling it again does no harm.
    static void installFunctionMaker();
    // The function last registered under the id (exact), or null.
    static jovFunction *getFunction(const jovString &id);

    // The kind's reading of its parameters from "key=value*key=value" text.
    virtual void setFunctionValuesSub(jovString text) = 0;
    // Computes the result from the role values into the output value.
    virtual bool evaluate() = 0;
    // Reads the function element: name, id, "Cleanable", "Role" children.
    using jovValue::configureWithXML;
    virtual void configureWithXML(jovXMLElement *element);

    void defineRole(jovString roleName, jovString typeWord, jovValue *value, jovValue **slot,
                    bool owned);
    bool configureRole(jovString roleName, jovValue *value, bool owned);
    bool setFunctionRoleValue(jovString roleName, jovValue *value, jovValue *&previous);
    jovValue *getRoleValue(jovString roleName) const;
    bool loadValueForRole(jovXMLElement *element, jovString roleName);

    // jovValue
    bool getValue(void *value, jovString type, int size = 4) override;
    bool setValue(void *value, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override;
    // Tells every role value; a function reached again in the same telling
    // (shared by several roles) does not tell its roles again.
    void connectValues(jovString type, jovString roleName, jovValue *value) override;

    void setFunctionValues(jovString text);
    // Only for a cleanable function: sets dirty and answers true.
    bool setDirty(bool dirty);
    bool isDirty() const { return mDirty; }
    bool isCleanable() const { return mCleanable; }
    // Graph code that reads a slow curve (the logistic steps through x) many
    // times with the same inputs can make it cleanable and call setDirty(true)
    // when the inputs change.
    void setCleanable(bool cleanable) { mCleanable = cleanable; }
    jovString getFunctionId() const { return mFunctionId; }
    jovValueManager *getValueManager() const { return mManager; }
    jovValue *getOutputValue() const { return mOutput; }

    void addFunctionResponder(jovFunctionResponder *responder);
    void removeFunctionResponder(jovFunctionResponder *responder);

    // The current result as a float: evaluates when dirty (as getValue does),
    // without building texts. A function read again while it evaluates (a
    // function bound, directly or not, into its own roles) answers its last
    // result instead of recursing.
    float currentFloat();
    // Brings the result up to date as a read would (evaluates when dirty),
    // without a type word; the caller then reads the output value itself.
    void refresh() { evaluateIfDirty(); }

    // Calls in a cycle. A function read again while it evaluates answers its
    // last result; the cycle is told once, naming its functions, to the
    // reporter (standard error until one is installed). A function whose
    // cycle was told (here or when its file was read) is not told again.
    //
    // Work without bound. One read of a function (the evaluations it causes,
    // its own included) may evaluate functions kMostEvaluationsPerRead times;
    // past that, functions read during it answer their last result. The
    // reporter is told once for each function read first, naming the way
    // the read went when it met the bound.
    static constexpr long kMostEvaluationsPerRead = 100000;
    using CycleReporter = void (*)(const jovString &message);
    // Installs the reporter (null: standard error) and answers the one before.
    static CycleReporter setCycleReporter(CycleReporter reporter);
    // The functions this one reads when it evaluates: those bound to its
    // roles (and a kind's own parts).
    virtual void appendCalledFunctions(std::vector<jovFunction *> &called) const;
    // Every cycle of calls reachable from the functions, each once, as the
    // functions in calling order (the first is called again by the last).
    // Walks without recursion, so a long chain of calls needs no deep stack.
    static std::vector<std::vector<jovFunction *>> findCallCycles(const std::vector<jovFunction *> &from);
    // "Model functions call each other in a cycle: a -> b -> a ..." for a
    // cycle as findCallCycles gives it; its functions are marked as told.
    static jovString describeCycle(const std::vector<jovFunction *> &cycle);
    // The name a cycle message gives the function: its function id, else its
    // value id, else its name.
    jovString cycleLabel() const;

protected:
    // A "Role" element of the function's XML that was not bound: it names no
    // role of this function, or its value is not of the role's type. The
    // role keeps its value; by default nothing is said.
    enum RoleRefusal { NoSuchRole, WrongType };
    virtual void roleRefused(const jovString &roleName, RoleRefusal why);

    // Makes the value the output (owned; a previous output is deleted). Kinds
    // whose result is not a float give theirs this way.
    void setOutputValue(jovValue *output);
    // Reads a role value as a float; a bound function is evaluated by the read.
    // Allocation-free for float, int and function values.
    static float readFloat(jovValue *value);
    // Writes the result into the float output value.
    void setResult(float result);
    // Makes the output a new float value 0 (every curve kind).
    void makeFloatOutput();

    // Reads a "float vector" role: the value's own list when it is a float
    // vector, otherwise a copy in scratch.
    static const std::vector<float> &readFloatVector(jovValue *value, std::vector<float> &scratch);

    // Declares a float role with a new owned default, mirrored in the slot.
    void defineFloatRole(const char *roleName, float defaultValue, jovValue **slot);
    // Declares a "float vector" role with a new owned empty list.
    void defineFloatVectorRole(const char *roleName, jovValue **slot);
    // Binds a new owned float value to the role (false when it is not declared).
    bool bindFloat(const jovString &roleName, float value);
    // Binds a new owned float vector holding a copy of the list.
    bool bindFloatVector(const jovString &roleName, const std::vector<float> &values);

    struct ElementRole
    {
        const char *element;
        const char *role;
    };
    // For each pair in order, the element's first child of that name, when
    // present, is read by the value bound to the role.
    void loadRoleElements(jovXMLElement *element, std::initializer_list<ElementRole> pairs);
    // For each key in order, a non-empty value in the text binds a new owned
    // float value holding its number (0 when it is not a number).
    void setFloatRolesFromText(const jovString &text, std::initializer_list<const char *> keys);
    // The same for lists: the value is split at "," and each word read as a
    // number (0 when it is not one).
    void setFloatVectorRolesFromText(const jovString &text, std::initializer_list<const char *> keys);
    // The value given to a key in "key=value*key=value" text, trimmed.
    static jovString textValueForKey(const jovString &text, const char *key);

private:
    std::map<jovString, jovString> mRoleTypes;
    std::map<jovString, jovValue *> mRoleValues;
    std::map<jovString, jovValue **> mRoleSlots;
    bool mDirty = true;
    bool mCleanable = false;
    bool mEvaluating = false;
    bool mCycleTold = false;
    bool mBoundTold = false;
    bool mConnecting = false;
    // The telling of connectValues that last reached the roles.
    unsigned long mConnectedIn = 0;
    int mAnswersToFloat = -1; // not yet known
    jovValue *mOutput = nullptr;
    jovFunctionFloatValue *mFloatOutput = nullptr;
    jovString mFunctionId;
    jovValueManager *mManager = nullptr;
    std::vector<jovFunctionResponder *> mResponders;

    static std::map<jovString, jovFunction *> sIdFunctionMap;

    void evaluateIfDirty();
    void calledWhileEvaluating();
    void tellEvaluationBound(jovFunction *outermost);
    bool answersToFloat();
    void bindRoleFromElement(jovXMLElement *roleElement);
    // Has the manager forget the ids of a value about to be deleted and of
    // every value it owns.
    void forgetFiledValues(jovValue *value);
    void releasePrevious(jovValue *previous);
};

} // namespace jovTools
