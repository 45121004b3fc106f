#pragma once
// Small helpers the parameter kinds share in their sources: accepting a type
// word by its interned class, the pending-name test, the link child and
// lookups of model objects by name.

#include "model/param/TypeWords.h"

#include "jovTools/util/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"

#include <initializer_list>

namespace jovTools {
class jovValueManager;
}

namespace ZylModel {

class VisibleModel;

namespace paramsupport {

// Whether the value answers to a word: the native words always (every
// parameter has a name), the kind's own words by their class, any other word
// through the value's own list.
inline bool accepts(jovTools::jovValue &value, const TypeWordClass &word, std::initializer_list<TypeWord> own,
                    const jovTools::jovString &text)
{
    if (word.caseless == TypeWord::Native || word.caseless == TypeWord::NativeNoLink)
        return true;
    for (TypeWord w : own) {
        if (w == word.caseless)
            return true;
    }
    return word.caseless == TypeWord::Other && value.isType(text);
}

inline bool hasChildElements(const jovTools::jovXMLElement *element)
{
    return !element->getAllChildren().empty();
}

// The link child every kind writes after its value when it is linked.
inline void addLinkElement(jovTools::jovValue &value, jovTools::jovXMLElement *element)
{
    if (!value.getLinkedValues().empty())
        element->addElement(new jovTools::jovXMLElement("LinkParameterName", value.getId()));
}

// The mark for "no name pending".
extern const char *const kModelError;

// A name still to be looked up: neither the mark nor empty.
bool isPending(const jovTools::jovString &name);

// The model behind a value manager; null when the manager is not a model.
VisibleModel *modelOf(jovTools::jovValueManager *manager);

// The texts of every direct child of that name, in document order.
std::vector<jovTools::jovString> childTexts(const jovTools::jovXMLElement *element, const jovTools::jovString &name);

// The text of the first direct child of that name; empty when none.
jovTools::jovString childText(const jovTools::jovXMLElement *element, const jovTools::jovString &name);

void report(std::vector<jovTools::jovString> *errors, const jovTools::jovString &message);

} // namespace paramsupport
} // namespace ZylModel
