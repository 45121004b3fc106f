// The parameter owner: declaring by kind, lookup through sub-owners, the
// resolution pass after loading with its messages, the removal cascades,
// every kind written and read back, links handed to the model, and leaving
// the model's registry.
#include "ParamTestWorld.h"

#include "model/core/Model.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/param/ScalarParameters.h"
#include "model/param/SequenceParameter.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace parameter_owner_test {

using namespace ZylModel;
using namespace paramtest;

namespace {

// An owner that deletes what it declared, as derived rules do.
class TestOwner : public ParameterOwnerImp
{
public:
    TestOwner(const jovString &name, VisibleModel *model) : ParameterOwnerImp(name, model) {}
    ~TestOwner() override
    {
        // getParameters lists the owner's own parameters and not those of its sub-owners, so each
        // owner deletes just what it declared and nothing is deleted twice. It has to happen here,
        // while the base part that holds the list still exists.
        for (jovTools::jovValue *parameter : getParameters())
            delete parameter;
    }
};

// Names are checked against the owner itself and downwards through its sub-owners. The bounds,
// defaults and cyclic links are checked on the same three owners.
TEST(ParameterOwner, DeclaringRefusesNamesInUseInAnyCaseAndAcrossSubOwners)
{
    TestOwner owner("Rule", nullptr);
    TestOwner timer("Timer", nullptr);
    TestOwner filter("Filter", nullptr);
    owner.addSubParameterOwner(&timer);
    owner.addSubParameterOwner(&filter);
    IntParameter *step = timer.addIntParameter("Step", true, 0, 10, 1);
    // Accepted although timer already has "Step": a sub-owner looks neither at its siblings nor at
    // the owner above it.
    IntParameter *filterStep = filter.addIntParameter("step", false, 0, 0, 2);
    FloatParameter *rate = owner.addFloatParameter("Rate", true, 0, 1, 5);
    ASSERT_TRUE(rate);
    // The start value 5 lies outside 0 to 1 and is brought to the upper bound.
    EXPECT_FLOAT_EQ(rate->getFloat(), 1.0f);

    struct Case
    {
        const char *name;
        bool declared;
    };
    // "STEP" is refused because of timer's "Step", even though owner has no such parameter of its
    // own.
    const Case cases[] = {{"rate", false}, {"RATE", false}, {"STEP", false}, {"Other", true}};
    for (const Case &c : cases)
        EXPECT_EQ(owner.addBoolParameter(c.name, true) != nullptr, c.declared) << c.name;
    // Just Rate and Other: refused names leave nothing behind, and the parameters of sub-owners
    // are not listed.
    EXPECT_EQ(owner.getParameters().size(), 2u);

    // Own parameters first, then the sub-owners in order.
    EXPECT_EQ(owner.getParameter("STEP"), step);
    EXPECT_EQ(filter.getParameter("Step"), filterStep);
    EXPECT_EQ(owner.getParameter("missing"), nullptr);
    // With two sub-owners the valid indexes are 0 and 1; an index on either side of that gives
    // null.
    EXPECT_EQ(owner.getSubParameterOwner(-1), nullptr);
    EXPECT_EQ(owner.getSubParameterOwner(2), nullptr);
    EXPECT_EQ(owner.getSubParameterOwner(1), &filter);
    EXPECT_EQ(owner.getNumSubParameterOwners(), 2);

    // The declared set-ups.
    DoubleVectorParameter *vector = owner.addDoubleVectorParameter("Weights", true, 0.0, 1.0, 5);
    EXPECT_EQ(vector->size(), 5);
    EXPECT_TRUE(vector->isBounded());
    // A range of 0 to 1 and a sum of 1 are passed here with both flags false, and the flags
    // decide: the numbers have no effect on whether the map is bounded or has a sum.
    SpeciesNumberMapParameter *free = owner.addSpeciesNumberMapParameter("Free", false, 0, 1, false, 1);
    EXPECT_FALSE(free->isBounded());
    EXPECT_FALSE(free->hasSum());
    CompareTypeParameter *compare = owner.addCompareTypeParameter("Compare", LessThan);
    EXPECT_EQ(compare->getCompareType(), LessThan);
    EXPECT_EQ(compare->getDefault(), LessThan);
    StringVectorParameter *words = owner.addStringVectorParameter("Words");
    EXPECT_TRUE(words->getStrings().empty());

    // Cycles among sub-owners end the lookup and the cascades.
    timer.addSubParameterOwner(&owner);
    // From now on each owner can be reached from the others. A walk that did not remember where it
    // had been would never return for a name that no owner has.
    filter.addSubParameterOwner(&owner);
    filter.addSubParameterOwner(&timer);
    EXPECT_EQ(owner.getParameter("nothing"), nullptr);
    // rate belongs to owner, which filter reaches through the link just added.
    EXPECT_EQ(filter.getParameter("rate"), rate);
    std::vector<jovString> errors;
    owner.setPtrParameterValues(&errors);
    // The address of errors serves as a species pointer that no parameter can hold. It may be
    // compared but never dereferenced, so the removal has to work by address alone.
    owner.removeSpecies(reinterpret_cast<Species *>(&errors));
    EXPECT_TRUE(errors.empty());
}

// Lookup by name among names of equal length, names that differ only in
// case, and names found only in a sub-owner.
TEST(ParameterOwner, LookupTellsNamesOfEqualLengthApart)
{
    TestOwner getter("Getter", nullptr);
    TestOwner filter("Filter", nullptr);
    getter.addSubParameterOwner(&filter);
    // The three names have the same length and differ in one or two places, so neither the length
    // nor the first letter is enough to tell them apart.
    FloatParameter *minX = getter.addFloatParameter("Min X", false, 0, 0, 0);
    FloatParameter *maxX = getter.addFloatParameter("Max X", false, 0, 0, 0);
    FloatParameter *minY = getter.addFloatParameter("Min Y", false, 0, 0, 0);
    IntParameter *count = filter.addIntParameter("Count", false, 0, 0, 0);
    struct Case
    {
        const char *asked;
        jovTools::jovValue *found;
    };
    // The null rows are near misses: "Min" is a prefix, "Min X " has one blank too many, and "Min
    // Z" and "Mix X" differ from "Min X" by a single letter. "count" is found in the sub-owner,
    // again ignoring case.
    const Case cases[] = {{"Min X", minX}, {"MAX x", maxX}, {"min y", minY}, {"Min Z", nullptr},
                          {"Min", nullptr}, {"Min X ", nullptr}, {"count", count}, {"Mix X", nullptr}};
    for (const Case &c : cases)
        EXPECT_EQ(getter.getParameter(jovString(c.asked)), c.found) << c.asked;
    // Refused in any case, accepted when only the length matches.
    EXPECT_EQ(getter.addIntParameter("MIN Y", false, 0, 0, 0), nullptr);
    // Each letter of "Max Y" occurs at the same place in "Max X" or "Min Y", but no name matches
    // as a whole, so it is free.
    EXPECT_NE(getter.addIntParameter("Max Y", false, 0, 0, 0), nullptr);
}

// Names given as texts of the code are shared between declarations; each
// declaration still carries the name it was given, whether the text is a
// literal, a buffer filled again for the next name, or a string.
TEST(ParameterOwner, NamesGivenAsTextsKeepTheirOwnBytes)
{
    // Each name is declared on both owners, on one from the reused buffer and on the other from
    // the literal, so equal texts arrive from different addresses.
    TestOwner first("First", nullptr);
    TestOwner second("Second", nullptr);
    char buffer[32];
    // "Rates" and "Rat" are one letter longer and shorter than "Rate", "Rate X" and "Rate Y" part
    // only at the last letter, and the empty text is a name like the others.
    const char *const names[] = {"Rate", "Rates", "Rat", "Rate X", "Rate Y", "rate", ""};
    for (const char *name : names) {
        std::snprintf(buffer, sizeof buffer, "%s", name);
        SCOPED_TRACE(name);
        FloatParameter *fromBuffer = first.addFloatParameter(buffer, false, 0, 0, 1);
        IntParameter *fromLiteral = second.addIntParameter(name, false, 0, 0, 2);
        // "rate" meets "Rate" ignoring case: refused, as any name in use.
        const bool fresh = std::string(name) != "rate";
        // An assertion, not an expectation, because the pointers are dereferenced below and have
        // to be non-null for a fresh name.
        ASSERT_EQ(fromBuffer != nullptr, fresh);
        ASSERT_EQ(fromLiteral != nullptr, fresh);
        if (!fresh)
            continue;
        EXPECT_EQ(fromBuffer->getName(), jovString(name));
        EXPECT_EQ(fromLiteral->getName(), jovString(name));
        EXPECT_EQ(first.getParameter(jovString(name)), fromBuffer);
    }
    // The buffer is overwritten once more after the last declaration. A parameter whose name still
    // pointed into it would now be called "Changed".
    std::snprintf(buffer, sizeof buffer, "%s", "Changed");
    for (jovTools::jovValue *parameter : first.getParameters())
        EXPECT_NE(parameter->getName(), jovString("Changed"));
    // One address holding names in turn, each met again at once: longer,
    // shorter, and differing only past the earlier name's end.
    const char *const turns[] = {"Min X", "Min X", "Min XY", "Min", "Min X", "Max X", "Max X"};
    for (size_t i = 0; i < sizeof turns / sizeof *turns; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s", turns[i]);
        // A new owner each turn, since repeated names such as the second "Min X" would otherwise
        // be refused as in use.
        TestOwner owner("Turn", nullptr);
        ASSERT_EQ(owner.addFloatParameter(buffer, false, 0, 0, 0)->getName(), jovString(turns[i])) << i;
        // The same name from the literal's address is refused, so the check goes by the bytes and
        // not by where the text lies.
        EXPECT_EQ(owner.addIntParameter(turns[i], false, 0, 0, 0), nullptr) << i;
    }
    // Put together at run time, so the text is not a literal of the program.
    const std::string built = std::string("Bu") + "ilt";
    EXPECT_EQ(second.addBoolParameter(built.c_str(), true)->getName(), jovString("Built"));
    // No text at all is the empty name, in use already.
    EXPECT_EQ(second.addBoolParameter(nullptr, true), nullptr);
}

// One pass tries to resolve what is pending, adds a message for each name it cannot find and
// clears the pending state, found or not.
TEST(ParameterOwner, ResolutionReportsEachUnknownNameOnce)
{
    struct Case
    {
        const char *kind;
        const char *name; // pending value set as text before the pass
        // Compared as a whole, so a missing, additional or reordered message fails the row.
        std::vector<jovString> messages;
    };
    // Only the unknown part is reported. "S,X" names X and not S. For "Pond.Depth" the site is
    // known, so the trait is reported; for "Lake.Depth" the site itself fails, and the trait is
    // not mentioned.
    const Case cases[] = {
        {"species", "X", {"Cannot locate species for parameter value: X"}},
        {"site", "Nowhere", {"Cannot locate site for parameter value: Nowhere"}},
        {"environment", "Fog", {"Cannot locate environment for parameter value: Fog"}},
        {"species vector", "S,X", {"Cannot locate species for parameter value: X"}},
        {"site trait", "Pond.Depth", {"Trait 'Depth' not found when loading parameter 'P"}},
        {"site trait", "Lake.Depth", {"Site 'Lake' not found when loading parameter 'P"}},
        {"species trait", "Owl.Size", {"Species 'Owl' not found when loading parameter 'P"}},
        {"species trait vector", "S:Size,Tail", {"Cannot locate trait for parameter value: Tail"}},
        {"species number map", "S=1,X=2", {"Cannot locate species for parameter value: X"}},
        {"site number map", "Lake=1", {"Cannot locate site for parameter value: Lake"}},
    };
    for (const Case &c : cases) {
        TestModel model;
        // What the rows may count on: a species S with the trait Size, and a site Pond without
        // traits.
        TestSpecies *s = model.addSpecies("S");
        s->addTrait("Size");
        model.addSite("Pond");
        TestOwner owner("Rule", &model);
        jovTools::jovValue *parameter = nullptr;
        // Turned into a string object because comparing two char pointers with == would compare
        // addresses, not texts.
        const jovString kind = c.kind;
        if (kind == "species")
            parameter = owner.addSpeciesParameter("P");
        else if (kind == "site")
            parameter = owner.addSiteParameter("P");
        else if (kind == "environment")
            parameter = owner.addEnvironmentParameter("P");
        else if (kind == "species vector")
            parameter = owner.addSpeciesVectorParameter("P");
        else if (kind == "site trait")
            parameter = owner.addSiteTraitParameter("P");
        else if (kind == "species trait")
            parameter = owner.addSpeciesTraitParameter("P");
        else if (kind == "species trait vector")
            parameter = owner.addSpeciesTraitVectorParameter("P");
        else if (kind == "species number map")
            parameter = owner.addSpeciesNumberMapParameter("P", false, 0, 0, false, 0);
        else
            parameter = owner.addSiteNumberMapParameter("P", false, 0, 0, false, 0);
        ASSERT_TRUE(parameter) << c.kind;
        jovString text = c.name;
        // Every row contains at least one unknown name, so the set has to fail and leave something
        // for the pass to resolve.
        EXPECT_FALSE(parameter->setValue(&text, "string")) << c.kind;
        std::vector<jovString> errors;
        owner.setPtrParameterValues(&errors);
        EXPECT_EQ(errors, c.messages) << c.kind;
        // errors is not cleared in between, so an unchanged list means that the second pass added
        // nothing.
        owner.setPtrParameterValues(&errors);
        EXPECT_EQ(errors, c.messages) << c.kind << " (second pass)";
    }

    // The species parameter ends with none and the mark; "Frog,Toad" with only
    // Frog known waits whole and then holds Frog, with a broadcast.
    TestModel model;
    Species *frog = model.addSpecies("Frog");
    TestOwner owner("Rule", &model);
    SpeciesParameter *single = owner.addSpeciesParameter("One");
    SpeciesVectorParameter *list = owner.addSpeciesVectorParameter("Many");
    CountingListener listener;
    list->subscribeListener(&listener);
    jovString text = "X";
    single->setValue(&text, "string");
    text = "Frog,Toad";
    // Toad is unknown, so Frog has to wait with it, and no listener is told until the resolution
    // below.
    EXPECT_FALSE(list->setValue(&text, "string"));
    EXPECT_EQ(list->getTempValueStrings(), (std::vector<jovString>{"Frog", "Toad"}));
    EXPECT_EQ(listener.heard, 0);
    // Resolved directly and before the owner's pass. This way reports no messages and uses up the
    // pending names, so Toad does not appear in the errors checked at the end.
    list->setValueFromTemp(&model);
    EXPECT_EQ(list->getSpeciesList(), (std::vector<Species *>{frog}));
    EXPECT_EQ(listener.heard, 1);
    std::vector<jovString> errors;
    owner.setPtrParameterValues(&errors);
    EXPECT_EQ(single->getSpecies(), nullptr);
    EXPECT_EQ(single->getTempValueString(), "MODEL ERROR");
    EXPECT_EQ(errors, (std::vector<jovString>{"Cannot locate species for parameter value: X"}));
}

// One owner with every kind that names model objects, holding S (twice in
// the list) and its trait, with a sub-owner that holds S too.
struct Removal
{
    // The model is a member declared before both owners, so it exists when they are built and is
    // still there when they delete their parameters.
    Removal() : owner("Rule", &model), sub("Filter", &model)
    {
        s = model.addSpecies("S");
        t = model.addSpecies("T");
        size = s->addTrait("Size");
        tail = s->addTrait("Tail");
        gene = s->addSequence("Gene");
        site = model.addSite("Pond");
        depth = site->addTrait("Depth");
        owner.addSubParameterOwner(&sub);
        species = owner.addSpeciesParameter("Species");
        list = owner.addSpeciesVectorParameter("List");
        map = owner.addSpeciesNumberMapParameter("Map", false, 0, 0, true, 1.0f);
        trait = owner.addSpeciesTraitParameter("Trait");
        traits = owner.addSpeciesTraitVectorParameter("Traits");
        siteParameter = owner.addSiteParameter("Site");
        siteTrait = owner.addSiteTraitParameter("SiteTrait");
        siteMap = owner.addSiteNumberMapParameter("SiteMap", false, 0, 0, false, 0);
        subSpecies = sub.addSpeciesParameter("SubSpecies");
        // Created outside the owner, which therefore neither deletes it nor passes removals on to
        // it. Tests have to tell it about a removed species themselves.
        sequence = new SpeciesSequenceParameter("Sequence", &model);

        set(species, "S");
        set(list, "S,T,S");
        set(map, "S=1,T=1");
        set(trait, "S.Size");
        set(traits, "S:Size,Tail");
        set(siteParameter, "Pond");
        set(siteTrait, "Pond.Depth");
        set(siteMap, "Pond=2");
        set(subSpecies, "S");
        set(sequence, "S.Gene");
        for (jovTools::jovValue *value : all()) {
            // The value also becomes the default.
            jovXMLElement element("Parameter");
            // The value is written out and read back into the same parameter, so each kind gets
            // its default without a setter of its own.
            value->addXMLElements(&element);
            value->setValueFromXML(&element, &model);
            // Subscribed only now, after the values and defaults are in place, so the set-up
            // broadcasts do not reach the counter.
            dynamic_cast<ParameterBase *>(value)->subscribeListener(&listener);
        }
    }
    // Runs before the members are destroyed, so the model and the listener still exist while the
    // sequence parameter goes.
    ~Removal() { delete sequence; }

    // Expects success, so it suits only texts that name known objects and stay within bounds; a
    // set that should fail has to be written out by the test.
    static void set(jovTools::jovValue *value, const char *text)
    {
        jovString t = text;
        EXPECT_TRUE(value->setValue(&t, "string")) << text;
    }
    // Goes beyond owner.getParameters(): it also has the sub-owner's parameter and the undeclared
    // sequence parameter.
    std::vector<jovTools::jovValue *> all()
    {
        return {species, list, map, trait, traits, siteParameter, siteTrait, siteMap, subSpecies, sequence};
    }

    // The first member is destroyed last, so the parameters subscribed to it never outlive it.
    CountingListener listener;
    TestModel model;
    TestOwner owner;
    TestOwner sub;
    TestSpecies *s;
    TestSpecies *t;
    Trait *size;
    Trait *tail;
    Sequence *gene;
    TestSite *site;
    Trait *depth;
    SpeciesParameter *species;
    SpeciesVectorParameter *list;
    SpeciesNumberMapParameter *map;
    SpeciesTraitParameter *trait;
    SpeciesTraitVectorParameter *traits;
    SiteParameter *siteParameter;
    SiteTraitParameter *siteTrait;
    SiteNumberMapParameter *siteMap;
    SpeciesParameter *subSpecies;
    SpeciesSequenceParameter *sequence;
};

// Follows one removal through values, defaults and the sub-owner, then restores the defaults to
// see that the species cannot come back that way.
TEST(ParameterOwner, RemovingASpeciesClearsValuesAndDefaultsWithABroadcastEach)
{
    Removal r;
    r.listener.heard = 0;
    r.owner.removeSpecies(r.s);
    r.sequence->forgetSpecies(r.s); // made by the model functions, not declared
    EXPECT_EQ(r.species->getSpecies(), nullptr);
    // S stood at both ends of "S,T,S". The value loses only the first entry, giving T,S, whereas
    // the default checked below loses both and keeps T alone.
    EXPECT_EQ(r.list->getSpeciesList(), (std::vector<Species *>{r.t, r.s}));
    EXPECT_EQ(r.map->getMap().size(), 1u);
    EXPECT_FLOAT_EQ(r.map->getNumber(r.t), 1.0f);
    EXPECT_EQ(r.trait->getSpecies(), nullptr);
    EXPECT_EQ(r.trait->getTrait(), nullptr);
    EXPECT_EQ(r.traits->getSpecies(), nullptr);
    EXPECT_TRUE(r.traits->getTraits().empty());
    EXPECT_EQ(r.subSpecies->getSpecies(), nullptr);
    EXPECT_EQ(r.sequence->getSpecies(), nullptr);
    // One broadcast each from species, list, map, trait, traits, subSpecies and sequence. The
    // three site kinds hold no species and stay silent.
    EXPECT_EQ(r.listener.heard, 7);
    // Site kinds untouched.
    EXPECT_EQ(r.siteParameter->getSite(), r.site);

    // No default still names the species.
    EXPECT_EQ(r.species->getDefault(), nullptr);
    EXPECT_EQ(r.list->getDefault(), (std::vector<Species *>{r.t}));
    EXPECT_EQ(r.map->getDefault().count(r.s), 0u);
    EXPECT_EQ(r.trait->getDefault().species, nullptr);
    EXPECT_EQ(r.traits->getDefault().species, nullptr);
    EXPECT_EQ(r.sequence->getDefault().species, nullptr);
    // Restoring puts each default in place of the value, so a default still pointing at S would
    // show up here as a held species.
    for (jovTools::jovValue *value : r.all())
        value->restoreToDefaultValue();
    EXPECT_EQ(r.list->getSpeciesList(), (std::vector<Species *>{r.t}));
    EXPECT_EQ(r.subSpecies->getSpecies(), nullptr);
}

// Every object of a kind finds its model references alike, the first one
// met and those after it: worlds made one after the other lose the species
// the same way.
// A listener that declares parameters on the owner while a removal runs
// (moving the owner's list): the removal reaches every parameter there was
// when it started, and none of those declared meanwhile.
TEST(ParameterOwner, RemovalReachesWhatWasThereWhenParametersAreDeclaredMeanwhile)
{
    // Reacts to any event it hears, so it declares new parameters in the middle of the removal's
    // own broadcast.
    class Declaring : public jovTools::Listener
    {
    public:
        explicit Declaring(TestOwner &owner) : mOwner(owner) {}
        void listen(ListenerEvent, void *) override
        {
            // Twenty entries on top of the eight declared by Removal make the owner's list grow
            // while the removal may still be walking through it. A loop holding iterators into
            // that list would be left with invalid ones.
            for (int i = 0; i < 20; ++i) {
                const std::string name = "Late " + std::to_string(mDeclared++);
                if (SpeciesParameter *late = mOwner.addSpeciesParameter(jovString(name.c_str())))
                    Removal::set(late, "S");
            }
        }

    private:
        TestOwner &mOwner;
        // Runs on across events, so a later batch continues with new numbers and its names are not
        // refused as already in use.
        int mDeclared = 0;
    };
    Removal r;
    Declaring declaring(r.owner);
    // Attached to the parameter declared first, so that the others are still ahead in the list
    // when the new ones appear.
    r.species->subscribeListener(&declaring);
    // New parameters are appended, so this count is also the index of the first one declared
    // during the removal.
    const size_t before = r.owner.getParameters().size();
    r.owner.removeSpecies(r.s);
    EXPECT_EQ(r.species->getSpecies(), nullptr);
    EXPECT_EQ(r.list->getSpeciesList(), (std::vector<Species *>{r.t, r.s})); // as without the listener
    EXPECT_EQ(r.trait->getSpecies(), nullptr);
    EXPECT_EQ(r.siteParameter->getSite(), r.site);
    EXPECT_EQ(r.subSpecies->getSpecies(), nullptr);
    const std::vector<jovTools::jovValue *> after = r.owner.getParameters();
    // Makes sure that the listener really ran; without new parameters the loop below would check
    // nothing and still pass.
    ASSERT_GT(after.size(), before);
    // The cast is sound because everything from this index on was made by addSpeciesParameter.
    // Each was set to S during the removal and must still hold it.
    for (size_t i = before; i < after.size(); ++i)
        EXPECT_EQ(static_cast<SpeciesParameter *>(after[i])->getSpecies(), r.s) << i;
}

// Each round builds and destroys a complete Removal, so anything remembered about a kind from the
// first round has to hold for the objects of the later ones.
TEST(ParameterOwner, RemovalActsAlikeOnEveryObjectOfAKind)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Removal r;
        r.listener.heard = 0;
        r.owner.removeSpecies(r.s);
        EXPECT_EQ(r.species->getSpecies(), nullptr);
        EXPECT_EQ(r.list->getSpeciesList(), (std::vector<Species *>{r.t, r.s}));
        EXPECT_EQ(r.map->getMap().size(), 1u);
        EXPECT_EQ(r.trait->getTrait(), nullptr);
        EXPECT_TRUE(r.traits->getTraits().empty());
        EXPECT_EQ(r.subSpecies->getSpecies(), nullptr);
        // Six and not seven as above, because the undeclared sequence parameter is not told about
        // the removal here.
        EXPECT_EQ(r.listener.heard, 6);
        EXPECT_EQ(r.siteParameter->getSite(), r.site);
    }
}

// Goes from the narrow removal to the wide one: first a trait, whose species or site stays chosen,
// then the site itself.
TEST(ParameterOwner, RemovingTraitsAndSitesKeepsTheirOwnersWhereTheRuleSaysSo)
{
    Removal r;
    r.owner.removeSpeciesTrait(r.s, r.size);
    EXPECT_EQ(r.trait->getSpecies(), r.s);
    EXPECT_EQ(r.trait->getTrait(), nullptr);
    EXPECT_EQ(r.trait->getDefault().trait, nullptr);
    // Only Size leaves the list, and Tail stays, in the value as well as in the default.
    EXPECT_EQ(r.traits->getTraits(), (std::vector<Trait *>{r.tail}));
    EXPECT_EQ(r.traits->getDefault().traits, (std::vector<Trait *>{r.tail}));

    r.owner.removeSiteTrait(r.site, r.depth);
    EXPECT_EQ(r.siteTrait->getSite(), r.site);
    EXPECT_EQ(r.siteTrait->getTrait(), nullptr);

    // siteTrait now has a site but no trait, and it still has to let go of the site.
    r.owner.removeSite(r.site);
    EXPECT_EQ(r.siteParameter->getSite(), nullptr);
    EXPECT_EQ(r.siteParameter->getDefault(), nullptr);
    EXPECT_EQ(r.siteTrait->getSite(), nullptr);
    EXPECT_TRUE(r.siteMap->getMap().empty());
    EXPECT_TRUE(r.siteMap->getDefault().empty());
    // None of the site removals, nor the earlier trait removal, touches the plain species
    // parameter.
    EXPECT_EQ(r.species->getSpecies(), r.s);
}

// Values differ from their defaults for the most part, for example Count 42 against 3, so a value
// that was not read back would be noticed in the comparison.
TEST(ParameterOwner, EveryKindWrittenAndReadBackEqualsTheOriginal)
{
    Removal r;
    BoolParameter *flag = r.owner.addBoolParameter("Flag", false);
    IntParameter *count = r.owner.addIntParameter("Count", true, 0, 100, 3);
    FloatParameter *rate = r.owner.addFloatParameter("Rate", false, 0, 0, 0.25f);
    CompareTypeParameter *compare = r.owner.addCompareTypeParameter("Compare", GreaterThan);
    const std::vector<jovString> possible{"low", "high"};
    StringParameter *level = r.owner.addStringParameter("Level", true, &possible, "low");
    StringVectorParameter *words = r.owner.addStringVectorParameter("Words");
    EnvironmentParameter *environment = r.owner.addEnvironmentParameter("Environment");
    // Bounded from -1 to 1 with two entries, which the text below deliberately exceeds.
    DoubleVectorParameter *numbers = r.owner.addDoubleVectorParameter("Numbers", true, -1.0, 1.0, 2);
    r.model.addEnvironment("Light");
    Removal::set(flag, "true");
    Removal::set(count, "42");
    Removal::set(rate, "0.75");
    Removal::set(compare, "not equal to");
    Removal::set(level, "high");
    Removal::set(words, "a,b c");
    Removal::set(environment, "Light");
    jovString clamped = "0.5,-2";
    // -2 is under the lower bound of -1, so the set answers false, and Removal::set, which expects
    // true, cannot be used for it.
    EXPECT_FALSE(numbers->setValue(&clamped, "string"));
    Removal::set(r.sequence, "S.Gene");

    jovXMLElement saved("Rule");
    r.owner.addParameterXMLElements(&saved);
    // The sequence parameter is not declared; write and read it on its own.
    jovXMLElement sequenceElement("Parameter");
    r.sequence->addXMLElements(&sequenceElement);

    // A second owner like the first, holding defaults only, reads the file
    // with every object already in the model.
    TestOwner copy("Rule", &r.model);
    // The order has to match the declarations above exactly, first the eight from Removal and then
    // the eight added here, because the comparison goes by index. Kinds, bounds and defaults are
    // the same too, so only the values can differ.
    std::vector<jovTools::jovValue *> fresh{
        copy.addSpeciesParameter("Species"),
        copy.addSpeciesVectorParameter("List"),
        copy.addSpeciesNumberMapParameter("Map", false, 0, 0, true, 1.0f),
        copy.addSpeciesTraitParameter("Trait"),
        copy.addSpeciesTraitVectorParameter("Traits"),
        copy.addSiteParameter("Site"),
        copy.addSiteTraitParameter("SiteTrait"),
        copy.addSiteNumberMapParameter("SiteMap", false, 0, 0, false, 0),
        copy.addBoolParameter("Flag", false),
        copy.addIntParameter("Count", true, 0, 100, 3),
        copy.addFloatParameter("Rate", false, 0, 0, 0.25f),
        copy.addCompareTypeParameter("Compare", GreaterThan),
        copy.addStringParameter("Level", true, &possible, "low"),
        copy.addStringVectorParameter("Words"),
        copy.addEnvironmentParameter("Environment"),
        copy.addDoubleVectorParameter("Numbers", true, -1.0, 1.0, 2),
    };
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    EXPECT_TRUE(copy.loadParameters(saved.getChildren("Parameter"), links, &errors));
    // front() is evaluated only when there is a message, since calling it on an empty vector is
    // undefined.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? jovString() : errors.front());
    SpeciesSequenceParameter sequence("Sequence", &r.model);
    sequence.setValueFromXML(&sequenceElement, &r.model);

    std::vector<jovTools::jovValue *> originals = r.owner.getParameters();
    // Both lists are indexed together below, so unequal sizes must end the test here.
    ASSERT_EQ(originals.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        jovString before;
        jovString after;
        // The text forms are compared as well as the values, because a failure then shows what was
        // read and not just a number from compareTo.
        ASSERT_TRUE(originals[i]->getValue(&before, "string", 6)) << originals[i]->getName();
        ASSERT_TRUE(fresh[i]->getValue(&after, "string", 6)) << fresh[i]->getName();
        EXPECT_EQ(after, before) << fresh[i]->getName();
        EXPECT_EQ(fresh[i]->compareTo(originals[i]), 1) << fresh[i]->getName();
    }
    EXPECT_EQ(sequence.compareTo(r.sequence), 1);
}

// The file is read while the model is still empty, and the objects are added afterwards. The names
// have to survive in between, for values and for defaults.
TEST(ParameterOwner, NamesReadBeforeTheirObjectsResolveAfterLoading)
{
    TestModel model;
    TestOwner owner("Rule", &model);
    SpeciesParameter *species = owner.addSpeciesParameter("Species");
    SiteTraitParameter *siteTrait = owner.addSiteTraitParameter("SiteTrait");
    SpeciesNumberMapParameter *map = owner.addSpeciesNumberMapParameter("Map", false, 0, 0, false, 0);
    auto speciesElement = parameterElement({{"ParameterName", "Species"}, {"ParameterValue", "Frog"}});
    auto siteTraitElement = parameterElement({{"ParameterName", "SiteTrait"}});
    siteTraitElement->addElement(group("SiteTraitParameterValue", {{"SiteName", "Pond"}, {"TraitName", "Depth"}}));
    auto mapElement = parameterElement({{"ParameterName", "Map"}});
    mapElement->addElement(group("ParameterValue", {{"Species", "Frog"}, {"Number", "2"}}));
    // Newt is never added to the model, so this entry stays unknown to the end.
    mapElement->addElement(group("ParameterValue", {{"Species", "Newt"}, {"Number", "3"}}));
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    // Names that cannot be found yet do not make loading fail. The exact list of errors at the end
    // also shows that loading itself added no message.
    EXPECT_TRUE(owner.loadParameters({speciesElement.get(), siteTraitElement.get(), mapElement.get()}, links,
                                     &errors));
    EXPECT_EQ(species->getSpecies(), nullptr);

    Species *frog = model.addSpecies("Frog");
    TestSite *pond = model.addSite("Pond");
    Trait *depth = pond->addTrait("Depth");
    owner.setPtrParameterValues(&errors);
    EXPECT_EQ(species->getSpecies(), frog);
    EXPECT_EQ(species->getDefault(), frog);
    EXPECT_EQ(siteTrait->getSite(), pond);
    EXPECT_EQ(siteTrait->getTrait(), depth);
    EXPECT_EQ(siteTrait->getDefault().trait, depth);
    // The map resolves entry by entry: Frog keeps its number 2, and Newt is dropped together with
    // its 3.
    EXPECT_EQ(map->getMap().size(), 1u);
    EXPECT_FLOAT_EQ(map->getNumber(frog), 2.0f);
    // Newt is reported twice, once for the value and once for the default, because the entry was
    // read into both.
    EXPECT_EQ(errors, (std::vector<jovString>{"Cannot locate species for parameter value: Newt",
                                              "Cannot locate species for default parameter value: Newt"}));
}

TEST(ParameterOwner, LinksGoToTheModelAndOwnersLeaveItsRegistry)
{
    // Created with new so that it can be deleted while the owner is still alive, which the last
    // steps depend on.
    auto *model = new Model();
    TestOwner owner("Rule", model);
    FloatParameter *rate = owner.addFloatParameter("Rate", false, 0, 0, 0);
    // Declared after the owner but on the stack of the same test, so the element outlives the
    // model that points to it.
    jovXMLElement shared("LinkedParameterValue");
    model->getPendingLinks().emplace_back("Shared", &shared);

    std::vector<TempLinkedParamValue> privateLinks;
    // The links collected by the owner carry no element of their own; the name alone connects them
    // to the model's.
    privateLinks.emplace_back("Shared", nullptr);
    privateLinks.emplace_back("Unknown", nullptr);
    std::vector<jovString> errors;
    // rate waits on the owner's "Shared" link and is expected to move to the model's link of that
    // name.
    ASSERT_TRUE(privateLinks[0].addParam(rate, &errors));
    owner.addTempParameterLinksToModel(privateLinks, &errors);
    // "Unknown" matches no link of the model and does not create one, so the count stays at 1.
    ASSERT_EQ(model->getPendingLinks().size(), 1u);
    EXPECT_EQ(model->getPendingLinks()[0].getParams(), (std::vector<jovTools::jovValue *>{rate}));

    model->registerParameterOwner(&owner);
    // Registering the same owner again must not add a second entry, or one unregistering would
    // leave a stale pointer behind.
    model->registerParameterOwner(&owner);
    EXPECT_EQ(model->getParameterOwners().size(), 1u);
    owner.unregsiterFromModel();
    EXPECT_TRUE(model->getParameterOwners().empty());
    // Registered anew so that the model is destroyed with the owner still on its list. The calls
    // after the deletion work only if the owner has learned by then that its model is gone.
    model->registerParameterOwner(&owner);
    delete model;
    owner.unregsiterFromModel(); // the model is gone: nothing happens
    owner.addTempParameterLinksToModel(privateLinks, &errors);
}

} // namespace

} // namespace parameter_owner_test
