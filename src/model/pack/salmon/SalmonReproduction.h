#pragma once
// "Salmon Reproduction": at each firing pairs the spawners of the working
// list (a random first parent, a random mate up to ten tries), gives each
// pair its offspring one unit away from the first parent, draws their
// additive and residual values from the parents through the species' salmon
// parameter set, and stamps parentage ("Parent1ID", "Parent2ID" from the
// parents' "FishID"), the fractional part of the parents' mean age, the birth
// river and the egg development time from the site's temperature list. Eggs
// are counted on the parents; spent parents die and add their egg totals,
// squared totals and egg-weighted ages to the site's sums.
//
// A species without a salmon parameter set does not spawn here, nor does a
// pair whose number of offspring needs an unbound "Num offspring function".
// An empty temperature list (or a zero temperature where the sum must be
// extended) gives no development time: the trait is left as it is.

#include "model/population/PopulationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace jovTools {
class jovFunction;
}

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IndividualImp;
class SiteTraitParameter;
class SpeciesTraitParameter;
class StringParameter;

class SalmonReproductionPopRule : public PopulationRule
{
public:
    SalmonReproductionPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~SalmonReproductionPopRule() override;

    void setFunction(const jovTools::jovString &useName, jovTools::jovFunction *function,
                     std::vector<jovTools::jovString> *errors) override;
    void checkBindings(std::vector<jovTools::jovString> *errors) override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

    // The index of the first parent in the list.
    int pickFirstParent(const jovTools::jovString &timing, const std::vector<Individual *> &individuals);
    // The index of the mate, or -1 when none was found in ten tries.
    int getMate(int first, bool hermaphrodites, bool sexualSelection, const std::vector<Individual *> &individuals);
    // The pair's number of offspring (0 or more); -1 when it cannot be known
    // (size-dependent without a bound function).
    int getNumOffspring(const jovTools::jovString &type, float mean, float spread, Individual *first,
                        Individual *mate);
    // The egg development time from the temperatures, the timestep and the
    // age fraction; false when it cannot be computed.
    static bool eggDevelopmentTime(const std::vector<float> &temperatures, unsigned int timestep, float fraction,
                                   float degreeDays, float &time);

private:
    void initParameters();

    BoolParameter *mHermaphrodites = nullptr;
    BoolParameter *mParentsDie = nullptr;
    BoolParameter *mSexualSelection = nullptr;
    FloatParameter *mFamiliesPerFish = nullptr;
    StringParameter *mOffspringType = nullptr;
    FloatParameter *mOffspringMean = nullptr;
    FloatParameter *mOffspringSpread = nullptr;
    FloatParameter *mSizeSlope = nullptr;
    StringParameter *mTiming = nullptr;
    SpeciesTraitParameter *mEggsProduced = nullptr;
    SiteTraitParameter *mEggSum = nullptr;
    StringParameter *mEggSumName = nullptr;
    SiteTraitParameter *mEggSquares = nullptr;
    StringParameter *mEggSquaresName = nullptr;
    SpeciesTraitParameter *mBirthRiver = nullptr;
    SpeciesTraitParameter *mDevelopmentTime = nullptr;
    FloatParameter *mDegreeDays = nullptr;
    StringParameter *mTemperatureListName = nullptr;
    SiteTraitParameter *mVarianceScaler = nullptr;
    StringParameter *mVarianceScalerName = nullptr;
    SiteTraitParameter *mAgeSum = nullptr;
    StringParameter *mAgeSumName = nullptr;
    SpeciesTraitParameter *mTotalAge = nullptr;

    jovTools::jovFunction *mOffspringFunction = nullptr;
    // Reused at every firing.
    std::vector<float> mTemperatures;
    std::vector<jovTools::jovPosition> mPositions;
    std::vector<Individual *> mOffspring;
};

// Adds "Salmon Reproduction" to the population rule table.
void registerSalmonReproduction();

} // namespace ZylModel
