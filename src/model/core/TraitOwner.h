#pragma once
// An ordered list of trait definitions (a species, a site definition and the
// model each own one). Operations an implementer does not provide throw
// "Illegal call of interface method".

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace ZylModel {

class Trait;

class TraitOwner
{
public:
    virtual ~TraitOwner();

    // Null when no trait has exactly that name.
    virtual Trait *getTrait(const jovTools::jovString &name);
    virtual std::vector<Trait *> getAllTraits();
    virtual int getNumberOfTraits();
    // Always true on an unrestricted list; on a restricted one false for the
    // traits the user has already edited.
    virtual bool isTraitEditable(const jovTools::jovString &name);
    // False for equal or out-of-range indices.
    virtual bool changeTraitIndex(int from, int to);
    virtual bool changeTraitIndex(const jovTools::jovString &name, int to);
    // False when the new name is empty or used, or the old one is not found.
    virtual bool changeTraitName(const jovTools::jovString &oldName, const jovTools::jovString &newName);
    virtual void removeTrait(const jovTools::jovString &name);
    virtual void removeTrait(int index);
    virtual bool hasTrait(Trait *trait);
    // One "Trait" element per trait, appended to the parent.
    virtual void addTraitXMLElements(jovTools::jovXMLElement *parent);
};

} // namespace ZylModel
