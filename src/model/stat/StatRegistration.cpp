/*
 * Ties statistic id texts to functions that make the matching objects, and gives the model a way
 * to load statistics. registerStatistics() takes the catalogue from ModelStat and adds a maker
 * under each id. Two small templates produce the makers: one drops the id, the other hands it to
 * the constructor. Nothing is built while registering; an object comes into being when a maker is
 * called with a model.
 */
#include "model/stat/StatRegistration.h"

#include "model/core/Model.h"
#include "model/stat/EnvironmentStats.h"
#include "model/stat/GeneticStats.h"
#include "model/stat/GrowthStats.h"
#include "model/stat/ModelStat.h"
#include "model/stat/ObjectStats.h"
#include "model/stat/PopulationStats.h"
#include "model/stat/SampledSpeciesStats.h"
#include "model/stat/SiteTraitStats.h"
#include "model/stat/TraitStats.h"

namespace ZylModel {

namespace {

using jovTools::jovString;

// For kinds whose constructor takes the model alone. The id is dropped, so the object cannot tell
// which id it was asked for by. It is made with new and nothing here keeps the pointer.
template <class Kind>
ModelStat::Catalogue::Maker plain()
{
    return [](const jovString &, VisibleModel *model) -> ModelStat * { return new Kind(model); };
}

// Kinds whose mode follows the id they are made for.
template <class Kind>
ModelStat::Catalogue::Maker withId()
{
    return [](const jovString &id, VisibleModel *model) -> ModelStat * { return new Kind(id, model); };
}

// Has the signature setStatisticLoader takes and forwards to ModelStat::loadStatistic. The pending
// links are passed by reference, so the caller sees what loading adds to them.
jovTools::jovStat *loadForModel(jovTools::jovXMLElement *element, VisibleModel *model,
                                std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    return ModelStat::loadStatistic(element, model, pendingLinks, errors);
}

} // namespace

void registerStatistics()
{
    ModelStat::Catalogue &catalogue = ModelStat::catalogue();
    catalogue.add("POP_SIZE", plain<PopSizeStat>());
    catalogue.add("POP_SIZE_SPATIAL", plain<PopSizeSpatialStat>());
    catalogue.add("POP_SIZE_IN_OBJECTS", plain<PopSizeInObjectsStat>());
    catalogue.add("EST_POP_SIZE", plain<EstPopSizeFromObjectsStat>());
    catalogue.add("TRAIT_HISTOGRAM", plain<TraitHistogramStat>());
    // Shares the histogram class, which picks states or numeric bins from the type of its trait
    // when it calculates, so no mode has to be passed.
    catalogue.add("DISCRETE_TRAIT_FREQ", plain<TraitHistogramStat>());
    // These ids share one class, which reads its mode from the id. Its setCompareType falls back
    // to the mean for text it does not know, so an id added here without a branch there would
    // quietly compute a mean.
    for (const char *id : {"MEAN_TRAIT", "MAX_TRAIT", "MIN_TRAIT", "SUM_TRAIT", "STD_DEV_TRAIT"})
        catalogue.add(id, withId<SpeciesTraitSummaryStat>());
    for (const char *id : {"MEAN_TRAIT_IN_OBJECTS", "MAX_TRAIT_IN_OBJECTS", "MIN_TRAIT_IN_OBJECTS",
                           "SUM_TRAIT_IN_OBJECTS", "STD_DEV_TRAIT_IN_OBJECTS"})
        catalogue.add(id, withId<SpeciesTraitSummaryInObjectsStat>());
    catalogue.add("AVG_POSITION", plain<AveragePositionStat>());
    catalogue.add("QUANT_SITE_TRAIT", plain<SiteTraitStat>());
    catalogue.add("DISCRETE_SITE_TRAIT", plain<DiscreteSiteTraitStat>());
    catalogue.add("ACCUMULATE_SITE_TRAIT", plain<AccumulateSiteTraitStat>());
    catalogue.add("AVERAGE_SITE_TRAIT", plain<AverageSiteTraitStat>());
    catalogue.add("RANDOM_INDIVIDUAL", plain<RandomIndividualStat>());
    catalogue.add("GENETIC_DISTANCE", plain<GeneticDistanceStat>());
    catalogue.add("BASE_PROPORTION", plain<BaseProportionsStat>());
    catalogue.add("ALLELE_FREQUENCY", plain<AlleleFrequencyStat>());
    catalogue.add("GENOTYPE_FREQUENCY", plain<GenotypeFrequencyStat>());
    catalogue.add("GENOTYPE_FREQUENCIES", plain<GenotypeFrequenciesStat>());
    catalogue.add("CURRENT_TIME", plain<CurrentTimeStat>());
    catalogue.add("PARAMETER_VALUE", plain<ParameterValueStat>());
    catalogue.add("DISCRETE_ENV_AREA", plain<DiscreteEnvAreaStat>());
    catalogue.add("POP_DENSITY_IN_DISCRETE_ENV", plain<PopDensityInDiscreteEnvStat>());
    catalogue.add("POP_SIZE_IN_DISCRETE_ENV", plain<PopSizeInDiscreteEnvStat>());
    catalogue.add("AVG_POP_DENSITY_IN_DISCRETE_ENV", plain<AveragePopDensityInDiscreteEnvStat>());
    catalogue.add("SIMPSONS_DIVERSITY_INDEX", plain<SimpsonsDiversityIndexStat>());
    catalogue.add("BIOMASS_DENSITY", plain<BiomassDensityStat>());
    catalogue.add("OBJECT_BOUNDED_AREA", plain<ObjectBoundedAreaStat>());
    catalogue.add("OBJECT_POSITION", plain<ObjectPositionStat>());
    catalogue.add("OBJECT_AREA", plain<ObjectAreaStat>());
    catalogue.add("NONZERO_OBJECTS", plain<NonzeroObjectStat>());
    catalogue.add("NUM_OBJECTS", plain<NumObjectsStat>());
    catalogue.add("AVG_OBJECT_VALUE", plain<AverageObjectValueStat>());
    catalogue.add("DISCRETE_TRAIT_PROPORTION", plain<DiscreteTraitProportionStat>());
    catalogue.add("AVG_CHAIN_LENGTH", plain<AvgChainLengthStat>());
    catalogue.add("LAMBDA", plain<LambdaStat>());
    catalogue.add("GROWTH_RATE", plain<GrowthRateStat>());
    catalogue.add("TRAIT_VS_TRAIT", plain<TraitVsTraitStat>());
    catalogue.add("AVERAGE_OF_VALUES", plain<AverageValueStat>());
    // The objects made for these six names are of the same class, so the id handed to the
    // constructor is what tells them apart.
    for (const char *id : {"SAMPLED_SPECIES", "NEW_SAMPLED_SPECIES", "NUM_SAMPLED_SPECIES", "NUM_NEW_SAMPLED_SPECIES",
                           "CUMULATIVE_SAMPLED_SPECIES", "CUMULATIVE_NUM_SAMPLED_SPECIES"})
        catalogue.add(id, withId<SampledSpeciesStat>());
    for (const char *id : {"IMMIGRATION_RATE", "EXTINCTION_RATE", "TURNOVER_RATE"})
        catalogue.add(id, withId<ImmExtRateStat>());

    // Comes after the last add, so this call does not expose the loader while the catalogue is
    // still partly filled.
    Model::setStatisticLoader(&loadForModel);
}

} // namespace ZylModel
