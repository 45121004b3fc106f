/*
 * Builds salmon parameter sets as XML text and loads them into a small model, so that tests can
 * create fish and check the statistics of their traits. The text builders nest: plasticities go
 * into a trait, and traits go into a set. A SalmonWorld sets up species and site, give() parses a
 * set and attaches it to the species, and make() then adds fish. The reports go to one static list
 * that each new world empties, so two worlds alive at once would mix or lose them.
 */
#pragma once
// A small river for the salmon genetics tests: site "A" with the quantitative
// site trait "Temp", species "Fish" with the traits a salmon parameter set
// names (Size_A, Size_R, Size_Z, the slope traits of a plasticity to A's
// "Temp", Mass_A, Mass_R), the discrete traits "Stage" and "River", an age
// trait and the counters the reproduction rule reads. Reports of the
// parameter set are collected while the world lives.

#include "../../population/RuleWorld.h"

#include "model/pack/salmon/SalmonMetaParameter.h"

#include "jovTools/calc/jovRandom.h"

#include <cmath>
#include <string>
#include <vector>

namespace salmonworld {

using namespace ruleworld;

// The list is a static inside an inline function, so all source files that include this header
// share the same one, and it is created on first use.
inline std::vector<jovString> &salmonReports()
{
    static std::vector<jovString> lines;
    return lines;
}

inline void collectSalmonReport(const jovString &message)
{
    salmonReports().push_back(message);
}

// A "Trait" element with a model-wide mean (or none with mean empty).
inline std::string salmonTrait(const char *name, const char *mean, const char *variance, const char *heritability,
                               const std::string &plasticities = std::string())
{
    std::string xml = std::string("<Trait><Name>") + name + "</Name>";
    // A null pointer leaves the element out. An empty string would still write it, with nothing
    // inside.
    if (mean)
        xml += std::string("<InitialMean_A>") + mean + "</InitialMean_A>";
    return xml + "<PhenotypicVariance>" + variance + "</PhenotypicVariance><Heritability>" + heritability +
           "</Heritability>" + plasticities + "</Trait>";
}

inline std::string salmonPlasticity(const char *site, const char *variable, const char *mean, const char *variance,
                                    const char *heritability, const char *function, const char *p1, const char *p2)
{
    // The result goes into the last argument of salmonTrait, and several can be joined. The texts
    // are inserted as they are, so they must not contain characters that XML reserves.
    return std::string("<Plasticity><Site>") + site + "</Site><Variable>" + variable + "</Variable><InitialMean_A>" +
           mean + "</InitialMean_A><PhenotypicVariance>" + variance + "</PhenotypicVariance><Heritability>" +
           heritability + "</Heritability><Parameter1>" + p1 + "</Parameter1><Parameter2>" + p2 +
           "</Parameter2><Function>" + function + "</Function></Plasticity>";
}

inline std::string salmonSet(const std::string &traits, const char *file = "None", const char *corrA = "0",
                             const char *corrR = "0", const char *type = "BaseTraits")
{
    return "<SalmonTraitParameters>" + traits + "<PhenotypicTraitCorrelation>" + corrA +
           "</PhenotypicTraitCorrelation><GenotypicTraitCorrelation>" + corrR +
           "</GenotypicTraitCorrelation><CorrelationType>" + type + "</CorrelationType><CorrelationFilename>" + file +
           "</CorrelationFilename></SalmonTraitParameters>";
}

struct SalmonWorld
{
    // The order matters: old reports are cleared and the handler is set before anything is built,
    // all traits exist before start(), and the seed comes last, so that random numbers used during
    // the setup do not shift those of a test.
    SalmonWorld()
    {
        salmonReports().clear();
        SalmonMetaParameter::setReportHandler(&collectSalmonReport);
        fish = world.addSpecies("Fish");
        for (const char *name : {"Size_A", "Size_R", "Size_Z", "Size_A_Temp_SA", "Size_A_Temp_SR", "Mass_A", "Mass_R",
                                 "Mass_Z", "FishID", "Parent1ID", "Parent2ID", "Eggs", "TotalAge", "DevTime"})
            addQuantTrait(*fish, name, 0.0f);
        age = addQuantTrait(*fish, "Age", 0.0f);
        stage = addDiscreteTrait(*fish, "Stage", {"Egg", "Juvenile", "Smolt", "Adult"}, "Egg");
        river = addDiscreteTrait(*fish, "River", {"None", "A", "B"}, "None");
        TraitCreationInfo quant;
        quant.traitType = QuantTraitType;
        quant.initType = DefaultValueInit;
        quant.defaultValue = 0.0f;
        for (const char *name : {"Temp", "EggSum", "EggSquares", "AgeSum", "Scaler"}) {
            quant.name = name;
            world.site->addTrait(&quant, -1);
        }
        TraitCreationInfo list;
        list.name = "Temps";
        list.traitType = QuantListTraitType;
        list.initType = DefaultValueInit;
        list.listSize = 0;
        world.site->addTrait(&list, -1);
        world.start();
        jovRandom::initRandSeed(4711);
    }
    // Runs before the members are destroyed, so nothing reported while the model is torn down
    // reaches the list.
    ~SalmonWorld() { SalmonMetaParameter::setReportHandler(nullptr); }

    // The parsed XML is freed on return while the set lives on with the species, so the set must
    // have taken what it needs by then. Problems of both loading stages are added to errors, which
    // is not cleared between calls.
    SalmonMetaParameter *give(const std::string &xml)
    {
        std::unique_ptr<jovXMLElement> element = parse(xml);
        auto *set = new SalmonMetaParameter("SMP", &world.model, element.get(), fish, &errors);
        set->setPtrParameterValues(&errors);
        fish->setSMP(set);
        return set;
    }
    // Places the fish on a grid of 50 columns and 30 rows starting at (10, 10). From the 1501st
    // fish on, places are used again.
    std::vector<Individual *> make(int count)
    {
        std::vector<Individual *> made;
        for (int i = 0; i < count; ++i)
            made.push_back(world.add(fish, 10.0f + float(i % 50), 10.0f + float(i / 50 % 30)));
        return made;
    }

    World world;
    SpeciesImp *fish = nullptr;
    Trait *age = nullptr;
    Trait *stage = nullptr;
    Trait *river = nullptr;
    std::vector<jovString> errors;
};

struct Moments
{
    double mean = 0.0;
    double variance = 0.0;
};

// The sample variance, divided by n - 1: the values 1 and 3 give mean 2 and variance 2. It needs
// at least two values, since a single one leads to 0 / 0.
inline Moments moments(const std::vector<double> &values)
{
    Moments m;
    for (double v : values)
        m.mean += v;
    m.mean /= double(values.size());
    for (double v : values)
        m.variance += (v - m.mean) * (v - m.mean);
    m.variance /= double(values.size() - 1);
    return m;
}

inline std::vector<double> traitValues(const std::vector<Individual *> &individuals, const char *trait)
{
    std::vector<double> values;
    for (Individual *one : individuals)
        values.push_back(one->getQuantTraitValue(trait));
    return values;
}

} // namespace salmonworld
