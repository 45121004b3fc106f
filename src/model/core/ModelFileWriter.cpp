// Writing the model file: every element in the form the reader takes.

#include "model/core/Model.h"

#include "model/core/Environment.h"
#include "model/core/ModelFileFamilies.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/site/ModelSiteImp.h"

#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// A value outside the four cases gives null, which writerWord takes as the signal to leave the
// element out. With no default label, a compiler can warn when a new enumerator lacks its word
// here.
const char *edgeWord(EdgeType type)
{
    switch (type) {
    case ReflectingEdge:
        return "reflecting";
    case AbsorbingEdge:
        return "absorbing";
    case WraparoundEdge:
        return "wraparound";
    case StickyEdge:
        return "sticky";
    }
    return nullptr;
}

// Unlike the other word tables this one has a default label: an integrator without a word gives
// null, so no IntegratorType element is written for it.
const char *integratorWord(jovTools::IntegratorType type)
{
    switch (type) {
    case jovTools::RungaKutta:
        return "RungaKutta";
    case jovTools::CashKarp:
        return "CashKarp";
    case jovTools::DiscreteTime:
        return "DiscreteTime";
    default:
        return nullptr;
    }
}

const char *resetWord(ResetMode mode)
{
    switch (mode) {
    case SelectedSiteReset:
        return "selectedsite";
    case AllSitesReset:
        return "allsites";
    case ReloadSimDataReset:
        return "reloadsimdata";
    }
    return nullptr;
}

const char *simulationWord(SiteSimulationMode mode)
{
    switch (mode) {
    case SimulateAllSites:
        return "allsites";
    case SimulateSelectedSite:
        return "selectedsite";
    case SimulateMarkedSites:
        return "markedsites";
    }
    return nullptr;
}

// Adds a name and word pair, or nothing at all when the word is null, so an unmapped setting is
// absent from the file rather than written empty.
void writerWord(jovXMLElement *root, const char *name, const char *word)
{
    if (word)
        root->addElement(new jovXMLElement(name, word));
}

// Parameters of the owner, then of its sub-owners, each owner once.
void writerCollect(ParameterOwnerImp *owner, std::vector<ParameterOwnerImp *> &visited,
                   std::vector<jovTools::jovValue *> &taken, std::vector<jovString> &ids)
{
    // The owner is marked before its sub-owners are walked, so one reached by two paths is
    // collected once and a cycle of owners ends instead of recursing forever.
    if (!owner || std::find(visited.begin(), visited.end(), owner) != visited.end())
        return;
    visited.push_back(owner);
    for (jovTools::jovValue *parameter : owner->getParameters()) {
        const jovString id = parameter->getId();
        // The id becomes the LinkName in the file, so a parameter without one cannot be written as
        // a linked value.
        if (id.IsEmpty())
            continue;
        // The first parameter found with an id wins. A later one with the same id is dropped even
        // when it belongs to another owner.
        const bool seen = std::any_of(ids.begin(), ids.end(), [&id](const jovString &other) {
            return other.IsSameAs(id, true);
        });
        if (seen)
            continue;
        // Both lists grow together, so ids[i] names taken[i]; the writer relies on that pairing.
        ids.push_back(id);
        taken.push_back(parameter);
    }
    for (int i = 0; i < owner->getNumSubParameterOwners(); ++i)
        writerCollect(owner->getSubParameterOwner(i), visited, taken, ids);
}

} // namespace

// Builds a new tree on each call and returns the root as a raw pointer for the caller to take
// over.
jovXMLElement *Model::makeXMLRepresentation()
{
    auto *root = new jovXMLElement("ZylTumbalModel");
    root->addElement(new jovXMLElement("ModelName", getModelName()));
    writerWord(root, "EdgeType", edgeWord(mEdgeType));
    writerWord(root, "IntegratorType", integratorWord(mIntegratorType));
    writerWord(root, "ResetMode", resetWord(mResetMode));
    writerWord(root, "SiteSimulationType", simulationWord(mSiteSimulationMode));
    root->addElement(new jovXMLElement("TransplantToEmpty", mTransplantToEmptySitesOnly ? "true" : "false"));
    root->addElement(new jovXMLElement("ConstructingTree", mConstructingTree ? "true" : "false"));

    // Shared by all the top-level owners, so duplicates are caught across the whole model and not
    // just within one owner.
    std::vector<ParameterOwnerImp *> visited;
    std::vector<jovTools::jovValue *> linked;
    std::vector<jovString> ids;
    for (ParameterOwnerImp *owner : mParameterOwners)
        writerCollect(owner, visited, linked, ids);
    for (size_t i = 0; i < linked.size(); ++i) {
        auto *element = new jovXMLElement("LinkedParameterValue");
        element->addElement(new jovXMLElement("LinkName", ids[i]));
        linked[i]->addXMLElements(element);
        root->addElement(element);
    }

    TraitOwnerImp::addTraitXMLElements(root);
    for (ModelSiteImp *site : mSites)
        root->addElement(site->makeXMLRepresentation());
    if (mSelectedSite)
        root->addElement(new jovXMLElement("SelectedSite", mSelectedSite->getName()));
    // The succession is written through a registered function; when none is registered, the
    // element is left out.
    if (mSuccession) {
        if (auto write = modelFileFamilies().writeSuccession)
            root->addElement(write(mSuccession));
    }
    for (SpeciesImp *species : mSpecies)
        root->addElement(species->makeXMLRepresentation());
    for (Environment *environment : mEnvironments)
        root->addElement(environment->makeXMLRepresentation());
    return root;
}

} // namespace ZylModel
