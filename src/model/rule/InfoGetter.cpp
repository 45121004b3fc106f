/*
 * Gives the queries that rules ask their shared machinery: building them from XML, holding their
 * answers and resetting those answers cheaply. loadGetter reads name, nickname and id, has
 * makeInfoGetter look the kind up in the factory table, then lets the new getter read its filters
 * and parameters. When asked, an individual or position getter runs its kind's search once, draws
 * one result if there are several, and repeats that answer until a reset marks it stale. A
 * HoldingLog shares holding marks with the getters bound to it, so those marks must change
 * together with the binding.
 */
#include "model/rule/InfoGetter.h"

#include "model/core/EngineAlert.h"
#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ZylModelException.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/param/ObjectParameters.h"
#include "model/param/StringParameters.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <iterator>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

InfoGetter::InfoGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : ParameterOwnerImp(nickname, model), mGetterName(name)
{
    mIdParameter = addStringParameter("Value identifier", jovString());
}

InfoGetter::~InfoGetter()
{
    // The log keeps plain pointers to its getters, so this one has to leave it before it goes;
    // otherwise the next resetHolding would call through a dangling pointer.
    if (mHoldingLog)
        mHoldingLog->forget(this);
    delete mIdParameter;
}

// ---- the holding log of a reset plan ----

bool HoldingLog::bind(const GetterResetPlan &plan)
{
    // Releasing first clears mHoldingLog in the getters this log had bound. Without it, binding
    // the same plan again would be refused in the loop below, because its own getters would look
    // bound elsewhere.
    release();
    // The whole plan is checked before the first getter is touched, so a refusal needs no undoing.
    for (const GetterReset &reset : plan) {
        const InfoGetter *getter = reset.getter;
        if (reset.always || !getter->mTracksHolding || getter->mHoldingLog)
            return false;
    }
    for (const GetterReset &reset : plan) {
        InfoGetter *getter = reset.getter;
        // A getter listed twice is bound once.
        if (getter->mHoldingLog == this)
            continue;
        getter->mHoldingLog = this;
        getter->mTracksHolding = InfoGetter::kTrackedInLog;
        mBound.push_back(getter);
    }
    // One place per bound getter is enough because mEnteredRun lets a getter in once per run.
    // startHolding writes through mEnd with no bounds check and mEnd points into this vector, so
    // the room must not be resized while getters are bound.
    mRoom.assign(mBound.size(), nullptr);
    mEnd = mRoom.data();
    ++mRun;
    for (InfoGetter *getter : mBound) {
        // A getter holding nothing is marked kTrackedInLog, which is what makes its next
        // startHolding enter the log; its run number 0 never equals mRun, which starts at 1. One
        // already holding is kHolding, so startHolding would pass the log by, and it is entered
        // here instead. With three getters bound and only the second holding, mEnd ends one place
        // past the start of the room.
        if (getter->mHoldsNothing != InfoGetter::kHolding) {
            getter->mHoldsNothing = InfoGetter::kTrackedInLog;
            getter->mEnteredRun = 0;
        } else {
            getter->mEnteredRun = mRun;
            *mEnd++ = getter;
        }
    }
    return true;
}

void HoldingLog::release()
{
    // The kTrackedInLog mark has to go along with the pointer, since startHolding follows
    // mHoldingLog without a null check when it sees that mark. A getter that holds an answer stays
    // kHolding, so a later resetIfHolding still clears it.
    for (InfoGetter *getter : mBound) {
        getter->mHoldingLog = nullptr;
        getter->mTracksHolding = InfoGetter::kTracked;
        if (getter->mHoldsNothing != InfoGetter::kHolding)
            getter->mHoldsNothing = InfoGetter::kTracked;
    }
    mBound.clear();
    mEnd = mRoom.data();
}

void HoldingLog::forget(InfoGetter *getter)
{
    mBound.erase(std::remove(mBound.begin(), mBound.end(), getter), mBound.end());
    // Only mEnd moves down; the room keeps its size, and the entries left keep their order.
    mEnd = std::remove(mRoom.data(), mEnd, getter);
}

const jovString &InfoGetter::getID() const
{
    return mIdParameter->getString();
}

void InfoGetter::setID(const jovString &id, bool alsoDefault)
{
    jovString value = id;
    mIdParameter->setValue(&value, "string");
    if (alsoDefault)
        mIdParameter->setDefault(id);
}

int InfoGetter::getInfoType()
{
    throw ZylModelException("Illegal call of base class method");
}

void InfoGetter::configureTraitFiltersWithXML(jovXMLElement *, VisibleModel *, std::vector<TempLinkedParamValue> &,
                                              std::vector<jovString> *)
{
}

void InfoGetter::addOwnXMLElements(jovXMLElement *) {}

jovXMLElement *InfoGetter::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("InfoGetter");
    element->addElement(new jovXMLElement("InfoGetterName", mGetterName));
    // An empty nickname is left out of the element, and loadGetter then takes the kind's name as
    // the nickname. Such a getter therefore comes back from a save with a nickname it did not
    // have.
    if (!getName().IsEmpty())
        element->addElement(new jovXMLElement("Nickname", getName()));
    element->addElement(new jovXMLElement("InfoGetterID", getID()));
    addOwnXMLElements(element);
    addParameterXMLElements(element);
    return element;
}

InfoGetter::Maker &InfoGetter::factory()
{
    // A static local is built at the first call, so kinds can register during start-up whatever
    // the order in which other statics are initialised.
    static Maker table(true);
    return table;
}

jovString literalAlertText(const jovString &text)
{
    // A zero-width space between the dollars and the underscore keeps the
    // text looking the same while no tag is recognised in it.
    jovString safe = text;
    // The three escaped bytes are the UTF-8 form of the zero-width space. Opening and closing
    // marks are split separately, so a lone half of a tag is changed too.
    safe.Replace(jovString("$$_"), jovString("$$\xE2\x80\x8B_"));
    safe.Replace(jovString("_$$"), jovString("_\xE2\x80\x8B$$"));
    return safe;
}

InfoGetter *InfoGetter::makeInfoGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
{
    if (InfoGetter *getter = factory().make(name, name, nickname, model))
        return getter;
    engineAlert("Information Getter '" + literalAlertText(name) + "' is not a known rule.", jovString());
    return nullptr;
}

InfoGetter *InfoGetter::loadGetter(jovXMLElement *element, VisibleModel *model,
                                   std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    // Null comes back in three cases: no element, silently; no InfoGetterName, noted in errors if
    // the caller passed a list; and an unknown kind, after makeInfoGetter's alert.
    if (!element)
        return nullptr;
    jovXMLElement *nameElement = element->getFirstChild("InfoGetterName");
    if (!nameElement) {
        if (errors)
            errors->push_back("An InfoGetter element has no InfoGetterName; it is skipped");
        return nullptr;
    }
    const jovString name = nameElement->getValue(false);
    jovXMLElement *nickElement = element->getFirstChild("Nickname");
    const jovString nickname = nickElement ? nickElement->getValue(false) : name;
    jovXMLElement *idElement = element->getFirstChild("InfoGetterID");
    const jovString id = idElement ? idElement->getValue(false) : jovString();

    InfoGetter *getter = makeInfoGetter(name, nickname, model);
    if (!getter)
        return nullptr;
    getter->setID(id, true);
    getter->configureTraitFiltersWithXML(element, model, pendingLinks, errors);
    const std::vector<jovXMLElement *> parameters = element->getChildren("Parameter");
    if (!parameters.empty())
        getter->loadParameters(parameters, pendingLinks, errors);
    return getter;
}

// ---- individual getters ----

IndividualGetter::IndividualGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : InfoGetter(name, nickname, model)
{
}

IndividualGetter::~IndividualGetter()
{
    // Both stay null in kinds that do not call initParameters, and deleting null does nothing.
    delete mEnvironment;
    delete mAllowedStates;
}

void IndividualGetter::initParameters()
{
    // The null checks make a second call harmless; without them it would add each parameter again
    // and lose the pointer to the first.
    if (!mEnvironment)
        mEnvironment = addEnvironmentParameter("Environment");
    if (!mAllowedStates)
        mAllowedStates = addStringVectorParameter("Allowed environment states");
}

// resetIfHoldingAsBase repeats these three steps inline, and resetsAsBase vouches that they match.
// Whatever is added to or removed from this reset must change there as well.
void IndividualGetter::resetGetter()
{
    mCached = false;
    mChosen = nullptr;
    mFound.clear();
}

IndividualGetter *IndividualGetter::resetsAsBase(InfoGetter *getter)
{
#if defined(__GNUC__) && !defined(__clang__)
    // The cast comes first because the shortcut reset touches mChosen and mFound, which only
    // individual getters have.
    auto *individuals = dynamic_cast<IndividualGetter *>(getter);
    if (!individuals)
        return nullptr;
    // The function a virtual call of resetGetter reaches, compared with the
    // one of this base (a GNU C++ extension).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    using ResetFunction = void (*)(InfoGetter *);
    // A plain base object, made once and kept for the run, supplies the address to compare with. A
    // kind that overrides resetGetter yields another address and so gets null, which tells the
    // caller to stay with the virtual reset.
    static IndividualGetter *const plain = new IndividualGetter(jovString(), jovString(), nullptr);
    static const ResetFunction plainReset = reinterpret_cast<ResetFunction>(plain->*(&InfoGetter::resetGetter));
    const ResetFunction reset = reinterpret_cast<ResetFunction>(getter->*(&InfoGetter::resetGetter));
#pragma GCC diagnostic pop
    return reset == plainReset ? individuals : nullptr;
#else
    (void)getter;
    return nullptr;
#endif
}

void IndividualGetter::getAllIndividuals(SimulationSiteImp *, std::vector<Individual *> &, const ReferencePositions &,
                                         Individual *)
{
    throw ZylModelException("Illegal call of base class method");
}

void IndividualGetter::ensureSearched(SimulationSiteImp *site, const ReferencePositions &positions,
                                      Individual *focal)
{
    // Site, positions and focal count only in the first call after a reset; later calls get the
    // same answer even if they pass others.
    if (mCached)
        return;
    // Marked as holding before the search, so that if the search throws, the next resetIfHolding
    // still clears a half-filled list.
    startHolding();
    mFound.clear();
    // chooseAmongFound leaves mChosen alone when nothing is found, so an old choice would survive
    // an empty search without this.
    mChosen = nullptr;
    getAllIndividuals(site, mFound, positions, focal);
    // A kind that chose while searching (and marked itself cached) keeps
    // its choice.
    if (!mCached)
        chooseAmongFound();
    mCached = true;
}

Individual *IndividualGetter::drawAmongFound() const
{
    return mFound[drawIndexAmong(mFound.size())];
}

unsigned IndividualGetter::drawIndexAmong(size_t count)
{
    // AreaSingleSpecIndivGetter::countAlone makes the same draw itself. Both draw once for two or
    // more found and not at all for none or one, so changing one side alone would shift the random
    // sequence between counting and listing.
    return Draws::randomInt(unsigned(count));
}

std::vector<Individual *> IndividualGetter::retrieveAllIndividuals(SimulationSiteImp *site,
                                                                   const ReferencePositions &positions,
                                                                   Individual *focal)
{
    ensureSearched(site, positions, focal);
    return mFound;
}

const std::vector<Individual *> &IndividualGetter::foundIndividuals(SimulationSiteImp *site,
                                                                    const ReferencePositions &positions,
                                                                    Individual *focal)
{
    ensureSearched(site, positions, focal);
    return mFound;
}

void IndividualGetter::filterExcludedIndiv(std::vector<Individual *> &individuals, Individual *excluded)
{
    if (!excluded)
        return;
    individuals.erase(std::remove(individuals.begin(), individuals.end(), excluded), individuals.end());
}

// in and out must be different vectors, since out grows while in is being walked.
void IndividualGetter::filterByEnvironment(const std::vector<Individual *> &in, std::vector<Individual *> &out,
                                           SimulationSiteImp *site)
{
    Environment *environment = mEnvironment ? mEnvironment->getEnvironment() : nullptr;
    // Without an environment everything passes, even with no site; with an environment but no
    // site, nothing does.
    if (!environment) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    if (!site)
        return;
    auto *layer = dynamic_cast<DiscreteGridEnvLayer *>(site->getGridEnvLayer(environment));
    if (!layer)
        throw ZylModelException("Error implementing environment");
    // Reached only with an environment set, which means initParameters has run and mAllowedStates
    // exists too.
    const std::vector<jovString> &allowed = mAllowedStates->getStrings();
    // A cell's state text depends on its code alone: each code met is
    // looked up among the allowed states once per call.
    signed char knownCodes[64];
    // -1 stands for not looked up yet, 0 for refused and 1 for allowed. 500 individuals on cells
    // of codes 2 and 5 cost two text lookups instead of 500.
    std::fill(std::begin(knownCodes), std::end(knownCodes), static_cast<signed char>(-1));
    for (Individual *individual : in) {
        const jovPosition p = individual->getPosition();
        const short code = layer->getValueAtPoint(p.x, p.y);
        bool passes;
        // Codes outside 0 to 63 have no place in the table and are looked up for each individual.
        if (code < 0 || code >= 64) {
            passes = ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(p.x, p.y), allowed);
        } else {
            signed char &known = knownCodes[code];
            if (known < 0)
                known = ZylModelGlobals::stringInVector(layer->getStringValueAtPoint(p.x, p.y), allowed) ? 1 : 0;
            passes = known == 1;
        }
        if (passes)
            out.push_back(individual);
    }
}

// ---- position getters ----

void PositionGetter::resetGetter()
{
    // The lists are read only through chosenPositions, which empties them
    // before it searches again: a reset (at every turn of a rule that uses
    // the getter) only marks the answer stale.
    mCached = false;
}

void PositionGetter::getAllPositions(SimulationSiteImp *, std::vector<jovPosition> &, jovPosition *)
{
    throw ZylModelException("Illegal call of base class method");
}

std::vector<jovPosition> PositionGetter::retrieveOnePosition(SimulationSiteImp *site, jovPosition *position)
{
    return chosenPositions(site, position);
}

const std::vector<jovPosition> &PositionGetter::chosenPositions(SimulationSiteImp *site, jovPosition *position)
{
    if (!mCached) {
        startHolding();
        mAllPositions.clear();
        mChosenPositions.clear();
        getAllPositions(site, mAllPositions, position);
        // A single position is taken without a draw, several cost exactly one, and none leaves the
        // chosen list empty.
        if (mAllPositions.size() == 1)
            mChosenPositions.push_back(mAllPositions.front());
        else if (mAllPositions.size() > 1)
            mChosenPositions.push_back(mAllPositions[Draws::randomInt(unsigned(mAllPositions.size()))]);
        // Set last, so a search that throws leaves the answer stale and the next call searches
        // again.
        mCached = true;
    }
    return mChosenPositions;
}

// ---- value getters ----

bool BooleanGetter::getValue(IndividualImp *, SimulationSiteImp *)
{
    // Unlike the search bases, which throw, the value bases answer a default when a kind does not
    // override them: true here, then zero, null and an empty text. Callers of species and site
    // getters must allow for null.
    return true;
}

float NumericalGetter::getValue(IndividualImp *, SimulationSiteImp *)
{
    return 0.0f;
}

Species *SpeciesGetter::getValue(IndividualImp *, SimulationSiteImp *)
{
    return nullptr;
}

ModelSite *SiteGetter::getValue(IndividualImp *, SimulationSiteImp *)
{
    return nullptr;
}

jovString StringGetter::getValue(IndividualImp *, SimulationSiteImp *)
{
    return jovString();
}

const jovString &StringGetter::getValueRef(IndividualImp *individual, SimulationSiteImp *site)
{
    // getValue returns a temporary, so a member has to keep it for the reference to outlive the
    // call. The value is computed anew each time, and a reference kept from an earlier call shows
    // the new text.
    mHeldAnswer = getValue(individual, site);
    return mHeldAnswer;
}

} // namespace ZylModel
