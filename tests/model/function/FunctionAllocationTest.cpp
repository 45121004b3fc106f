// Evaluating a behaviour tree of functions for one individual after another
// allocates nothing once every individual has been seen: the per-individual
// step of a species' function tree.

#include "FunctionWorld.h"

#include "AllocationCounter.h"

#include "model/core/Individual.h"
#include "model/function/BehaviorRuleMF.h"

#include <gtest/gtest.h>

#include <cmath>

namespace function_allocation_test {

using namespace functiontest;
using ZylModel::BehaviorRuleMF;
using ZylModel::Individual;

namespace {

jovString sizeOfFocal()
{
    return "<ModelFunction><Type>indiv quant trait value</Type>" + valueRole("trait", "Fish.Size") + "</ModelFunction>";
}

} // namespace

TEST(FunctionAllocation, ATreeRunsForEachIndividualWithoutAllocating)
{
    // Where counting is inactive the count would stay at 0 and the final check would pass without
    // measuring a thing, so the test is skipped instead.
    if (!allocationcount::active)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    // The model is declared before the rule tree further down, so it is destroyed after it and
    // outlives each function that was built with a pointer to it.
    FunctionModel model;
    ZylModel::SpeciesImp *fish = model.addSpecies("Fish");
    ZylModel::Trait *size = model.addQuantTrait(fish, "Size", 1.0f);
    ZylModel::ModelSiteImp *pond = model.addSite("Pond", 100, 100, 10);
    std::vector<Individual *> individuals;
    // The last individual stands at (76, 57), so all twenty lie inside the 100 by 100 pond.
    for (int i = 0; i < 20; ++i) {
        jovTools::jovPosition at(float(i * 4), float(i * 3));
        individuals.push_back(pond->getSimulationSiteImp()->createIndividual(fish, at, false));
    }
    // Size := (size + 1) * exp(0.01 * size), when size < 1e6: a float graph,
    // a curve function and a condition under one container.
    const jovString value =
        "<Role><RoleName>value</RoleName><ModelFunction><Type>multiply</Type>"
        "<Role><RoleName>factor 1</RoleName><ModelFunction><Type>add</Type><Role><RoleName>addend 1</RoleName>" +
        sizeOfFocal() + "</Role>" + valueRole("addend 2", "1") +
        "</ModelFunction></Role><Role><RoleName>factor 2</RoleName><Function><Type>exponential</Type>"
        "<Role><RoleName>x</RoleName>" +
        sizeOfFocal() + "</Role>" + valueRole("a", "0.01") + "</Function></Role></ModelFunction></Role>";
    const jovString condition = "<Role><RoleName>condition</RoleName><ModelFunction><Type>compare floats</Type>"
                                "<Role><RoleName>value 1</RoleName>" +
                                sizeOfFocal() + "</Role>" + valueRole("value 2", "1e6") +
                                valueRole("compare type", "less than") + "</ModelFunction></Role>";
    auto element = parse("<BehaviorRuleMF><BehaviorRuleMF><Type>Set Quantitative Trait To</Type>" + value +
                         condition + valueRole("trait", "Fish.Size") + "</BehaviorRuleMF></BehaviorRuleMF>");
    std::unique_ptr<BehaviorRuleMF> root(BehaviorRuleMF::loadBehaviorRule(element.get(), &model));
    ASSERT_NE(root, nullptr);
    ZylModel::ModelFunction::finishLoading(&model);
    // Both steps follow a full load: the loaded functions are finished first, then the tree's
    // focal roles are tied together, so that one value set at the root reaches the nested size
    // functions.
    root->connectFocalValues();
    jovTools::jovValue *focalIndividual = root->getRoleValue("focal individual");
    jovTools::jovValue *focalSite = root->getRoleValue("focal site");
    // The type words are built once, out here. A literal passed to setValue would construct a new
    // jovString for each individual, and that could allocate inside the counted passes.
    const jovString individualWord("individual");
    const jovString siteWord("site");
    // setValue takes the address of a pointer. The address of "pond" would be that of a
    // ModelSiteImp pointer, so the site is first converted to the base type in a variable of its
    // own.
    ZylModel::ModelSite *site = pond;
    focalSite->setValue(&site, siteWord);

    auto pass = [&] {
        for (Individual *individual : individuals) {
            focalIndividual->setValue(&individual, individualWord);
            root->evaluate();
        }
    };
    pass(); // every individual has been seen once
    // With a starting size of 1 the first pass gives (1 + 1) * exp(0.01 * 1), about 2.02.
    const float afterOne = individuals[3]->getQuantTraitValue(size);
    EXPECT_NEAR(afterOne, 2.0f * std::exp(0.01f), 1e-4);

    // The count is cleared before counting starts and counting stops before the checks, so
    // allocations made by the test library are left out.
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    for (int i = 0; i < 5; ++i)
        pass();
    allocationcount::counting = false;
    EXPECT_EQ(allocationcount::allocations.load(), 0);
    // Growth from about 2.02 shows that the counted passes really ran the tree, since a tree that
    // did nothing would also allocate nothing. Five more passes reach about 8.3, far below the
    // limit of 1e6 in the condition.
    EXPECT_GT(individuals[3]->getQuantTraitValue(size), afterOne);
}

} // namespace function_allocation_test
