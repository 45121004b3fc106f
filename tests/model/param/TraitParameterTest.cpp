// Trait and sequence parameters: the text forms, pending names and their
// late resolution, comparison, and the value elements read and written.
#include "ParamTestWorld.h"

#include "model/param/SequenceParameter.h"
#include "model/param/TraitParameters.h"

#include <gtest/gtest.h>

namespace trait_parameter_test {

using namespace ZylModel;
using namespace paramtest;

namespace {

// A small model with one site trait, two species traits and one sequence. The pointers refer to
// objects made through the model, so they are of use only while their Garden lives.
struct Garden
{
    Garden()
    {
        meadow = model.addSite("Meadow");
        height = meadow->addTrait("Height");
        finch = model.addSpecies("Finch");
        beak = finch->addTrait("Beak");
        wing = finch->addTrait("Wing");
        env = finch->addSequence("Env");
    }
    TestModel model;
    TestSite *meadow;
    Trait *height;
    TestSpecies *finch;
    Trait *beak;
    Trait *wing;
    Sequence *env;
};

// Shows that a site and trait pair is set as a whole: when either name is unknown, neither pointer
// is set and both names are kept as pending.
TEST(TraitParameters, SiteTraitTextSetsThePairOrLeavesBothNamesPending)
{
    struct Case
    {
        const char *text;
        bool answer;
        bool site;
        bool trait;
        // Where the row has null, the getter is expected to show "MODEL ERROR", which tells
        // untouched names apart from pending empty ones.
        const char *pendingSite; // null: untouched
        const char *pendingTrait;
    };
    // "Swamp.Height" leaves Height pending although that trait exists on Meadow. "Meadow." is
    // accepted with a site and no trait, whereas "Meadow" without the dot is accepted but sets not
    // even the site.
    const Case cases[] = {
        {"Meadow.Height", true, true, true, nullptr, nullptr},
        {"Meadow.Depth", false, false, false, "Meadow", "Depth"},
        {"Swamp.Height", false, false, false, "Swamp", "Height"},
        {"Meadow.", true, true, false, nullptr, nullptr},
        {"Meadow", true, false, false, nullptr, nullptr}, // no "." at all: two empty names
        {"", true, false, false, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // A new model and parameter per case, so no value or pending name carries over from the
        // row before.
        Garden garden;
        CountingListener listener;
        SiteTraitParameter parameter("Target", &garden.model);
        parameter.subscribeListener(&listener);
        jovString text = c.text;
        EXPECT_EQ(parameter.setValue(&text, "string"), c.answer) << c.text;
        EXPECT_EQ(parameter.getSite(), c.site ? garden.meadow : nullptr) << c.text;
        EXPECT_EQ(parameter.getTrait(), c.trait ? garden.height : nullptr) << c.text;
        // An accepted text is heard even when the pair was empty before and is empty after, as
        // with "".
        EXPECT_EQ(listener.heard, c.answer ? 1 : 0) << c.text;
        EXPECT_EQ(parameter.getTempSiteValueString(), c.pendingSite ? c.pendingSite : "MODEL ERROR") << c.text;
        EXPECT_EQ(parameter.getTempTraitValueString(), c.pendingTrait ? c.pendingTrait : "MODEL ERROR") << c.text;
    }

    Garden garden;
    SiteTraitParameter empty("Empty", &garden.model);
    jovString shown;
    ASSERT_TRUE(empty.getValue(&shown, "string", 4));
    // Two empty names around the separator.
    EXPECT_EQ(shown, ".");
}

// Covers the text form of a trait list first, then the codes compareTo gives for lists of the same
// species.
TEST(TraitParameters, TraitListTextFormsAndComparison)
{
    struct Case
    {
        const char *text;
        bool answer;
        // Pointers to members, because the table is built before any Garden exists; each case
        // applies them to its own garden.
        std::vector<Trait *Garden::*> traits;
        std::vector<jovString> pending;
    };
    // Both ":" and "." may follow the species. One unknown trait fails the whole text:
    // "Finch:Beak,Tail" stores nothing and leaves even the known Beak pending.
    const Case cases[] = {
        {"Finch:Beak,Wing", true, {&Garden::beak, &Garden::wing}, {}},
        {"Finch.Beak,Wing", true, {&Garden::beak, &Garden::wing}, {}},
        {"Finch:Beak,Tail", false, {}, {"Beak", "Tail"}},
        {"Crow:Beak", false, {}, {"Beak"}},
    };
    for (const Case &c : cases) {
        Garden garden;
        SpeciesTraitVectorParameter parameter("Traits", &garden.model);
        jovString text = c.text;
        EXPECT_EQ(parameter.setValue(&text, "string"), c.answer) << c.text;
        std::vector<Trait *> expected;
        for (auto member : c.traits)
            expected.push_back(garden.*member);
        EXPECT_EQ(parameter.getTraits(), expected) << c.text;
        EXPECT_EQ(parameter.getTempTraitValueStrings(), c.pending) << c.text;
        if (c.answer) {
            jovString shown;
            parameter.getValue(&shown, "string", 4);
            // Also holds for the row written with ".": the text shown uses ":" whichever separator
            // was read.
            EXPECT_EQ(shown, "Finch:Beak,Wing");
        }
    }

    Garden garden;
    // Sets the traits directly rather than through text, so the comparison does not depend on
    // parsing.
    auto make = [&garden](const char *name, std::vector<Trait *> traits) {
        auto *parameter = new SpeciesTraitVectorParameter(name, &garden.model);
        SpeciesTraitVector value;
        value.species = garden.finch;
        value.traits = traits;
        parameter->setSpeciesTraits(value);
        return std::unique_ptr<SpeciesTraitVectorParameter>(parameter);
    };
    auto both = make("Both", {garden.beak, garden.wing});
    auto reversed = make("Reversed", {garden.wing, garden.beak});
    auto one = make("One", {garden.beak});
    auto other = make("Other", {garden.wing});
    // The order of traits does not matter: the same set gives 1. Below, 2 means the left list is
    // contained in the right one, 4 the reverse, 8 that they share no trait, and 16 that the
    // parameters are of different kinds.
    EXPECT_EQ(both->compareTo(reversed.get()), 1);
    EXPECT_EQ(one->compareTo(both.get()), 2);
    EXPECT_EQ(both->compareTo(one.get()), 4);
    EXPECT_EQ(one->compareTo(other.get()), 8);
    SiteTraitParameter site("Site", &garden.model);
    EXPECT_EQ(one->compareTo(&site), 16);
}

// Follows names from elements to pointers, at once or after a later resolution, and then back into
// elements with the link.
TEST(TraitParameters, ElementsReadResolveLaterAndWriteWithTheirLink)
{
    Garden garden;
    // An empty site name leaves the parameter as it was, default included.
    SiteTraitParameter site("Target", &garden.model);
    std::unique_ptr<jovXMLElement> element = parameterElement({{"ParameterName", "Target"}});
    // Height is a known trait, so only the empty site name stops this value. The default group
    // after it is complete, yet it is not taken either.
    element->addElement(group("SiteTraitParameterValue", {{"SiteName", ""}, {"TraitName", "Height"}}));
    element->addElement(group("DefaultValue", {{"SiteName", "Meadow"}, {"TraitName", "Height"}}));
    site.setValueFromXML(element.get(), &garden.model);
    EXPECT_EQ(site.getSite(), nullptr);
    EXPECT_EQ(site.getDefault().site, nullptr);

    // Names not known yet wait and resolve after loading.
    SpeciesTraitParameter species("Trait", &garden.model);
    element = parameterElement({{"ParameterName", "Trait"}});
    element->addElement(group("SpeciesTraitParameterValue", {{"SpeciesName", "Crow"}, {"TraitName", "Claw"}}));
    species.setValueFromXML(element.get(), &garden.model);
    EXPECT_EQ(species.getTempSpecValueString(), "Crow");
    // Without a DefaultValue element the default waits on the same names as the value.
    EXPECT_EQ(species.getDefaultTempTraitValueString(), "Claw");
    // Added only after the element was read, so the names could not resolve before the call below.
    TestSpecies *crow = garden.model.addSpecies("Crow");
    Trait *claw = crow->addTrait("Claw");
    // Resolves value and default together and clears the pending names, which then read as "" and
    // not as the mark of names never set.
    species.setValueFromTemp(&garden.model);
    EXPECT_EQ(species.getSpecies(), crow);
    EXPECT_EQ(species.getTrait(), claw);
    EXPECT_EQ(species.getDefault().trait, claw);
    EXPECT_EQ(species.getTempSpecValueString(), "");

    // A list element in which only some names resolve keeps those.
    SpeciesTraitVectorParameter list("Traits", &garden.model);
    element = parameterElement({{"ParameterName", "Traits"}});
    element->addElement(group("SpeciesTraitParameterValue",
                              {{"SpeciesName", "Finch"}, {"TraitName", "Tail"}, {"TraitName", "Wing"}}));
    // More lenient than the text form, where one unknown name refuses the whole list: here Tail is
    // skipped and Wing is kept.
    list.setValueFromXML(element.get(), &garden.model);
    EXPECT_EQ(list.getTraits(), (std::vector<Trait *>{garden.wing}));

    // Written: the value element, then the link when linked; nothing without a trait.
    SpeciesTraitParameter partner("Partner", &garden.model);
    std::vector<jovString> errors;
    // Both sides carry the same id, so the link name expected below is "Shared" whichever side
    // supplies it.
    partner.setId("Shared");
    species.setId("Shared");
    ASSERT_TRUE(species.linkValue(&partner, errors, true));
    jovXMLElement saved("Parameter");
    species.addXMLElements(&saved);
    // Has to stop the test on failure, since the next lines index both children.
    ASSERT_EQ(saved.getAllChildren().size(), 2u);
    EXPECT_EQ(saved.getAllChildren()[0]->getName(), "SpeciesTraitParameterValue");
    EXPECT_EQ(saved.getAllChildren()[1]->getName(), "LinkParameterName");
    EXPECT_EQ(saved.getAllChildren()[1]->getValue(), "Shared");
    SpeciesTraitParameter noTrait("None", &garden.model);
    SpeciesTrait speciesOnly;
    speciesOnly.species = garden.finch;
    // A species alone is not written in part: the element gets no children at all.
    noTrait.setPair(speciesOnly);
    jovXMLElement nothing("Parameter");
    noTrait.addXMLElements(&nothing);
    EXPECT_TRUE(nothing.getAllChildren().empty());
}

// Takes a sequence through text, element and comparison, then checks that a refused text does not
// disturb the value already held.
TEST(TraitParameters, SequenceParameterWritesReadsAndCompares)
{
    Garden garden;
    SpeciesSequenceParameter sequence("Gene", &garden.model);
    jovString text = "Finch.Env";
    ASSERT_TRUE(sequence.setValue(&text, "string"));
    EXPECT_EQ(sequence.getSequence(), garden.env);
    jovXMLElement saved("Parameter");
    sequence.addXMLElements(&saved);
    // Sequences are saved under the same element name as species traits; the SequenceName child is
    // what tells them apart.
    jovXMLElement *value = saved.getFirstChild("SpeciesTraitParameterValue");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getChildValue("SpeciesName"), "Finch");
    EXPECT_EQ(value->getChildValue("SequenceName"), "Env");

    SpeciesSequenceParameter reread("Gene", &garden.model);
    reread.setValueFromXML(&saved, &garden.model);
    EXPECT_EQ(reread.getSpecies(), garden.finch);
    EXPECT_EQ(reread.getSequence(), garden.env);
    EXPECT_EQ(reread.compareTo(&sequence), 1);
    SpeciesTraitParameter trait("Trait", &garden.model);
    // Different kinds give 16 from either side, even though they share the name of their value
    // element.
    EXPECT_EQ(trait.compareTo(&sequence), 16);
    EXPECT_EQ(sequence.compareTo(&trait), 16);

    text = "Finch.Pol";
    EXPECT_FALSE(sequence.setValue(&text, "string"));
    // The species is known, so only "Pol" fails; the earlier sequence stays in place while the
    // refused name is kept as pending.
    EXPECT_EQ(sequence.getSequence(), garden.env);
    EXPECT_EQ(sequence.getTempSequenceValueString(), "Pol");
}

} // namespace

} // namespace trait_parameter_test
