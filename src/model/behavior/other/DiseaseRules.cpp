/*
 * Passes a discrete state from one individual to others, one handled individual at a time. One
 * rule runs a cycle of falling ill, recovering and losing immunity, and infects neighbours that a
 * bound getter finds; the other copies the individual's own state along two named link lists. Both
 * resolve their trait through the same helper and leave the individual as it is when that gives
 * null. The constructors make the parameters, a getter may be bound later, and doRule reads the
 * parameters afresh at each call.
 */
#include "model/behavior/other/DiseaseRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"

namespace ZylModel {

using jovTools::jovString;

namespace {

// The pair's trait when it is a discrete trait of the individual's species.
Trait *spreadTraitOf(IndividualImp *self, SpeciesTraitParameter *parameter)
{
    Trait *trait = parameter->getTrait();
    // The species are matched by address, so a parameter that points at another species gives null
    // and the calling rule does nothing.
    if (!trait || trait->getTraitType() != DiscreteTraitType ||
        parameter->getSpecies() != static_cast<Species *>(self->getSpeciesImp()))
        return nullptr;
    return trait;
}

// Binds "Neighbor getter" when the getter finds individuals; reports the
// rest in the rule's own words.
IndividualGetter *neighborGetterFor(const char *ruleLabel, const jovString &useName, InfoGetter *getter,
                                    std::vector<jovString> *errors)
{
    const jovString id = getter ? getter->getID() : jovString();
    if (useName == "Neighbor getter") {
        // Both the class and the reported kind must fit, so an IndividualGetter that reports
        // another kind of information is refused. A null getter is refused here too, with an empty
        // id in the message.
        auto *individuals = dynamic_cast<IndividualGetter *>(getter);
        if (individuals && getter->getInfoType() == IndividualInfo)
            return individuals;
        reportWrongGetterKind(errors, id, ruleLabel, "an Individual getter");
        return nullptr;
    }
    reportUnknownGetterUse(errors, useName, id, ruleLabel);
    return nullptr;
}

// Steps up to count times along the first entry of the named link list,
// giving each individual reached the state.
void spreadAlongLinks(IndividualImp *from, const jovString &link, int count, Trait *trait, const jovString &state)
{
    Individual *current = from;
    // Each step starts from the individual reached last: a count of 2 changes the first neighbour
    // and then that neighbour's own first neighbour. A count of 0 changes nobody.
    for (int i = 0; i < count && current; ++i) {
        const std::list<Individual *> next = current->getIndividualTraitValue(link);
        // An empty list or a null first entry is the end of the chain, and the steps left are
        // dropped.
        if (next.empty() || !next.front())
            return;
        current = next.front();
        // An individual that is not the engine's own gets no state, but the walk still goes on
        // through its links.
        if (IndividualImp *neighbor = behaviorIndividual(current))
            neighbor->setDiscreteTraitValue(trait, state);
    }
}

} // namespace

// ---- Disease Spread ----

DiseaseSpreadBehRule::DiseaseSpreadBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
    // The list only ever holds the address of mReference, so with this room made once the assign
    // in doRule need not allocate.
    mReferenceList.reserve(1);
}

DiseaseSpreadBehRule::~DiseaseSpreadBehRule()
{
    // The parameters made in initParameters belong to the rule. mNeighbors was handed in through
    // setInfoGetter and is not deleted here.
    delete mState;
    delete mInfection;
    delete mDeath;
    delete mRecovery;
    delete mImmunityLoss;
    delete mSpontaneous;
}

void DiseaseSpreadBehRule::initParameters()
{
    mState = addSpeciesTraitParameter("Disease state trait");
    mInfection = addFloatParameter("Infection rate", true, 0.0f, 1.0f, 0.0f);
    mDeath = addFloatParameter("Death rate", true, 0.0f, 1.0f, 0.0f);
    mRecovery = addFloatParameter("Recovery rate", true, 0.0f, 1.0f, 0.0f);
    mImmunityLoss = addFloatParameter("Immunity loss rate", true, 0.0f, 1.0f, 0.0f);
    mSpontaneous = addFloatParameter("Spontaneous infection rate", true, 0.0f, 1.0f, 0.0f);
}

void DiseaseSpreadBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter,
                                         std::vector<jovString> *errors)
{
    // A refused getter leaves an earlier binding in place.
    if (IndividualGetter *bound = neighborGetterFor("Disease Spread", useName, getter, errors))
        mNeighbors = bound;
}

InfoGetterUseNameVecHolder *DiseaseSpreadBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    if (mNeighbors)
        holder->add("Neighbor getter", mNeighbors);
    return holder;
}

bool DiseaseSpreadBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    Trait *trait = self ? spreadTraitOf(self, mState) : nullptr;
    if (!trait)
        return true;
    static const jovString susceptible("Susceptible");
    static const jovString infected("Infected");
    static const jovString recovered("Recovered");
    // Works on a copy: the branches below change only this text, and the individual gets the
    // outcome once, at the end.
    jovString state = self->getDiscreteTraitValue(trait);
    if (state == infected) {
        // Death is drawn before recovery, so only survivors can recover. With rates of 0.1 and
        // 0.5, about 10 of 100 infected die and 45 of the other 90 recover.
        if (Draws::random01() < mDeath->getFloat()) {
            if (site)
                site->deleteIndividual(individual);
            return false;
        }
        if (Draws::random01() < mRecovery->getFloat())
            state = recovered;
    }
    // Tested again because the recovery draw may have changed the state. One who has just
    // recovered spreads nothing and goes on to the immunity draw below, so it can be susceptible
    // again within the same call.
    if (state == infected) {
        SimulationSiteImp *running = behaviorSite(site);
        if (mNeighbors && running) {
            // The position is copied into a member because the list handed to the getter holds a
            // pointer to it.
            mReference = self->position();
            mReferenceList.assign(1, &mReference);
            const std::vector<Individual *> &neighbors =
                mNeighbors->foundIndividuals(running, mReferenceList, individual);
            const float q = mInfection->getFloat();
            for (Individual *other : neighbors) {
                // Two draws must pass, so a rate of 0.5 infects a susceptible neighbour with a
                // chance of 0.25. The second draw is made only for a susceptible one, so the
                // number of draws used depends on the neighbours' states.
                if (!(Draws::random01() < q))
                    continue;
                IndividualImp *neighbor = behaviorIndividual(other);
                if (neighbor && neighbor->getDiscreteTraitValue(trait) == susceptible &&
                    Draws::random01() < q)
                    neighbor->setDiscreteTraitValue(trait, infected);
            }
        }
    } else if (state == susceptible) {
        if (Draws::random01() < mSpontaneous->getFloat())
            state = infected;
    } else if (state == recovered) {
        if (Draws::random01() < mImmunityLoss->getFloat())
            state = susceptible;
    }
    // A state other than the three known ones passes through all the branches and is written back
    // unchanged.
    self->setDiscreteTraitValue(trait, state);
    return true;
}

// ---- Trait Spread to Neighbors ----

TraitSpreadBehRule::TraitSpreadBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

TraitSpreadBehRule::~TraitSpreadBehRule()
{
    delete mTrait;
    delete mRate;
}

void TraitSpreadBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait");
    mRate = addFloatParameter("Spread rate", true, 0.0f, 1.0f, 0.0f);
}

void TraitSpreadBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors)
{
    if (IndividualGetter *bound = neighborGetterFor("Trait Spread to Neighbors", useName, getter, errors))
        mNeighbors = bound;
}

InfoGetterUseNameVecHolder *TraitSpreadBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    if (mNeighbors)
        holder->add("Neighbor getter", mNeighbors);
    return holder;
}

bool TraitSpreadBehRule::doRule(Individual *individual, SimulationSite *)
{
    IndividualImp *self = behaviorIndividual(individual);
    Trait *trait = self ? spreadTraitOf(self, mTrait) : nullptr;
    if (!trait)
        return true;
    static const jovString minusLink("Minus Neighbor");
    static const jovString plusLink("Plus Neighbor");
    // Read once before both walks, so both directions pass on the same state.
    const jovString state = self->getDiscreteTraitValue(trait);
    const float rate = mRate->getFloat();
    // The rate is turned into a whole number of steps by chance: 0.3 gives one step in about three
    // calls of ten, otherwise none.
    spreadAlongLinks(self, minusLink, ZylModelGlobals::getProbabilisticIntFromFloat(rate), trait, state);
    spreadAlongLinks(self, plusLink, ZylModelGlobals::getProbabilisticIntFromFloat(rate), trait, state);
    return true;
}

void registerDiseaseRules()
{
    // The same texts are used as labels in the setInfoGetter messages, so a renamed rule needs
    // both places changed.
    addBehaviorKind<DiseaseSpreadBehRule>("Disease Spread");
    addBehaviorKind<TraitSpreadBehRule>("Trait Spread to Neighbors");
}

} // namespace ZylModel
