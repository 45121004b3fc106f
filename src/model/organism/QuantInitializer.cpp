/*
 * Supplies starting values for numeric traits from a fixed parameter, a random distribution or a
 * genetic map, behind one common call. The base class answers with NoTraitValue and refuses to be
 * written as XML, so each concrete kind overrides both. The distribution and the map are owned by
 * their initializer and swapped whole when a new one is set.
 */
#include "model/organism/QuantInitializer.h"

#include "model/core/ZylModelException.h"
#include "model/organism/AlleleToDiscTraitMap.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"

#include "jovTools/calc/jovCustomProbDist.h"
#include "jovTools/calc/jovNormalProbDist.h"
#include "jovTools/calc/jovUniformProbDist.h"
#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

// ---- QuantInitializer ----

QuantInitializer::QuantInitializer(const jovString &name, VisibleModel *model) : ParameterOwnerImp(name, model) {}

QuantInitializer::~QuantInitializer() = default;

float QuantInitializer::getInitialTraitValue(Individual *, SimulationSite *)
{
    return NoTraitValue;
}

jovXMLElement *QuantInitializer::makeXMLRepresentation()
{
    throw ZylModelException("Illegal call of interface method");
}

// ---- DefaultValQuantInitializer ----

DefaultValQuantInitializer::DefaultValQuantInitializer(const jovString &name, VisibleModel *model,
                                                       float defaultValue)
    : QuantInitializer(name, model)
{
    // Has to come first, since it creates the parameter that the next line writes to.
    initParameters();
    mDefault->setFloat(defaultValue);
}

DefaultValQuantInitializer::~DefaultValQuantInitializer()
{
    // The parameter belongs to this object, so nothing else may delete it.
    delete mDefault;
}

void DefaultValQuantInitializer::initParameters()
{
    // The guard makes a repeated call harmless: an existing parameter and its value are kept.
    if (!mDefault)
        mDefault = addFloatParameter("Default value", false, 0.0f, 0.0f, 0.0f);
}

float DefaultValQuantInitializer::getDefaultVal() const
{
    return mDefault->getFloat();
}

float DefaultValQuantInitializer::getInitialTraitValue(Individual *, SimulationSite *)
{
    // Read from the parameter at each call, so a changed default applies to the next value asked
    // for.
    return mDefault->getFloat();
}

jovXMLElement *DefaultValQuantInitializer::makeXMLRepresentation()
{
    return new jovXMLElement("DefaultValue", jovString::stringFromFloat(mDefault->getFloat()));
}

// ---- ProbabilisticQuantInitializer ----

ProbabilisticQuantInitializer::ProbabilisticQuantInitializer(const jovString &name, VisibleModel *model)
    : QuantInitializer(name, model), mDistributionType(NoDistribution)
{
}

ProbabilisticQuantInitializer::~ProbabilisticQuantInitializer() = default;

// Takes ownership of the distribution and frees the one before. Type and distribution change
// together here so that they keep matching. The setters build the new object before calling this,
// so if building it throws, the old pair stays.
void ProbabilisticQuantInitializer::replace(jovTools::jovContProbDist *made, int type)
{
    mDistribution.reset(made);
    mDistributionType = type;
}

void ProbabilisticQuantInitializer::setNormalDistribution(float mean, float spread)
{
    replace(new jovTools::jovNormalProbDist(mean, spread), NormalDistribution);
}

void ProbabilisticQuantInitializer::setUniformDistribution(float min, float max)
{
    replace(new jovTools::jovUniformProbDist(min, max), UniformDistribution);
}

void ProbabilisticQuantInitializer::setCustomDistribution(std::vector<jovTools::QuantProb> &pairs)
{
    replace(new jovTools::jovCustomProbDist(pairs), CustomDistribution);
}

float ProbabilisticQuantInitializer::getInitialTraitValue(Individual *, SimulationSite *)
{
    // Until one of the setters has run there is nothing to draw from, and the trait gets
    // NoTraitValue.
    return mDistribution ? mDistribution->getRandomValue() : NoTraitValue;
}

jovXMLElement *ProbabilisticQuantInitializer::makeXMLRepresentation()
{
    // Without a distribution an empty element is returned rather than null.
    return mDistribution ? mDistribution->makeXMLRepresentation() : new jovXMLElement("ContinuousDistribution");
}

// ---- GeneticQuantInitializer ----

GeneticQuantInitializer::GeneticQuantInitializer(const jovString &name, VisibleModel *model,
                                                 AlleleToQuantTraitMap *map)
    : QuantInitializer(name, model)
{
    setMap(map);
}

GeneticQuantInitializer::~GeneticQuantInitializer() = default;

// Stores a copy, so the caller keeps its own map. The current map is replaced only once the copy
// exists, so a failure leaves it as it was.
void GeneticQuantInitializer::setMap(AlleleToQuantTraitMap *map)
{
    AlleleToQuantTraitMap *copy = nullptr;
    try {
        copy = AlleleToQuantTraitMap::copyMap(map);
    } catch (...) {
        copy = nullptr;
    }
    // A copy that threw and a copy that came back null end in the same exception. Thrown from the
    // constructor, it stops the object from being made, which is why the methods below use mMap
    // without a null check.
    if (!copy)
        throw ZylModelException("Error implementing genetic code");
    mMap.reset(copy);
}

float GeneticQuantInitializer::getMinPossibleValue() const
{
    return mMap->getMinPossibleValue();
}

float GeneticQuantInitializer::getMaxPossibleValue() const
{
    return mMap->getMaxPossibleValue();
}

std::vector<LocusImp *> GeneticQuantInitializer::getLociUsedInMap() const
{
    return mMap->getLociUsedInMap();
}

float GeneticQuantInitializer::getInitialTraitValue(Individual *individual, SimulationSite *site)
{
    // Whatever the map throws, the caller sees a single exception type with a fixed message.
    try {
        return mMap->getTraitValue(individual, site);
    } catch (...) {
        throw ZylModelException("Error implementing genetic code");
    }
}

jovXMLElement *GeneticQuantInitializer::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("AlleleToTraitMap");
    // The type name comes from the discrete map class, which names the types for both kinds of
    // map. The map then adds its own children after it.
    element->addElement(new jovXMLElement("MapType", AlleleToDiscTraitMap::mapTypeName(mMap->getMapType())));
    mMap->addMapXMLElements(element);
    return element;
}

} // namespace ZylModel
