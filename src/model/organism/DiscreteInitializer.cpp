/*
 * Supplies the first state of a discrete trait and the XML that records how it is chosen. Callers
 * work through the base class's two virtual calls, one for a value and one for the XML, and each
 * derived class answers both from the single source it holds: a parameter, a probability table or
 * a genetic map. Only the map looks at the individual and site. Sources are set up during
 * construction, so the later calls use them without a null check.
 */
#include "model/organism/DiscreteInitializer.h"

#include "model/core/ZylModelException.h"
#include "model/organism/AlleleToDiscTraitMap.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/StringParameter.h"

#include "jovTools/calc/jovDiscreteProbDist.h"
#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

// ---- DiscreteInitializer ----

DiscreteInitializer::DiscreteInitializer(const jovString &name, VisibleModel *model) : ParameterOwnerImp(name, model)
{
}

DiscreteInitializer::~DiscreteInitializer() = default;

jovString DiscreteInitializer::getInitialTraitValue(Individual *, SimulationSite *)
{
    throw ZylModelException("Illegal call of base class method");
}

jovXMLElement *DiscreteInitializer::makeXMLRepresentation()
{
    return new jovXMLElement("Error_in_saving_initializer_for_discrete_trait");
}

// ---- DefaultValDiscreteInitializer ----

DefaultValDiscreteInitializer::DefaultValDiscreteInitializer(const jovString &name, VisibleModel *model,
                                                             const jovString &defaultValue)
    : DiscreteInitializer(name, model)
{
    // Must come first: mDefault is null until the parameter has been added.
    initParameters();
    mDefault->setString(defaultValue);
}

DefaultValDiscreteInitializer::~DefaultValDiscreteInitializer()
{
    // Runs before the base class destructors, while the parameter owner part still exists.
    delete mDefault;
}

void DefaultValDiscreteInitializer::initParameters()
{
    // A repeated call keeps the existing parameter and its current value.
    if (!mDefault)
        mDefault = addStringParameter("Default value", jovString());
}

jovString DefaultValDiscreteInitializer::getDefaultVal() const
{
    return mDefault->getString();
}

jovString DefaultValDiscreteInitializer::getInitialTraitValue(Individual *, SimulationSite *)
{
    // Read afresh on each call, so a changed default reaches later holders without further notice.
    return mDefault->getString();
}

jovXMLElement *DefaultValDiscreteInitializer::makeXMLRepresentation()
{
    return new jovXMLElement("DefaultValue", mDefault->getString());
}

// ---- ProbabilisticDiscreteInitializer ----

ProbabilisticDiscreteInitializer::ProbabilisticDiscreteInitializer(const jovString &name, VisibleModel *model,
                                                                   const std::vector<jovTools::DiscreteProb> &pairs)
    : DiscreteInitializer(name, model), mDistribution(new jovTools::jovDiscreteProbDist(pairs))
{
}

// Defined here because the unique_ptr needs the complete distribution type, which the header only
// forward declares.
ProbabilisticDiscreteInitializer::~ProbabilisticDiscreteInitializer() = default;

jovString ProbabilisticDiscreteInitializer::getInitialTraitValue(Individual *, SimulationSite *)
{
    return mDistribution->getRandomValue();
}

jovXMLElement *ProbabilisticDiscreteInitializer::makeXMLRepresentation()
{
    return mDistribution->makeXMLRepresentation();
}

void ProbabilisticDiscreteInitializer::setProbabilities(const std::vector<jovTools::DiscreteProb> &pairs)
{
    // The new table is built before reset() drops the old one, so a throwing constructor also
    // skips modelChanged().
    mDistribution.reset(new jovTools::jovDiscreteProbDist(pairs));
    // What was worked out from the table before (new individuals' plans)
    // is worked out again.
    modelChanged();
}

// ---- GeneticDiscreteInitializer ----

GeneticDiscreteInitializer::GeneticDiscreteInitializer(const jovString &name, VisibleModel *model,
                                                       AlleleToDiscTraitMap *map)
    : DiscreteInitializer(name, model)
{
    setMap(map);
}

GeneticDiscreteInitializer::~GeneticDiscreteInitializer() = default;

void GeneticDiscreteInitializer::setMap(AlleleToDiscTraitMap *map)
{
    // A null result and an exception from copyMap() both end in the one error below.
    AlleleToDiscTraitMap *copy = nullptr;
    try {
        copy = AlleleToDiscTraitMap::copyMap(map);
    } catch (...) {
        copy = nullptr;
    }
    if (!copy)
        throw ZylModelException("Error implementing genetic code");
    // Reached only with a finished copy, so a failed call leaves the previous map in place, and
    // passing getMap() itself works. Pointers obtained earlier from getMap() dangle after this.
    mMap.reset(copy);
}

std::vector<LocusImp *> GeneticDiscreteInitializer::getLociUsedInMap() const
{
    return mMap->getLociUsedInMap();
}

jovString GeneticDiscreteInitializer::getInitialTraitValue(Individual *individual, SimulationSite *site)
{
    try {
        return mMap->getTraitValue(individual, site);
    } catch (...) {
        // Replaces whatever was thrown, so the original message does not reach the caller.
        throw ZylModelException("Error implementing genetic code");
    }
}

jovXMLElement *GeneticDiscreteInitializer::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("AlleleToTraitMap");
    mMap->addMapXMLElements(element);
    // The kind number is written as its name, taken from the map itself so that it matches the
    // children just added.
    element->addElement(new jovXMLElement("MapType", AlleleToDiscTraitMap::mapTypeName(mMap->getMapType())));
    return element;
}

} // namespace ZylModel
