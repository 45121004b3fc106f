#pragma once
// Small readers shared by the genotype-to-phenotype maps.

#include "jovTools/text/jovString.h"
#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {
namespace MapSupport {

// The child's text as stored; empty when there is no such child.
inline jovTools::jovString childText(jovTools::jovXMLElement *element, const char *name)
{
    jovTools::jovXMLElement *child = element ? element->getFirstChild(name) : nullptr;
    return child ? child->getValue(false) : jovTools::jovString();
}

// The first character of the child's text; '\0' when there is none.
inline char childLetter(jovTools::jovXMLElement *element, const char *name)
{
    const jovTools::jovString text = childText(element, name);
    return text.IsEmpty() ? '\0' : text.GetChar(0);
}

inline void addChild(jovTools::jovXMLElement *parent, const char *name, const jovTools::jovString &value)
{
    parent->addElement(new jovTools::jovXMLElement(name, value));
}

} // namespace MapSupport
} // namespace ZylModel
