#pragma once
// "Reproduce Sexually": pairs listed individuals of the species at a site and
// has the site make each pair's sexual offspring around the first parent. A
// fixed or per-head number of matings, with or without replacement of
// parents, optionally females with males only, optionally only partners
// within a mating distance; the parents' generation may die afterwards.
// Registered by registerMatingPopulationRules().

#include "model/population/PopulationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IndividualImp;
class Trait;

class ReproduceSexuallyPopRule : public PopulationRule
{
public:
    ReproduceSexuallyPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~ReproduceSexuallyPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

    // Partners drawn within the mating distance of the first parent. A
    // mating the site makes no offspring for counts as a failure, so the
    // run ends also when the parents cannot breed.
    void doSpatial(std::vector<Individual *> &individuals, SimulationSiteImp *site);
    // Moves the list's "Male" individuals to males and "Female" ones to
    // females (by the species' "Sex" trait, in order); others go nowhere.
    // The list is emptied.
    void sortParentsByGender(std::vector<Individual *> &list, std::vector<Individual *> &females,
                             std::vector<Individual *> &males);

    // Redraws of a second parent that keep giving the first before the next
    // entry is taken instead.
    static constexpr int MaxPartnerRedraws = 1000;

private:
    // One mating of first with second; the number of offspring made.
    size_t mate(Individual *first, Individual *second, SimulationSiteImp *site);
    void killAll(std::vector<Individual *> &list, SimulationSiteImp *site);

    FloatParameter *mOffspring;
    FloatParameter *mMatings;
    BoolParameter *mReplacement;
    FloatParameter *mDistance;
    BoolParameter *mParentsDie;
    BoolParameter *mPerCapita;
    BoolParameter *mUseGender;
    BoolParameter *mSpatial;
    FloatParameter *mMateDistance;
    // The offspring the last mating asked for.
    int mAsked = 0;
    std::vector<Individual *> mFemales;
    std::vector<Individual *> mMales;
    std::vector<Individual *> mMated;
    std::vector<Individual *> mCandidates;
    std::vector<Species *> mSearched;
    std::vector<jovTools::jovPosition> mPositions;
};

void registerMatingPopulationRules();

} // namespace ZylModel
