/*
 * Supplies the kind functions that tie the shared pair parameter to a species and its sequences. A
 * sequence name is looked up within its species, and each failed lookup has its own message. A
 * missing default species reuses the message for a missing value species.
 */
#include "model/param/SequenceParameter.h"

#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/param/MemberPairParameterImpl.h"

namespace ZylModel {

using jovTools::jovString;

Sequence *SpeciesSequenceKind::findMember(Species *species, const jovString &name)
{
    return species->getSequence(name);
}

jovString SpeciesSequenceKind::missingObject(const jovString &object, const jovString &parameter)
{
    return paramsupport::notFoundLoading("Species", object, parameter);
}

jovString SpeciesSequenceKind::missingDefaultObject(const jovString &object, const jovString &parameter)
{
    return missingObject(object, parameter);
}

jovString SpeciesSequenceKind::missingMember(const jovString &member, const jovString &parameter)
{
    return paramsupport::notFoundLoading("Sequence", member, parameter);
}

// Matches the extern template declaration in the header; without it, units that include only the
// header would not link.
template class MemberPairParameter<SpeciesSequenceKind>;

} // namespace ZylModel
