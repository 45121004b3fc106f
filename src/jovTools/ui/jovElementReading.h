#pragma once
// Small readers and writers of description elements shared by the view host,
// its background and smart images.

#include "jovTools/text/jovString.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {
namespace elementreading {

// The first child of exactly that name (or its "_Mac" form); null when the
// element or the child is missing.
inline jovXMLElement *firstChild(const jovXMLElement *element, const char *name)
{
    return element ? element->getFirstChild(jovString(name), "", "", false, false) : nullptr;
}

// A new child with the text, appended to the parent.
inline jovXMLElement *addChild(jovXMLElement *parent, const char *name, const jovString &value = jovString())
{
    auto *child = new jovXMLElement(jovString(name), value);
    parent->addElement(child);
    return child;
}

// The first letter of the element's text, lower-cased; the back-quote when
// the element is missing or empty, which begins no keyword.
inline char firstLetter(const jovXMLElement *element)
{
    return element ? element->getValue(false).ToLower().GetChar(0) : '`';
}

} // namespace elementreading
} // namespace jovTools
