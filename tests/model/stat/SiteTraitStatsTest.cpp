// Site-trait statistics (current values and the windows over the last
// reads) and the random individual.

#include "StatTestWorld.h"

#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"
#include "model/stat/SiteTraitStats.h"

#include <gtest/gtest.h>

namespace site_trait_stats_test {

using namespace stattest;

namespace {

// Each test gets a fresh fixture, so changes to the running site do not carry over. The model owns
// the site and hands back a plain pointer, while the running site and the traits are members that
// the tests change directly.
class SiteTraitStats : public ::testing::Test
{
protected:
    SiteTraitStats()
    {
        site = model.addSite("Lake", &running);
        site->traits = {&temperature, &season};
        running.states[&season] = "winter";
    }
    // The value starts at -1 so that a failed read is not mistaken for a real 0. EXPECT is used
    // because ASSERT cannot return from a function that gives a value.
    float read(ModelStat &stat)
    {
        float value = -1.0f;
        EXPECT_TRUE(stat.getValue(&value, "float", 4));
        return value;
    }
    // The word has to name the type of Kind, because the value is passed by its address along with
    // that word.
    template <class Kind>
    void setParameter(ModelStat &stat, const char *name, Kind value, const char *word)
    {
        ASSERT_TRUE(stat.getParameter(name)->setValue(&value, word)) << name;
    }

    StatModel model;
    TestRunningSite running;
    TestModelSite *site = nullptr;
    TestQuantTrait temperature{"Temperature"};
    TestDiscreteTrait season{"Season", {"winter", "summer"}};
};

TEST_F(SiteTraitStats, CurrentValuesOfTheSiteOfTheTrait)
{
    SiteTraitStat quant(&model);
    jovTools::jovDataPacket packet;
    quant.getCurrentDataValues(packet);
    // Without a site the packet still answers, with an empty text under the default key.
    EXPECT_EQ(packet.getDataValuesAsString(4, jovTools::jovDataPacket::kDefaultKey), jovString()); // no site
    quant.setSite(site);
    quant.setTrait(&temperature);
    running.quant[&temperature] = 4.0f;
    setParameter(quant, "Scaling factor", 2.0f, "float");
    // The site's value 4 times the scaling factor 2.
    EXPECT_FLOAT_EQ(read(quant), 8.0f);
    // The qualified call skips overrides and so shows what the base itself holds.
    EXPECT_EQ(static_cast<ModelStat &>(quant).ModelStat::getSite(), nullptr); // the base "Site" untouched

    DiscreteSiteTraitStat discrete(&model);
    discrete.setSite(site);
    discrete.setTrait(&season);
    setParameter(discrete, "Scaling factor", 2.0f, "float");
    // The factor 2 has no effect on a state, which is read out as its text.
    EXPECT_EQ(discrete.getData(), jovString("winter"));
}

TEST_F(SiteTraitStats, WindowsSumAndAverageTheLastReads)
{
    AccumulateSiteTraitStat sum(&model);
    AverageSiteTraitStat mean(&model);
    // The cast gives both list entries the same pointer type, which the loop needs to deduce one.
    for (AccumulateSiteTraitStat *stat : {&sum, static_cast<AccumulateSiteTraitStat *>(&mean)}) {
        stat->setSite(site);
        stat->setTrait(&temperature);
        stat->setNumber(3);
    }
    EXPECT_EQ(sum.ModelStat::getSite(), site); // also the base "Site"
    std::vector<float> sums, means;
    for (int t = 1; t <= 4; ++t) {
        running.timestep = unsigned(t);
        running.quant[&temperature] = float(t);
        sums.push_back(read(sum));
        means.push_back(read(mean));
    }
    // With a window of 3 the fourth read drops the 1 and sums 2 + 3 + 4 = 9. The means divide by
    // the reads held so far: 3 / 2 = 1.5 at the second, 9 / 3 = 3 at the fourth.
    EXPECT_EQ(sums, (std::vector<float>{1, 3, 6, 9}));
    EXPECT_EQ(means, (std::vector<float>{1, 1.5f, 2, 3}));

    // Every read adds; a reset starts again.
    EXPECT_FLOAT_EQ(read(sum), 11.0f);
    // The read above came at an unchanged timestep and still counted: the window went from 2, 3, 4
    // to 3, 4, 4, which makes 11. After the reset the next read stands alone.
    sum.reset();
    EXPECT_FLOAT_EQ(read(sum), 4.0f);
}

TEST_F(SiteTraitStats, LegacyElementNamesSiteTraitAndWindow)
{
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    auto element = statElement("ACCUMULATE_SITE_TRAIT");
    child(element.get(), "SiteName", "Lake");
    // Here the trait is listed on the site alone, so its name can be resolved once the site is
    // known.
    child(element.get(), "TraitName", "Temperature");
    child(element.get(), "Number", "2");
    std::unique_ptr<ModelStat> stat(ModelStat::loadStatistic(element.get(), &model, links, &errors));
    ASSERT_NE(stat, nullptr);
    // The cast is unchecked and relies on the id having made this kind.
    auto *windowed = static_cast<AccumulateSiteTraitStat *>(stat.get());
    EXPECT_EQ(windowed->getSite(), site);
    EXPECT_EQ(windowed->getTrait(), &temperature);
    EXPECT_EQ(windowed->getNumber(), 2);
}

TEST(RandomIndividualStat, CopiesOneDrawnIndividual)
{
    StatModel model;
    SpeciesImp trout("Trout");
    TraitCreationInfo info;
    info.name = "Length";
    info.traitType = QuantTraitType;
    info.initType = DefaultValueInit;
    info.defaultValue = 0.0f;
    info.copyParentValue = true; // copies keep the value
    Trait *length = trout.addTrait(&info, -1);
    ModelSiteImp river("River", true, jovTools::jovRect(0.0f, 20.0f, 0.0f, 20.0f), true, 5.0f, ReflectingEdge,
                       jovTools::RungaKutta, 1.0f);
    // Declared after the species and the model site it is made from, so it is destroyed before
    // them.
    std::unique_ptr<SimulationSiteImp> live(river.makeSimulationSite({&trout}, {}, ReflectingEdge));

    RandomIndividualStat stat(&model);
    stat.setSite(&river);
    stat.setSpecies(&trout);
    Individual *picked = nullptr;
    ASSERT_TRUE(stat.getValue(&picked, "individual", 4));
    // An empty site is no failure: the read succeeds and hands out a null pointer.
    EXPECT_EQ(picked, nullptr); // nobody there

    for (float size : {1.0f, 2.0f, 3.0f}) {
        jovPosition p(size, size);
        Individual *one = live->createIndividual(&trout, p, false);
        static_cast<IndividualImp *>(one)->setQuantTraitValue(length, size);
    }
    // 0.5 * 3 = 1.5 gives index 1, the individual of size 2.
    Draws::setUniformSource([] { return 0.5f; }); // index 1 of 3
    ASSERT_TRUE(stat.getValue(&picked, "individual", 4));
    // The source is set through a static call and outlives the statistic, so it is taken out
    // before the checks on the result can end the test.
    Draws::setUniformSource(nullptr);
    ASSERT_NE(picked, nullptr);
    EXPECT_FLOAT_EQ(picked->getQuantTraitValue(length), 2.0f);
    EXPECT_EQ(picked->getSpecies(), &trout);
    // The pick has the size and species of a living individual but is an object of its own.
    for (Individual *one : *live->getIndividuals(&trout))
        EXPECT_NE(one, picked);
}

} // namespace

} // namespace site_trait_stats_test
