#pragma once
// Information getters: named, id-carrying queries a rule asks about the
// individual it works on and its site. A model file defines a getter by name
// ("InfoGetterName") and id ("InfoGetterID"); rules bind it to their roles by
// that id. Seven typed bases fix the kind of answer (individuals, positions,
// a truth, a number, a species, a site, a text).
//
// Individual and position getters compute once and answer from their cache
// until resetGetter, so every rule of one chain that asks about the same
// individual gets the same answer from one search. The lists they fill keep
// their capacity across resets: after the first individuals a search
// allocates nothing.
//
// Kinds are made by exact name from the table factory(), which the getter
// families (and lab packs) fill from registerInfoGetters() at start-up.

#include "model/core/Factory.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/rule/GetterReset.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovXMLSaver.h"

#include <vector>

namespace ZylModel {

class EnvironmentParameter;
class Individual;
class IndividualImp;
class ModelSite;
class SimulationSiteImp;
class Species;
class StringParameter;
class StringVectorParameter;

// The kind of answer of a getter (getInfoType).
enum InfoType {
    IndividualInfo = 0,
    PositionInfo = 1,
    BooleanInfo = 2,
    NumericalInfo = 3,
    SpeciesInfo = 4,
    SiteInfo = 5,
    StringInfo = 6,
};

using ReferencePositions = std::vector<jovTools::jovPosition *>;

class InfoGetter : public ParameterOwnerImp, public jovTools::jovXMLSaver
{
public:
    // Makers get the kind's name, the nickname and the model.
    using Maker = Factory<InfoGetter, const jovTools::jovString &, const jovTools::jovString &, VisibleModel *>;

    // name: the kind's name; nickname: the owner's display name.
    InfoGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~InfoGetter() override;

    const jovTools::jovString &getGetterName() const { return mGetterName; }
    // The value of the parameter "Value identifier"; rules bind getters by it.
    const jovTools::jovString &getID() const;
    // Sets the id, and its default too when asked.
    void setID(const jovTools::jovString &id, bool alsoDefault = false);

    // Forgets the cached answer.
    virtual void resetGetter() { mCached = false; }
    // The same, skipped for a getter known to hold no answer since its last
    // reset (see trackAnswerHolding).
    void resetIfHolding()
    {
        if (!mHoldsNothing) {
            resetGetter();
            mHoldsNothing = mTracksHolding;
        }
    }
    bool isCached() const { return mCached; }
    // Whether the getter is bound to the holding log of a step's reset plan
    // (see HoldingLog): the step resets it after every turn of its rule.
    bool resetAfterEachTurn() const { return mHoldingLog != nullptr; }
    // Adds to the plan what a reset of this getter reaches (through
    // resetGetter when always is set, else through resetIfHolding): the
    // getter itself. Kinds whose reset reaches other getters, or that hold
    // nothing a reset clears, say so here.
    virtual void addToResetPlan(GetterResetPlan &plan, bool always) { plan.push_back({this, always}); }
    // The kind of answer (InfoType); the base has none and throws.
    virtual int getInfoType();
    // "InfoGetter": "InfoGetterName", "Nickname", "InfoGetterID", the
    // getter's own children, then its parameters.
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    // Reads the children a getter kind adds to its element (trait filters);
    // nothing here.
    virtual void configureTraitFiltersWithXML(jovTools::jovXMLElement *element, VisibleModel *model,
                                              std::vector<TempLinkedParamValue> &pendingLinks,
                                              std::vector<jovTools::jovString> *errors);

    // The table getter kinds register into (exact names).
    static Maker &factory();
    // A new getter of the kind named, or null after the alert
    // "Information Getter '<name>' is not a known rule." (the name shown as
    // written, never expanded).
    static InfoGetter *makeInfoGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                      VisibleModel *model);
    // The getter an "InfoGetter" element describes, or null (an element
    // without "InfoGetterName" is reported in the errors).
    static InfoGetter *loadGetter(jovTools::jovXMLElement *element, VisibleModel *model,
                                  std::vector<TempLinkedParamValue> &pendingLinks,
                                  std::vector<jovTools::jovString> *errors);

protected:
    // Children written between the id and the parameters; nothing here.
    virtual void addOwnXMLElements(jovTools::jovXMLElement *element);
    // For kinds whose whole answer lives in the caches of the individual
    // and position bases (filled only through ensureSearched or
    // chosenPositions, made stale by the base reset) and that do not override
    // resetGetter: called from their constructor, it lets resetIfHolding
    // skip the reset of one that has answered nothing since the last.
    void trackAnswerHolding() { mTracksHolding = kTracked; }
    // Called where an answer starts to be held (every search of a caching
    // kind, before it fills the cache): a getter bound to a holding log
    // that held nothing enters the log, once per run of the log.
    void startHolding()
    {
        if (mHoldsNothing == kTrackedInLog) {
            HoldingLog *log = mHoldingLog;
            if (mEnteredRun != log->mRun) {
                mEnteredRun = log->mRun;
                *log->mEnd++ = this;
            }
        }
        mHoldsNothing = kHolding;
    }

    // Whether the answer of a caching kind (individuals, positions) is
    // current; the value kinds never set it.
    bool mCached = false;
    // Whether no answer is held since the last reset (tracked kinds only).
    bool holdsNothing() const { return mHoldsNothing != kHolding; }

private:
    friend class HoldingLog;
    friend class IndividualGetter;

    // Whether an answer may be held (kHolding), or else what keeps track of
    // it: the getter alone (kTracked) or the getter and the holding log it is
    // bound to (kTrackedInLog). Only kept apart from kHolding for tracked
    // kinds, where it becomes mTracksHolding at a reset and kHolding through
    // startHolding alone (kinds call startHolding, never set it).
    enum : unsigned char { kHolding = 0, kTracked = 1, kTrackedInLog = 2 };
    unsigned char mHoldsNothing = kHolding;
    // kHolding for kinds that do not keep track of holding.
    unsigned char mTracksHolding = kHolding;

    // The log of the reset plan the getter is bound to, or null, and the
    // run of that log the getter was last entered in.
    HoldingLog *mHoldingLog = nullptr;
    unsigned long long mEnteredRun = 0;
    jovTools::jovString mGetterName;
    StringParameter *mIdParameter = nullptr;
};

inline void HoldingLog::resetHolding()
{
    InfoGetter **const first = mRoom.data();
    for (InfoGetter **entry = first; entry != mEnd; ++entry)
        (*entry)->resetIfHolding();
    ++mRun;
    mEnd = first;
}

// Finds individuals. getAllIndividuals is the kind's search; the retrieve
// calls answer from the cache, so the first call after a reset fixes the
// found list and the chosen individual for every later caller.
class IndividualGetter : public InfoGetter
{
public:
    IndividualGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~IndividualGetter() override;

    int getInfoType() override { return IndividualInfo; }
    void resetGetter() override;

    // The search; appends to found. The base throws.
    virtual void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                   const ReferencePositions &positions, Individual *focal);

    // The chosen individual (one of those found, drawn when there are
    // several), or null.
    Individual *retrieveOneIndividual(SimulationSiteImp *site, const ReferencePositions &positions,
                                      Individual *focal)
    {
        if (!mCached)
            ensureSearched(site, positions, focal);
        return mChosen;
    }
    // A copy of the found list.
    std::vector<Individual *> retrieveAllIndividuals(SimulationSiteImp *site, const ReferencePositions &positions,
                                                     Individual *focal);
    // The found list itself, valid until the next reset.
    const std::vector<Individual *> &foundIndividuals(SimulationSiteImp *site, const ReferencePositions &positions,
                                                      Individual *focal);
    // resetIfHolding of a getter that resetsAsBase answers for, without the
    // virtual call.
    void resetIfHoldingAsBase()
    {
        if (!mHoldsNothing) {
            mCached = false;
            mChosen = nullptr;
            mFound.clear();
            mHoldsNothing = mTracksHolding;
        }
    }
    // The getter as an individual getter when its resetIfHolding does just
    // what resetIfHoldingAsBase does (its kind keeps this base's reset);
    // null otherwise.
    static IndividualGetter *resetsAsBase(InfoGetter *getter);

    // Forgets the chosen individual (it was eaten); the found list and the
    // cache stay.
    void killIndividual() { mChosen = nullptr; }

    // Removes every occurrence of the excluded individual, keeping the order.
    static void filterExcludedIndiv(std::vector<Individual *> &individuals, Individual *excluded);
    // Appends to out the individuals of in standing on an allowed state of
    // "Environment"; all of them without an environment. Throws "Error
    // implementing environment" when the site has no grid of it.
    void filterByEnvironment(const std::vector<Individual *> &in, std::vector<Individual *> &out,
                             SimulationSiteImp *site);

protected:
    // Declares "Environment" and "Allowed environment states"; kinds that
    // filter by environment call it in their constructor.
    void initParameters();
    // Makes the answer current.
    void ensureSearched(SimulationSiteImp *site, const ReferencePositions &positions, Individual *focal);
    // The step of ensureSearched after the search: the one found, or one
    // drawn among several, is chosen and the answer is current. Searches that
    // fill mFound themselves end with it.
    void chooseAmongFound()
    {
        if (mFound.size() == 1)
            mChosen = mFound.front();
        else if (mFound.size() > 1)
            mChosen = drawAmongFound();
        mCached = true;
    }
    // One of several found, by one draw.
    Individual *drawAmongFound() const;
    // The index of the one among count found that drawAmongFound takes, by
    // the same draw.
    static unsigned drawIndexAmong(size_t count);

    Individual *mChosen = nullptr;
    std::vector<Individual *> mFound;
    EnvironmentParameter *mEnvironment = nullptr;
    StringVectorParameter *mAllowedStates = nullptr;
};

// Finds positions; answers from the cache like the individual getters.
class PositionGetter : public InfoGetter
{
public:
    using InfoGetter::InfoGetter;

    int getInfoType() override { return PositionInfo; }
    void resetGetter() override;

    // The search; appends to found. The base throws.
    virtual void getAllPositions(SimulationSiteImp *site, std::vector<jovTools::jovPosition> &found,
                                 jovTools::jovPosition *position);
    // The chosen position (drawn among several), or an empty list.
    std::vector<jovTools::jovPosition> retrieveOnePosition(SimulationSiteImp *site, jovTools::jovPosition *position);
    // The same answer without a copy, valid until the next search.
    const std::vector<jovTools::jovPosition> &chosenPositions(SimulationSiteImp *site, jovTools::jovPosition *position);

protected:
    std::vector<jovTools::jovPosition> mAllPositions;
    std::vector<jovTools::jovPosition> mChosenPositions;
};

// The value getters compute their answer at every call and keep no answer
// between calls: their reset clears nothing (a kind cannot make it clear
// anything), so rules leave them out of their resets. A kind that must cache
// an answer until the reset derives from InfoGetter or a caching base.
class ValueGetter : public InfoGetter
{
public:
    ValueGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model)
        : InfoGetter(name, nickname, model)
    {
    }
    void resetGetter() final {}
    void addToResetPlan(GetterResetPlan &, bool) override {}
};

class BooleanGetter : public ValueGetter
{
public:
    using ValueGetter::ValueGetter;
    int getInfoType() override { return BooleanInfo; }
    virtual bool getValue(IndividualImp *individual, SimulationSiteImp *site);
};

class NumericalGetter : public ValueGetter
{
public:
    using ValueGetter::ValueGetter;
    int getInfoType() override { return NumericalInfo; }
    virtual float getValue(IndividualImp *individual, SimulationSiteImp *site);
};

class SpeciesGetter : public ValueGetter
{
public:
    using ValueGetter::ValueGetter;
    int getInfoType() override { return SpeciesInfo; }
    virtual Species *getValue(IndividualImp *individual, SimulationSiteImp *site);
};

class SiteGetter : public ValueGetter
{
public:
    using ValueGetter::ValueGetter;
    int getInfoType() override { return SiteInfo; }
    virtual ModelSite *getValue(IndividualImp *individual, SimulationSiteImp *site);
};

class StringGetter : public ValueGetter
{
public:
    using ValueGetter::ValueGetter;
    int getInfoType() override { return StringInfo; }
    virtual jovTools::jovString getValue(IndividualImp *individual, SimulationSiteImp *site);
    // The same answer read in place: valid until the next read of this
    // getter or a change of what it reads. This default keeps a copy of
    // getValue's answer; getters that hold their answer give it directly.
    virtual const jovTools::jovString &getValueRef(IndividualImp *individual, SimulationSiteImp *site);

protected:
    jovTools::jovString mValue;

private:
    jovTools::jovString mHeldAnswer;
};

// A text from a model file made safe to show in an alert: data-holder tags
// in it are shown as written instead of being expanded.
jovTools::jovString literalAlertText(const jovTools::jovString &text);

// Fills InfoGetter::factory() with the getter kinds; called once from
// registerEngine().
void registerInfoGetters();

} // namespace ZylModel
