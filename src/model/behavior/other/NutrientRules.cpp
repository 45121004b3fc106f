/*
 * Moves nutrients and carbon between an individual and the site it lives in, and limits growth to
 * what the nutrients held can support. Each rule reads amounts by trait name, works out the
 * changes and then writes them through helpers that drop results that are not finite. Three of the
 * rules divide what the site gains or loses by a site volume and do nothing when it is 0. A ratio
 * here is carbon per unit of nutrient, so ratio times nutrient is the carbon that nutrient
 * supports.
 */
#include "model/behavior/other/NutrientRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/ModelSite.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

// The value of the pair's trait on the site the pair names, or 1 when the
// pair names no site, no trait, or a site that is not running.
float nutrientSiteVolume(SiteTraitParameter *volume)
{
    // The volume may come from another site than the one the rule runs on. The fallback of 1
    // leaves amounts unchanged when divided by it; a real value of 0 is passed on, and the callers
    // must test for it before dividing.
    Trait *trait = volume->getTrait();
    ModelSite *named = volume->getSite();
    SimulationSite *running = (trait && named) ? named->getSimulationSite() : nullptr;
    return running ? running->getQuantTraitValue(trait) : 1.0f;
}

// The current site's value of the pair's trait; 0 when no trait is named.
float nutrientCurrentSiteValue(SimulationSiteImp *site, SiteTraitParameter *parameter)
{
    // Uses only the trait of the pair and reads it on the site given, whatever site the pair
    // names.
    Trait *trait = parameter->getTrait();
    return trait ? site->getQuantTraitValue(trait) : 0.0f;
}

// Writes by name, never a value that is not a finite number.
void setNutrientAmount(IndividualImp *self, const jovString &name, float value)
{
    // A value that is not finite leaves the former amount in place. Negative values are written as
    // they are.
    if (std::isfinite(value))
        self->setQuantTraitValue(name, value);
}

void setNutrientAmount(SimulationSiteImp *site, const jovString &name, float value)
{
    if (std::isfinite(value))
        site->setQuantTraitValue(name, value);
}

void addNutrientAmount(IndividualImp *self, const jovString &name, float amount)
{
    // The sum is tested as well as the amount, since two finite floats can overflow: 3e38 + 1e38
    // exceeds the float range and is skipped. Individual and site are tested separately, so one
    // side of an exchange may be written while the other is not.
    if (std::isfinite(amount) && std::isfinite(self->getQuantTraitValue(name) + amount))
        self->addToQuantTraitValue(name, amount);
}

void addNutrientAmount(SimulationSiteImp *site, const jovString &name, float amount)
{
    if (std::isfinite(amount) && std::isfinite(site->getQuantTraitValue(name) + amount))
        site->addToQuantTraitValue(name, amount);
}

// min(Gmax, S * exp(-k (w - y)) * r), y the individual's y truncated.
float lightLimitedCarbonGain(IndividualImp *self, SimulationSiteImp *site, SiteTraitParameter *sunlight,
                             SiteTraitParameter *attenuation, FloatParameter *surface, FloatParameter *rate,
                             FloatParameter *maximum)
{
    // Both traits must be set, otherwise there is no growth. Their values are read on the running
    // site, not on the site each pair names.
    if (!sunlight->getTrait() || !attenuation->getTrait())
        return 0.0f;
    const float light = site->getQuantTraitValue(sunlight->getTrait());
    const float k = site->getQuantTraitValue(attenuation->getTrait());
    const float w = surface->getFloat();
    const float r = rate->getFloat();
    const float gmax = maximum->getFloat();
    // The cast cuts towards zero, so 8.7 becomes 8 and all positions within that unit get the same
    // light.
    const float y = float(int(self->position().y));
    // With light 100, k 0.5, w 10 and y 8, the exponent is -1, the light left is about 36.8, and a
    // rate of 0.1 gives a gain of about 3.68. For a positive k, a y above w turns the exponent
    // positive and the light grows instead of fading.
    const float gain = float(double(light) * std::exp(double(-k * (w - y)))) * r;
    // The maximum also catches an infinite gain. In the example above a maximum of 3 cuts 3.68 to
    // 3, and a maximum of 0 allows no positive gain at all.
    const float limited = std::min(gmax, gain);
    return std::isfinite(limited) ? limited : 0.0f;
}

} // namespace

// ---- Nutrient Uptake ----

NutrientUptakeBehaviorRule::NutrientUptakeBehaviorRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

NutrientUptakeBehaviorRule::~NutrientUptakeBehaviorRule()
{
    delete mNutrient;
    delete mUptake;
    delete mVolume;
}

void NutrientUptakeBehaviorRule::initParameters()
{
    mNutrient = addStringParameter("Nutrient name", jovString());
    mUptake = addSiteTraitParameter("Nutrient uptake trait");
    mVolume = addSiteTraitParameter("Site volume trait");
}

// Without a nutrient name or an uptake trait there is nothing to move. The uptake is an amount for
// the individual, which the volume turns into a change of the site's value.
bool NutrientUptakeBehaviorRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    const jovString &name = mNutrient->getString();
    if (!self || !running || name.IsEmpty() || !mUptake->getTrait())
        return true;
    const float volume = nutrientSiteVolume(mVolume);
    // Guards the division further down; the individual takes up nothing either, so the two sides
    // stay in step.
    if (volume == 0.0f)
        return true;
    // All three amounts are read before the first write, so both results rest on the same state.
    const float held = self->getQuantTraitValue(name);
    const float dissolved = running->getQuantTraitValue(name);
    const float uptake = running->getQuantTraitValue(mUptake->getTrait());
    // With 2 held, an uptake of 6, a volume of 3 and 10 in the site, the individual ends at 8 and
    // the site at 10 - 6 / 3 = 8.
    setNutrientAmount(self, name, held + uptake);
    setNutrientAmount(running, name, dissolved - uptake / volume);
    return true;
}

// ---- Grow With Sunlight ----

GrowWithSunlightBehaviorRule::GrowWithSunlightBehaviorRule(const jovString &ruleName, const jovString &nickname,
                                                           VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

GrowWithSunlightBehaviorRule::~GrowWithSunlightBehaviorRule()
{
    delete mCarbon;
    delete mSunlight;
    delete mAttenuation;
    delete mSurface;
    delete mGrowthRate;
    delete mMaxGrowth;
}

void GrowWithSunlightBehaviorRule::initParameters()
{
    mCarbon = addStringParameter("Carbon name", "Carbon");
    mSunlight = addSiteTraitParameter("Sunlight trait");
    mAttenuation = addSiteTraitParameter("Attenuation coeff trait");
    mSurface = addFloatParameter("Water surface position", false, 0.0f, 0.0f, 0.0f);
    mGrowthRate = addFloatParameter("Carbon growth rate", false, 0.0f, 0.0f, 0.0f);
    mMaxGrowth = addFloatParameter("Max Carbon growth rate", false, 0.0f, 0.0f, 0.0f);
}

// The gain is added to the individual alone; no amount is taken from the site for it, which is why
// this rule needs no volume.
bool GrowWithSunlightBehaviorRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    if (!self || !running)
        return true;
    const jovString &name = mCarbon->getString();
    const float carbon = self->getQuantTraitValue(name);
    setNutrientAmount(self, name,
                      carbon + lightLimitedCarbonGain(self, running, mSunlight, mAttenuation, mSurface, mGrowthRate,
                                                      mMaxGrowth));
    return true;
}

// ---- Enforce Stoichiometry ----

EnforceStoichiometryBehaviorRule::EnforceStoichiometryBehaviorRule(const jovString &ruleName,
                                                                   const jovString &nickname, VisibleModel *model,
                                                                   SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

EnforceStoichiometryBehaviorRule::~EnforceStoichiometryBehaviorRule()
{
    delete mReferenceName;
    for (StringParameter *name : mNutrientName)
        delete name;
    delete mReferenceLuxury;
    for (FloatParameter *luxury : mLuxury)
        delete luxury;
    delete mVolume;
    for (FloatParameter *ratio : mRatio)
        delete ratio;
    delete mMaxFixation;
    delete mFixationCost;
}

void EnforceStoichiometryBehaviorRule::initParameters()
{
    mReferenceName = addStringParameter("Reference nutrient name", "Carbon");
    mNutrientName[0] = addStringParameter("Nutrient 1 name", jovString());
    mNutrientName[1] = addStringParameter("Nutrient 2 name", jovString());
    mNutrientName[2] = addStringParameter("Nutrient 3 name", jovString());
    mReferenceLuxury = addFloatParameter("Reference nutrient luxury proportion", false, 0.0f, 0.0f, 0.0f);
    mLuxury[0] = addFloatParameter("Nutrient 1 luxury proportion", false, 0.0f, 0.0f, 0.0f);
    mLuxury[1] = addFloatParameter("Nutrient 2 luxury proportion", false, 0.0f, 0.0f, 0.0f);
    mLuxury[2] = addFloatParameter("Nutrient 3 luxury proportion", false, 0.0f, 0.0f, 0.0f);
    mVolume = addSiteTraitParameter("Site volume trait");
    mRatio[0] = addFloatParameter("Nutrient 1 ratio", false, 0.0f, 0.0f, 0.0f);
    mRatio[1] = addFloatParameter("Nutrient 2 ratio", false, 0.0f, 0.0f, 0.0f);
    mRatio[2] = addFloatParameter("Nutrient 3 ratio", false, 0.0f, 0.0f, 0.0f);
    mMaxFixation = addFloatParameter("Max fixation rate", false, 0.0f, 0.0f, 0.0f);
    mFixationCost = addFloatParameter("Fixation cost", false, 0.0f, 0.0f, 0.0f);
}

// Works out changes without writing any trait. It first finds g, the carbon that the scarcest
// nutrient supports, then lets spare carbon pay for fixing nutrient 1, and last trims each
// nutrient and the carbon to their luxury allowance. Changes are relative to the amounts passed
// in; negative ones are losses.
void EnforceStoichiometryBehaviorRule::limitGrowth(bool has1, bool has2, bool has3, float &carbonChange,
                                                   float &nutrient1Change, float &fixed, float &nutrient2Change,
                                                   float &nutrient3Change, float carbon, float nutrient1,
                                                   float nutrient2, float nutrient3)
{
    const float r1 = mRatio[0]->getFloat();
    const float r2 = mRatio[1]->getFloat();
    const float r3 = mRatio[2]->getFloat();
    carbonChange = nutrient1Change = fixed = nutrient2Change = nutrient3Change = 0.0f;
    float g = carbon;
    bool limitedBy1 = false;
    // With carbon 100, nutrient 1 at 10 and ratio 6, 6 < 100 / 10 holds and g falls to 60. A named
    // nutrient at 0 makes the quotient infinite for positive carbon, so g becomes 0.
    if (has1 && r1 < g / nutrient1) {
        carbonChange -= g - r1 * nutrient1;
        g = r1 * nutrient1;
        limitedBy1 = true;
    }
    // Compared with the g already lowered, so the smallest support wins. If nutrient 2 or 3 lowers
    // it further, nutrient 1 is no longer the limit and fixing more of it would not help.
    if (has2 && r2 < g / nutrient2) {
        carbonChange -= g - r2 * nutrient2;
        g = r2 * nutrient2;
        limitedBy1 = false;
    }
    if (has3 && r3 < g / nutrient3) {
        carbonChange -= g - r3 * nutrient3;
        g = r3 * nutrient3;
        limitedBy1 = false;
    }
    // Total change from start to limit: 60 - 100 = -40 in the example.
    carbonChange = g - carbon;

    // From here on u is the carbon supported, including what fixation adds, and h is nutrient 1
    // with the fixed amount.
    float u = g;
    float h = nutrient1;
    const float maxFixation = mMaxFixation->getFloat();
    if (limitedBy1 && maxFixation > 0.0f) {
        // The surplus carbon that could still be put to use, cut to what nutrient 2 can support.
        // With u 60, e 40, ratio 20 and nutrient 2 at 4, 4 < 100 / 20 holds and e becomes 80 - 60
        // = 20.
        float e = -carbonChange;
        if (has2 && nutrient2 < (u + e) / r2) {
            e = r2 * nutrient2 - u;
            if (has3 && nutrient3 < (u + e) / r3)
                e = r3 * nutrient3 - u;
        }
        // Each unit fixed uses up r1 carbon to match it plus the fixation cost. With a cost of 4
        // and r1 6, an e of 20 pays for 2 units; a maximum rate of 0.1 on 10 units held allows 1,
        // so j is 1.
        const float cost = mFixationCost->getFloat() + r1;
        // A zero cost and ratio fix nothing rather than divide by zero.
        const float j = cost != 0.0f ? std::min(maxFixation * nutrient1, e / cost) : 0.0f;
        if (std::isfinite(j)) {
            fixed = j;
            // Only the r1 part counts as carbon kept: the change goes from -40 to -34 and u from
            // 60 to 66. The fixation cost stays within the carbon the individual loses.
            carbonChange += r1 * j;
            u += r1 * j;
            h = nutrient1 + j;
        }
    }

    // Skipped after fixation, so an individual does not give off the nutrient it has just fixed.
    if (has1 && fixed == 0.0f) {
        const float allowed = (mLuxury[0]->getFloat() + 1.0f) * (u / r1);
        if (h > allowed)
            nutrient1Change = allowed - h;
    }
    if (has2) {
        // With a luxury of 0.5, u 60 and ratio 20, up to 1.5 * 3 = 4.5 may be kept, so 6 held
        // gives a change of -1.5. Amounts below the allowance are not filled up.
        const float allowed = (mLuxury[1]->getFloat() + 1.0f) * (u / r2);
        if (nutrient2 > allowed)
            nutrient2Change = allowed - nutrient2;
    }
    if (has3) {
        const float allowed = (mLuxury[2]->getFloat() + 1.0f) * (u / r3);
        if (nutrient3 > allowed)
            nutrient3Change = allowed - nutrient3;
    }

    const float referenceLuxury = mReferenceLuxury->getFloat();
    // Lets the individual keep part of the surplus carbon. With u 66 and a luxury of 0.25, 16.5 is
    // kept and -34 becomes -17.5; the limit at 0 keeps the luxury from creating carbon.
    if (referenceLuxury > 0.0f && carbonChange < 0.0f)
        carbonChange = std::min(0.0f, carbonChange + u * referenceLuxury);
}

bool EnforceStoichiometryBehaviorRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    if (!self || !running)
        return true;
    const float volume = nutrientSiteVolume(mVolume);
    if (volume == 0.0f)
        return true;
    const jovString &reference = mReferenceName->getString();
    const jovString &name1 = mNutrientName[0]->getString();
    const jovString &name2 = mNutrientName[1]->getString();
    const jovString &name3 = mNutrientName[2]->getString();
    const bool has1 = !name1.IsEmpty();
    const bool has2 = !name2.IsEmpty();
    const bool has3 = !name3.IsEmpty();
    // Unnamed nutrients count as 0 here, and limitGrowth passes over them by their flag, not by
    // the amount.
    const float x1 = has1 ? self->getQuantTraitValue(name1) : 0.0f;
    const float x2 = has2 ? self->getQuantTraitValue(name2) : 0.0f;
    const float x3 = has3 ? self->getQuantTraitValue(name3) : 0.0f;
    const float carbon = self->getQuantTraitValue(reference);
    float dC = 0.0f, dX1 = 0.0f, fixed = 0.0f, dX2 = 0.0f, dX3 = 0.0f;
    limitGrowth(has1, has2, has3, dC, dX1, fixed, dX2, dX3, carbon, x1, x2, x3);
    if (has1) {
        // The fixed amount goes to the individual alone, while the site receives just what was
        // given off. Fixation therefore adds nutrient to the system without lowering the site's
        // value.
        addNutrientAmount(self, name1, fixed + dX1);
        addNutrientAmount(running, name1, -dX1 / volume);
    }
    if (has2) {
        addNutrientAmount(self, name2, dX2);
        addNutrientAmount(running, name2, -dX2 / volume);
    }
    if (has3) {
        addNutrientAmount(self, name3, dX3);
        addNutrientAmount(running, name3, -dX3 / volume);
    }
    addNutrientAmount(self, reference, dC);
    // The change is negative when carbon is lost, so the sign is turned for the site: -17.5 with a
    // volume of 5 raises the site's value by 3.5.
    addNutrientAmount(running, reference, -dC / volume);
    return true;
}

// ---- Multi Nutrient Uptake ----

MultiNutrientUptakeBehaviorRule::MultiNutrientUptakeBehaviorRule(const jovString &ruleName,
                                                                 const jovString &nickname, VisibleModel *model,
                                                                 SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

MultiNutrientUptakeBehaviorRule::~MultiNutrientUptakeBehaviorRule()
{
    delete mCarbonName;
    // Covers the four parameter arrays, which have one entry for each of the three nutrients.
    for (int i = 0; i < 3; ++i) {
        delete mNutrientName[i];
        delete mUptake[i];
        delete mLuxury[i];
        delete mRatio[i];
    }
    delete mSunlight;
    delete mAttenuation;
    delete mSurface;
    delete mGrowthRate;
    delete mCarbonLuxury;
    delete mMaxGrowth;
    delete mVolume;
}

void MultiNutrientUptakeBehaviorRule::initParameters()
{
    mCarbonName = addStringParameter("Carbon name", "Carbon");
    mNutrientName[0] = addStringParameter("Nutrient 1 name", jovString());
    mNutrientName[1] = addStringParameter("Nutrient 2 name", jovString());
    mNutrientName[2] = addStringParameter("Nutrient 3 name", jovString());
    mUptake[0] = addSiteTraitParameter("Nutrient 1 uptake trait");
    mLuxury[0] = addFloatParameter("Nutrient 1 luxury proportion", false, 0.0f, 0.0f, 0.0f);
    mUptake[1] = addSiteTraitParameter("Nutrient 2 uptake trait");
    mLuxury[1] = addFloatParameter("Nutrient 2 luxury proportion", false, 0.0f, 0.0f, 0.0f);
    mUptake[2] = addSiteTraitParameter("Nutrient 3 uptake trait");
    mLuxury[2] = addFloatParameter("Nutrient 3 luxury proportion", false, 0.0f, 0.0f, 0.0f);
    mSunlight = addSiteTraitParameter("Sunlight trait");
    mAttenuation = addSiteTraitParameter("Attenuation coeff trait");
    mSurface = addFloatParameter("Water surface position", false, 0.0f, 0.0f, 0.0f);
    mGrowthRate = addFloatParameter("Carbon growth rate", false, 0.0f, 0.0f, 0.0f);
    mCarbonLuxury = addFloatParameter("Carbon luxury proportion", false, 0.0f, 0.0f, 0.0f);
    mMaxGrowth = addFloatParameter("Max Carbon growth rate", false, 0.0f, 0.0f, 0.0f);
    mVolume = addSiteTraitParameter("Site volume trait");
    mRatio[0] = addFloatParameter("Nutrient 1 ratio", false, 0.0f, 0.0f, 0.0f);
    mRatio[1] = addFloatParameter("Nutrient 2 ratio", false, 0.0f, 0.0f, 0.0f);
    mRatio[2] = addFloatParameter("Nutrient 3 ratio", false, 0.0f, 0.0f, 0.0f);
}

// Resolves the individual and site again, since it takes the general types; if either is not the
// engine's own, the gain is 0.
float MultiNutrientUptakeBehaviorRule::calculateCarbonUptake(float, Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    if (!self || !running)
        return 0.0f;
    return lightLimitedCarbonGain(self, running, mSunlight, mAttenuation, mSurface, mGrowthRate, mMaxGrowth);
}

// The gain and the uptakes come in as the amounts wanted and go out as the amounts allowed. Both
// may leave negative, which means that the individual gives up some of what it already held.
void MultiNutrientUptakeBehaviorRule::limitGrowth(bool has1, bool has2, bool has3, float &carbonGain,
                                                  float &uptake1, float carbon, float nutrient1, float nutrient2,
                                                  float nutrient3, float &uptake2, float &uptake3)
{
    const bool has[3] = {has1, has2, has3};
    const float held[3] = {nutrient1, nutrient2, nutrient3};
    float *uptake[3] = {&uptake1, &uptake2, &uptake3};
    float after[3];
    float ratio[3];
    for (int i = 0; i < 3; ++i) {
        // The limit is judged on what would be held after the full uptake, so nutrient taken up in
        // this turn already supports growth in it.
        after[i] = held[i] + *uptake[i];
        ratio[i] = mRatio[i]->getFloat();
    }
    float supported = carbon + carbonGain;
    // Carbon 90 with a gain of 10 asks for 100. A nutrient at 8 + 2 = 10 with ratio 6 supports 60,
    // so supported drops to 60, and the next nutrient is compared with that. A named nutrient left
    // at 0 takes it to 0.
    for (int i = 0; i < 3; ++i)
        if (has[i] && after[i] < supported / ratio[i])
            supported = ratio[i] * after[i];
    for (int i = 0; i < 3; ++i) {
        if (!has[i])
            continue;
        // The limiting nutrient gets its full uptake as long as its luxury is not negative.
        // Another with ratio 20 and luxury 0.2 may reach 1.2 * 3 = 3.6: from 3 held its uptake is
        // cut to 0.6, and from 3.8 held it becomes -0.2.
        const float allowed = (mLuxury[i]->getFloat() + 1.0f) * (supported / ratio[i]);
        const float amount = after[i] > allowed ? allowed : after[i];
        *uptake[i] = amount - held[i];
    }
    // With a carbon luxury of 0.1, at most 1.1 * 60 = 66 of the 100 stays, so the gain of 10 turns
    // into 66 - 90 = -24.
    const float newCarbon = std::min(carbon + carbonGain, (mCarbonLuxury->getFloat() + 1.0f) * supported);
    carbonGain = newCarbon - carbon;
}

bool MultiNutrientUptakeBehaviorRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    if (!self || !running)
        return true;
    const float volume = nutrientSiteVolume(mVolume);
    if (volume == 0.0f)
        return true;
    const jovString &carbonName = mCarbonName->getString();
    bool has[3];
    float held[3], dissolved[3], uptake[3];
    // Gathers all amounts before anything is written, so the later writes start from values of the
    // same moment. The uptake is read on the running site, whatever site its pair names.
    for (int i = 0; i < 3; ++i) {
        const jovString &name = mNutrientName[i]->getString();
        has[i] = !name.IsEmpty();
        held[i] = has[i] ? self->getQuantTraitValue(name) : 0.0f;
        dissolved[i] = has[i] ? running->getQuantTraitValue(name) : 0.0f;
        uptake[i] = has[i] ? nutrientCurrentSiteValue(running, mUptake[i]) : 0.0f;
    }
    const float carbon = self->getQuantTraitValue(carbonName);
    float gain = calculateCarbonUptake(0.0f, individual, site);
    limitGrowth(has[0], has[1], has[2], gain, uptake[0], carbon, held[0], held[1], held[2], uptake[1], uptake[2]);
    for (int i = 0; i < 3; ++i) {
        if (!has[i])
            continue;
        const jovString &name = mNutrientName[i]->getString();
        setNutrientAmount(self, name, held[i] + uptake[i]);
        // A negative uptake raises the site's value: -0.2 with a volume of 2 adds 0.1.
        setNutrientAmount(running, name, dissolved[i] - uptake[i] / volume);
    }
    // Carbon is written to the individual only. Unlike in the stoichiometry rule, carbon lost here
    // does not go to the site.
    setNutrientAmount(self, carbonName, carbon + gain);
    return true;
}

void registerNutrientRules()
{
    addBehaviorKind<NutrientUptakeBehaviorRule>("Nutrient Uptake");
    addBehaviorKind<MultiNutrientUptakeBehaviorRule>("Multi Nutrient Uptake");
    addBehaviorKind<EnforceStoichiometryBehaviorRule>("Enforce Stoichiometry");
    addBehaviorKind<GrowWithSunlightBehaviorRule>("Grow With Sunlight");
}

} // namespace ZylModel
