/*
 * Answers single questions about the individual or site being processed, and hands out fixed
 * values to compare with. Constructors create the named parameters and destructors delete them; in
 * between, getValue reads the parameters afresh at each call. Missing inputs are answered with
 * null, empty text or 0 instead of an error. The trait and environment getters also leave their
 * getValue answer in mLastValue or mValue, while the by-reference text methods skip that copy.
 * registerValueGetters puts the kinds in the factory.
 */
#include "model/rule/InfoGetterValues.h"

#include "model/rule/InfoGetterKind.h"
#include "model/core/Environment.h"
#include "model/core/Species.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

// ---- species ----

SpeciesAheadGetter::SpeciesAheadGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : SpeciesGetter(name, nickname, model)
{
    mHeading = addSpeciesTraitParameter("Heading trait");
    mSpeed = addFloatParameter("Speed", false, 0.0f, 0.0f, 1.0f);
}

SpeciesAheadGetter::~SpeciesAheadGetter()
{
    delete mHeading;
    delete mSpeed;
}

// The useful result is the point kept in mAhead and read through pointAhead; the species returned
// is null on both paths.
Species *SpeciesAheadGetter::getValue(IndividualImp *individual, SimulationSiteImp *site)
{
    Trait *heading = mHeading->getTrait();
    // Leaving here keeps the point of the previous call, so pointAhead is only current after a
    // call with heading, individual and site all given.
    if (!mHeading->getSpecies() || !heading || !individual || !site)
        return nullptr;
    const float h = individual->getQuantTraitValue(heading);
    const float v = mSpeed->getFloat();
    const jovPosition &p = individual->position();
    // The heading is an angle in radians, as cos and sin take it, measured from the x axis towards
    // y. From (3, 4) with speed 2, heading 0 gives (5, 4) and a heading of pi / 2 gives about (3,
    // 6).
    mAhead = jovPosition(p.x + v * std::cos(h), p.y + v * std::sin(h));
    // The edge rule must come after the step is added, because it is the stepped point that may
    // lie off the site.
    site->handleEdge(mAhead);
    return nullptr;
}

SpeciesConstantGetter::SpeciesConstantGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : SpeciesGetter(name, nickname, model)
{
    mSpecies = addSpeciesParameter("Species");
}

SpeciesConstantGetter::~SpeciesConstantGetter()
{
    delete mSpecies;
}

Species *SpeciesConstantGetter::getValue(IndividualImp *, SimulationSiteImp *)
{
    return mSpecies->getSpecies();
}

// ---- sites ----

SiteConstantGetter::SiteConstantGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : SiteGetter(name, nickname, model)
{
    mSite = addSiteParameter("Site");
}

SiteConstantGetter::~SiteConstantGetter()
{
    delete mSite;
}

ModelSite *SiteConstantGetter::getValue(IndividualImp *, SimulationSiteImp *)
{
    return mSite->getSite();
}

ModelSite *SiteOfIndividualGetter::getValue(IndividualImp *, SimulationSiteImp *site)
{
    // The simulated site is answered as its ModelSite, the type SiteConstantGetter also answers,
    // so the two can be compared.
    return site ? site->getModelSite() : nullptr;
}

// ---- constants ----

StringConstantGetter::StringConstantGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : StringGetter(name, nickname, model)
{
    mConstant = addStringParameter("Constant", jovString());
}

StringConstantGetter::~StringConstantGetter()
{
    delete mConstant;
}

jovString StringConstantGetter::getValue(IndividualImp *, SimulationSiteImp *)
{
    return mConstant->getString();
}

const jovString &StringConstantGetter::getValueRef(IndividualImp *, SimulationSiteImp *)
{
    // This refers to the text inside the parameter, so it must not be used once this getter, which
    // deletes the parameter, is gone.
    return mConstant->getString();
}

const jovString &StringConstantGetter::constantText() const
{
    return mConstant->getString();
}

NumberConstantGetter::NumberConstantGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : NumericalGetter(name, nickname, model)
{
    trackAnswerHolding();
    mConstant = addFloatParameter("Constant", false, 0.0f, 0.0f, 0.0f);
}

NumberConstantGetter::~NumberConstantGetter()
{
    delete mConstant;
}

float NumberConstantGetter::getValue(IndividualImp *, SimulationSiteImp *)
{
    return mConstant->getFloat();
}

// ---- time ----

CurrentTimeGetter::CurrentTimeGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : NumericalGetter(name, nickname, model)
{
    mCycle = addIntParameter("Timesteps per cycle", false, 0, 0, 0);
}

CurrentTimeGetter::~CurrentTimeGetter()
{
    delete mCycle;
}

float CurrentTimeGetter::getValue(IndividualImp *, SimulationSiteImp *site)
{
    if (!site)
        return 0.0f;
    unsigned int t = site->getTimestep();
    const int cycle = mCycle->getInt();
    // The test keeps 0 away from the modulo, which is undefined for it, and keeps a negative cycle
    // from turning into a huge unsigned one. With a cycle of 365, timestep 370 gives 5 and
    // timestep 365 gives 0, so results run from 0 to 364.
    if (cycle > 0)
        t %= unsigned(cycle);
    // A float holds whole numbers exactly up to 16777216; beyond that, some timesteps are rounded
    // to a neighbouring value.
    return float(t);
}

// ---- traits of the individual ----

SpeciesQuantTraitValueGetter::SpeciesQuantTraitValueGetter(const jovString &name, const jovString &nickname,
                                                           VisibleModel *model)
    : NumericalGetter(name, nickname, model)
{
    mTrait = addSpeciesTraitParameter("Trait");
}

SpeciesQuantTraitValueGetter::~SpeciesQuantTraitValueGetter()
{
    delete mTrait;
}

float SpeciesQuantTraitValueGetter::getValue(IndividualImp *individual, SimulationSiteImp *)
{
    Trait *trait = mTrait->getTrait();
    // The fallback 0 is stored as well, so getLastValue then gives 0 and not the value of an
    // earlier individual.
    mLastValue = (mTrait->getSpecies() && trait && individual) ? individual->getQuantTraitValue(trait) : 0.0f;
    return mLastValue;
}

SpeciesDiscreteTraitValueGetter::SpeciesDiscreteTraitValueGetter(const jovString &name, const jovString &nickname,
                                                                 VisibleModel *model)
    : StringGetter(name, nickname, model)
{
    mTrait = addSpeciesTraitParameter("Trait");
}

SpeciesDiscreteTraitValueGetter::~SpeciesDiscreteTraitValueGetter()
{
    delete mTrait;
}

jovString SpeciesDiscreteTraitValueGetter::getValue(IndividualImp *individual, SimulationSiteImp *)
{
    Trait *trait = mTrait->getTrait();
    if (mTrait->getSpecies() && trait && individual)
        mValue = individual->getDiscreteTraitValue(trait);
    else
        mValue = jovString();
    return mValue;
}

const jovString &SpeciesDiscreteTraitValueGetter::getValueRef(IndividualImp *individual, SimulationSiteImp *)
{
    // Unlike getValue, this leaves mValue untouched, so code reading mValue afterwards finds the
    // state of an earlier getValue call.
    return stateOf(individual);
}

namespace {
// Shared empty text for stateOf to refer to. It has static lifetime, whereas a reference to a
// temporary jovString would dangle on return.
const jovString sNoState;
} // namespace

const jovString &SpeciesDiscreteTraitValueGetter::stateOf(IndividualImp *individual) const
{
    Trait *trait = mTrait->getTrait();
    if (mTrait->getSpecies() && trait && individual)
        return individual->getDiscreteTraitValueRef(trait);
    return sNoState;
}

// ---- environment ----

DiscreteEnvironmentStateGetter::DiscreteEnvironmentStateGetter(const jovString &name, const jovString &nickname,
                                                               VisibleModel *model)
    : StringGetter(name, nickname, model)
{
    mEnvironment = addEnvironmentParameter("Environment");
}

DiscreteEnvironmentStateGetter::~DiscreteEnvironmentStateGetter()
{
    delete mEnvironment;
}

jovString DiscreteEnvironmentStateGetter::getValue(IndividualImp *individual, SimulationSiteImp *site)
{
    Environment *environment = mEnvironment->getEnvironment();
    DiscreteEnvironment *discrete = nullptr;
    // A quantitative environment is turned away by its type, and the cast then supplies the
    // DiscreteEnvironment pointer that the site lookup needs. If either step fails, discrete stays
    // null and the answer is empty.
    if (environment && environment->getEnvVariableType() == DiscreteVariable)
        discrete = dynamic_cast<DiscreteEnvironment *>(environment);
    if (discrete && individual && site) {
        const jovPosition &p = individual->position();
        mValue = site->getDiscreteEnvironmentValueAtPoint(discrete, p.x, p.y);
    } else {
        mValue = jovString();
    }
    return mValue;
}

// ---- traits of the site ----

SiteTraitValueGetter::SiteTraitValueGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : NumericalGetter(name, nickname, model)
{
    mTrait = addSiteTraitParameter("Trait");
}

SiteTraitValueGetter::~SiteTraitValueGetter()
{
    delete mTrait;
}

float SiteTraitValueGetter::getValue(IndividualImp *, SimulationSiteImp *site)
{
    Trait *trait = mTrait->getTrait();
    // The trait is passed to the site as an object here, whereas SiteQuantTraitValueGetter below
    // passes the trait's name.
    mLastValue = (trait && site) ? site->getQuantTraitValue(trait) : 0.0f;
    return mLastValue;
}

SiteQuantTraitValueGetter::SiteQuantTraitValueGetter(const jovString &name, const jovString &nickname,
                                                     VisibleModel *model)
    : NumericalGetter(name, nickname, model)
{
    mTraitName = addStringParameter("Trait", jovString());
}

SiteQuantTraitValueGetter::~SiteQuantTraitValueGetter()
{
    delete mTraitName;
}

float SiteQuantTraitValueGetter::getValue(IndividualImp *, SimulationSiteImp *site)
{
    const jovString &traitName = mTraitName->getString();
    mLastValue = (site && !traitName.IsEmpty()) ? site->getQuantTraitValue(traitName) : 0.0f;
    return mLastValue;
}

SiteDiscreteTraitValueGetter::SiteDiscreteTraitValueGetter(const jovString &name, const jovString &nickname,
                                                           VisibleModel *model)
    : StringGetter(name, nickname, model)
{
    mTraitName = addStringParameter("Trait", jovString());
}

SiteDiscreteTraitValueGetter::~SiteDiscreteTraitValueGetter()
{
    delete mTraitName;
}

jovString SiteDiscreteTraitValueGetter::getValue(IndividualImp *, SimulationSiteImp *site)
{
    const jovString &traitName = mTraitName->getString();
    // Empty text is answered both for a missing site and for an unset trait name, so a caller
    // cannot tell the two apart.
    if (site && !traitName.IsEmpty())
        mValue = site->getDiscreteTraitValue(traitName);
    else
        mValue = jovString();
    return mValue;
}

// ---- kinds ----

void registerValueGetters()
{
    addInfoGetterKind<SpeciesAheadGetter>("Species Ahead");
    addInfoGetterKind<SpeciesConstantGetter>("Species Constant");
    addInfoGetterKind<SiteConstantGetter>("Site Constant");
    addInfoGetterKind<StringConstantGetter>("String Constant");
    addInfoGetterKind<NumberConstantGetter>("Number Constant");
    addInfoGetterKind<CurrentTimeGetter>("Current Timestep");
    addInfoGetterKind<SpeciesQuantTraitValueGetter>("Species Quant Trait Value");
    // This kind takes its trait as a text and the next one as a site trait parameter. Swapping the
    // two similar names would build getters that expect the other sort of setting.
    addInfoGetterKind<SiteQuantTraitValueGetter>("Site Quant Trait Value");
    addInfoGetterKind<SiteTraitValueGetter>("Site Trait Value");
    addInfoGetterKind<SiteOfIndividualGetter>("Site Of Individual");
    addInfoGetterKind<SpeciesDiscreteTraitValueGetter>("Species Discrete Trait Value");
    addInfoGetterKind<DiscreteEnvironmentStateGetter>("Discrete Environment State Value");
    addInfoGetterKind<SiteDiscreteTraitValueGetter>("Site Discrete Trait Value");
}

} // namespace ZylModel
