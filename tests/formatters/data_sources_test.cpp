// The data sources a table formatter makes from its "DataSources" element:
// which children make which source, their labels, values and failures.
#include "formatters_test_support.h"
#include "model_fakes.h"

#include "data/DataSource.h"
#include "data/IndividualTraitDataSource.h"
#include "data/ParameterDataSource.h"
#include "data/RunCounterDataSource.h"
#include "data/SiteTraitDataSource.h"
#include "data/TimestepDataSource.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/values/jovFloatValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace jovTools;
using formatterstest::FakeModel;
using formatterstest::FakeModelData;
using formatterstest::xml;
using vornik::DataSource;

namespace {

// The tests read packets back under the packet's default key, the same key the sources use for
// their values.
const jovString kKey(jovDataPacket::kDefaultKey);

// The holder registry and the installed model access are shared by the whole process, so each test
// starts from an empty registry with its own fake sites and clears both again at the end.
class DataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A holder left by an earlier test would be found by its id instead of being made, which
        // would spoil the tests that expect a new one.
        jovDataHolder::clearAllDataHolders();
        vornik::ModelDataAccess::install(&sites);
        // The value has more digits than are shown, so the number of figures is visible in the
        // text: two figures give "0.12".
        model.values["birthRate"].reset(new jovFloatValue("Birth rate", 0.123456f));
    }
    void TearDown() override
    {
        // The access holds a pointer to the member sites, so it is taken out before the fixture is
        // destroyed.
        vornik::ModelDataAccess::install(nullptr);
        jovDataHolder::clearAllDataHolders();
    }

    // Makes the source of one element; the alerts it showed are kept.
    jovDataPacketSource *make(const char *text, ZylModel::VisibleModel *forModel)
    {
        // The element lives only until this method returns, so a source read later in a test works
        // from what it took when it was made.
        auto element = xml(text);
        // Only the creation is captured, and alerts is overwritten by each call. A test must
        // therefore check the alerts before it makes its next source.
        testing::internal::CaptureStdout();
        jovDataPacketSource *source = DataSource::createDataSource(forModel, element.get());
        alerts = testing::internal::GetCapturedStdout();
        // Data holders stay with the registry or, for statistics, with the model. Taking them into
        // owned as well would delete objects that others still point to.
        if (source && !source->isDataHolder())
            owned.emplace_back(source);
        return source;
    }
    jovDataPacketSource *make(const char *text) { return make(text, &model); }

    static jovDataPacket valuesOf(jovDataPacketSource *source)
    {
        // A new packet for each reading keeps the values of earlier readings out of the result.
        jovDataPacket packet;
        source->getCurrentDataValues(packet);
        return packet;
    }

    FakeModel model;
    FakeModelData sites;
    std::string alerts;
    // Declared after model and sites, so the sources are destroyed before the objects they read.
    std::vector<std::unique_ptr<jovDataPacketSource>> owned;
};

TEST_F(DataSourceTest, ChildrenMakeTheirSourcesInDocumentOrder)
{
    // Of the five child elements, Label and Unknown make nothing, and neither does the comment,
    // which leaves three sources.
    auto element = xml("<DataSources><Timestep/><Label>Step</Label><RunCount/><!-- note --><Unknown/>"
                       "<DataHolder><Id>score</Id></DataHolder></DataSources>");
    auto sources = DataSource::createDataSources(&model, element.get());
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_NE(dynamic_cast<vornik::TimestepDataSource *>(sources[0]), nullptr);
    EXPECT_NE(dynamic_cast<vornik::RunCounterDataSource *>(sources[1]), nullptr);
    // Comparing pointers shows that the source is the registered holder itself and not a copy of
    // it.
    EXPECT_EQ(sources[2], jovDataHolder::getDataHolder("score", "", false));
    // The Label between the two sources belongs to neither of them; without a label of their own
    // they take the name of their element.
    EXPECT_EQ(sources[0]->getLabel(), jovString("Timestep"));
    EXPECT_EQ(sources[1]->getLabel(), jovString("RunCount"));
    // Made sources do not enter the source registry.
    EXPECT_TRUE(sources[0]->getId().IsEmpty());
    // These sources were not made through make(), so nothing else deletes them. The third one
    // belongs to the registry and must not be deleted here.
    delete sources[0];
    delete sources[1];

    EXPECT_TRUE(DataSource::createDataSources(&model, nullptr).empty());
    EXPECT_EQ(DataSource::createDataSource(&model, nullptr), nullptr);
}

TEST_F(DataSourceTest, ParametersReadTheModelValueWithTheirFigures)
{
    jovDataPacketSource *labelled = make("<Parameter><Id>birthRate</Id><Label>Births</Label><SigFigs>2</SigFigs></Parameter>");
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(labelled->getLabel(), jovString("Births"));
    EXPECT_EQ(labelled->getSigFigs(), 2);
    EXPECT_EQ(valuesOf(labelled).getStringVector(kKey), std::vector<jovString>{"0.12"});
    jovDataPacket labels;
    // The suggested label is the name of the model's value, "Birth rate", and not the "Births"
    // that the element gives.
    labelled->getSuggestedDataLabels(labels);
    EXPECT_EQ(labels.getStringData(kKey), jovString("Birth rate"));

    // A missing label and an empty one are treated alike: the label becomes the element's name, a
    // colon and the id, and the figures fall back to four.
    for (const char *text : {"<Parameter><Id>birthRate</Id></Parameter>",
                             "<Parameter><Id>birthRate</Id><Label></Label></Parameter>"}) {
        jovDataPacketSource *plain = make(text);
        ASSERT_NE(plain, nullptr) << text;
        EXPECT_EQ(plain->getLabel(), jovString("Parameter:birthRate")) << text;
        EXPECT_EQ(plain->getSigFigs(), 4);
    }

    // An unknown id shows an alert, while a missing id fails silently. Both return null.
    EXPECT_EQ(make("<Parameter><Id>nope</Id></Parameter>"), nullptr);
    EXPECT_EQ(alerts, "Error: Error loading parameter: nope\n");
    EXPECT_EQ(make("<Parameter><Label>x</Label></Parameter>"), nullptr);
    EXPECT_EQ(alerts, "");
}

TEST_F(DataSourceTest, StatisticsComeFromTheModelAndStayItsOwn)
{
    jovDataPacketSource *plain = make("<Stat><StatisticID>Count</StatisticID></Stat>");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isDataHolder());
    EXPECT_EQ(plain->getLabel(), jovString("Stat:Count"));
    EXPECT_EQ(valuesOf(plain).getStringData(kKey), jovString("42"));

    // SimStat is accepted as a second name for Stat.
    jovDataPacketSource *labelled =
        make("<SimStat><StatisticID>Count</StatisticID><Label>Total</Label><SigFigs>6</SigFigs></SimStat>");
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(labelled->getLabel(), jovString("Total"));
    EXPECT_EQ(labelled->getSigFigs(), 6);
    // The model holds one statistic for each successful request, even though both asked for the
    // same id.
    EXPECT_EQ(model.stats.size(), 2u);

    // Either failure gives null, and the reason stands on its own line below the same heading.
    EXPECT_EQ(make("<Stat><StatisticID>Mystery</StatisticID></Stat>"), nullptr);
    EXPECT_EQ(alerts, "Error: Error(s) loading stat :\n'Mystery' is not a known statistic.\n");
    EXPECT_EQ(make("<Stat><StatisticID>Noisy</StatisticID></Stat>"), nullptr);
    EXPECT_EQ(alerts, "Error: Error(s) loading stat :\nparameter missing\n");
}

TEST_F(DataSourceTest, RunCounterCountsResetsOfEveryModel)
{
    // The counter is handed no model; it listens to broadcasts from the moment it is made, so it
    // has to exist before they are sent.
    vornik::RunCounterDataSource counter;
    Broadcaster::Broadcast("SimulationReset", "pond");
    // Neither the case of the event's name nor the sender matters. Of the three broadcasts two are
    // resets, so the count is 2.
    Broadcaster::Broadcast("simulationreset", "lake");
    Broadcaster::Broadcast("SimulationStarted", "pond");
    EXPECT_EQ(counter.getRunCount(), 2);
    EXPECT_EQ(valuesOf(&counter).getIntVector(kKey, false), std::vector<int>{2});

    // A counter made after the two resets starts at zero, because it does not learn of earlier
    // ones.
    vornik::RunCounterDataSource later;
    EXPECT_EQ(later.getRunCount(), 0);
    jovDataPacket labels;
    later.getSuggestedDataLabels(labels);
    EXPECT_EQ(labels.getBoolVector(kKey, false), std::vector<bool>{true});
}

TEST_F(DataSourceTest, TimestepIsTheRunsStepOrMinusOne)
{
    model.run.step = 12;
    vornik::TimestepDataSource source(&model);
    EXPECT_EQ(valuesOf(&source).getIntVector(kKey, false), std::vector<int>{12});
    // The step is still 12 in the fake, so the -1 comes from the missing run. The same source
    // gives both answers, which shows that it reads the model at each request.
    model.hasRun = false;
    EXPECT_EQ(valuesOf(&source).getIntVector(kKey, false), std::vector<int>{-1});
}

TEST_F(DataSourceTest, TraitSourcesReadTheSitesIndividualsAndAlertOnUndefinedNames)
{
    sites.individualValues["Size"] = {"1.2", "3.4", "5.6"};
    jovDataPacketSource *individuals =
        make("<IndividualTrait><Site>Meadow</Site><Species>Rabbit</Species><Trait>Size</Trait>"
             "<SigFigs>3</SigFigs></IndividualTrait>");
    ASSERT_NE(individuals, nullptr);
    EXPECT_EQ(alerts, "");
    EXPECT_EQ(individuals->getLabel(), jovString("Size"));
    EXPECT_EQ(valuesOf(individuals).getStringVector(kKey), (std::vector<jovString>{"1.2", "3.4", "5.6"}));
    // The fake records the figures it was asked for; the source passes them on instead of rounding
    // the texts itself.
    EXPECT_EQ(sites.lastSigFigs, 3);

    jovDataPacketSource *none =
        make("<IndividualTrait><Site>Meadow</Site><Species>Rabbit</Species><Trait>Weight</Trait></IndividualTrait>");
    // Site and species are defined here, but the fake has no values for Weight, so the list is
    // empty.
    EXPECT_TRUE(valuesOf(none).getStringVector(kKey).empty());

    jovDataPacketSource *undefined =
        make("<IndividualTrait><Site>Moon</Site><Species>Dodo</Species><Trait>Size</Trait></IndividualTrait>");
    // Undefined names are alerted one by one, site before species, and the source is still made.
    // It gives no values although the fake has three for Size.
    ASSERT_NE(undefined, nullptr);
    EXPECT_EQ(alerts, "Undefined Site: Moon is not defined.  [IndividualTraitDataSource]\n"
                      "Undefined Species: Dodo is not defined.  [IndividualTraitDataSource]\n");
    EXPECT_TRUE(valuesOf(undefined).getStringVector(kKey).empty());

    jovDataPacketSource *site = make("<SiteTrait><Site>Meadow</Site><Trait>Rain</Trait><SigFigs>5</SigFigs></SiteTrait>");
    EXPECT_EQ(valuesOf(site).getStringVector(kKey), std::vector<jovString>{"12.5"});
    EXPECT_EQ(sites.lastSigFigs, 5);
    EXPECT_EQ(site->getLabel(), jovString("Rain"));

    // A missing Site counts as an empty name, which is why the alert has two blanks in a row.
    jovDataPacketSource *noSite = make("<SiteTrait><Trait>Rain</Trait></SiteTrait>");
    EXPECT_EQ(alerts, "Undefined Site:  is not defined.  [SiteTraitDataSource]\n");
    EXPECT_TRUE(valuesOf(noSite).getStringVector(kKey).empty());
}

TEST_F(DataSourceTest, DataHoldersAreFoundOrMadeByIdAndGroup)
{
    jovDataHolder::setDataHolderValue("score", "7", "game");
    // The holder is found by id and group together. It takes the new label and keeps its value.
    jovDataPacketSource *existing = make("<DataHolder><Id>score</Id><Group>game</Group><Label>Score</Label></DataHolder>");
    EXPECT_EQ(existing, jovDataHolder::getDataHolder("score", "game", false));
    EXPECT_EQ(existing->getLabel(), jovString("Score"));
    EXPECT_EQ(valuesOf(existing).getStringData(kKey), jovString("7"));

    jovDataPacketSource *made = make("<DataHolder><Id>fresh</Id></DataHolder>");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, jovDataHolder::getDataHolder("fresh", "", false));
    // Unlike the other sources, a holder made without a label gets no substitute from its element
    // or id.
    EXPECT_TRUE(made->getLabel().IsEmpty());

    // A group alone is not enough, even one that already has a holder.
    EXPECT_EQ(make("<DataHolder><Group>game</Group></DataHolder>"), nullptr);
}

TEST_F(DataSourceTest, WithoutAModelOnlyRunCountsAndDataHoldersAreMade)
{
    const char *needModel[] = {"<Stat><StatisticID>Count</StatisticID></Stat>",
                               "<Parameter><Id>birthRate</Id></Parameter>",
                               "<IndividualTrait><Site>Meadow</Site><Species>Rabbit</Species><Trait>Size</Trait></IndividualTrait>",
                               "<SiteTrait><Site>Meadow</Site><Trait>Rain</Trait></SiteTrait>", "<Timestep/>"};
    for (const char *text : needModel) {
        // Sources that need a model are refused without an alert when there is none.
        EXPECT_EQ(make(text, nullptr), nullptr) << text;
        EXPECT_EQ(alerts, "") << text;
    }
    EXPECT_NE(make("<RunCount/>", nullptr), nullptr);
    EXPECT_NE(make("<DataHolder><Id>x</Id></DataHolder>", nullptr), nullptr);
}

TEST_F(DataSourceTest, WithoutTheEnginesAccessNoSiteIsDefined)
{
    // Meadow and Rabbit are defined while the fake sites are installed, so the alert below comes
    // from taking the access away.
    vornik::ModelDataAccess::install(nullptr);
    jovDataPacketSource *source =
        make("<IndividualTrait><Site>Meadow</Site><Species>Rabbit</Species><Trait>Size</Trait></IndividualTrait>");
    ASSERT_NE(source, nullptr);
    EXPECT_NE(alerts.find("Undefined Site"), std::string::npos);
    EXPECT_TRUE(valuesOf(source).getStringVector(kKey).empty());
}

} // namespace
