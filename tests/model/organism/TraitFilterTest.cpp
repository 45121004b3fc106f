// Trait filters: which individuals pass each kind, the site check and the
// element they are read from.
#include "model/core/Individual.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitFilter.h"
#include "model/param/ParameterElement.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>

using namespace ZylModel;
using jovTools::jovString;

namespace {

// An individual with one species, one number and one state.
class FilteredIndividual : public Individual
{
public:
    // The getters ignore which trait is asked for and return the one stored value, so a test
    // result depends on the species, the value and the filter settings alone.
    FilteredIndividual(Species *of, float number, const jovString &text) : species(of), value(number), state(text) {}
    Species *getSpecies() override { return species; }
    float getQuantTraitValue(Trait *) override { return value; }
    jovString getDiscreteTraitValue(Trait *) override { return state; }

    Species *species;
    float value;
    jovString state;
};

class Filters : public ::testing::Test
{
protected:
    Filters() : fox("Fox"), hare("Hare")
    {
        // These give the fox one quantitative and one discrete trait for the filters to point at;
        // the hare gets none. The null and the 1.0 play no part in the results, as the individuals
        // bring their own values.
        fox.addTagTrait(nullptr);
        fox.addNonGeneticGenderTrait(nullptr, 1.0f);
    }

    // Settings go in through the filter's named parameters, so the name strings here must match
    // those of the filter. The function returns void because ASSERT_NE can only be used in such
    // functions.
    static void choose(TraitFilter &filter, Species *species, Trait *trait)
    {
        auto *parameter = dynamic_cast<SpeciesTraitParameter *>(filter.getParameter("Trait to filter"));
        ASSERT_NE(parameter, nullptr);
        SpeciesTrait pair;
        pair.species = species;
        pair.trait = trait;
        parameter->setPair(pair);
    }
    static void quantSettings(QuantTraitFilter &filter, const char *type, float threshold)
    {
        dynamic_cast<StringParameter *>(filter.getParameter("Trait filter type"))->setString(type);
        dynamic_cast<FloatParameter *>(filter.getParameter("Filter trait threshold"))->setFloat(threshold);
    }
    std::vector<Individual *> pass(TraitFilter &filter, std::vector<Individual *> in)
    {
        std::vector<Individual *> out;
        filter.filterIndividuals(in, out);
        return out;
    }

    SpeciesImp fox;
    SpeciesImp hare;
};

} // namespace

TEST_F(Filters, QuantitativeTestsCompareOnlyIndividualsOfTheChosenSpecies)
{
    FilteredIndividual four(&fox, 4, ""), five(&fox, 5, ""), more(&fox, 5.5f, ""), seven(&fox, 7, ""),
        sevenToo(&fox, 7, ""), two(&fox, 2, ""), stranger(&hare, 1e37f, "");
    QuantTraitFilter filter(nullptr);
    choose(filter, &fox, fox.getTagTrait());
    struct Case
    {
        const char *type;
        std::vector<Individual *> in;
        std::vector<Individual *> out;
    };
    // Every row runs with threshold 5, and a value of exactly 5 passes neither comparison. The
    // highest and lowest tests ignore the threshold and give one individual, the first on a tie:
    // seven, not sevenToo. The stranger's 1e37 would win both greater than and highest value if
    // its species were not checked, and even always true leaves it out.
    const Case cases[] = {
        {"greater than", {&five, &four, &more, &stranger}, {&more}},
        {"less than threshold", {&four, &five, &stranger}, {&four}},
        {"highest value", {&stranger, &four, &seven, &sevenToo, &two}, {&seven}},
        {"lowest value", {&four, &seven, &two, &stranger}, {&two}},
        {"always true", {&four, &stranger, &five}, {&four, &five}},
        {"always false", {&four, &five}, {}},
        {"highest value", {&stranger}, {}},
    };
    for (const Case &c : cases) {
        quantSettings(filter, c.type, 5.0f);
        EXPECT_EQ(pass(filter, c.in), c.out) << c.type;
    }
    // The output list is not cleared: with no input, the entry already in it stays.
    std::list<Individual *> listOut{&two};
    filter.filterIndividuals(std::list<Individual *>(), listOut);
    EXPECT_EQ(listOut.size(), 1u);

    // A filter without a chosen trait lets everyone through in the given order, whatever the
    // species.
    QuantTraitFilter unset(nullptr);
    EXPECT_EQ(pass(unset, {&stranger, &four}), (std::vector<Individual *>{&stranger, &four}));
    EXPECT_TRUE(unset.checkSite());
}

TEST_F(Filters, DiscreteFiltersPassAllowedStatesOfTheirSpeciesOnly)
{
    // capital differs from red by case alone, and hareRed has the right state but the wrong
    // species, so each tests one condition.
    FilteredIndividual red(&fox, 0, "red"), capital(&fox, 0, "Red"), hareRed(&hare, 0, "red");
    DiscreteTraitFilter filter(nullptr);
    // The filter goes through three stages. With no trait chosen everyone passes; with a trait but
    // no states nobody does; with states, only foxes whose state is in the list.
    EXPECT_EQ(pass(filter, {&capital, &red}), (std::vector<Individual *>{&capital, &red}));
    choose(filter, &fox, fox.getGenderTrait());
    EXPECT_TRUE(pass(filter, {&red}).empty());
    dynamic_cast<StringVectorParameter *>(filter.getParameter("Filter trait states"))
        ->setStrings({"red", "blue"});
    EXPECT_EQ(pass(filter, {&capital, &red, &hareRed}), std::vector<Individual *>{&red});
    // The label joins the states in their given order with a comma and no space.
    EXPECT_EQ(filter.getSuggestedLabelPostfix(), "red,blue");
    EXPECT_TRUE(filter.checkSite());
}

TEST_F(Filters, FiltersAreReadByTheirTypeWord)
{
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    struct Case
    {
        const char *text;
        int type;
    };
    // The type word is read without regard to case, so both Discrete and quantitative are known.
    // An unknown or missing word gives no filter, which the loop turns into -1. 0 and 1 are the
    // values of getTraitType.
    const Case cases[] = {
        {"<TraitFilter><TraitFilterType>Discrete</TraitFilterType></TraitFilter>", 0},
        {"<TraitFilter><TraitFilterType>quantitative</TraitFilterType></TraitFilter>", 1},
        {"<TraitFilter><TraitFilterType>numbers</TraitFilterType></TraitFilter>", -1},
        {"<TraitFilter></TraitFilter>", -1},
    };
    for (const Case &c : cases) {
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(c.text));
        std::unique_ptr<TraitFilter> filter(TraitFilter::loadTraitFilter(element.get(), nullptr, links, &errors));
        EXPECT_EQ(filter ? filter->getTraitType() : -1, c.type) << c.text;
        if (filter) {
            // Writing uses lower case whatever the input had: Discrete is read and discrete is
            // written.
            std::unique_ptr<jovTools::jovXMLElement> written(filter->makeXMLRepresentation());
            EXPECT_EQ(written->getChildValue("TraitFilterType"), c.type == 0 ? "discrete" : "quantitative");
        }
    }
}
