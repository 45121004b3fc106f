#pragma once
// Statistics of a site trait of one model site (its current quantitative or
// discrete value, and the sum or average of its value over the last N
// reads), and a copy of one individual picked at random.

#include "model/stat/ModelStat.h"

#include <vector>

namespace ZylModel {

class SiteTraitParameter;
class Trait;

// What the site-trait kinds share: "Trait" (a site and one of its traits);
// the statistic's site is the site half of it.
class SiteTraitStatBase : public ModelStat
{
public:
    SiteTraitStatBase(const jovTools::jovString &id, VisibleModel *model);

    // A single true flag.
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    ModelSite *getSite() override;
    // Replaces the site half of "Trait", keeping the trait.
    void setSite(ModelSite *site) override;
    Trait *getTrait() const;
    void setTrait(Trait *trait);
    // "SiteName" and "TraitName" (the trait of that name of that site).
    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    // The site's value of the trait; false (nothing to add) without a running site.
    bool readQuantValue(float &value);

private:
    SiteTraitParameter *mTrait = nullptr;
};

// "QUANT_SITE_TRAIT": the value times the scaling factor.
class SiteTraitStat : public SiteTraitStatBase
{
public:
    explicit SiteTraitStat(VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::Float; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
};

// "DISCRETE_SITE_TRAIT": the state, as text.
class DiscreteSiteTraitStat : public SiteTraitStatBase
{
public:
    explicit DiscreteSiteTraitStat(VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::String; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
};

// "ACCUMULATE_SITE_TRAIT": the sum of the values of the last "Time" reads
// (every read adds one), times the scaling factor.
class AccumulateSiteTraitStat : public SiteTraitStatBase
{
public:
    explicit AccumulateSiteTraitStat(VisibleModel *model);
    AccumulateSiteTraitStat(const jovTools::jovString &id, VisibleModel *model);

    jovTools::jovString getReturnType() override { return StatReturn::MovingSum; }
    // Also sets the base "Site".
    void setSite(ModelSite *site) override;
    int getNumber() const;
    void setNumber(int n);
    // Empties the window too.
    void clearStoredData() override;
    // Then "Number" into "Time".
    void loadLegacyParameters(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *errors) override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
    // Adds the current value to the window; false without a running site.
    bool addToWindow(float &sum);

    std::vector<float> mWindow;

private:
    IntParameter *mTime = nullptr;
};

// "AVERAGE_SITE_TRAIT": the mean of that window, times the scaling factor.
class AverageSiteTraitStat : public AccumulateSiteTraitStat
{
public:
    explicit AverageSiteTraitStat(VisibleModel *model);
    jovTools::jovString getReturnType() override { return StatReturn::MovingAverage; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
};

// "RANDOM_INDIVIDUAL": a copy (same genome, same trait values, on no site)
// of one of the statistic's individuals, drawn uniformly.
class RandomIndividualStat : public ModelStat
{
public:
    explicit RandomIndividualStat(VisibleModel *model);

    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    jovTools::jovString getReturnType() override { return StatReturn::IndividualWord; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    IndividualVector mIndividuals;
};

} // namespace ZylModel
