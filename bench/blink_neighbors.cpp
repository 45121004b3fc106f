// "Blink With Neighbors" adds up, for every firefly, the light of the
// fireflies of its species that lit up in the previous step. This measures,
// in the same run, one site step of the rule over 5,000 fireflies (the
// flashers listed once per step) against the same step with the light found
// by a walk over the whole species list for every firefly (quadratic in the
// population), at two shares of fireflies that lit up in the previous step:
// 1% (free running: a threshold of 100 steps) and 20% (a synchronised burst).
// Every iteration starts from the same state at a new timestep.
//
// At the end the program prints each ratio: our time / reference time.

#include "model/core/VisibleModel.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/pack/collective/CollectivePack.h"
#include "model/pack/collective/NeighborStateRules.h"
#include "model/rule/BehaviorRule.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZylModel;
using jovTools::jovPosition;
using jovTools::jovString;

constexpr int kFireflies = 5000;
constexpr float kSide = 400.0f;

// A model that knows the one species by name.
class BlinkModel : public VisibleModel
{
public:
    explicit BlinkModel(SpeciesImp *species) : mSpecies(species) {}
    Species *getSpecies(const jovString &name) override { return name == mSpecies->getName() ? mSpecies : nullptr; }
    void registerParameterOwner(ParameterOwnerImp *) override {}
    void removeParameterOwner(ParameterOwnerImp *) override {}

private:
    SpeciesImp *mSpecies;
};

Trait *addQuant(SpeciesImp &species, const char *name, float value)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = QuantTraitType;
    info.initType = DefaultValueInit;
    info.defaultValue = value;
    return species.addTrait(&info, -1);
}

std::string traitParam(const std::string &name, const std::string &trait)
{
    return "<Parameter><ParameterName>" + name + "</ParameterName><SpeciesTraitParameterValue><SpeciesName>Firefly"
           "</SpeciesName><TraitName>" + trait + "</TraitName></SpeciesTraitParameterValue></Parameter>";
}

struct Start
{
    float excitation;
    float countdown;
    bool lit;
    int sinceFiring; // steps since it last lit up
};

struct BlinkWorld
{
    BlinkWorld() : species("Firefly"), model(&species)
    {
        registerBehaviorRules();
        registerCollectivePack();
        excitation = addQuant(species, "Excitation", 0.0f);
        countdown = addQuant(species, "Countdown", -1.0f);
        lastFiring = addQuant(species, "LastFiring", -1.0f);
        TraitCreationInfo firingInfo;
        firingInfo.name = "Firing";
        firingInfo.traitType = DiscreteTraitType;
        firingInfo.initType = DefaultValueInit;
        firingInfo.states = {"Yes", "No"};
        firingInfo.defaultState = "No";
        firing = species.addTrait(&firingInfo, -1);

        modelSite.reset(new ModelSiteImp("Meadow", true, jovTools::jovRect(0.0f, kSide, 0.0f, kSide), true, 10.0f,
                                         ReflectingEdge, jovTools::RungaKutta, 1.0f));
        site.reset(modelSite->makeSimulationSite({&species}, {}, ReflectingEdge));
        ::jovRandom::initRandSeed(5);
        for (int i = 0; i < kFireflies; ++i) {
            jovPosition p(::jovRandom::randomFloat(0, kSide), ::jovRandom::randomFloat(0, kSide));
            site->createIndividual(&species, p, false);
        }
        for (Individual *one : *site->getIndividuals(&species))
            fireflies.push_back(static_cast<IndividualImp *>(one));

        const std::string text = "<BehaviorRule><RuleName>Blink With Neighbors</RuleName>" +
                                 traitParam("Excitation Trait", "Excitation") +
                                 traitParam("Countdown Trait", "Countdown") + traitParam("Firing Trait", "Firing") +
                                 traitParam("Last Firing Trait", "LastFiring") + "</BehaviorRule>";
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(text.c_str()));
        std::vector<TempLinkedParamValue> links;
        std::vector<jovString> errors;
        rule.reset(BehaviorRule::loadBehaviorRule(element.get(), {}, {}, &model, &species, links, &errors));
        rule->setPtrParameterValues(&errors);
        blink = dynamic_cast<BlinkWithNeighborsBehRule *>(rule.get());
    }
    ~BlinkWorld()
    {
        rule.reset();
        modelSite->setSimulationSite(nullptr);
    }

    // A start in which about perMille of every thousand lit up last step.
    std::vector<Start> startWith(int perMille)
    {
        std::vector<Start> start;
        ::jovRandom::initRandSeed(17);
        for (int i = 0; i < kFireflies; ++i) {
            const bool lit = int(::jovRandom::randomInt(1000)) < perMille;
            start.push_back({float(::jovRandom::randomInt(100)), lit ? 9.0f : -1.0f, lit,
                             lit ? 1 : 2 + int(::jovRandom::randomInt(90))});
        }
        return start;
    }

    // The start, at the next timestep.
    void restore(const std::vector<Start> &start)
    {
        site->setTimestep(++timestep);
        const jovString yes("Yes");
        const jovString no("No");
        for (size_t i = 0; i < fireflies.size(); ++i) {
            IndividualImp *one = fireflies[i];
            one->setQuantTraitValue(excitation, start[i].excitation);
            one->setQuantTraitValue(countdown, start[i].countdown);
            one->setDiscreteTraitValue(firing, start[i].lit ? yes : no);
            one->setQuantTraitValue(lastFiring, float(timestep - unsigned(start[i].sinceFiring)));
        }
    }

    SpeciesImp species;
    BlinkModel model;
    Trait *excitation = nullptr;
    Trait *countdown = nullptr;
    Trait *lastFiring = nullptr;
    Trait *firing = nullptr;
    std::unique_ptr<ModelSiteImp> modelSite;
    std::unique_ptr<SimulationSiteImp> site;
    std::unique_ptr<BehaviorRule> rule;
    BlinkWithNeighborsBehRule *blink = nullptr;
    std::vector<IndividualImp *> fireflies;
    unsigned int timestep = 1000;
};

BlinkWorld &world()
{
    static BlinkWorld instance;
    return instance;
}

void BM_BlinkStepListed(benchmark::State &state)
{
    BlinkWorld &w = world();
    const std::vector<Start> start = w.startWith(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        w.restore(start);
        state.ResumeTiming();
        for (IndividualImp *one : w.fireflies)
            benchmark::DoNotOptimize(w.rule->doRule(one, w.site.get()));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w.fireflies.size()));
}
BENCHMARK(BM_BlinkStepListed)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_BlinkStepQuadratic(benchmark::State &state)
{
    BlinkWorld &w = world();
    const std::vector<Start> start = w.startWith(int(state.range(0)));
    Trait *lastFiring = w.blink->lastFiringTrait();
    for (auto _ : state) {
        state.PauseTiming();
        w.restore(start);
        state.ResumeTiming();
        for (IndividualImp *one : w.fireflies) {
            const float light =
                FlasherList::lightSeenByScan(w.site.get(), &w.species, one, lastFiring, w.site->getTimestep());
            benchmark::DoNotOptimize(w.blink->respondToLight(one, w.site.get(), light));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w.fireflies.size()));
}
BENCHMARK(BM_BlinkStepQuadratic)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runWithRatios(
        argc, argv,
        {{"blink step of 5000, 1% lit last step: flashers listed / walk over the site", "BM_BlinkStepListed/10",
          "BM_BlinkStepQuadratic/10"},
         {"blink step of 5000, 20% lit last step: flashers listed / walk over the site", "BM_BlinkStepListed/200",
          "BM_BlinkStepQuadratic/200"}});
}
