// Parasite, encounter-rate and stage-change rules loaded from their
// elements: infection with matching, clones on new hosts, the window of
// encounter counts and probabilistic stage changes.

#include "PlanktonWorld.h"

#include "model/organism/AlleleImp.h"
#include "model/organism/Draws.h"
#include "model/organism/LocusImp.h"

#include <gtest/gtest.h>

namespace parasite_stage_rules_test {

using namespace othertest;
using ZylModel::BehaviorRule;

namespace {

// The constant draw of 0.5 makes chance predictable: a probability of 1 succeeds, 0 fails, and
// values between fall on one known side. setUniformSource takes the function's address, so it has
// no arguments and keeps no state.
float parasiteStageDraw()
{
    return 0.5f;
}

// Moss plays the parasite: a strain to match and a link to its host.
void makeMossAParasite(PlanktonWorld &world)
{
    // Moss starts with strain "A", so a host matches exactly when its own strain is "A".
    world.addDiscreteTrait(world.moss, "Strain", {"A", "B"}, "A");
    ZylModel::TraitCreationInfo link;
    link.name = "Host";
    link.traitType = ZylModel::IndividualTraitType;
    link.initType = ZylModel::DefaultValueInit;
    world.moss.addTrait(&link, -1);
    world.addDiscreteTrait(world.vole, "Strain", {"A", "B"}, "A");
    world.addDiscreteTrait(world.vole, "Status", {"Healthy", "Sick"}, "Healthy");
}

// Elements shared by the infection and reproduction rules. The trait names must agree with those
// added by makeMossAParasite, except "Mate", which PlanktonWorld gives the vole. A world that
// loads these elements therefore needs makeMossAParasite first.
std::string parasiteLinks()
{
    return speciesTrait("Parasite trait for host", "Vole", "Mate") +
           speciesTrait("Host trait for parasite", "Moss", "Host") +
           speciesTrait("Match trait for host", "Vole", "Strain") +
           speciesTrait("Match trait for parasite", "Moss", "Strain") + speciesTrait("Infection trait", "Vole", "Status") +
           param("Infected status", "Sick");
}

TEST(InfectWithParasite, KeepsAndLinksOnlyAMatchingParasite)
{
    // The loop runs over the host's strain: "A" matches the parasite's default and "B" does not.
    for (const char *strain : {"A", "B"}) {
        PlanktonWorld world;
        makeMossAParasite(world);
        BehaviorRule *rule =
            world.load(ruleOf("Infect With Parasite", param("Parasite species", "Moss") + parasiteLinks()));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        ZylModel::IndividualImp *host = world.add(world.vole, 20, 20);
        // The strain must be set before the run, because a new vole has the default "A" and would
        // match in both passes.
        host->setDiscreteTraitValue(jovString("Strain"), strain);
        EXPECT_TRUE(world.run(rule, host));
        const bool match = jovString(strain) == "A";
        // No moss is added by the test, so the population counts what the rule left behind: one
        // parasite after a match, none after a mismatch.
        EXPECT_EQ(world.site->getPopSize(&world.moss), match ? 1 : 0) << strain;
        EXPECT_EQ(host->getDiscreteTraitValue(jovString("Status")), jovString(match ? "Sick" : "Healthy"));
        const std::list<ZylModel::Individual *> parasites = host->getIndividualTraitValue(jovString("Mate"));
        // An ASSERT, since front() below may not be called on an empty list.
        ASSERT_EQ(parasites.size(), match ? 1u : 0u);
        if (match) {
            // The trait lists base-class pointers, so the cast is needed to reach the trait
            // getters of IndividualImp.
            auto *parasite = dynamic_cast<ZylModel::IndividualImp *>(parasites.front());
            // The link must hold in both directions: the host's "Mate" lists the parasite and the
            // parasite's "Host" leads back to the same host.
            EXPECT_EQ(parasite->getIndividualTraitValue(jovString("Host")).front(), host);
            EXPECT_EQ(parasite->getPosition(), host->getPosition());
        }
    }
}

TEST(ParasiteReproduction, ClonesOntoEveryHostFoundAndInfectsByChance)
{
    // Each pair is the infection probability and the number of clones expected over two hosts.
    // With "1" the moss population becomes 1 + 2 = 3 and each host gets 2 / 2 = 1 link; with "0"
    // it stays 1 and the links stay empty.
    for (const auto &c : std::vector<std::pair<const char *, int>>{{"1", 2}, {"0", 0}}) {
        PlanktonWorld world;
        makeMossAParasite(world);
        // Moss is passed to load as well, because here the parasite runs the rule, not the host.
        BehaviorRule *rule = world.load(
            ruleOf("Parasite Reproduction",
                   param("Probability of infecting new host", c.first) + parasiteLinks() +
                       "<InfoGetter><InfoGetterName>Listed Neighbors</InfoGetterName><InfoGetterID>hosts</InfoGetterID>"
                       "</InfoGetter><UseInfoGetter><UseName>New host getter</UseName><InfoGetterID>hosts"
                       "</InfoGetterID></UseInfoGetter>"),
            &world.moss);
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        ZylModel::IndividualImp *parasite = world.add(world.moss, 5, 5);
        ZylModel::IndividualImp *first = world.add(world.vole, 30, 20);
        ZylModel::IndividualImp *second = world.add(world.vole, 60, 20);
        // The getter answers this list whatever the distances are. It has to be filled after the
        // world is built, as the PlanktonWorld constructor clears it.
        ListedNeighbors::listed() = {first, second};
        // The source is global to the program, so it is put back to nullptr right after the run.
        // The check between uses EXPECT, which does not leave the function and skip that step.
        ZylModel::Draws::setUniformSource(&parasiteStageDraw);
        EXPECT_TRUE(world.run(rule, parasite));
        ZylModel::Draws::setUniformSource(nullptr);
        EXPECT_EQ(world.site->getPopSize(&world.moss), 1 + c.second) << c.first;
        EXPECT_EQ(first->getIndividualTraitValue(jovString("Mate")).size(), size_t(c.second / 2)) << c.first;
        if (c.second) {
            // The clone sits at its host's place (30, 20), not at its parent's (5, 5).
            EXPECT_EQ(first->getIndividualTraitValue(jovString("Mate")).front()->getPosition(), jovPosition(30, 20));
        }
    }
}

TEST(ParasiteReproduction, AMutatingCloneTakesAnotherAlleleOfTheLocus)
{
    // Each pair is the mutation probability and the clone's expected allele. Against the draw of
    // 0.5, "1" mutates and the only other allele is B; "0" keeps A.
    for (const auto &c : std::vector<std::pair<const char *, char>>{{"1", 'B'}, {"0", 'A'}}) {
        PlanktonWorld world;
        std::vector<ZylModel::AlleleImp> alleles;
        alleles.emplace_back('A', jovString(), nullptr, 1.0f);
        alleles.emplace_back('B', jovString(), nullptr, 0.0f);
        // The addresses are taken after both alleles are in the vector, since a later emplace_back
        // could move the elements and leave the pointers dangling.
        std::vector<ZylModel::AlleleImp *> pointers = {&alleles[0], &alleles[1]};
        // The locus itself is made with NoMutation, so a changed allele in the clone must come
        // from the rule's own mutation probability.
        auto *locus = new ZylModel::LocusImp("L", ZylModel::NoMutation, pointers, {}, nullptr, false);
        ASSERT_TRUE(world.moss.addLocus(locus));
        // None of the parasite links are given here: the rule has to load without a message and
        // clone with no match, infection or host traits set.
        BehaviorRule *rule = world.load(
            ruleOf("Parasite Reproduction",
                   param("Probability of infecting new host", "1") + param("Locus", "L") +
                       param("Mutation probability", c.first) +
                       "<InfoGetter><InfoGetterName>Listed Neighbors</InfoGetterName><InfoGetterID>hosts</InfoGetterID>"
                       "</InfoGetter><UseInfoGetter><UseName>New host getter</UseName><InfoGetterID>hosts"
                       "</InfoGetterID></UseInfoGetter>"),
            &world.moss);
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        ZylModel::IndividualImp *parasite = world.add(world.moss, 5, 5);
        // Confirms the starting allele; without it a B in the clone would not prove a mutation.
        ASSERT_EQ(parasite->getAllele1(locus), 'A');
        ZylModel::IndividualImp *host = world.add(world.vole, 30, 20);
        ListedNeighbors::listed() = {host};
        ZylModel::Draws::setUniformSource(&parasiteStageDraw);
        EXPECT_TRUE(world.run(rule, parasite));
        ZylModel::Draws::setUniformSource(nullptr);
        ASSERT_EQ(world.site->getPopSize(&world.moss), 2);
        // The parent was added first, so the last moss in the site's list is the clone. The ASSERT
        // on a population of 2 makes sure there is one.
        auto *clone = dynamic_cast<ZylModel::IndividualImp *>(world.site->getIndividuals(&world.moss)->back());
        EXPECT_EQ(clone->getAllele1(locus), c.second) << c.first;
        // The mutation must touch the clone and leave the parent's allele alone.
        EXPECT_EQ(parasite->getAllele1(locus), 'A');
    }
}

TEST(SetEncounterRate, KeepsAWindowOfCountsAndTheirMean)
{
    PlanktonWorld world;
    ZylModel::TraitCreationInfo window;
    window.name = "Met";
    window.traitType = ZylModel::QuantListTraitType;
    window.initType = ZylModel::DefaultValueInit;
    // The list keeps at most three counts, so the fourth run below pushes out the first.
    window.listSize = 3;
    world.vole.addTrait(&window, -1);
    BehaviorRule *rule = world.load(ruleOf(
        "Set Encounter Rate",
        speciesTrait("Encounters trait", "Vole", "Met") + speciesTrait("Encounter rate trait", "Vole", "Dist") +
            "<InfoGetter><InfoGetterName>Listed Neighbors</InfoGetterName><InfoGetterID>met</InfoGetterID>"
            "</InfoGetter><UseInfoGetter><UseName>Individual getter</UseName><InfoGetterID>met</InfoGetterID>"
            "</UseInfoGetter>"));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errors.empty());
    ZylModel::IndividualImp *vole = world.add(world.vole);
    std::vector<ZylModel::IndividualImp *> others;
    for (int i = 0; i < 6; ++i)
        others.push_back(world.add(world.moss));
    // Each pair is the number of individuals met and the mean expected after that run. The mean
    // divides by the counts held so far: 2 / 1 = 2, (2 + 4) / 2 = 3, (2 + 4 + 0) / 3 = 2, then (4
    // + 0 + 6) / 3 = 10 / 3. An encounter count of zero takes a place too.
    const std::vector<std::pair<int, float>> steps = {{2, 2.0f}, {4, 3.0f}, {0, 2.0f}, {6, 10.0f / 3.0f}};
    ZylModel::Draws::setUniformSource(&parasiteStageDraw);
    for (const auto &step : steps) {
        // Takes the first step.first mosses, so no step may ask for more than the six added above.
        ListedNeighbors::listed().assign(others.begin(), others.begin() + step.first);
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(world.quant(vole, "Dist"), step.second) << step.first;
    }
    ZylModel::Draws::setUniformSource(nullptr);
    // The oldest count, 2, is gone and the rest stand in order of arrival.
    const std::list<float> kept = vole->getQuantListTraitValue(jovString("Met"));
    EXPECT_EQ(std::vector<float>(kept.begin(), kept.end()), (std::vector<float>{4, 0, 6}));
}

TEST(ProbabilisticChangeStage, ChangesFromTheNamedStageByTheScaledProbability)
{
    struct Case
    {
        const char *from;
        const char *probability;
        float siteValue;
        const char *after; // the draw is 0.5
    };
    // The probability is multiplied by the site value and compared with the draw of 0.5. 0.5 * 2 =
    // 1 changes the stage; 0.5 * 0 = 0 and 0.4 * 1 = 0.4 do not. In the last case the probability
    // is 1, but "brown" differs in case from the vole's "Brown", so the stage stays.
    const std::vector<Case> cases = {
        {"Brown", "0.5", 2.0f, "Grey"},
        {"Brown", "0.5", 0.0f, "Brown"},
        {"Brown", "0.4", 1.0f, "Brown"},
        {"brown", "1", 1.0f, "Brown"},
    };
    for (const Case &c : cases) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(ruleOf(
            "Probabilistic Change Stage", speciesTrait("Stage trait", "Vole", "Colour") + param("From stage", c.from) +
                                              param("To stage", "Grey") + param("Probability of change", c.probability) +
                                              siteTrait("Site trait", "Meadow", "Visits")));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        // Sets the trait on the running site, which the rule reads as its factor, so it has to
        // come before the run.
        world.setWater("Visits", c.siteValue);
        ZylModel::IndividualImp *vole = world.add(world.vole);
        ZylModel::Draws::setUniformSource(&parasiteStageDraw);
        EXPECT_TRUE(world.run(rule, vole));
        ZylModel::Draws::setUniformSource(nullptr);
        EXPECT_EQ(vole->getDiscreteTraitValue(world.colour), jovString(c.after)) << c.from << " " << c.probability;
    }
}

} // namespace

} // namespace parasite_stage_rules_test
