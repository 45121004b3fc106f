/*
 * Reports the value of a site trait, either as it is now or summed or averaged over recent reads,
 * and can also hand out a copy of a randomly chosen individual. The site-trait kinds keep their
 * site and trait as one pair in the "Trait" parameter, and the quantitative ones read through
 * readQuantValue, which signals when there is no running site. The windowed kinds share
 * addToWindow, so each computation takes one read and changes what later ones return.
 * RandomIndividualStat stands apart and works on the statistic's individuals.
 */
#include "model/stat/SiteTraitStats.h"

#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/Draws.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/spatial/jovCloneableObject.h"
#include "jovTools/xml/jovXMLElement.h"

#include <memory>

namespace ZylModel {

using jovTools::jovDataPacket;
using jovTools::jovString;
using jovTools::jovXMLElement;

// ---- the shared site trait ----

SiteTraitStatBase::SiteTraitStatBase(const jovString &id, VisibleModel *model) : ModelStat(id, model)
{
    mTrait = addSiteTraitParameter("Trait");
}

void SiteTraitStatBase::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
}

ModelSite *SiteTraitStatBase::getSite()
{
    return mTrait->getSite();
}

// The parameter takes site and trait together, so the current pair is read first and only one half
// changed. The trait is not checked against the new site.
void SiteTraitStatBase::setSite(ModelSite *site)
{
    SiteTrait pair = mTrait->getPair();
    pair.site = site;
    mTrait->setPair(pair);
}

Trait *SiteTraitStatBase::getTrait() const
{
    return mTrait->getTrait();
}

void SiteTraitStatBase::setTrait(Trait *trait)
{
    SiteTrait pair = mTrait->getPair();
    pair.trait = trait;
    mTrait->setPair(pair);
}

// The site must be resolved first, because the trait is looked up by name on it. A missing element
// or a failed site lookup sets null over the earlier value. setSite is virtual, so a derived
// class's override runs here.
void SiteTraitStatBase::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *)
{
    VisibleModel *model = getModel();
    jovXMLElement *siteName = element ? element->getFirstChild("SiteName") : nullptr;
    ModelSite *site = siteName && model ? model->getModelSite(siteName->getValue(false)) : nullptr;
    setSite(site);
    jovXMLElement *traitName = element ? element->getFirstChild("TraitName") : nullptr;
    setTrait(traitName && site ? site->getTrait(traitName->getValue(false)) : nullptr);
}

// On false, value is left as the caller set it.
bool SiteTraitStatBase::readQuantValue(float &value)
{
    SimulationSite *site = getSimulationSite();
    if (!site)
        return false;
    value = site->getQuantTraitValue(getTrait());
    return true;
}

// ---- current values ----

SiteTraitStat::SiteTraitStat(VisibleModel *model) : SiteTraitStatBase("QUANT_SITE_TRAIT", model)
{
    addValueType(JOV_TYPE_WORD("float"));
}

void SiteTraitStat::calculateValue(jovDataPacket &packet)
{
    float value = 0.0f;
    if (readQuantValue(value))
        packet.addData(value * getScalingFactor(), key());
}

DiscreteSiteTraitStat::DiscreteSiteTraitStat(VisibleModel *model) : SiteTraitStatBase("DISCRETE_SITE_TRAIT", model) {}

// The state is text, so no scaling factor is applied.
void DiscreteSiteTraitStat::calculateValue(jovDataPacket &packet)
{
    if (SimulationSite *site = getSimulationSite())
        packet.addData(site->getDiscreteTraitValue(getTrait()), key());
}

// ---- windows over the last reads ----

AccumulateSiteTraitStat::AccumulateSiteTraitStat(VisibleModel *model)
    : AccumulateSiteTraitStat("ACCUMULATE_SITE_TRAIT", model)
{
}

// Takes the id so that AverageSiteTraitStat can reuse the window and its "Time" parameter under
// its own name.
AccumulateSiteTraitStat::AccumulateSiteTraitStat(const jovString &id, VisibleModel *model)
    : SiteTraitStatBase(id, model)
{
    mTime = addIntParameter("Time", true, 1, 32767, 1);
    addValueType(JOV_TYPE_WORD("float"));
}

// The site is held in two places, the "Trait" pair and the ModelStat base; setting just one would
// let them disagree.
void AccumulateSiteTraitStat::setSite(ModelSite *site)
{
    SiteTraitStatBase::setSite(site);
    ModelStat::setSite(site);
}

int AccumulateSiteTraitStat::getNumber() const
{
    return mTime->getInt();
}

// Does not trim the window; a smaller number takes effect at the next addToWindow.
void AccumulateSiteTraitStat::setNumber(int n)
{
    mTime->setInt(n);
}

void AccumulateSiteTraitStat::clearStoredData()
{
    mWindow.clear();
    ModelStat::clearStoredData();
}

// An element without "Number" leaves "Time" as it is, unlike the site and trait, which are
// overwritten in any case.
void AccumulateSiteTraitStat::loadLegacyParameters(jovXMLElement *element, std::vector<jovString> *errors)
{
    SiteTraitStatBase::loadLegacyParameters(element, errors);
    if (jovXMLElement *number = element ? element->getFirstChild("Number") : nullptr)
        setNumber(int(number->getIntValue(false)));
}

// Without a running site it returns before touching the window, so earlier reads survive. With
// "Time" 3, the reads 5, 7, 1, 4 leave 7, 1, 4 and a sum of 12.
bool AccumulateSiteTraitStat::addToWindow(float &sum)
{
    float value = 0.0f;
    if (!readQuantValue(value))
        return false;
    // Kept at 1 or more, since with 0 the loop below would go on erasing from an empty window.
    const size_t n = size_t(std::max(1, mTime->getInt()));
    while (mWindow.size() >= n)
        mWindow.erase(mWindow.begin());
    mWindow.push_back(value);
    // Summed afresh from the window, so rounding errors do not build up over many reads as they
    // could in a running total.
    sum = 0.0f;
    for (float each : mWindow)
        sum += each;
    return true;
}

void AccumulateSiteTraitStat::calculateValue(jovDataPacket &packet)
{
    float sum = 0.0f;
    if (addToWindow(sum))
        packet.addData(sum * getScalingFactor(), key());
}

AverageSiteTraitStat::AverageSiteTraitStat(VisibleModel *model)
    : AccumulateSiteTraitStat("AVERAGE_SITE_TRAIT", model)
{
}

void AverageSiteTraitStat::calculateValue(jovDataPacket &packet)
{
    float sum = 0.0f;
    // Success means a value was just pushed, so the size is at least 1. Reads of 5 and 7 with
    // "Time" 3 average to 12 / 2 = 6.
    if (addToWindow(sum))
        packet.addData(sum / float(mWindow.size()) * getScalingFactor(), key());
}

// ---- a random individual ----

RandomIndividualStat::RandomIndividualStat(VisibleModel *model) : ModelStat("RANDOM_INDIVIDUAL", model) {}

void RandomIndividualStat::getSuggestedDataLabels(jovDataPacket &out)
{
    out.addData(true, key());
}

void RandomIndividualStat::calculateValue(jovDataPacket &packet)
{
    mIndividuals.clear();
    getIndividualsForCalculation(mIndividuals);
    // Must precede the draw, which needs at least one individual to pick from.
    if (mIndividuals.empty())
        return;
    Individual *chosen = mIndividuals[Draws::randomInt(unsigned(mIndividuals.size()))];
    // The copy is made by the statistic's own species; without one nothing is added, although the
    // draw has already been made.
    Species *species = getSpecies();
    if (!species)
        return;
    // The unique_ptr owns the copy and destroys it when the method ends, on the path where the
    // cast fails as well.
    std::unique_ptr<Individual> copy(species->copyIndividual(chosen, false, true, nullptr));
    // The packet keeps a clone of its own.
    if (auto *cloneable = dynamic_cast<jovTools::jovCloneableObject *>(copy.get()))
        packet.addData(std::vector<jovTools::jovCloneableObject *>{cloneable}, key());
}

} // namespace ZylModel
