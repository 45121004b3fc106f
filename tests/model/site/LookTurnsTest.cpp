// Looks for a nest made in the site's turns. Getters of a look's own are
// read by that look alone and reset after every turn, so their answers are
// not held; getters an enclosing rule defines are held as usual. Each case
// runs one model twice from the same seed, the looks' getters their own in
// one and the enclosing rule's in the other, and compares every individual
// after set-up and after every step, and the draw that follows the run:
// crowded cells (several occupants, one drawn among them), the occupancy
// check on and off, and an initialisation rule that looks too (nothing
// resets its getters between the new individuals, so each one takes the
// answer the first drew, whoever owns the getters).

#include "ModelFileText.h"

#include "model/core/Model.h"

#include "jovTools/calc/jovRandom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace look_turns_test {

using namespace modelfiletext;

namespace {

std::string getters(int n)
{
    const std::string id = std::to_string(n);
    return "<InfoGetter><InfoGetterName>Random in Rect Search</InfoGetterName><InfoGetterID>cell " + id +
           "</InfoGetterID>" + parameter("Number of positions to find", "1") + parameter("Max X", "12") +
           parameter("Max Y", "10") +
           "</InfoGetter><InfoGetter><InfoGetterName>Floating Rectangular Individual Search 2 (Multiple Species)"
           "</InfoGetterName><InfoGetterID>occupant " + id +
           "</InfoGetterID><Parameter><ParameterName>Species to search for</ParameterName><ParameterValue>Vole"
           "</ParameterValue><ParameterValue>Mouse</ParameterValue></Parameter>" +
           parameter("Grid search distance", "1") + "</InfoGetter>";
}

// A look whose getters are its own or, with outer set, defined around it.
std::string look(int n, bool outer, const std::string &check)
{
    const std::string id = std::to_string(n);
    return "<BehaviorRule><RuleName>Find Unoccupied Nest</RuleName>" + (outer ? std::string() : getters(n)) +
           speciesTraitParameter("Nest trait", "Vole", "Nest") + parameter("Check for occupancy", check) +
           parameter("Maximum conspecific distance", "0.6") + "<UseInfoGetter><UseName>Nest getter</UseName>"
           "<InfoGetterID>cell " + id + "</InfoGetterID></UseInfoGetter><UseInfoGetter><UseName>Nest occupant "
           "getter</UseName><InfoGetterID>occupant " + id + "</InfoGetterID></UseInfoGetter></BehaviorRule>";
}

// Looks numbered from first, in a rule that holds their getters when outer;
// with shared, every look uses the getters of the first.
std::string looks(int first, int count, bool outer, const std::string &check, const std::string &after,
                  bool shared = false)
{
    std::string text = "<BehaviorRule><Nickname>look</Nickname>";
    if (outer)
        for (int n = first; n < (shared ? first + 1 : first + count); ++n)
            text += getters(n);
    // Getters nobody asks, so that the turn's resets are as many as in a
    // long chain whatever the looks.
    text += getters(first + 100) + getters(first + 101);
    for (int n = first; n < first + count; ++n)
        text += look(shared ? first : n, outer, n % 3 == 2 ? check : "true");
    return text + after + "</BehaviorRule>";
}

// Voles that look for a nest and move to it among mice that stay: 12 x 10
// cells and enough animals for cells of several.
std::string model(bool outer, const std::string &check, bool initLooks, int count = 6, bool shared = false)
{
    const std::string move =
        "<BehaviorRule><RuleName>Directional Movement Toward Position via Trait</RuleName>" +
        speciesTraitParameter("Target position trait", "Vole", "Nest") + parameter("Speed", "1000000") +
        parameter("Move random if no target?", "false") + "</BehaviorRule>";
    std::string vole = "<Species><SpeciesName>Vole</SpeciesName><Trait><TraitName>Nest</TraitName><PositionTrait>"
                       "<DefaultValue><X>1e+37</X><Y>1e+37</Y></DefaultValue></PositionTrait></Trait>" +
                       arrive("Voles arrive", 150);
    if (initLooks)
        vole += "<InitializationRule>" + looks(20, 2, outer, check, "") + "</InitializationRule>";
    vole += looks(0, count, outer, check, move, shared) + "</Species>";
    return "<ZylTumbalModel><ModelName>looks</ModelName><EdgeType>reflecting</EdgeType><ResetMode>allsites"
           "</ResetMode><Site><SiteName>Field</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint>"
           "<X>12</X><Y>10</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site><SelectedSite>Field"
           "</SelectedSite>" + vole + "<Species><SpeciesName>Mouse</SpeciesName>" + arrive("Mice arrive", 60) +
           "</Species></ZylTumbalModel>";
}

std::vector<std::string> run(const std::string &text)
{
    std::vector<std::string> seen;
    ZylModel::Model model;
    jovRandom::initRandSeed(4711);
    if (!loadModelText(model, text, "look_turns_model.xml"))
        return seen;
    seen.push_back(snapshot(model, {"Vole", "Mouse"}, {"Nest"}));
    for (int step = 0; step < 8; ++step) {
        model.doStep();
        seen.push_back(snapshot(model, {"Vole", "Mouse"}, {"Nest"}));
    }
    seen.push_back(std::to_string(jovRandom::random01()));
    return seen;
}

} // namespace

TEST(LookTurns, OwnGettersLookAsGettersDefinedAroundThem)
{
    struct Case
    {
        const char *label;
        const char *check;
        bool initLooks;
    } cases[] = {
        {"occupancy checked", "true", false},
        {"some looks unchecked", "false", false},
        {"looks at initialisation too", "true", true},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> own = run(model(false, c.check, c.initLooks));
        const std::vector<std::string> outer = run(model(true, c.check, c.initLooks));
        ASSERT_EQ(own.size(), outer.size()) << c.label;
        ASSERT_EQ(own.size(), 10u) << c.label;
        for (size_t i = 0; i < own.size(); ++i)
            EXPECT_EQ(own[i], outer[i]) << c.label << " after " << i;
        // The voles moved: the looks found nests.
        EXPECT_NE(own[0], own[1]) << c.label;
    }
}

// Getters that several looks share hold the first look's answer for the
// others in the turn: looks sharing them look as the first alone does.
TEST(LookTurns, LooksSharingGettersTakeTheAnswerHeld)
{
    const std::vector<std::string> three = run(model(true, "true", false, 3, true));
    const std::vector<std::string> one = run(model(true, "true", false, 1));
    ASSERT_EQ(three.size(), 10u);
    EXPECT_EQ(three, one);
}

} // namespace look_turns_test
