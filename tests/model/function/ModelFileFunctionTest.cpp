// A species' function tree read from a model file runs in the model's step
// and is written back.

#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/organism/SpeciesImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <memory>

namespace model_file_function_test {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Written out here because these tests run the real Model and do not include the header that has
// the same helper.
jovString fileRole(const jovString &name, const jovString &value)
{
    return "<Role><RoleName>" + name + "</RoleName><Value>" + value + "</Value></Role>";
}

// Size := size + 1 while size < 1e6.
jovString growingFishModel()
{
    // The text is inserted twice, once in the sum and once in the condition, so the loader makes
    // two separate functions that read the same trait.
    const jovString size =
        "<ModelFunction><Type>indiv quant trait value</Type>" + fileRole("trait", "Fish.Size") + "</ModelFunction>";
    // The default of 1 is the size a new fish starts with, and the results 2 and 3 further down
    // are counted from it.
    return "<ZylTumbalModel><ModelName>M</ModelName><Site><SiteName>Pond</SiteName></Site>"
           "<Species><SpeciesName>Fish</SpeciesName>"
           "<Trait><TraitName>Size</TraitName><QuantitativeTrait><DefaultValue>1</DefaultValue></QuantitativeTrait>"
           "</Trait><BehaviorRuleMF><BehaviorRuleMF><Type>Set Quantitative Trait To</Type>"
           "<Role><RoleName>value</RoleName><ModelFunction><Type>add</Type><Role><RoleName>addend 1</RoleName>" +
           size + "</Role>" + fileRole("addend 2", "1") +
           "</ModelFunction></Role><Role><RoleName>condition</RoleName><ModelFunction><Type>compare floats</Type>"
           "<Role><RoleName>value 1</RoleName>" +
           size + "</Role>" + fileRole("value 2", "1e6") + fileRole("compare type", "less than") +
           "</ModelFunction></Role>" + fileRole("trait", "Fish.Size") +
           "</BehaviorRuleMF></BehaviorRuleMF></Species></ZylTumbalModel>";
}

// The size of one fish after each of two steps.
std::vector<float> sizesOverTwoSteps(ZylModel::Model &model)
{
    auto *fish = dynamic_cast<ZylModel::SpeciesImp *>(model.getSpecies("Fish"));
    auto *pond = dynamic_cast<ZylModel::ModelSiteImp *>(model.getModelSite("Pond"));
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // vector. The failure is recorded here, and the next line leaves with an empty list before a
    // null pointer is used.
    EXPECT_TRUE(fish && pond && pond->getSimulationSiteImp());
    if (!fish || !pond || !pond->getSimulationSiteImp())
        return {};
    jovTools::jovPosition at(10.0f, 10.0f);
    // Made after loading, as the file describes a site and a species but no individuals. The
    // pointer is kept across both steps, which works as long as no rule in the tree kills the
    // fish.
    ZylModel::Individual *one = pond->getSimulationSiteImp()->createIndividual(fish, at, false);
    std::vector<float> sizes;
    for (int step = 0; step < 2; ++step) {
        model.doStep();
        sizes.push_back(one->getQuantTraitValue("Size"));
    }
    return sizes;
}

} // namespace

TEST(ModelFileFunctions, ASpeciesTreeRunsEachStepAndSurvivesARoundTrip)
{
    // The makers for functions and traits must be registered before a file that names them is
    // loaded.
    ZylModel::registerEngine();
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(growingFishModel(), false, false));
    ASSERT_TRUE(root);
    ZylModel::Model model;
    std::vector<jovString> errors;
    EXPECT_TRUE(model.loadModel(root.get(), &errors));
    // front() of an empty vector is undefined, so the message asks for it only when there is an
    // error to show.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toCString());
    // Small whole numbers are exact in a float, so the sizes can be compared for equality.
    EXPECT_EQ(sizesOverTwoSteps(model), (std::vector<float>{2.0f, 3.0f}));

    // Written after the first model has already run two steps. The second model gives 2 and 3
    // again, so the file keeps the default of 1 and not the size the first fish had reached.
    std::unique_ptr<jovXMLElement> written(model.makeXMLRepresentation());
    ZylModel::Model again;
    std::vector<jovString> againErrors;
    EXPECT_TRUE(again.loadModel(written.get(), &againErrors));
    auto *fish = dynamic_cast<ZylModel::SpeciesImp *>(again.getSpecies("Fish"));
    ASSERT_TRUE(fish);
    // Checked apart from the sizes, so that a tree lost in writing is told from one that was read
    // back but does not run.
    EXPECT_NE(fish->getBehaviorRuleMF(), nullptr);
    EXPECT_EQ(sizesOverTwoSteps(again), (std::vector<float>{2.0f, 3.0f}));
}

} // namespace model_file_function_test
