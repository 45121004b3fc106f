// The model sampler: loading from its element, samples through a statistic
// or as copies, the site passed on, and the timer.

#include "StatTestWorld.h"

#include "model/core/EngineRegistration.h"
#include "model/core/ModelTimer.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/rule/InfoGetter.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"
#include "model/stat/ModelSampler.h"

#include <gtest/gtest.h>

namespace model_sampler_test {

using namespace stattest;

namespace {

// Finds every individual of the site whose x is below "Limit"; counts its resets.
class BelowGetter : public InfoGetter
{
public:
    explicit BelowGetter(VisibleModel *model) : InfoGetter("Below", "Below", model)
    {
        mLimit = addFloatParameter("Limit", false, 0.0f, 0.0f, 1e30f);
    }
    // The parameter made in the constructor is deleted here, so this class has to be its only
    // owner.
    ~BelowGetter() override { delete mLimit; }
    void resetGetter() override
    {
        // The tests use this counter to tell how often the sampler has sampled; the base class
        // still does its own reset afterwards.
        ++resets;
        InfoGetter::resetGetter();
    }
    float limit() const { return mLimit->getFloat(); }
    int resets = 0;

private:
    FloatParameter *mLimit;
};

// Has the plain function form that setIndividualRetriever takes. It appends to out without
// clearing it, and an individual exactly at the limit is not taken.
void retrieveBelow(InfoGetter *getter, SimulationSite *site, std::vector<Individual *> &out)
{
    // The cast is unchecked and holds because the getters sampled with in these tests are made by
    // the "Below" factory entry.
    const float limit = static_cast<BelowGetter *>(getter)->limit();
    std::list<Individual *> all;
    site->getAllIndividualsRandomOrder(all);
    for (Individual *individual : all)
        if (individual->getPosition().x < limit)
            out.push_back(individual);
}

class Sampler : public ::testing::Test
{
protected:
    Sampler()
        : trout("Trout"),
          river("River", true, jovTools::jovRect(0.0f, 20.0f, 0.0f, 20.0f), true, 5.0f, ReflectingEdge,
                jovTools::RungaKutta, 1.0f)
    {
        live.reset(river.makeSimulationSite({&trout}, {}, ReflectingEdge));
        // With the limit of 10 used in samplerElement, the trout at 1 and 2 are found and the one
        // at 15 is not, so a sampled count of 2 differs from the full count of 3.
        for (float x : {1.0f, 2.0f, 15.0f}) {
            jovPosition p(x, 5.0f);
            live->createIndividual(&trout, p, false);
        }
        registerEngine(); // the timer kinds
        model.rivers.push_back(&river);
        model.fish.push_back(&trout);
        // "Below" elements make the stand-in getter (the kind stays in the table).
        InfoGetter::factory().add("Below", [](const jovString &, const jovString &, VisibleModel *m) -> InfoGetter * {
            return new BelowGetter(m);
        });
        ModelSampler::setIndividualRetriever(&retrieveBelow);
    }
    ~Sampler() override
    {
        // The retriever is set on the class, not on one sampler, so it would outlast the fixture
        // and stay in use for later tests unless it is taken back here.
        ModelSampler::setIndividualRetriever(nullptr);
    }

    // Finds the real river and trout by name.
    class RiverModel : public StatModel
    {
    public:
        // Answers from the list of real sites, which lets the "Site" parameter in the XML resolve
        // to river. An unknown name gives null.
        ModelSite *getModelSite(const jovString &name) override
        {
            for (ModelSite *site : rivers)
                if (site->getName() == name)
                    return site;
            return nullptr;
        }
        Species *getSpecies(const jovString &name) override
        {
            for (Species *species : fish)
                if (species->getName() == name)
                    return species;
            return nullptr;
        }
        std::vector<ModelSite *> rivers;
        std::vector<Species *> fish;
    };

    // Where each parameter is nested decides who receives it: "Limit" belongs to the getter,
    // "Species" to the statistic and "Site" to the sampler itself. Without the statistic the
    // sampler is expected to return an individual, not a number.
    std::unique_ptr<jovXMLElement> samplerElement(bool withStatistic)
    {
        std::unique_ptr<jovXMLElement> element(new jovXMLElement("Sampler"));
        child(element.get(), "SamplerID", "fossils");
        jovXMLElement *getter = child(element.get(), "SamplerIndividualGetter");
        child(getter, "InfoGetterName", "Below");
        parameter(getter, "Limit", "10");
        if (withStatistic) {
            jovXMLElement *stat = child(element.get(), "Statistic");
            child(stat, "StatisticID", "POP_SIZE");
            parameter(stat, "Species", "Trout");
        }
        parameter(element.get(), "Site", "River");
        return element;
    }

    // Members are destroyed in reverse order, so live goes first, while the river and the species
    // it was made from still exist. The model keeps only plain pointers to both.
    RiverModel model;
    SpeciesImp trout;
    ModelSiteImp river;
    std::unique_ptr<SimulationSiteImp> live;
};

TEST_F(Sampler, StatisticCountsWhatTheGetterFindsAndForgetsThem)
{
    std::vector<jovString> errors;
    auto element = samplerElement(true);
    std::unique_ptr<ModelSampler> sampler(ModelSampler::makeSampler(element.get(), &model, &errors));
    ASSERT_NE(sampler, nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(sampler->getName(), jovString("fossils")); // no nickname: the id
    EXPECT_EQ(sampler->getSite(), &river);
    ASSERT_NE(sampler->getStatistic(), nullptr);
    // Making the sampler also registers it with the model; the test does not do so itself.
    EXPECT_NE(std::find(model.registered.begin(), model.registered.end(), sampler.get()), model.registered.end());

    jovTools::jovDataPacket result = sampler->sample();
    EXPECT_EQ(result.getIntData(jovTools::jovDataPacket::kDefaultKey), 2);
    // Loading does not reset the getter, and one sample resets it exactly once.
    EXPECT_EQ(static_cast<BelowGetter *>(sampler->getIndividualGetter())->resets, 1);
    // The statistic is left with its own choice: every trout on its site.
    sampler->getStatistic()->setSite(&river);
    int own = 0;
    ASSERT_TRUE(sampler->getStatistic()->getValue(&own, "int", 4));
    EXPECT_EQ(own, 3);

    jovTools::jovDataPacket last;
    sampler->getCurrentDataValues(last);
    // The sampler still reports the 2 it sampled, although its statistic has just been read
    // directly and gave 3.
    EXPECT_EQ(last.getIntData(jovTools::jovDataPacket::kDefaultKey), 2);
}

TEST_F(Sampler, WithoutStatisticTheSampleHoldsCopies)
{
    std::vector<jovString> errors;
    auto element = samplerElement(false);
    std::unique_ptr<ModelSampler> sampler(ModelSampler::makeSampler(element.get(), &model, &errors));
    ASSERT_NE(sampler, nullptr);
    jovTools::jovDataPacket result = sampler->sample();
    // Without a statistic the default key holds an object instead of a number, and the cast checks
    // that it is an individual.
    auto *copy = dynamic_cast<Individual *>(result.getObjectData(jovTools::jovDataPacket::kDefaultKey));
    ASSERT_NE(copy, nullptr);
    EXPECT_LT(copy->getPosition().x, 10.0f);
    // Comparing addresses with every live trout proves that the sampled individual is not one of
    // those on the site.
    for (Individual *one : *live->getIndividuals(&trout))
        EXPECT_NE(one, copy);

    // No site: an empty sample.
    sampler->setSite(nullptr);
    result = sampler->sample();
    EXPECT_EQ(result.getObjectData(jovTools::jovDataPacket::kDefaultKey), nullptr);
}

TEST_F(Sampler, LoadingProblemsAreReported)
{
    std::vector<jovString> errors;
    jovXMLElement noId("Sampler");
    // A missing id gives null without any message, so an empty error list alone does not mean that
    // a sampler was made.
    EXPECT_EQ(ModelSampler::makeSampler(&noId, &model, &errors), nullptr);
    EXPECT_TRUE(errors.empty());

    jovXMLElement sampler("Sampler");
    child(&sampler, "SamplerID", "s");
    // A missing getter is reported, but the sampler is still built, and sampling with it gives an
    // empty packet instead of failing.
    std::unique_ptr<ModelSampler> withoutGetter(ModelSampler::makeSampler(&sampler, &model, &errors));
    ASSERT_NE(withoutGetter, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], jovString("Sampler construction error: no individual getter specified."));
    EXPECT_EQ(withoutGetter->sample().getDataValuesAsString(4, jovTools::jovDataPacket::kDefaultKey), jovString());

    // The getter is added to the same element, so the id stays valid and only the getter's unknown
    // kind is at fault. Errors keep adding up in one vector, hence the count of 2.
    jovXMLElement *getter = child(&sampler, "SamplerIndividualGetter");
    child(getter, "InfoGetterName", "Unknown");
    std::unique_ptr<ModelSampler> unknownGetter(ModelSampler::makeSampler(&sampler, &model, &errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], jovString("Sampler construction error: individual getter not recognized or properly loaded."));

    auto element = samplerElement(false);
    jovXMLElement *timer = child(element.get(), "ModelTimer");
    child(timer, "TimerName", "Periodic");
    parameter(timer, "Timestep period", "2");
    std::unique_ptr<ModelSampler> timed(ModelSampler::makeSampler(element.get(), &model, &errors));
    ASSERT_NE(timed->getTimer(), nullptr);
    EXPECT_EQ(errors.size(), 2u);
    timed->doStep(1);
    auto *getterUsed = static_cast<BelowGetter *>(timed->getIndividualGetter());
    // The count is taken after the first step, so a sample made by that step does not matter. With
    // a period of 2, the four steps 0 to 3 must then bring exactly two samples, each with one
    // reset.
    const int before = getterUsed->resets;
    for (unsigned int t = 0; t < 4; ++t)
        timed->doStep(t);
    EXPECT_EQ(getterUsed->resets - before, 2);
}

} // namespace

} // namespace model_sampler_test
