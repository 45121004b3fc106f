// Default bodies of the engine interfaces. An operation that reaches one of
// these was called on an object that does not provide it.
#include "model/core/ConstructableModel.h"
#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/IndividualListener.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/TraitOwner.h"
#include "model/core/TraitValueOwner.h"
#include "model/core/ZylModelException.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// The one place where the default bodies of this file end up. The noreturn mark tells the compiler
// that control does not come back, so a body made of this call alone needs no return statement,
// whatever its function returns: a pointer, a number, a vector, a map or a rectangle. Should this
// function ever return normally, those bodies would run off their end without a value, which is
// undefined behaviour.
[[noreturn]] void illegalCall()
{
    // The message is the same for every operation and does not name the one that was called. To
    // find it, stop here in a debugger and look one frame up the stack, where the interface method
    // stands.
    throw ZylModelException("Illegal call of interface method");
}

} // namespace

// Stands for a whole function body, braces included, which is why the definitions below end
// without a semicolon. For example, "int Individual::getTag() ILLEGAL" becomes "int
// Individual::getTag() { illegalCall(); }". Parameters are left unnamed because the body never
// reads them. The macro is undefined again at the end of the file. A new interface operation that
// is not pure needs a line like these, or the program fails to link once its class is used.
#define ILLEGAL { illegalCall(); }

// TraitOwner
TraitOwner::~TraitOwner() = default;
// None of these bodies forwards to another. The overloads by name and by index are separate
// operations, so a class that provides changeTraitIndex(int, int) alone still throws when the
// trait is given by name. The void operations throw as well: a removal that is not provided cannot
// pass for one that found nothing to remove.
Trait *TraitOwner::getTrait(const jovString &) ILLEGAL
std::vector<Trait *> TraitOwner::getAllTraits() ILLEGAL
int TraitOwner::getNumberOfTraits() ILLEGAL
bool TraitOwner::isTraitEditable(const jovString &) ILLEGAL
bool TraitOwner::changeTraitIndex(int, int) ILLEGAL
bool TraitOwner::changeTraitIndex(const jovString &, int) ILLEGAL
bool TraitOwner::changeTraitName(const jovString &, const jovString &) ILLEGAL
void TraitOwner::removeTrait(const jovString &) ILLEGAL
void TraitOwner::removeTrait(int) ILLEGAL
bool TraitOwner::hasTrait(Trait *) ILLEGAL
void TraitOwner::addTraitXMLElements(jovXMLElement *) ILLEGAL

// TraitValueOwner
TraitValueOwner::~TraitValueOwner() = default;
// The value getters come in pairs, one taking the Trait and one taking its name, and the defaults
// do not look up one through the other. An implementer has to override both forms of each kind of
// value it holds. Throwing also keeps a missing getter apart from real data, since 0 or an empty
// text could be a trait's true value.
TraitOwnerImp *TraitValueOwner::getTraitOwner() ILLEGAL
jovString TraitValueOwner::getTraitValueAsString(const jovString &, int) ILLEGAL
float TraitValueOwner::getQuantTraitValue(Trait *) ILLEGAL
float TraitValueOwner::getQuantTraitValue(const jovString &) ILLEGAL
jovString TraitValueOwner::getDiscreteTraitValue(Trait *) ILLEGAL
jovString TraitValueOwner::getDiscreteTraitValue(const jovString &) ILLEGAL
const jovString &TraitValueOwner::getDiscreteTraitValueRef(Trait *trait)
{
    // The function returns a reference, so the text needs storage that outlives the call. One
    // string per thread serves this: threads do not overwrite each other's text, but within a
    // thread all objects that use this default share the same string.
    thread_local jovString held;
    // The call is virtual, so a class that overrides only getDiscreteTraitValue(Trait *) gets a
    // working reference version through this body. If it does not override that one either, the
    // exception leaves before the assignment and held keeps its earlier text.
    held = getDiscreteTraitValue(trait);
    // The reference is good until the next call of this default on the same thread, even for
    // another object or trait. If one call yields "red" and a second yields "blue", both
    // references read "blue" afterwards. To compare two values, copy the first into a jovString
    // before asking for the second. An override that returns a reference to its own stored text
    // has its own rule for how long that lasts.
    return held;
}
// These results are returned by value, lists included, so they carry no shared storage of the kind
// getDiscreteTraitValueRef needs. A trait without individuals or numbers has to be reported by an
// implementer as an empty list; this default does not do so.
std::list<Individual *> TraitValueOwner::getIndividualTraitValue(Trait *) ILLEGAL
std::list<Individual *> TraitValueOwner::getIndividualTraitValue(const jovString &) ILLEGAL
jovPosition TraitValueOwner::getPositionTraitValue(Trait *) ILLEGAL
jovPosition TraitValueOwner::getPositionTraitValue(const jovString &) ILLEGAL
std::list<float> TraitValueOwner::getQuantListTraitValue(Trait *) ILLEGAL
std::list<float> TraitValueOwner::getQuantListTraitValue(const jovString &) ILLEGAL

// IndividualListener
IndividualListener::~IndividualListener() = default;
// One of the few defaults here that gives an answer instead of throwing. A listener therefore has
// to implement only IndividualHasDied, which is pure and so gets no body in this file. A class
// that is both a listener and an individual must override this one, or it is taken for an ordinary
// listener.
bool IndividualListener::ListenerIsIndividual()
{
    return false;
}

// Species
Species::~Species() = default;
// The rule operations fall into four parallel groups, initial or simulation rules crossed with
// immigration or population rules, and each group has its own list, count, reorder and remove
// functions. Nothing ties the groups together here: providing getInitPopRules does not provide
// getSimPopRules, and a count is not worked out from its list. The two crossIndividuals overloads
// are likewise independent, so the one without a number does not fall back on the one with it.
bool Species::isTraitEditable(const jovString &) ILLEGAL
jovString Species::getName() ILLEGAL
Sequence *Species::getSequence(const jovString &) ILLEGAL
std::vector<Sequence *> Species::getAllSequences() ILLEGAL
Locus *Species::getLocus(const jovString &) ILLEGAL
std::vector<Locus *> Species::getAllLoci() ILLEGAL
Chromosome *Species::getChromosome(const jovString &) ILLEGAL
std::vector<Chromosome *> Species::getAllChromosomes() ILLEGAL
int Species::getGeneticMultiplicity() ILLEGAL
BehaviorRule *Species::getInitBehaviorRule() ILLEGAL
BehaviorRule *Species::getSimBehaviorRule() ILLEGAL
void Species::removeBehaviorRule(bool) ILLEGAL
BehaviorRuleMF *Species::getBehaviorRuleMF() ILLEGAL
std::vector<ParameterOwnerImp *> Species::getAllInitImmRules() ILLEGAL
int Species::getNumberOfInitImmRules(ModelSite *) ILLEGAL
std::vector<ParameterOwnerImp *> Species::getInitImmRules(ModelSite *) ILLEGAL
bool Species::changeInitImmRuleIndex(ModelSite *, int, int) ILLEGAL
void Species::removeInitImmRule(ModelSite *, const jovString &) ILLEGAL
void Species::removeInitImmRule(ModelSite *, int) ILLEGAL
void Species::removeAllInitImmRules(ModelSite *) ILLEGAL
std::vector<ParameterOwnerImp *> Species::getAllSimImmRules() ILLEGAL
int Species::getNumberOfSimImmRules(ModelSite *) ILLEGAL
std::vector<ParameterOwnerImp *> Species::getSimImmRules(ModelSite *) ILLEGAL
bool Species::changeSimImmRuleIndex(ModelSite *, int, int) ILLEGAL
void Species::removeSimImmRule(ModelSite *, const jovString &) ILLEGAL
void Species::removeSimImmRule(ModelSite *, int) ILLEGAL
void Species::removeAllSimImmRules(ModelSite *) ILLEGAL
bool Species::getImmigrate() ILLEGAL
void Species::setImmigrate(bool) ILLEGAL
std::vector<ModelSite *> Species::getSitesForImmRule(ParameterOwnerImp *) ILLEGAL
std::vector<ParameterOwnerImp *> Species::getAllInitPopRules() ILLEGAL
int Species::getNumberOfInitPopRules(ModelSite *) ILLEGAL
std::vector<ParameterOwnerImp *> Species::getInitPopRules(ModelSite *) ILLEGAL
bool Species::changeInitPopRuleIndex(ModelSite *, int, int) ILLEGAL
void Species::removeInitPopRule(ModelSite *, const jovString &) ILLEGAL
void Species::removeInitPopRule(ModelSite *, int) ILLEGAL
void Species::removeAllInitPopRules(ModelSite *) ILLEGAL
std::vector<ParameterOwnerImp *> Species::getAllSimPopRules() ILLEGAL
int Species::getNumberOfSimPopRules(ModelSite *) ILLEGAL
std::vector<ParameterOwnerImp *> Species::getSimPopRules(ModelSite *) ILLEGAL
PopulationRule *Species::addSimPopRule(const jovString &, VisibleModel *, ModelSite *, int, const jovString &) ILLEGAL
bool Species::changeSimPopRuleIndex(ModelSite *, int, int) ILLEGAL
void Species::removeSimPopRule(ModelSite *, const jovString &) ILLEGAL
void Species::removeSimPopRule(ModelSite *, int) ILLEGAL
void Species::removeAllSimPopRules(ModelSite *) ILLEGAL
std::vector<ModelSite *> Species::getSitesForPopRule(ParameterOwnerImp *) ILLEGAL
Individual *Species::copyIndividual(Individual *, bool, bool, SimulationSite *) ILLEGAL
std::vector<Individual *> Species::crossIndividuals(Individual *, Individual *) ILLEGAL
std::vector<Individual *> Species::crossIndividuals(Individual *, Individual *, int) ILLEGAL
std::vector<Individual *> Species::makeGametes(Individual *, int) ILLEGAL
Individual *Species::fuseGametes(Individual *, Individual *) ILLEGAL
jovXMLElement *Species::makeXMLRepresentation() ILLEGAL

// Individual
Individual::~Individual() = default;
// The special answers that Individual.h describes come from the implementer and not from here. The
// position (1e37, 1e37) of an individual that is not placed, and the cases in which addListener
// ignores a listener, must be coded in the override. Calling isAlive on an object that does not
// provide it throws and does not report a dead individual. The first and second copies have
// separate functions for alleles, chromosome maps and the X test, and each is overridden on its
// own, once by pointer and once by name.
jovString Individual::getTraitValueAsString(const jovString &, int) ILLEGAL
jovPosition Individual::getPosition() ILLEGAL
Species *Individual::getSpecies() ILLEGAL
bool Individual::isAlive() ILLEGAL
std::vector<char> Individual::getSequence1(const jovString &) ILLEGAL
std::vector<char> Individual::getSequence1(Sequence *) ILLEGAL
char Individual::getAllele1(Locus *) ILLEGAL
char Individual::getAllele1(const jovString &) ILLEGAL
std::map<Locus *, char> Individual::getCopy1AllelesOnChromosome(Chromosome *) ILLEGAL
std::map<Locus *, char> Individual::getCopy1AllelesOnChromosome(const jovString &) ILLEGAL
std::map<Locus *, char> Individual::getCopy2AllelesOnChromosome(Chromosome *) ILLEGAL
std::map<Locus *, char> Individual::getCopy2AllelesOnChromosome(const jovString &) ILLEGAL
std::vector<std::vector<char>> Individual::getDNAFromAlleles() ILLEGAL
bool Individual::getCopy1isX(Chromosome *) ILLEGAL
bool Individual::getCopy1isX(const jovString &) ILLEGAL
bool Individual::getCopy2isX(Chromosome *) ILLEGAL
bool Individual::getCopy2isX(const jovString &) ILLEGAL
GenderType Individual::getGender() ILLEGAL
int Individual::getTag() ILLEGAL
bool Individual::setTag(int) ILLEGAL
bool Individual::isGamete() ILLEGAL
char Individual::getAllele2(Locus *) ILLEGAL
char Individual::getAllele2(const jovString &) ILLEGAL
jovString Individual::getGenotype(Locus *) ILLEGAL
jovString Individual::getGenotype(std::vector<Locus *> &) ILLEGAL
bool Individual::isGenotype(const jovString &, Locus *) ILLEGAL
bool Individual::setAllele1(Locus *, char) ILLEGAL
bool Individual::setAllele1(const jovString &, char) ILLEGAL
bool Individual::setAllele2(Locus *, char) ILLEGAL
bool Individual::setAllele2(const jovString &, char) ILLEGAL
bool Individual::hasSameTraitValues(Individual *) ILLEGAL
bool Individual::hasSameTraitValues(Individual *, std::vector<Trait *> &) ILLEGAL
bool Individual::hasSameTraitValues(Individual *, std::vector<jovString> &) ILLEGAL
void Individual::addListener(IndividualListener *) ILLEGAL
void Individual::removeListener(IndividualListener *) ILLEGAL

// ModelSite
ModelSite::~ModelSite() = default;
// The counts and the lists are separate operations: getNumberOfSiteRules does not measure
// getAllSiteRules, so an implementer has to keep the two in agreement. Initial site rules, site
// rules and site functions also have their own getters, and a lookup in one does not try the
// others. A lookup that finds nothing is for the implementer to answer; a throw from here means
// the lookup itself is not provided.
jovString ModelSite::getName() ILLEGAL
SimulationSite *ModelSite::getSimulationSite() ILLEGAL
bool ModelSite::getCanSimulate() ILLEGAL
jovRect ModelSite::getLandscapeBounds() ILLEGAL
float ModelSite::getIndivGridCellSize() ILLEGAL
bool ModelSite::isCooler() ILLEGAL
jovXMLElement *ModelSite::makeXMLRepresentation() ILLEGAL
void ModelSite::setCanSimulate(bool) ILLEGAL
SiteRule *ModelSite::getSiteRule(const jovString &) ILLEGAL
std::vector<ParameterOwnerImp *> ModelSite::getAllSiteRules() ILLEGAL
SiteRule *ModelSite::getInitSiteRule(const jovString &) ILLEGAL
std::vector<ParameterOwnerImp *> ModelSite::getAllInitSiteRules() ILLEGAL
SiteFunction *ModelSite::getSiteFunction(const jovString &) ILLEGAL
std::vector<ParameterOwnerImp *> ModelSite::getAllSiteFunctions() ILLEGAL
int ModelSite::getNumberOfSiteRules() ILLEGAL
SiteRule *ModelSite::addSiteRule(const jovString &, VisibleModel *, int, const jovString &) ILLEGAL
bool ModelSite::changeSiteRuleIndex(int, int) ILLEGAL
void ModelSite::removeSiteRule(const jovString &) ILLEGAL
void ModelSite::removeSiteRule(int) ILLEGAL

// SimulationSite
SimulationSite::~SimulationSite() = default;
// Some of these operations hand back results through reference parameters, such as the extent and
// state in getExtentOfContiguousArea or the list in getAllIndividualsRandomOrder. The default
// throws before it touches them, so after a caught exception they still hold what the caller put
// there and must not be read as results. The isEmpty, createIndividual and crossIndividuals
// overloads do not call one another. Environment values by row and column and by point are
// separate too: no default converts a point to a cell.
jovString SimulationSite::getTraitValueAsString(const jovString &, int) ILLEGAL
jovString SimulationSite::getName() ILLEGAL
unsigned int SimulationSite::getTimestep() ILLEGAL
jovRect SimulationSite::getLandscapeBounds() ILLEGAL
ModelSite *SimulationSite::getModelSite() ILLEGAL
bool SimulationSite::environmentHasChangedSinceLastStep(Environment *) ILLEGAL
unsigned int SimulationSite::getTimestepOfLastEnvChange(Environment *) ILLEGAL
GridSpatialInfo SimulationSite::getEnvironmentGridSpatialInfo(Environment *) ILLEGAL
jovString SimulationSite::getDiscreteEnvironmentValueAtRowCol(DiscreteEnvironment *, int, int) ILLEGAL
jovString SimulationSite::getDiscreteEnvironmentValueAtPoint(DiscreteEnvironment *, float, float) ILLEGAL
float SimulationSite::getDiscreteEnvironmentArea(DiscreteEnvironment *, const jovString &) ILLEGAL
void SimulationSite::getExtentOfContiguousArea(DiscreteEnvironment *, float, float, float &, float &,
                                               jovString &) ILLEGAL
float SimulationSite::getLengthOfEdge(DiscreteEnvironment *, float, float, jovPosition &, jovPosition &) ILLEGAL
float SimulationSite::getQuantEnvironmentValueAtRowCol(QuantEnvironment *, int, int) ILLEGAL
float SimulationSite::getQuantEnvironmentValueAtPoint(QuantEnvironment *, float, float) ILLEGAL
std::vector<SpatialObject *> SimulationSite::getEnvSpatialObjects(Environment *) ILLEGAL
SpatialObject *SimulationSite::getEnvSpatialObject(Environment *, const jovString &) ILLEGAL
std::list<Individual *> *SimulationSite::getIndividuals(Species *) ILLEGAL
void SimulationSite::getAllIndividualsRandomOrder(std::list<Individual *> &) ILLEGAL
bool SimulationSite::isEmpty() ILLEGAL
bool SimulationSite::isEmpty(Species *) ILLEGAL
Individual *SimulationSite::createIndividual(Species *, jovPosition &, bool) ILLEGAL
Individual *SimulationSite::createIndividual(Species *, jovPosition &, GenderType, bool) ILLEGAL
void SimulationSite::deleteIndividual(Individual *) ILLEGAL
void SimulationSite::deleteAllIndividuals(Species *) ILLEGAL
void SimulationSite::deleteIndividualsInRect(const jovRect &, Species *, VisibleModel *) ILLEGAL
void SimulationSite::enableImmigration(Species *, bool) ILLEGAL
bool SimulationSite::relocateIndividual(Individual *, jovPosition &) ILLEGAL
bool SimulationSite::recalculateIndivGeneticTrait(Individual *, Trait *) ILLEGAL
std::vector<Individual *> SimulationSite::crossIndividuals(Individual *, Individual *) ILLEGAL
std::vector<Individual *> SimulationSite::crossIndividuals(Individual *, Individual *, int) ILLEGAL
std::vector<Individual *> SimulationSite::makeGametes(Individual *, int) ILLEGAL
Individual *SimulationSite::makeSpecificGamete(Individual *, std::map<Locus *, int>, std::map<Chromosome *, int>) ILLEGAL
Individual *SimulationSite::fuseGametes(Individual *, Individual *) ILLEGAL
bool SimulationSite::setQuantTraitValue(const jovString &, float) ILLEGAL
bool SimulationSite::setDiscreteTraitValue(const jovString &, const jovString &) ILLEGAL

// VisibleSimulationData, TweakableSimulationData
VisibleSimulationData::~VisibleSimulationData() = default;
// The function is const, and an override has to be const as well. Without that it would be a
// different function, and a call through this interface would still land here; writing override on
// it makes the compiler catch the slip. This timestep is a signed int, while
// SimulationSite::getTimestep is unsigned. Days up to kLastTimestep, 1000000000, fit both types,
// but mixing the two in a comparison turns a negative int into a huge number.
int VisibleSimulationData::getGlobalTimestep() const ILLEGAL
std::vector<SimulationSite *> VisibleSimulationData::getAllSimulationSites() ILLEGAL
SimulationSite *VisibleSimulationData::getSimulationSite(const jovString &) ILLEGAL
jovTools::jovNode *VisibleSimulationData::getTreeRoot() ILLEGAL
bool VisibleSimulationData::saveSimulationData(const jovString &) ILLEGAL
TweakableSimulationData::~TweakableSimulationData() = default;
// Two separate overloads, one of which also takes two positions. These are passed by value, so a
// caller needs the full jovPosition type and not just its declaration. Neither default moves
// anyone or alters the vector of individuals before it throws, so the transplant has not begun
// when the exception arrives.
bool TweakableSimulationData::transplantIndividuals(VisibleModel *, SimulationSite *, SimulationSite *,
                                                    std::vector<Individual *> &) ILLEGAL
bool TweakableSimulationData::transplantIndividuals(VisibleModel *, SimulationSite *, SimulationSite *,
                                                    std::vector<Individual *> &, jovPosition, jovPosition) ILLEGAL

// Environments
Environment::~Environment() = default;
// DiscreteEnvironment and QuantEnvironment redeclare none of these operations, so a call on either
// kind reaches these bodies unless the concrete class overrides them. That includes
// getEnvVariableType: the default does not derive the kind from the C++ class, and a concrete
// environment has to state it itself.
jovXMLElement *Environment::makeXMLRepresentation() ILLEGAL
jovString Environment::getName() ILLEGAL
VariableType Environment::getEnvVariableType() ILLEGAL
EnvironmentLayerType Environment::getLayerType() ILLEGAL
float Environment::getCellSize() ILLEGAL
std::vector<ParameterOwnerImp *> Environment::getAllInitializationRules() ILLEGAL
std::vector<ParameterOwnerImp *> Environment::getAllSimulationRules() ILLEGAL
std::vector<ModelSite *> Environment::getSitesForRule(ParameterOwnerImp *) ILLEGAL
DiscreteEnvironment::~DiscreteEnvironment() = default;
// The order of the returned list is part of the data, because grid cells store positions in it.
// With the states "water", "grass", "rock", a cell holding 1 means "grass"; if an override
// returned them sorted, as "grass", "rock", "water", the same cell would read "rock".
std::vector<jovString> DiscreteEnvironment::getStates() ILLEGAL
QuantEnvironment::~QuantEnvironment() = default;
// The defaults for the limits do not consult getBounded, and getBounded does not look at the
// limits. A class that provides one without the others leaves a caller with an exception halfway
// through its range check, so override all three together.
bool QuantEnvironment::getBounded() ILLEGAL
float QuantEnvironment::getMinValue() ILLEGAL
float QuantEnvironment::getMaxValue() ILLEGAL

// VisibleModel: the operations the model object provides (the name, step,
// reset, processing flag, values by id, statistics and run data have harmless
// bodies in VisibleModel.cpp).
EdgeType VisibleModel::getEdgeType() ILLEGAL
jovTools::IntegratorType VisibleModel::getIntegratorType() ILLEGAL
SiteSimulationMode VisibleModel::getSiteSimulationMode() ILLEGAL
ResetMode VisibleModel::getResetMode() ILLEGAL
bool VisibleModel::getConstructingTree() ILLEGAL
bool VisibleModel::getTransplantToEmptySitesOnly() ILLEGAL
bool VisibleModel::getModelNeedsReset() ILLEGAL
jovString VisibleModel::getCurrentSimulationDataFile() ILLEGAL
TweakableSimulationData *VisibleModel::getTweakableSimulationData() ILLEGAL
std::vector<ModelSite *> VisibleModel::getAllModelSites() ILLEGAL
ModelSite *VisibleModel::getModelSite(const jovString &) ILLEGAL
int VisibleModel::getNumberOfModelSites() ILLEGAL
ModelSite *VisibleModel::getSelectedModelSite() ILLEGAL
std::vector<ModelSite *> VisibleModel::getMarkedModelSites(bool) ILLEGAL
bool VisibleModel::modelHasSite(ModelSite *) ILLEGAL
std::vector<Species *> VisibleModel::getAllSpecies() ILLEGAL
Species *VisibleModel::getSpecies(const jovString &) ILLEGAL
int VisibleModel::getNumberOfSpecies() ILLEGAL
bool VisibleModel::modelHasSpecies(Species *) ILLEGAL
bool VisibleModel::modelHasSpecies(const jovString &) ILLEGAL
std::vector<Environment *> VisibleModel::getAllEnvironments() ILLEGAL
std::vector<Environment *> VisibleModel::getEnvironments(EnvironmentLayerType) ILLEGAL
Environment *VisibleModel::getEnvironment(const jovString &) ILLEGAL
int VisibleModel::getNumberOfEnvironments() ILLEGAL
std::vector<ParameterOwnerImp *> VisibleModel::getParameterOwners() ILLEGAL
void VisibleModel::registerParameterOwner(ParameterOwnerImp *) ILLEGAL
void VisibleModel::removeParameterOwner(ParameterOwnerImp *) ILLEGAL
std::vector<ParameterOwnerImp *> VisibleModel::getAllSimulationModelRules() ILLEGAL
int VisibleModel::getNumberOfSimModelRules() ILLEGAL
std::vector<ParameterOwnerImp *> VisibleModel::getAllInitModelRules() ILLEGAL
int VisibleModel::getNumberOfInitModelRules() ILLEGAL
std::vector<ParameterOwnerImp *> VisibleModel::getEventPopulationRules(Species *) ILLEGAL
std::vector<ParameterOwnerImp *> VisibleModel::getEventImmigrationRules(Species *) ILLEGAL
std::vector<ParameterOwnerImp *> VisibleModel::getEventBehaviorRules(Species *) ILLEGAL
std::vector<ParameterOwnerImp *> VisibleModel::getEventSiteRules(ModelSite *) ILLEGAL
std::vector<ParameterOwnerImp *> VisibleModel::getEventEnvironmentRules(Environment *) ILLEGAL
std::vector<ParameterOwnerImp *> VisibleModel::getEventModelRules() ILLEGAL
std::vector<SpeciesProb> VisibleModel::getSuccessionProbabilityVector(Species *) ILLEGAL
jovTools::jovStat *VisibleModel::getStat(const jovString &) ILLEGAL
jovTools::jovStat *VisibleModel::addStat(const jovString &) ILLEGAL
void VisibleModel::initialize() ILLEGAL
void VisibleModel::resetSelectedSite(ModelSite *) ILLEGAL
void VisibleModel::resetAllSites() ILLEGAL
void VisibleModel::resetSimData() ILLEGAL
void VisibleModel::setTimestep(unsigned int) ILLEGAL
bool VisibleModel::loadSimulationData(const jovString &, std::vector<jovString> *) ILLEGAL
bool VisibleModel::storeSimulationData(const jovString &, std::vector<jovString> *) ILLEGAL
bool VisibleModel::loadStoredSimulationData(const jovString &, std::vector<jovString> *) ILLEGAL

// ConstructableModel
ConstructableModel::~ConstructableModel() = default;
// Throwing happens before any argument is used: the errors vector gets no message and the model is
// not changed. A caller that reports failed loads only from the bool and that vector therefore
// misses this case and has to catch ZylModelException. The two loadModel overloads are
// independent, and the one that takes just a path does not open the file and pass its root element
// to the other. The same holds for the index changes by name and by position.
bool ConstructableModel::loadModel(jovXMLElement *, const jovString &, std::vector<jovString> *) ILLEGAL
bool ConstructableModel::loadModel(const jovString &, std::vector<jovString> *) ILLEGAL
bool ConstructableModel::getLastXMLLoadOk() ILLEGAL
bool ConstructableModel::setEdgeType(EdgeType) ILLEGAL
bool ConstructableModel::setIntegratorType(jovTools::IntegratorType) ILLEGAL
bool ConstructableModel::setSiteSimulationMode(SiteSimulationMode) ILLEGAL
bool ConstructableModel::setResetMode(ResetMode) ILLEGAL
bool ConstructableModel::setConstructingTree(bool) ILLEGAL
bool ConstructableModel::setTransplantToEmptySitesOnly(bool) ILLEGAL
bool ConstructableModel::setModelNeedsReset(bool) ILLEGAL
ModelRule *ConstructableModel::addModelRule(const jovString &, int, const jovString &) ILLEGAL
bool ConstructableModel::changeModelRuleIndex(int, int) ILLEGAL
void ConstructableModel::removeModelRule(const jovString &) ILLEGAL
void ConstructableModel::removeModelRule(int) ILLEGAL
jovString ConstructableModel::getUniqueSiteName() ILLEGAL
ModelSite *ConstructableModel::addSite(int) ILLEGAL
ModelSite *ConstructableModel::addSite(const jovString &, jovRect &, bool, int) ILLEGAL
bool ConstructableModel::changeSiteIndex(const jovString &, int) ILLEGAL
bool ConstructableModel::changeSiteIndex(int, int) ILLEGAL
bool ConstructableModel::changeSiteName(const jovString &, const jovString &) ILLEGAL
bool ConstructableModel::removeSite(const jovString &, bool) ILLEGAL
bool ConstructableModel::setSelectedSite(const jovString &) ILLEGAL
bool ConstructableModel::setSiteCanSimulate(const jovString &, bool) ILLEGAL
jovString ConstructableModel::getUniqueSpeciesName() ILLEGAL
Species *ConstructableModel::addSpecies(const jovString &, int) ILLEGAL
bool ConstructableModel::changeSpeciesIndex(const jovString &, int) ILLEGAL
bool ConstructableModel::changeSpeciesIndex(int, int) ILLEGAL
bool ConstructableModel::changeSpeciesName(const jovString &, const jovString &) ILLEGAL
bool ConstructableModel::removeSpecies(const jovString &) ILLEGAL
jovString ConstructableModel::getUniqueEnvName() ILLEGAL
bool ConstructableModel::changeEnvironmentIndex(const jovString &, int) ILLEGAL
bool ConstructableModel::changeEnvironmentIndex(int, int) ILLEGAL
bool ConstructableModel::changeEnvironmentName(const jovString &, const jovString &) ILLEGAL
bool ConstructableModel::removeEnvironment(const jovString &) ILLEGAL
bool ConstructableModel::setSuccessionProbabilityVector(Species *, std::vector<SpeciesProb> &) ILLEGAL
bool ConstructableModel::doEvent(const jovString &, const jovString &, const jovString &, Individual *, bool) ILLEGAL
void ConstructableModel::cleanUpAfterRemovingSpeciesTrait(Species *, Trait *) ILLEGAL
void ConstructableModel::cleanUpAfterRemovingSiteTrait(ModelSite *, Trait *) ILLEGAL
bool ConstructableModel::setIndivDiscreteTraitValue(SimulationSite *, Individual *, const jovString &,
                                                    const jovString &) ILLEGAL
bool ConstructableModel::setIndivQuantTraitValue(SimulationSite *, Individual *, const jovString &, float) ILLEGAL
bool ConstructableModel::setIndivSequence1(Individual *, Sequence *, std::vector<char> &) ILLEGAL

#undef ILLEGAL

} // namespace ZylModel
