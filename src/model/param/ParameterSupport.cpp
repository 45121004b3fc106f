/*
 * Backs the parameter kinds with shared helpers that read child texts and numbers out of XML
 * elements, tell which names still need looking up, collect error messages and narrow numbers. The
 * text readers and report take a null pointer and do nothing with it, while elementNumber and
 * elementLong dereference theirs, so readBounds and its like check the element first.
 */
#include "model/param/ParameterSupport.h"

#include "model/core/VisibleModel.h"

#include <climits>

namespace ZylModel {
namespace paramsupport {

using jovTools::jovString;

const char *const kModelError = "MODEL ERROR";

const jovTools::jovString &modelErrorText()
{
    // A function-local static is built on the first call, so initialisers of statics in other
    // sources can use it whatever order they run in.
    static const jovTools::jovString text(kModelError);
    return text;
}

bool isPending(const jovString &name)
{
    return !name.IsEmpty() && name != kModelError;
}

VisibleModel *modelOf(jovTools::jovValueManager *manager)
{
    return dynamic_cast<VisibleModel *>(manager);
}

std::vector<jovString> childTexts(const jovTools::jovXMLElement *element, const jovString &name)
{
    std::vector<jovString> texts;
    if (!element)
        return texts;
    for (jovTools::jovXMLElement *child : element->getAllChildren()) {
        // Null entries are skipped, so the result can be shorter than the child list and its
        // indexes need not match child positions.
        if (child && child->getName() == name)
            texts.push_back(child->getValue(false));
    }
    return texts;
}

std::vector<jovString> childTexts(const jovTools::jovXMLElement *element, const char *name)
{
    std::vector<jovString> texts;
    if (!element)
        return texts;
    const std::vector<jovTools::jovXMLElement *> children = element->getChildren(name);
    texts.reserve(children.size());
    for (jovTools::jovXMLElement *child : children) {
        if (child)
            texts.push_back(child->getValue(false));
    }
    return texts;
}

jovString childText(const jovTools::jovXMLElement *element, const jovString &name)
{
    if (!element)
        return jovString();
    jovTools::jovXMLElement *child = element->getFirstChild(name);
    // A missing child and a child with empty text give the same empty result; callers cannot tell
    // them apart here.
    return child ? child->getValue(false) : jovString();
}

jovString childText(const jovTools::jovXMLElement *element, const char *name)
{
    if (!element)
        return jovString();
    jovTools::jovXMLElement *child = element->getFirstChild(name);
    return child ? child->getValue(false) : jovString();
}

double elementNumber(const jovTools::jovXMLElement *element)
{
    return element->getValue(false).ToDouble();
}

long elementLong(const jovTools::jovXMLElement *element)
{
    return element->getValue(false).ToLong();
}

void report(std::vector<jovString> *errors, const jovString &message)
{
    if (errors)
        errors->push_back(message);
}

jovString notFoundLoading(const char *what, const jovString &name, const jovString &parameter)
{
    return jovString(what) + " '" + name + "' not found when loading parameter '" + parameter;
}

int longToInt(long value)
{
    // Saturates instead of wrapping: with a 64-bit long, 3000000000 becomes 2147483647. Where long
    // is as wide as int, neither test can succeed.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

} // namespace paramsupport
} // namespace ZylModel
