// A model file of flocks, schools and fireflies, loaded and stepped by the
// model for 500 steps: no step fails and every position and heading stays a
// number.

#include "CollectiveWorld.h"

#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/core/StepContext.h"
#include "model/organism/SpeciesImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace collective_model_test {

using namespace collectivetest;

namespace {

// Leaving max empty gives an unbounded trait. Otherwise the range is 0 to max, so a bounded trait
// cannot have a negative minimum through this helper.
std::string quantTrait(const std::string &name, const std::string &initial, const std::string &max = std::string())
{
    const std::string bounds = max.empty() ? std::string()
                                           : "<TraitIsBounded>true</TraitIsBounded><TraitMinValue>0</TraitMinValue>"
                                             "<TraitMaxValue>" + max + "</TraitMaxValue>";
    return "<Trait><TraitName>" + name + "</TraitName><QuantitativeTrait>" + bounds + "<DefaultValue>" + initial +
           "</DefaultValue></QuantitativeTrait></Trait>";
}

// Declares a neighbour search and then assigns it to the rule's "Neighbor getter" use. The text
// goes inside the rule that needs it.
std::string neighborsOf(const std::string &species)
{
    // The ID "near" appears in the declaration and again in the use, and the two must match for
    // the rule to find its getter.
    return "<InfoGetter><InfoGetterName>Closest Individual Search (Single Species)</InfoGetterName>"
           "<InfoGetterID>near</InfoGetterID>" +
           param("Species to search for", species) + param("Maximum search distance", "15") +
           param("Number of individuals to find", "7") + param("Order individuals", "true") +
           "</InfoGetter><UseInfoGetter><UseName>Neighbor getter</UseName><InfoGetterID>near</InfoGetterID>"
           "</UseInfoGetter>";
}

// Puts the rules into a single BehaviorRule element, so several can be passed as one joined
// string, as the fish and fireflies do.
std::string species(const std::string &name, const std::string &traits, const std::string &rules)
{
    return "<Species><SpeciesName>" + name + "</SpeciesName>" + traits + "<BehaviorRule>" + rules +
           "</BehaviorRule></Species>";
}

// Builds the whole model as text, so the test goes through the same loading path as a model file.
std::string flockModel()
{
    // Shared by geese and starlings: an unbounded heading and a speed that starts at 1 and is kept
    // between 0 and 3.
    const std::string birdTraitsOf = quantTrait("Heading", "0.3") + quantTrait("Speed", "1", "3");
    // The species name is part of each trait parameter, so it has to be passed in even though the
    // trait names are the same.
    const auto headingSpeed = [](const std::string &who) {
        return traitParam("Heading trait", who, "Heading") + traitParam("Speed trait", who, "Speed");
    };
    // Turns on avoidance, attraction, alignment, line forming and the drift in x together, with a
    // limit on the heading change, so their combined effect on the heading is stepped.
    const std::string geese = species(
        "Goose", birdTraitsOf,
        rule("Bird Movement",
             headingSpeed("Goose") + param("Avoid closest neighbors", "true") +
                 param("Number of neighbors to avoid", "2") + param("Avoid closest neighbors strength", "0.3") +
                 param("Move toward neighbors", "true") + param("Move toward neighbors strength", "0.2") +
                 param("Limit heading change", "true") + param("Maximum heading change", "0.6") +
                 param("Align with neighbors", "true") + param("Number of neighbors to align with", "3") +
                 param("Align with neighbors strength", "0.5") + param("Form line", "true") +
                 param("Form line strength", "0.4") + param("Target distance behind neighbor", "2") +
                 param("View angle (line)", "1.2") + param("Move in x direction", "true") +
                 param("Strength of tendency to move in x direction", "0.05") +
                 param("View angle (general)", "2") + neighborsOf("Goose")));
    const std::string starlings = species(
        "Starling", birdTraitsOf,
        rule("Bird Flock", headingSpeed("Starling") + param("Personal space", "true") +
                               param("Personal space distance", "2") + param("Personal space strength", "0.5") +
                               param("Move toward neighbors", "true") + param("Move toward neighbors strength", "0.1") +
                               param("Align with neighbors", "true") + param("Number of neighbors to align with", "0") +
                               param("Align with neighbors strength", "1") + neighborsOf("Starling")));
    // Two rules share the Heading trait, scatter first and flocking second. Speed is a parameter
    // of each rule, so fish need no speed trait.
    const std::string fish = species(
        "Fish", quantTrait("Heading", "1"),
        rule("Fish Scatter", traitParam("Heading trait", "Fish", "Heading") + param("Speed", "2") +
                                 param("Scatter Interval", "50") + param("Scatter Time", "5")) +
            rule("QiX Flock", param("Speed", "1") + param("Flexibility", "40") + param("View Angle", "2.5") +
                                  param("Noise", "0.3") + param("Repel Range", "1") + param("Dir Range", "4") +
                                  param("Pos Range", "10") + traitParam("Heading trait", "Fish", "Heading") +
                                  neighborsOf("Fish")));
    // Scattering and blinking share the Excitation trait, so the two rules are tested on common
    // state. With an interval of 60, the 500 steps hold eight full intervals.
    const std::string fireflies = species(
        "Firefly",
        quantTrait("Heading", "0") + quantTrait("Speed", "0") + quantTrait("Code", "0") +
            quantTrait("Excitation", "0") + quantTrait("Countdown", "-1") + quantTrait("LastFiring", "-1") +
            "<Trait><TraitName>Firing</TraitName><DiscreteTrait><TraitState>Yes</TraitState>"
            "<TraitState>No</TraitState><DefaultValue>No</DefaultValue></DiscreteTrait></Trait>",
        rule("Firefly Scatter", traitParam("Heading trait", "Firefly", "Heading") +
                                    traitParam("Speed trait", "Firefly", "Speed") +
                                    traitParam("Drawing Code trait", "Firefly", "Code") +
                                    traitParam("Excitation Trait", "Firefly", "Excitation") +
                                    param("Scatter Interval", "60") + param("Scatter Time", "16")) +
            rule("Blink With Neighbors",
                 traitParam("Excitation Trait", "Firefly", "Excitation") +
                     traitParam("Countdown Trait", "Firefly", "Countdown") +
                     traitParam("Firing Trait", "Firefly", "Firing") +
                     traitParam("Last Firing Trait", "Firefly", "LastFiring") + param("Excitation Threshold", "30")));
    // The site is 80 by 60, and the start positions chosen in the test depend on that size.
    return "<ZylTumbalModel><ModelName>Flocks</ModelName><Site><SiteName>Sky</SiteName><SiteRect><MinPoint><X>0</X>"
           "<Y>0</Y></MinPoint><MaxPoint><X>80</X><Y>60</Y></MaxPoint></SiteRect></Site>" +
           geese + starlings + fish + fireflies + "</ZylTumbalModel>";
}

} // namespace

// Loads the text, places 40 individuals of each species, steps the model and then inspects each
// individual. Only the end state is checked for finite numbers; failures are checked at each step.
TEST(CollectiveModel, AFlockingModelSteps500TimesWithoutError)
{
    // Comes before loading, because the text names its rules and getters by strings that the
    // loader has to resolve.
    ZylModel::registerEngine();
    const std::string text = flockModel();
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromString(text.c_str(), false, false));
    ASSERT_TRUE(root);
    ZylModel::Model model;
    std::vector<jovString> errors;
    // Loading can succeed and still list problems, so the error list is checked separately. Its
    // front() is evaluated only if that check fails, when the list is known not to be empty.
    ASSERT_TRUE(model.loadModel(root.get(), &errors));
    ASSERT_TRUE(errors.empty()) << errors.front().toCString();

    auto *sky = dynamic_cast<ZylModel::ModelSiteImp *>(model.getModelSite("Sky"));
    // Covers a missing site, a site of another class and a site without its simulation part,
    // before the pointer is used.
    ASSERT_TRUE(sky && sky->getSimulationSiteImp());
    ZylModel::SimulationSiteImp *site = sky->getSimulationSiteImp();
    // Runs on across the species instead of restarting, so the four groups are spread over one
    // common pattern.
    int k = 0;
    // Remembers where each individual was placed, keyed by its address, to tell later which ones
    // moved.
    std::map<ZylModel::Individual *, jovPosition> start;
    for (const char *name : {"Goose", "Starling", "Fish", "Firefly"}) {
        auto *kind = dynamic_cast<ZylModel::SpeciesImp *>(model.getSpecies(name));
        ASSERT_TRUE(kind) << name;
        for (int i = 0; i < 40; ++i, ++k) {
            // Gives x from 0.5 to 78.5 and y from 0.5 to 58.5, inside the site. For k = 3, 111 %
            // 79 = 32 and 69 % 59 = 10, so the point is (32.5, 10.5). The pattern repeats only
            // after 79 * 59 values, so no two of the 160 coincide.
            jovPosition at(float((k * 37) % 79) + 0.5f, float((k * 23) % 59) + 0.5f);
            ZylModel::Individual *one = site->createIndividual(kind, at, false);
            ASSERT_TRUE(one);
            start[one] = at;
            // Replaces the default heading with one of 13 values from 0 to 6 radians, so the
            // groups start unaligned.
            static_cast<ZylModel::IndividualImp *>(one)->setQuantTraitValue("Heading", float(k % 13) * 0.5f);
        }
    }

    for (int step = 0; step < 500; ++step) {
        model.doStep();
        // Checked inside the loop so that the test stops at the first failing step and names it.
        ASSERT_FALSE(model.stepRecord().hasFailure()) << "step " << step;
    }
    EXPECT_EQ(model.getGlobalTimestep(), 500);
    int checked = 0;
    for (const char *name : {"Goose", "Starling", "Fish", "Firefly"}) {
        int moved = 0;
        auto *kind = dynamic_cast<ZylModel::SpeciesImp *>(model.getSpecies(name));
        const std::list<ZylModel::Individual *> *members = site->getIndividuals(kind);
        ASSERT_TRUE(members);
        // Nothing in the model should add or remove members. The lookup in start relies on this
        // too, since each member must be one that was placed above.
        EXPECT_EQ(members->size(), 40u) << name;
        for (ZylModel::Individual *one : *members) {
            const jovPosition p = one->getPosition();
            // Rules out infinity as well as NaN. It also backs up the count of movers, because a
            // NaN position compares unequal to its start and would pass as moved.
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << name;
            EXPECT_TRUE(std::isfinite(one->getQuantTraitValue("Heading"))) << name;
            ++checked;
            // An exact comparison, so the smallest shift counts as movement.
            if (!(p == start[one]))
                ++moved;
        }
        // More than half of the 40 must have moved, which shows that the rules really ran and
        // leaves room for some that ended where they began.
        EXPECT_GT(moved, 20) << name;
    }
    // 4 species of 40, which confirms that the loops above looked at the full population.
    EXPECT_EQ(checked, 160);
}

} // namespace collective_model_test
