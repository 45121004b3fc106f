// A species' function graph is evaluated for every individual on every step.
// This measures, in the same run, the value (size + 1) * exp(0.01 * size) of
// an individual's trait "Size" computed
// - by a function graph read from a model file's elements (multiply, add, the
//   trait look-up and an exponential curve), with the focal individual set
//   before each evaluation as the site step does;
// - by the plain C++ expression, reading the trait through the individual;
// - by the plain C++ expression over an array of floats;
// and, to show the cost of the function nodes themselves, 2 * size + 1 by a
// graph of add, multiply and the trait look-up against the plain expression.
//
// At the end the program prints each ratio: our time / reference time.

#include "model/core/EngineRegistration.h"
#include "model/core/VisibleModel.h"
#include "model/function/ModelFunction.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"

#include "jovTools/xml/jovXMLElement.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace ZylModel;
using jovTools::jovString;

class BenchModel : public VisibleModel
{
public:
    Species *getSpecies(const jovString &name) override { return name == jovString("Fish") ? species : nullptr; }
    jovTools::jovValue *getValueForId(jovString id) override
    {
        auto found = values.find(id);
        return found == values.end() ? nullptr : found->second;
    }
    bool addValueForId(jovString id, jovTools::jovValue *value) override
    {
        values[id] = value;
        return true;
    }
    jovTools::jovValue *createValueFromXML(jovTools::jovXMLElement *element) override
    {
        bool handled = false;
        jovTools::jovValue *value = ModelFunction::createFromElement(element, this, &handled);
        return handled ? value : jovTools::jovValueManager::createValueFromXML(element);
    }

    Species *species = nullptr;
    std::map<jovString, jovTools::jovValue *> values;
};

jovString sizeOfFocal()
{
    return "<ModelFunction><Type>indiv quant trait value</Type><Role><RoleName>trait</RoleName>"
           "<Value>Fish.Size</Value></Role></ModelFunction>";
}

struct World
{
    World() : species("Fish")
    {
        registerEngine();
        model.species = &species;
        TraitCreationInfo size;
        size.name = "Size";
        size.traitType = QuantTraitType;
        size.initType = DefaultValueInit;
        size.defaultValue = 3.0f;
        species.addTrait(&size, -1);
        trait = species.getTrait("Size");
        for (int i = 0; i < 1000; ++i) {
            auto *individual = new IndividualImp(&species);
            species.setupNewIndividual(individual, EitherGender, nullptr);
            individual->setQuantTraitValue(trait, float(i % 17));
            individuals.emplace_back(individual);
            sizes.push_back(float(i % 17));
        }
        const jovString xml =
            "<Role><ModelFunction><Type>multiply</Type>"
            "<Role><RoleName>factor 1</RoleName><ModelFunction><Type>add</Type><Role><RoleName>addend 1</RoleName>" +
            sizeOfFocal() +
            "</Role><Role><RoleName>addend 2</RoleName><Value>1</Value></Role></ModelFunction></Role>"
            "<Role><RoleName>factor 2</RoleName><Function><Type>exponential</Type><Role><RoleName>x</RoleName>" +
            sizeOfFocal() +
            "</Role><Role><RoleName>a</RoleName><Value>0.01</Value></Role></Function></Role></ModelFunction></Role>";
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(xml));
        graph.reset(dynamic_cast<ModelFunction *>(model.createValueFromXML(element.get())));
        ModelFunction::finishLoading(&model);
        const jovString arithmeticXml =
            "<Role><ModelFunction><Type>add</Type><Role><RoleName>addend 1</RoleName><ModelFunction>"
            "<Type>multiply</Type><Role><RoleName>factor 1</RoleName>" +
            sizeOfFocal() +
            "</Role><Role><RoleName>factor 2</RoleName><Value>2</Value></Role></ModelFunction></Role>"
            "<Role><RoleName>addend 2</RoleName><Value>1</Value></Role></ModelFunction></Role>";
        std::unique_ptr<jovTools::jovXMLElement> arithmeticElement(
            jovTools::jovXMLElement::createFromString(arithmeticXml));
        arithmetic.reset(dynamic_cast<ModelFunction *>(model.createValueFromXML(arithmeticElement.get())));
        ModelFunction::finishLoading(&model);
        focal.reset(ModelFunction::makeModelValue("individual", "focal individual", "", &model));
        graph->connectValues("model function", "focal individual", focal.get());
        arithmetic->connectValues("model function", "focal individual", focal.get());
    }
    ~World()
    {
        graph.reset();
        arithmetic.reset();
        focal.reset();
        individuals.clear();
    }

    BenchModel model;
    SpeciesImp species;
    Trait *trait = nullptr;
    std::vector<std::unique_ptr<IndividualImp>> individuals;
    std::vector<float> sizes;
    std::unique_ptr<ModelFunction> graph;
    std::unique_ptr<ModelFunction> arithmetic;
    std::unique_ptr<jovTools::jovValue> focal;
};

World &world()
{
    static World instance;
    return instance;
}

// Sums the tree's answer over every individual, each set as the focal one.
void benchTreePerIndividual(benchmark::State &state, std::unique_ptr<ModelFunction> World::*tree)
{
    World &w = world();
    ModelFunction *function = (w.*tree).get();
    const jovString individualWord("individual");
    for (auto _ : state) {
        float sum = 0.0f;
        for (auto &one : w.individuals) {
            Individual *individual = one.get();
            w.focal->setValue(&individual, individualWord);
            sum += function->currentFloat();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_FunctionGraphPerIndividual(benchmark::State &state)
{
    benchTreePerIndividual(state, &World::graph);
}

// Sums the plain expression of each individual's trait value, the reference
// the function trees are measured against.
template <class Expression>
void benchPlainPerIndividual(benchmark::State &state, Expression expression)
{
    World &w = world();
    for (auto _ : state) {
        float sum = 0.0f;
        for (auto &one : w.individuals) {
            Individual *individual = one.get();
            benchmark::DoNotOptimize(individual);
            sum += expression(individual->getQuantTraitValue(w.trait));
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PlainExpressionThroughIndividuals(benchmark::State &state)
{
    benchPlainPerIndividual(state, [](float size) { return (size + 1.0f) * std::pow(2.718f, 0.01f * size); });
}

void BM_PlainExpressionOverFloats(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        float sum = 0.0f;
        for (float size : w.sizes) {
            benchmark::DoNotOptimize(size);
            sum += (size + 1.0f) * std::pow(2.718f, 0.01f * size);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ArithmeticGraphPerIndividual(benchmark::State &state)
{
    benchTreePerIndividual(state, &World::arithmetic);
}

void BM_PlainArithmeticThroughIndividuals(benchmark::State &state)
{
    benchPlainPerIndividual(state, [](float size) { return 2.0f * size + 1.0f; });
}

BENCHMARK(BM_FunctionGraphPerIndividual);
BENCHMARK(BM_ArithmeticGraphPerIndividual);
BENCHMARK(BM_PlainArithmeticThroughIndividuals);
BENCHMARK(BM_PlainExpressionThroughIndividuals);
BENCHMARK(BM_PlainExpressionOverFloats);

} // namespace

int main(int argc, char **argv)
{
    // The graph computes what the expression computes.
    World &w = world();
    Individual *first = w.individuals[5].get();
    w.focal->setValue(&first, "individual");
    const float size = first->getQuantTraitValue(w.trait);
    std::printf("check: graph %g, expression %g\n", double(w.graph->currentFloat()),
                double((size + 1.0f) * std::pow(2.718f, 0.01f * size)));
    return benchratio::runWithRatios(
        argc, argv,
        {{"function graph / plain expression through the individuals", "BM_FunctionGraphPerIndividual",
          "BM_PlainExpressionThroughIndividuals"},
         {"function graph / plain expression over floats", "BM_FunctionGraphPerIndividual",
          "BM_PlainExpressionOverFloats"},
         {"add and multiply graph / plain arithmetic through the individuals", "BM_ArithmeticGraphPerIndividual",
          "BM_PlainArithmeticThroughIndividuals"}});
}
