// A species' behaviour chain runs for every individual on every step. This
// measures, in the same run, one step of a chain of "Random Movement" and
// "Probabilistic Death" (loaded from its element, never killing) over N
// individuals of a running site against a plain loop doing the same work
// through the same site: one random step with the edge rule, the move, and
// one draw compared with the chance of death.
//
// At the end the program prints each ratio: our time / reference time.

#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/rule/BehaviorRule.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace ZylModel;
using jovTools::jovPosition;

constexpr int kIndividuals = 2000;

struct StepWorld
{
    StepWorld() : species("Vole")
    {
        registerBehaviorRules();
        modelSite.reset(new ModelSiteImp("Meadow", true, jovTools::jovRect(0.0f, 200.0f, 0.0f, 200.0f), true, 10.0f,
                                         ReflectingEdge, jovTools::RungaKutta, 1.0f));
        site.reset(modelSite->makeSimulationSite({&species}, {}, ReflectingEdge));
        ::jovRandom::initRandSeed(11);
        for (int i = 0; i < kIndividuals; ++i) {
            jovPosition p(::jovRandom::randomFloat(0, 200), ::jovRandom::randomFloat(0, 200));
            site->createIndividual(&species, p, false);
        }
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
            "<BehaviorRule>"
            "<BehaviorRule><RuleName>Random Movement</RuleName><Parameter><ParameterName>Speed</ParameterName>"
            "<ParameterValue>1</ParameterValue></Parameter></BehaviorRule>"
            "<BehaviorRule><RuleName>Probabilistic Death</RuleName><Parameter><ParameterName>Probability of death"
            "</ParameterName><ParameterValue>0</ParameterValue></Parameter></BehaviorRule>"
            "</BehaviorRule>"));
        std::vector<TempLinkedParamValue> links;
        std::vector<jovTools::jovString> errors;
        rule.reset(BehaviorRule::loadBehaviorRule(element.get(), {}, {}, nullptr, &species, links, &errors));
        individuals.assign(site->getIndividuals(&species)->begin(), site->getIndividuals(&species)->end());
    }
    ~StepWorld()
    {
        rule.reset();
        modelSite->setSimulationSite(nullptr);
    }

    SpeciesImp species;
    std::unique_ptr<ModelSiteImp> modelSite;
    std::unique_ptr<SimulationSiteImp> site;
    std::unique_ptr<BehaviorRule> rule;
    std::vector<Individual *> individuals;
};

StepWorld &world()
{
    static StepWorld instance;
    return instance;
}

void BM_RuleChainStep(benchmark::State &state)
{
    StepWorld &w = world();
    for (auto _ : state) {
        for (Individual *individual : w.individuals) {
            if (!individual->isAlive())
                continue;
            benchmark::DoNotOptimize(w.rule->doRules(individual, w.site.get()));
            w.rule->resetGetters();
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w.individuals.size()));
}
BENCHMARK(BM_RuleChainStep);

void BM_PlainLoopStep(benchmark::State &state)
{
    StepWorld &w = world();
    const float speed = 1.0f;
    const float chanceOfDeath = 0.0f;
    for (auto _ : state) {
        for (Individual *individual : w.individuals) {
            if (!individual->isAlive())
                continue;
            auto *imp = static_cast<IndividualImp *>(individual);
            const jovPosition target = w.site->getRandomPositionAround(imp->position(), speed);
            w.site->moveIndividual(imp, target);
            const bool dies = Draws::random01() <= chanceOfDeath;
            if (dies)
                w.site->deleteIndividual(imp);
            benchmark::DoNotOptimize(dies);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w.individuals.size()));
}
BENCHMARK(BM_PlainLoopStep);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runWithRatios(argc, argv,
                                     {{"random walk and death chain / plain loop", "BM_RuleChainStep",
                                       "BM_PlainLoopStep"}});
}
