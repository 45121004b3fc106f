/*
 * Two behaviour rules that act on one individual at a time: one raises a numeric trait by chance,
 * the other moves the individual by a random step. Both do their work inside guardRule and return
 * true even when there is nothing to do, so a missing individual or a refused step does not count
 * as a failure.
 */
#include "model/pack/cell/CellRules.h"

#include "model/behavior/BehaviorSupport.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/pack/cell/CellSupport.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationSiteImp.h"

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

// ---- Add Cell Mutations ----

AddCellMutationsBehRule::AddCellMutationsBehRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mLowRate = addFloatParameter("Low mutation rate", false, 0.0f, 0.0f, 0.0f);
    mHighRate = addFloatParameter("High mutation rate", false, 0.0f, 0.0f, 0.0f);
    mRateTrait = addSpeciesTraitParameter("Mutation rate trait");
}

AddCellMutationsBehRule::~AddCellMutationsBehRule()
{
    delete mTrait;
    delete mLowRate;
    delete mHighRate;
    delete mRateTrait;
}

// Adds 1 to the counter trait with a chance that depends on the individual's own state.
bool AddCellMutationsBehRule::doRule(Individual *individual, SimulationSite *)
{
    return guardRule([&] {
        IndividualImp *s = behaviorIndividual(individual);
        // A null individual also gives a null counter, so the single test below covers both cases.
        Trait *counter = s ? cell::usableTrait(mTrait, s->getSpecies(), QuantTraitType) : nullptr;
        if (!counter)
            return true;
        static const jovString mutant("Mutant");
        const float value = s->getQuantTraitValue(counter);
        // Only the exact value "Mutant" selects the high rate; other values get the low one.
        const float chance =
            s->getDiscreteTraitValue(mRateTrait->getTrait()) == mutant ? mHighRate->getFloat() : mLowRate->getFloat();
        // With a rate of 0.1, a draw of 0.05 takes a counter from 3 to 4, while a draw of 0.1
        // leaves it, because the comparison is strict.
        if (chance > Draws::random01())
            s->setQuantTraitValue(counter, value + 1.0f);
        return true;
    });
}

// ---- Cell Spacing ----

void CellSpacingBehRule::setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *errors)
{
    const jovString id = getter ? getter->getID() : jovString();
    if (useName != "Location getter") {
        reportUnknownGetterUse(errors, useName, id, "Cell Spacing");
        return;
    }
    // A null getter gets -1 so that it falls to the error branch; the getter bound earlier is then
    // kept.
    const int kind = getter ? getter->getInfoType() : -1;
    if (kind == PositionInfo || kind == IndividualInfo)
        mLocationGetter = getter;
    else
        reportWrongGetterKind(errors, id, "Cell Spacing", "a position or individual getter");
}

InfoGetterUseNameVecHolder *CellSpacingBehRule::getInfoGetters()
{
    auto *holder = new InfoGetterUseNameVecHolder;
    holder->add("Location getter", mLocationGetter);
    return holder;
}

bool CellSpacingBehRule::doRule(Individual *individual, SimulationSite *simulationSite)
{
    return guardRule([&] {
        IndividualImp *s = behaviorIndividual(individual);
        SimulationSiteImp *site = behaviorSite(simulationSite);
        if (!s || !site)
            return true;
        // A copy, so the starting point stays fixed for the later check.
        const jovPosition from = s->getPosition();
        const jovPosition to = site->getRandomPositionAround(from, getSpeed(s));
        // A step absorbed by the site's edge gives no position to move to.
        if (to.x >= cell::NoValue || to.y >= cell::NoValue)
            return true;
        // The individual moves only if checkPos accepts the step; otherwise it stays put for this
        // run, with no second try.
        if (checkPos(from, to, site))
            moveTo(s, site, to);
        return true;
    });
}

} // namespace ZylModel
