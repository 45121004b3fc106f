// The statistic catalogue and loading: ids to kinds, the unknown-id message,
// configuration by "Id", parameters or legacy children, trait filters, the
// registration with the model, and the model's own entry point.

#include "StatTestWorld.h"

#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/param/ObjectParameters.h"

#include "jovTools/packets/jovDataPacketSource.h"
#include "jovTools/values/jovDataHolder.h"

#include <gtest/gtest.h>

namespace stat_catalogue_test {

using namespace stattest;

namespace {

// One expectation: the id asked for, the id the made object reports, and its return word. The
// first two differ where several ids make one kind, as POP_SIZE_SPATIAL makes a POP_SIZE.
struct CatalogueRow
{
    const char *id;
    const char *reported;
    const char *returnWord;
};

TEST(StatCatalogue, IdsMakeTheirKindsAndReportTheKindsId)
{
    StatModel model;
    const CatalogueRow rows[] = {
        {"POP_SIZE", "POP_SIZE", "SRT_INT"},
        {"POP_SIZE_SPATIAL", "POP_SIZE", "SRT_INT"},
        {"POP_SIZE_IN_OBJECTS", "POP_SIZE", "SRT_INT"},
        {"EST_POP_SIZE", "EST_POP_SIZE", "SRT_FLOAT"},
        {"TRAIT_HISTOGRAM", "TRAIT_HISTOGRAM", "SRT_FLOAT_VECTOR"},
        {"DISCRETE_TRAIT_FREQ", "TRAIT_HISTOGRAM", "SRT_FLOAT_VECTOR"},
        {"MEAN_TRAIT", "MEAN_TRAIT", "SRT_FLOAT"},
        {"STD_DEV_TRAIT", "STD_DEV_TRAIT", "SRT_FLOAT"},
        {"MAX_TRAIT_IN_OBJECTS", "MAX_TRAIT_IN_OBJECTS", "SRT_FLOAT"},
        {"AVG_POSITION", "AVG_POSITION", "SRT_POSITION"},
    };
    for (const CatalogueRow &row : rows) {
        // The caller owns what makeStatistic returns.
        std::unique_ptr<ModelStat> stat(ModelStat::makeStatistic(row.id, &model));
        ASSERT_NE(stat, nullptr) << row.id;
        EXPECT_EQ(stat->getStatIDString(), jovString(row.reported)) << row.id;
        EXPECT_EQ(stat->getReturnType(), jovString(row.returnWord)) << row.id;
    }
    // Ids are case-sensitive, and an unknown one gives a null pointer.
    EXPECT_EQ(ModelStat::makeStatistic("pop_size", &model), nullptr);
    // Every id of the catalogue makes a statistic that reports a return word.
    EXPECT_EQ(ModelStat::catalogue().size(), 56);
    for (const jovString &id : ModelStat::catalogue().names()) {
        std::unique_ptr<ModelStat> stat(ModelStat::makeStatistic(id, &model));
        ASSERT_NE(stat, nullptr) << id.toCString();
        EXPECT_TRUE(stat->getReturnType().StartsWith("SRT_")) << id.toCString();
        // SRT_NONE has the right prefix too, so it needs a check of its own.
        EXPECT_NE(stat->getReturnType(), jovString("SRT_NONE")) << id.toCString();
    }
}

TEST(StatCatalogue, UnknownOrMissingIdIsReportedAndMakesNothing)
{
    StatModel model;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    // The right letters in the wrong case count as unknown, and the message repeats the id as it
    // was written.
    auto element = statElement("pop_size");
    EXPECT_EQ(ModelStat::loadStatistic(element.get(), &model, links, &errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], jovString("'pop_size' is not a known statistic."));

    // This element has no "StatisticID" child. The list of errors is shared by both loads and is
    // added to, not cleared, so it now holds two.
    jovXMLElement bare("Statistic");
    EXPECT_EQ(ModelStat::loadStatistic(&bare, &model, links, &errors), nullptr);
    EXPECT_EQ(errors.size(), 2u);
    // A failed load leaves no trace in the model.
    EXPECT_TRUE(model.registered.empty());
}

TEST(StatCatalogue, ParametersIdAndDataHolderAreConfigured)
{
    StatModel model;
    TestRunningSite running;
    model.addSite("Meadow", &running);
    TestSpecies *voles = model.addSpecies("Voles");
    running.add(voles, 1, 1);
    running.add(voles, 2, 2);

    auto element = statElement("POP_SIZE");
    // This id is used twice on loading: the model keeps the statistic under it, and so does the
    // global list of packet sources.
    child(element.get(), "Id", "voleCount");
    child(element.get(), "DataHolderGroup", "statTests");
    parameter(element.get(), "Site", "Meadow");
    parameter(element.get(), "Species", "Voles");
    // Legacy children are ignored when "Parameter" children exist.
    child(element.get(), "SiteName", "Nowhere");

    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    std::unique_ptr<ModelStat> stat(ModelStat::loadStatistic(element.get(), &model, links, &errors));
    ASSERT_NE(stat, nullptr);
    // No error also shows that "Nowhere" was not looked up, since the model has no such site.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(stat->getSite(), model.getModelSite("Meadow"));
    EXPECT_EQ(stat->getSpecies(), voles);
    // Loading registers the statistic once, as an owner of parameters.
    ASSERT_EQ(model.registered.size(), 1u);
    EXPECT_EQ(model.registered[0], stat.get());
    EXPECT_EQ(model.getValueForId("voleCount"), stat.get());
    EXPECT_EQ(jovTools::jovDataPacketSource::getDataPacketSource("voleCount"), stat.get());
    // The data holder finds the value by id and group and gives it as text, here the count of the
    // two voles.
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("voleCount", "statTests"), jovString("2"));
}

TEST(StatCatalogue, LegacyChildrenSetSiteAndSpeciesOrNone)
{
    StatModel model;
    TestRunningSite running;
    model.addSite("Meadow", &running);
    TestSpecies *voles = model.addSpecies("Voles");
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;

    // With no "Parameter" child in the element, the older child names are read.
    auto legacy = statElement("POP_SIZE");
    child(legacy.get(), "SiteName", "Meadow");
    child(legacy.get(), "SpeciesName", "Voles");
    std::unique_ptr<ModelStat> stat(ModelStat::loadStatistic(legacy.get(), &model, links, &errors));
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat->getSite(), model.getModelSite("Meadow"));
    EXPECT_EQ(stat->getSpecies(), voles);

    // Site and species are optional: without them the load succeeds, and both stay null.
    auto empty = statElement("POP_SIZE");
    std::unique_ptr<ModelStat> plain(ModelStat::loadStatistic(empty.get(), &model, links, &errors));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getSite(), nullptr);
    EXPECT_EQ(plain->getSpecies(), nullptr);
    // Both loads registered their statistic, although neither element has an "Id".
    EXPECT_EQ(model.registered.size(), 2u);
    EXPECT_TRUE(errors.empty());
}

TEST(StatCatalogue, TraitFiltersLoadByKindIgnoringCaseAndChainInOrder)
{
    // The hooks have to be installed before the load, which uses them to make the filters.
    installTestFilters();
    StatModel model;
    TestRunningSite running;
    model.addSite("Meadow", &running);
    TestSpecies *voles = model.addSpecies("Voles");
    TestDiscreteTrait colour("Colour", {"red", "blue", "green"});
    // The filters take their trait from this global pointer, so it must be set before the
    // statistic is read.
    filterTrait() = &colour;
    for (const char *state : {"red", "blue", "green", "red"})
        running.add(voles, 0, 0)->states[&colour] = state;

    auto element = statElement("POP_SIZE");
    parameter(element.get(), "Site", "Meadow");
    parameter(element.get(), "Species", "Voles");
    jovXMLElement *first = child(element.get(), "TraitFilter");
    // The kind is written in two different cases below, yet both make a filter: the hook compares
    // with the lower-case word, so the kind reaches it in lower case.
    child(first, "TraitFilterType", "Discrete");
    listParameter(first, "Filter trait states", {"red", "blue"});
    jovXMLElement *second = child(element.get(), "TraitFilter");
    child(second, "TraitFilterType", "DISCRETE");
    listParameter(second, "Filter trait states", {"blue"});
    // The hook returns null for this kind. Neither this child nor the one without a type adds a
    // filter, and the load goes on.
    jovXMLElement *unknown = child(element.get(), "TraitFilter");
    child(unknown, "TraitFilterType", "spatial");
    child(element.get(), "TraitFilter"); // no type at all

    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    std::unique_ptr<ModelStat> stat(ModelStat::loadStatistic(element.get(), &model, links, &errors));
    ASSERT_NE(stat, nullptr);
    ASSERT_EQ(stat->getTraitFilters().size(), 2u);
    int count = 0;
    ASSERT_TRUE(stat->getValue(&count, "int", 4));
    // The first filter keeps red, blue and red out of the four voles, and the second keeps the one
    // blue among those.
    EXPECT_EQ(count, 1); // the second sees only what the first kept

    jovTools::jovDataPacket labels;
    stat->getSuggestedDataLabels(labels);
    // The postfixes follow the name in filter order, each after an underscore: "red,blue" from the
    // first and "blue" from the second.
    EXPECT_EQ(labels.getStringData(jovTools::jovDataPacket::kDefaultKey), jovString("Pop_Size_red,blue_blue"));
    // The trait is a local of this test, so the global pointer must not outlast it.
    filterTrait() = nullptr;
}

TEST(StatCatalogue, TheModelLoadsThroughTheInstalledLoaderAndForgetsADeletedStatistic)
{
    // The real model loads statistics through a loader that has to be installed first.
    registerEngine();
    Model model;
    std::vector<jovString> errors;
    auto unknown = statElement("pop_size");
    EXPECT_EQ(model.loadStatistic(unknown.get(), &errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], jovString("'pop_size' is not a known statistic."));

    auto element = statElement("POP_SIZE");
    child(element.get(), "Id", "modelCount");
    jovTools::jovStat *stat = model.loadStatistic(element.get(), &errors);
    ASSERT_NE(stat, nullptr);
    // The loader hands out a jovStat and the model keeps a jovValue, so the cast finds the other
    // base of the same object before the pointers are compared.
    EXPECT_EQ(model.getValueForId("modelCount"), dynamic_cast<jovTools::jovValue *>(stat));
    // Counted before the delete, because the model may have owners of its own and the difference
    // is what matters.
    const size_t owners = model.getParameterOwners().size();
    // The caller owns the loaded statistic. Deleting it must undo both entries in the model, the
    // one by id and the one among the owners; otherwise the model would keep dangling pointers.
    delete stat;
    EXPECT_EQ(model.getValueForId("modelCount"), nullptr);
    EXPECT_EQ(model.getParameterOwners().size(), owners - 1);
}

} // namespace

} // namespace stat_catalogue_test
