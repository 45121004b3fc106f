// Population commands: immigration switches, emptying and filling regions of
// a site, and model events with and without a landscape.
#include "ModelActionTestSupport.h"

#include "app/models/SimulationInfo.h"
#include "jovTools/calc/jovRandom.h"

using namespace modelactiontest;

namespace {

// The reference is live, so tests can also clear or prefill the site's recorded lists between
// commands instead of just reading them.
class PopulationActions : public ModelActionFixture
{
protected:
    StubRunningSite &runningA() { return model->site("A")->running; }
};

// The four values run against the same site and species, so "yes" has to overwrite the true left
// by "t". An unchanged flag would fail the third case.
TEST_F(PopulationActions, ImmigrationSwitchReadsOnlyALeadingT)
{
    StubSpecies *duckweed = model->kind("Duckweed");
    struct Case
    {
        const char *enabled;
        bool on;
    } cases[] = {{"True", true}, {"t", true}, {"yes", false}, {"", false}};
    for (const Case &c : cases) {
        EXPECT_EQ(perform(std::string("action=enableimmigrationrules*site=A*species=Duckweed*enabled=") + c.enabled), 0);
        EXPECT_EQ(runningA().immigration[duckweed], c.on) << c.enabled;
    }
    // No such species: nothing changes; no such site: refused.
    EXPECT_EQ(perform("action=enableimmigrationrules*site=A*species=Nobody*enabled=true"), 0);
    // The single entry is Duckweed's from the loop. An unknown species returns 0 like a success,
    // so the size is what shows that nothing was added for it.
    EXPECT_EQ(runningA().immigration.size(), 1u);
    EXPECT_EQ(perform("action=enableimmigrationrules*site=Nowhere*species=Duckweed*enabled=true"), 1);
}

TEST_F(PopulationActions, ExterminateRegionTakesTheSiteOrTheOrderedRectangle)
{
    EventRecorder events({"IndividualListChanged"});
    EXPECT_EQ(perform("action=exterminateregion*site=A*species=Snail"), 0);
    // Both pairs arrive reversed and are sorted per axis: x 50, 10 becomes 10 to 50 and y 30, 20
    // becomes 20 to 30.
    EXPECT_EQ(perform("action=exterminateregion*site=A*xmin=50*xmax=10*ymin=30*ymax=20"), 0);
    // One bound is enough to leave whole-site mode. The missing ones count as 0, so x 10, 0 is
    // sorted to 0 to 10 and y collapses to 0 to 0.
    EXPECT_EQ(perform("action=exterminateregion*site=A*xmin=10"), 0);
    // Must stop the test on failure, because the lines below index the first three entries.
    ASSERT_EQ(runningA().deleted.size(), 3u);
    const auto &whole = runningA().deleted[0];
    EXPECT_EQ(whole.species, model->kind("Snail"));
    EXPECT_EQ(whole.rect.maxPoint.x, 100.0f);
    const auto &swapped = runningA().deleted[1];
    EXPECT_EQ(swapped.species, nullptr); // no species: every species
    EXPECT_EQ(swapped.rect.minPoint.x, 10.0f);
    EXPECT_EQ(swapped.rect.maxPoint.x, 50.0f);
    EXPECT_EQ(swapped.rect.minPoint.y, 20.0f);
    EXPECT_EQ(swapped.rect.maxPoint.y, 30.0f);
    const auto &partial = runningA().deleted[2];
    EXPECT_EQ(partial.rect.minPoint.x, 0.0f);
    EXPECT_EQ(partial.rect.maxPoint.x, 10.0f);
    EXPECT_EQ(partial.rect.maxPoint.y, 0.0f);
    EXPECT_EQ(events.entries.size(), 3u);
    EXPECT_EQ(perform("action=exterminateregion*site=Nowhere"), 1);
}

TEST_F(PopulationActions, PopulateRegionByCountOrGrid)
{
    EventRecorder events({"IndividualListChanged"});
    // a grid over 0..10 with spacing 5: the far edges get nobody
    EXPECT_EQ(perform("action=populateregion*site=A*species=Duckweed*xmin=0*xmax=10*ymin=0*ymax=10*spacing=5"), 0);
    std::vector<std::pair<float, float>> points;
    for (const auto &made : runningA().made)
        points.emplace_back(made.x, made.y);
    // The order is part of the check: x is the outer step and y the inner one, giving x 0 with y 0
    // and 5, then x 5 with the same.
    EXPECT_EQ(points, (std::vector<std::pair<float, float>>{{0, 0}, {0, 5}, {5, 0}, {5, 5}}));

    // three drawn inside the region after emptying it of every species
    runningA().made.push_back({model->kind("Snail"), 2, 2, ZylModel::Male});
    // The list now holds four Duckweeds and one Snail. The species named here is the one to create
    // and does not limit the emptying, so the Snail must go too.
    EXPECT_EQ(perform("action=populateregion*site=A*species=Duckweed*xmin=0*xmax=10*ymin=0*ymax=10"
                      "*exterminatefirst=true*count=3"),
              0);
    ASSERT_EQ(runningA().made.size(), 3u);
    for (const auto &made : runningA().made) {
        EXPECT_EQ(made.species, model->kind("Duckweed"));
        EXPECT_GE(made.x, 0.0f);
        EXPECT_LT(made.x, 10.0f);
        EXPECT_GE(made.y, 0.0f);
        EXPECT_LT(made.y, 10.0f);
    }

    // count 0 makes nobody and still announces the list
    runningA().made.clear();
    // Earlier commands in this test have already been recorded, so later checks compare against
    // this count rather than a fixed number.
    const size_t before = events.entries.size();
    EXPECT_EQ(perform("action=populateregion*site=A*species=Duckweed*count=0"), 0);
    EXPECT_TRUE(runningA().made.empty());
    EXPECT_EQ(events.entries.size(), before + 1);

    // refused: no such species, no spacing, a grid too fine to make
    EXPECT_EQ(perform("action=populateregion*site=A*species=Nobody*count=3"), 1);
    // Leaving out count is not the same as count=0: without it the command falls back to a grid,
    // which needs a spacing.
    EXPECT_EQ(perform("action=populateregion*site=A*species=Duckweed"), 1);
    EXPECT_EQ(perform("action=populateregion*site=A*species=Duckweed*spacing=-1"), 1);
    // The spacing is positive, so it is the number of points that rules it out: a side of 100
    // would take ten million steps.
    EXPECT_EQ(perform("action=populateregion*site=A*species=Duckweed*spacing=0.00001"), 1);
    EXPECT_TRUE(runningA().made.empty());
    // Still the one announcement from count=0; the four refusals sent none.
    EXPECT_EQ(events.entries.size(), before + 1);
}

// Replays the generator from the same seed, so the draws must come as x, y, gender for one
// individual before the next begins. Drawing all positions first, or adding a draw, would break
// the exact comparisons.
TEST_F(PopulationActions, PopulateRegionDrawsPositionsThenGenderInOrder)
{
    jovRandom::initRandSeed(17);
    EXPECT_EQ(perform("action=populateregion*site=A*species=Snail*xmin=0*xmax=10*ymin=20*ymax=40*count=2"), 0);
    jovRandom::initRandSeed(17);
    for (const auto &made : runningA().made) {
        const float x = jovRandom::randomFloat(0, 10);
        const float y = jovRandom::randomFloat(20, 40);
        // A draw of exactly 0.5 gives Female; anything below gives Male.
        const ZylModel::GenderType gender = jovRandom::random01() >= 0.5f ? ZylModel::Female : ZylModel::Male;
        EXPECT_EQ(made.x, x);
        EXPECT_EQ(made.y, y);
        EXPECT_EQ(made.gender, gender);
    }
    // a region of the asked size placed at random inside the site
    runningA().made.clear();
    // With a random location the bounds supply just the size, 10 by 10. Individuals may therefore
    // lie beyond 10, and the checks use 50 as the limit.
    EXPECT_EQ(perform("action=populateregion*site=B*species=Snail*xmin=0*xmax=10*ymin=0*ymax=10"
                      "*randomlocation=TRUE*count=20"),
              0);
    for (const auto &made : model->site("B")->running.made) {
        EXPECT_GE(made.x, 0.0f);
        EXPECT_LE(made.x, 50.0f);
        EXPECT_LE(made.y, 50.0f);
    }
}

TEST_F(PopulationActions, ModelEventWithAndWithoutALandscape)
{
    EventRecorder events({"ModelEvent", "IndividualListChanged"});
    EXPECT_EQ(perform("action=modelevent*event=Flood*site=A*species=Snail"), 0);
    // Here "yes" counts as true, unlike in the immigration switch. Without a landscape,
    // runningonly does not hold the event back.
    EXPECT_EQ(perform("action=populationevent*event=Flood*site=A*runningonly=true*allindividuals=yes"), 0);
    ASSERT_EQ(model->events.size(), 2u);
    EXPECT_EQ(model->events[0].event, "Flood");
    EXPECT_EQ(model->events[0].species, "Snail");
    EXPECT_FALSE(model->events[0].all);
    EXPECT_TRUE(model->events[1].all);
    // Both events reached the model, yet no notification goes out when no landscape is named.
    EXPECT_TRUE(events.entries.empty());

    // Borrowed address that serves purely as a recognisable non-null pointer to compare later. It
    // does not point to a real individual and must not be dereferenced as one.
    auto *individual = reinterpret_cast<ZylModel::Individual *>(&views);
    views.landscape.model = model;
    views.landscape.modelId = "pond";
    views.landscape.top = individual;
    views.landscape.siteName = "B";
    // paused model and "runningonly": refused, nothing fired or sent
    EXPECT_EQ(perform("action=populationevent*event=Graze*landscape=land*runningonly=true"), 1);
    views.landscape.selectedCount = 2;
    // runningonly is left out so that the refusal comes from the two selected individuals and not
    // from the paused model.
    EXPECT_EQ(perform("action=populationevent*event=Graze*landscape=land*allowmultiples=false"), 1);
    EXPECT_EQ(model->events.size(), 2u);
    EXPECT_TRUE(events.entries.empty());

    // Two are still selected, but multiples are allowed unless switched off. The landscape's site
    // B wins over the site=A given here.
    EXPECT_EQ(perform("action=populationevent*event=Graze*site=A*landscape=land"), 0);
    ASSERT_EQ(model->events.size(), 3u);
    EXPECT_EQ(model->events[2].site, "B");
    EXPECT_EQ(model->events[2].individual, individual);
    // The recorder was given mixed-case names but reports them in lower case. The model event must
    // come before the list change.
    EXPECT_EQ(events.entries, (std::vector<std::string>{"modelevent", "individuallistchanged"}));
    EXPECT_EQ(views.deselections, 1);
    // Deselecting is the default, as the previous command showed, so the counter stays at 1 when
    // it is declined.
    EXPECT_EQ(perform("action=populationevent*event=Graze*landscape=land*deselectindivs=no"), 0);
    EXPECT_EQ(views.deselections, 1);
}

} // namespace
