// Every engine interface operation that an implementer leaves alone throws the
// engine exception "Illegal call of interface method"; the few with harmless
// bodies answer them.
#include "model/core/ConstructableModel.h"
#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/IndividualListener.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/ZylModelException.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <gtest/gtest.h>

#include <functional>

namespace interface_defaults_test {

using namespace ZylModel;
using jovTools::jovString;

namespace {

// Checks the base-class bodies of the engine interfaces by instantiating types that add next to
// nothing to them. One test holds a table of labelled calls and runs them one after the other,
// expecting the same exception text from each. The other calls operations whose base bodies return
// a value, and reads the model's answers around a change of name and a step. The tests share no
// state, since each builds its own objects.
struct BareModel : ConstructableModel {};
struct BareSpecies : Species {};
struct BareIndividual : Individual {};
struct BareSite : ModelSite {};
struct BareRunningSite : SimulationSite {};
struct BareRun : TweakableSimulationData {};
struct BareDiscreteEnvironment : DiscreteEnvironment {};
struct BareQuantEnvironment : QuantEnvironment {};
struct BareListener : IndividualListener
{
    // Left empty, so the answer the listener test gets from ListenerIsIndividual comes from the
    // base class.
    void IndividualHasDied(Individual *) override {}
};

struct Call
{
    const char *what;
    // Deferred, so that the exception is raised inside the loop's try block and not while the
    // table is being built.
    std::function<void()> call;
};

TEST(InterfaceDefaults, UnprovidedOperationsThrowTheInterfaceMessage)
{
    BareModel model;
    BareSpecies species;
    BareIndividual individual;
    BareSite site;
    BareRunningSite running;
    BareRun run;
    BareDiscreteEnvironment discrete;
    BareQuantEnvironment quant;
    jovTools::jovRect rect;
    jovTools::jovPosition position;

    // The lambdas capture the locals above by reference, so the table must not outlive this
    // function. Null and empty arguments are enough, because the calls are expected to throw
    // rather than use them.
    const std::vector<Call> calls = {
        {"model getStat", [&] { model.getStat("x"); }},
        {"model addStat", [&] { model.addStat("x"); }},
        {"model resetSelectedSite", [&] { model.resetSelectedSite(nullptr); }},
        {"model hasTrait", [&] { model.hasTrait(nullptr); }},
        {"model three-argument loadModel", [&] { model.loadModel(nullptr, "", nullptr); }},
        {"model getEdgeType", [&] { model.getEdgeType(); }},
        {"model getAllModelSites", [&] { model.getAllModelSites(); }},
        {"model registerParameterOwner", [&] { model.registerParameterOwner(nullptr); }},
        {"model addSite", [&] { model.addSite("A", rect, false, -1); }},
        {"model removeEnvironment", [&] { model.removeEnvironment("E"); }},
        {"model initialize", [&] { model.initialize(); }},
        {"species hasTrait", [&] { species.hasTrait(nullptr); }},
        {"species getNumberOfTraits", [&] { species.getNumberOfTraits(); }},
        {"species removeTrait", [&] { species.removeTrait(0); }},
        {"species getName", [&] { species.getName(); }},
        {"species crossIndividuals", [&] { species.crossIndividuals(nullptr, nullptr, 2); }},
        {"species makeXMLRepresentation", [&] { species.makeXMLRepresentation(); }},
        {"individual getGender", [&] { individual.getGender(); }},
        {"individual getQuantTraitValue", [&] { individual.getQuantTraitValue(jovString("Size")); }},
        {"individual getTraitValueAsString", [&] { individual.getTraitValueAsString("Size", 3); }},
        {"site getName", [&] { site.getName(); }},
        {"site addTraitXMLElements", [&] { site.addTraitXMLElements(nullptr); }},
        {"running site getQuantEnvironmentValueAtPoint",
         [&] { running.getQuantEnvironmentValueAtPoint(&quant, 1.0f, 1.0f); }},
        {"running site createIndividual", [&] { running.createIndividual(&species, position, false); }},
        {"run getGlobalTimestep", [&] { run.getGlobalTimestep(); }},
        {"run transplantIndividuals",
         [&] {
             std::vector<Individual *> none;
             run.transplantIndividuals(&model, nullptr, nullptr, none);
         }},
        {"environment getCellSize", [&] { discrete.getCellSize(); }},
        {"environment getStates", [&] { discrete.getStates(); }},
        {"environment getBounded", [&] { quant.getBounded(); }},
    };
    for (const Call &entry : calls) {
        // The try block sits inside the loop and ADD_FAILURE does not end the test, so an
        // operation that returns normally is reported by its label and the entries after it still
        // run.
        try {
            entry.call();
            ADD_FAILURE() << entry.what << " did not throw";
        } catch (const ZylModelException &e) {
            // An exception of another type is not caught here; it would leave the loop and the
            // remaining entries would go unchecked.
            EXPECT_EQ(e.message, "Illegal call of interface method") << entry.what;
        }
    }
}

TEST(InterfaceDefaults, HarmlessBodiesAnswer)
{
    BareModel model;
    BareListener listener;
    EXPECT_FALSE(listener.ListenerIsIndividual());
    EXPECT_EQ(model.getModelName(), "ZylTumbal Model");
    EXPECT_FALSE(model.setModelName(""));
    // A single space counts as a name: the text is not trimmed before the test for emptiness, and
    // it is stored as given.
    EXPECT_TRUE(model.setModelName(" "));
    EXPECT_EQ(model.getModelName(), " ");
    EXPECT_EQ(model.getVisibleSimulationData(), nullptr);
    // There is no run data here, so the timestep is -1, which keeps it apart from the 0 of a run
    // that has just been created.
    EXPECT_EQ(model.getGlobalTimestep(), -1);
    EXPECT_EQ(model.getValueForId("x"), nullptr);
    EXPECT_FALSE(model.isProcessingStep());
    // The default step hands back the model itself and leaves the processing flag false.
    EXPECT_EQ(model.doStep(), &model);
    EXPECT_FALSE(model.isProcessingStep());
}

} // namespace

} // namespace interface_defaults_test
