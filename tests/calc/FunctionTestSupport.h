/*
 * Builds small XML trees, turns them into functions through the factory and reads the results back
 * as floats. A test assembles an element from the tree helpers, passes it to make, optionally with
 * a FakeManager that resolves ids, and then evaluates through at or inspects a role. Tree helpers
 * returning a raw pointer leave ownership with the caller until the element is added to a parent.
 * Read helpers return -12345 when no value was delivered.
 */
#pragma once
// Building function elements and a value manager for the curve-function tests.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"
#include "jovTools/calc/jovFunction.h"
#include "jovTools/values/jovValueManager.h"
#include "jovTools/xml/jovXMLElement.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

namespace functiontest {

using jovTools::jovFunction;
using jovTools::jovString;
using jovTools::jovValue;
using jovTools::jovXMLElement;

// An element with text.
inline jovXMLElement *leaf(const char *name, const char *value)
{
    return new jovXMLElement(jovString(name), jovString(value));
}

// An element with children.
inline jovXMLElement *node(const char *name, std::initializer_list<jovXMLElement *> children)
{
    jovXMLElement *element = new jovXMLElement(jovString(name));
    for (jovXMLElement *child : children)
        element->addElement(child);
    return element;
}

// A "Function" element of the type with (element, text) children.
inline std::unique_ptr<jovXMLElement>
functionElement(const char *type, std::initializer_list<std::pair<const char *, const char *>> children = {})
{
    // The Type child is always present. The unique_ptr owns the tree until a caller releases it
    // into a parent.
    std::unique_ptr<jovXMLElement> element(node("Function", {leaf("Type", type)}));
    for (const auto &child : children)
        element->addElement(leaf(child.first, child.second));
    return element;
}

// A "Role" element.
inline jovXMLElement *role(const char *name, const char *value = nullptr, const char *valueId = nullptr)
{
    jovXMLElement *element = node("Role", {leaf("RoleName", name)});
    // A null argument leaves its child out, which differs from an empty text. Value alone loads,
    // ValueId alone looks up, and both together load and register.
    if (value)
        element->addElement(leaf("Value", value));
    if (valueId)
        element->addElement(leaf("ValueId", valueId));
    return element;
}

// Keeps values by id, as the model does.
class FakeManager : public jovTools::jovValueManager
{
public:
    jovValue *getValueForId(jovString id) override
    {
        // find() keeps a failed lookup from inserting a null entry under the id.
        auto found = values.find(id);
        return found == values.end() ? nullptr : found->second;
    }
    bool addValueForId(jovString id, jovValue *value) override
    {
        if (!accept || id.IsEmpty())
            return false;
        // A second value under the same id replaces the first.
        values[id] = value;
        return true;
    }

    // Pointers are not owned: the manager deletes nothing, so stack objects may be entered.
    std::map<jovString, jovValue *> values;
    bool accept = true;
};

inline std::unique_ptr<jovFunction> make(jovXMLElement *element, jovTools::jovValueManager *manager = nullptr)
{
    return std::unique_ptr<jovFunction>(jovFunction::createFunction(element, manager));
}

inline float readFloat(jovValue *value)
{
    // The result of getValue is ignored. A refused read shows up as this unlikely number.
    float result = -12345.0f;
    value->getValue(&result, jovString("float"), 4);
    return result;
}

inline float at(jovFunction *function, float x, float y = 1.0f)
{
    // Other kinds of function have no x and y inputs and are read as they are.
    if (auto *curve = dynamic_cast<jovTools::jovCalcIntervalMathFunction *>(function))
        curve->setInputs(x, y);
    return readFloat(function);
}

inline float roleFloat(jovFunction *function, const char *roleName)
{
    jovValue *value = function->getRoleValue(jovString(roleName));
    return value ? readFloat(value) : -12345.0f;
}

} // namespace functiontest
