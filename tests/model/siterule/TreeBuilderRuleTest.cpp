// The tree builder: splits founding populations in empty sites at given or
// computed times, trait changes between them kept clear of the splits, the
// finishing mark, bounded drawing of change times and the schedule kept in a
// stored run.

#include "../population/RuleWorld.h"
#include "../site/SiteTestWorld.h"

#include "model/core/ConstructableModel.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationData.h"
#include "model/site/SimulationSiteImp.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "jovTools/files/jovStreamable.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tree_builder_rule_test {

namespace {

using jovTools::jovPosition;
using jovTools::jovString;
using namespace ZylModel;

// A model whose trait edits are recorded as "timestep site trait".
class LineageModel : public ConstructableModel
{
public:
    // The model owns the sites. Each is held through its own pointer, so the returned address
    // stays valid when the vector grows.
    ModelSiteImp *addSite(const jovString &name)
    {
        mSites.emplace_back(new ModelSiteImp(name, true, jovTools::jovRect(0.0f, 100.0f, 0.0f, 50.0f), true, 10.0f,
                                             ReflectingEdge, jovTools::RungaKutta, 1.0f));
        return mSites.back().get();
    }
    // Gives null for a name that was not added, such as the "Nowhere" of the stored-run test.
    ModelSite *getModelSite(const jovString &name) override
    {
        for (auto &site : mSites)
            if (site->getName() == name)
                return site.get();
        return nullptr;
    }
    Species *getSpecies(const jovString &name) override { return species && species->getName() == name ? species : nullptr; }
    // Registration of parameter owners is ignored, since these tests set every parameter on the
    // rule directly.
    void registerParameterOwner(ParameterOwnerImp *) override {}
    void removeParameterOwner(ParameterOwnerImp *) override {}
    VisibleSimulationData *getVisibleSimulationData() override { return run; }
    // Records an edit only if a value really changed. An individual without trait values, a value
    // it already has, or a value that is refused gives false and leaves the list alone. The new
    // state is not recorded, so the tests check when, where and which trait, but not the state
    // chosen.
    bool setIndivDiscreteTraitValue(SimulationSite *site, Individual *individual, const jovString &trait,
                                    const jovString &value) override
    {
        auto *values = dynamic_cast<TraitValueOwnerImp *>(individual);
        if (!values || individual->getDiscreteTraitValue(trait) == value || !values->setDiscreteTraitValue(trait, value))
            return false;
        // The timestep comes from the run, so run has to be set before a rule makes edits. A
        // change of Beak in A at step 5 reads "5 A Beak".
        edits.push_back(std::to_string(run->getGlobalTimestep()) + " " + std::string(site->getName().toCString()) + " " +
                        std::string(trait.toCString()));
        return true;
    }

    SimulationData *run = nullptr;
    Species *species = nullptr;
    std::vector<std::string> edits;

private:
    std::vector<std::unique_ptr<ModelSiteImp>> mSites;
};

// Keeps what is written and reads it back.
class LineageStream : public jovTools::jovStreamable
{
public:
    // Copies nothing out of bytes and clears nothing, so the same record can be rewound and read
    // by several rules in turn.
    void rewind() { setInputBuffer(bytes); }
    // Declaring write() here hides the base class's overloads. The using declaration below brings
    // back the rest, among them the one the tests call with a jovString.
    void write(const char *data, int count) override { guardedWrite(data, count, "char"); }
    void write(const int *data, int count) override { guardedWrite(data, count, "int"); }
    void write(const unsigned int *data, int count) override { guardedWrite(data, count, "unsigned int"); }
    using jovStreamable::write;
    QByteArray bytes;

protected:
    // Appending keeps the record in the order of the writes, which is what reading it back depends
    // on.
    void putBytes(const QByteArray &more) override { bytes.append(more); }
};

// Holds a species with changeable, fixed and quantitative traits. A test first calls startRun(),
// then load(), then stepTo(), because load() leaves the run alone and stepTo() needs it.
struct TreeBuilder : testing::Test
{
    TreeBuilder()
    {
        registerTreeBuilderRule();
        model.species = &finch;
        beak = ruleworld::addDiscreteTrait(finch, "Beak", {"Short", "Long"}, "Short");
        color = ruleworld::addDiscreteTrait(finch, "Color", {"Red", "Blue"}, "Red");
        crest = ruleworld::addDiscreteTrait(finch, "Crest", {"None", "Tuft"}, "None");
        wing = ruleworld::addDiscreteTrait(finch, "Wing", {"Round", "Pointed"}, "Round");
        // With a single state there is no other value to change to.
        fixed = ruleworld::addDiscreteTrait(finch, "Fixed", {"Only"}, "Only");
        size = ruleworld::addQuantTrait(finch, "Size", 1.0f);
        // The rule sets this trait to 1 when the tree is finished, so it has to start at 0 for the
        // mark to be visible.
        finished = ruleworld::addQuantTrait(finch, "Finished", 0.0f);
    }
    // Running sites of those names; `settlers` individuals in the first.
    void startRun(std::vector<const char *> names, int settlers)
    {
        for (const char *name : names)
            sites.push_back(model.addSite(name));
        // The traits were added to the species in the constructor, before this run is built from
        // it.
        run = std::make_unique<SimulationData>(&traits, false);
        model.run = run.get();
        std::list<SpeciesImp *> species{&finch};
        std::list<Environment *> environments;
        for (ModelSiteImp *site : sites)
            run->addSite(site, species, environments, ReflectingEdge);
        for (int i = 0; i < settlers; ++i) {
            // Settlers stand one unit apart from x = 5 on, well inside the 100 by 50 landscape of
            // addSite() for the handful used here.
            jovPosition where(5.0f + float(i), 5.0f);
            running(names.front())->createIndividual(&finch, where, false);
        }
    }
    // Times and numbers come as XML, while the species, its evolving traits and the finishing mark
    // are set on the loaded rule's parameters. The order of evolving matters: in the tests the
    // changeable traits change in that order.
    std::unique_ptr<ModelRule> load(const std::string &parameters, std::vector<Trait *> evolving)
    {
        std::unique_ptr<jovTools::jovXMLElement> element =
            ruleworld::parse("<ModelRule><RuleName>Tree Builder</RuleName>" + parameters + "</ModelRule>");
        std::unique_ptr<ModelRule> rule(ModelRule::loadModelRule(element.get(), &model, links, &errors));
        // Returning early hands a failed load to the test's own assertion instead of using a null
        // rule below.
        if (!rule)
            return rule;
        SpeciesTraitVector value;
        value.species = &finch;
        value.traits = std::move(evolving);
        static_cast<SpeciesTraitVectorParameter *>(rule->getParameter("Evolving species and traits"))
            ->setSpeciesTraits(value);
        SpeciesTrait mark;
        mark.species = &finch;
        mark.trait = finished;
        static_cast<SpeciesTraitParameter *>(rule->getParameter("Tree finished trait"))->setPair(mark);
        return rule;
    }
    // Both ends are included, so a following call continues at to + 1. The timestep is set before
    // each call because the rule decides by it what is due.
    void stepTo(ModelRule *rule, int from, int to)
    {
        for (int t = from; t <= to; ++t) {
            run->setGlobalTimestep(unsigned(t));
            rule->doModelRule(run.get());
        }
    }
    SimulationSiteImp *running(const char *site) { return run->getSimulationSiteImp(site); }
    int count(const char *site) { return running(site)->getPopSize(&finch); }
    // Writes one parameter with a ParameterValue for each entry, which is how a list of times is
    // given. The entries stay text, so a fractional time such as "30.7" passes through unchanged.
    static std::string times(const char *name, std::initializer_list<const char *> values)
    {
        std::string xml = std::string("<Parameter><ParameterName>") + name + "</ParameterName>";
        for (const char *value : values)
            xml += std::string("<ParameterValue>") + value + "</ParameterValue>";
        return xml + "</Parameter>";
    }

    TraitOwnerImp traits;
    LineageModel model;
    SpeciesImp finch{"Finch"};
    Trait *beak, *color, *crest, *wing, *fixed, *size, *finished;
    std::vector<ModelSiteImp *> sites;
    // Declared after traits, model and finch, so the run is destroyed while the sites and the
    // species it was built from still exist.
    std::unique_ptr<SimulationData> run;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// Gives a tree of 50 steps and a buffer of 2 steps. Tests add their own split and change times to
// it.
const std::string kGivenTimes = ruleworld::parameterXml("Total timesteps for tree", "50") +
                                ruleworld::parameterXml("Timestep buffer for trait change", "2");

} // namespace

TEST_F(TreeBuilder, GivenSplitAndChangeTimesBuildTheTreeAndFinishIt)
{
    // B and C are empty, so the tree has two splits to make, and the three finches in A are just
    // enough to leave one in each site.
    startRun({"A", "B", "C"}, 3);
    // Both lists of times are out of order and one split time is fractional, so the rule has to
    // sort them itself.
    std::unique_ptr<ModelRule> rule =
        load(kGivenTimes + times("Split times", {"30.7", "10"}) + times("Trait change times", {"40", "5", "20"}),
             {beak, size, color});
    ASSERT_TRUE(rule);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(rule->getName(), jovString("Tree Builder"));
    sitetest::ScriptedDraws draws({});
    stepTo(rule.get(), 0, 9);
    // The change before the first split is on the founding site.
    EXPECT_EQ(model.edits, (std::vector<std::string>{"5 A Beak"}));
    // Step 10 is taken alone to pin the first split to it: one finch moves to B and two stay in A.
    stepTo(rule.get(), 10, 10);
    EXPECT_EQ(count("A"), 2);
    EXPECT_EQ(count("B"), 1);
    stepTo(rule.get(), 11, 49);
    // The second split also starts from A, whose two finches become one in A and one in C.
    EXPECT_EQ(count("A"), 1);
    EXPECT_EQ(count("B"), 1);
    EXPECT_EQ(count("C"), 1);
    // The quantitative trait is never changed; a change time after the last
    // split is dropped.
    EXPECT_EQ(model.edits, (std::vector<std::string>{"5 A Beak", "20 A Color"}));
    // Step 49 is the last one before the total of 50, so the mark must still be 0 here. Using
    // front() relies on the counts checked above, which show that the site has a finch.
    EXPECT_FLOAT_EQ(static_cast<IndividualImp *>(running("B")->getIndividuals(&finch)->front())->getQuantTraitValue(finished), 0.0f);
    stepTo(rule.get(), 50, 50);
    for (const char *site : {"A", "B", "C"})
        EXPECT_FLOAT_EQ(static_cast<IndividualImp *>(running(site)->getIndividuals(&finch)->front())
                            ->getQuantTraitValue(finished),
                        1.0f)
            << site;
}

TEST_F(TreeBuilder, RandomChangesKeepClearOfSplitsAndPlannedChanges)
{
    startRun({"A", "B", "C", "D"}, 4);
    // Three empty sites mean three splits. Their spacing of 30 agrees with (100 - 10) / 3, the
    // total less one buffer shared among the splits.
    std::unique_ptr<ModelRule> rule = load(ruleworld::parameterXml("Total timesteps for tree", "100") +
                                               ruleworld::parameterXml("Timestep buffer for trait change", "10") +
                                               ruleworld::parameterXml("No-split fraction", "1"),
                                           {beak, color, crest, wing});
    ASSERT_TRUE(rule);
    // Splits every 30 steps; the random change times drawn are 32 and 50.
    sitetest::ScriptedDraws draws({0.0f, 0.0f, 2.5f / 30.0f, 20.5f / 30.0f});
    // The last two scripted fractions stand for 2.5 and 20.5 steps into a stretch of 30. Counted
    // from step 30 and cut to whole steps they give 32 and 50, and the extra half keeps float
    // rounding from tipping them to a neighbouring step.
    stepTo(rule.get(), 0, 100);
    // A starts with four finches and each of the three splits takes one away.
    EXPECT_EQ(count("A"), 1);
    EXPECT_EQ(count("B"), 1);
    EXPECT_EQ(count("C"), 1);
    EXPECT_EQ(count("D"), 1);
    // 32 lies just after the split at 30 and goes to 35; the change planned
    // at 35 then moves it to 45, and pushes 50 to 55, which settles at 50,
    // the buffer before the split at 60. After that split one more change
    // is planned, at 65.
    EXPECT_EQ(model.edits, (std::vector<std::string>{"35 A Beak", "45 A Color", "50 A Crest", "65 A Wing"}));
}

TEST_F(TreeBuilder, DrawingChangeTimesEndsWhenTheWindowCannotHoldThem)
{
    // No empty site: no splits, and three change times 30 apart wanted in a
    // window of 10. The draws give up and what fits is kept.
    startRun({"A", "B"}, 2);
    // startRun() fills just the first site. This finch occupies B, which would otherwise be empty
    // and call for a split.
    jovPosition where(5.0f, 5.0f);
    running("B")->createIndividual(&finch, where, false);
    std::unique_ptr<ModelRule> rule = load(ruleworld::parameterXml("Total timesteps for tree", "100") +
                                               ruleworld::parameterXml("Timestep buffer for trait change", "30"),
                                           {beak, color});
    ASSERT_TRUE(rule);
    sitetest::ScriptedDraws draws({});
    // That this loop ends at all is part of the test: drawing until three times fit would not
    // stop.
    stepTo(rule.get(), 0, 100);
    // A single change fits, at step 30, which equals the buffer.
    EXPECT_EQ(model.edits, (std::vector<std::string>{"30 A Beak"}));
    // The counts are those of the start, so no finch was moved.
    EXPECT_EQ(count("A"), 2);
    EXPECT_EQ(count("B"), 1);
}

TEST_F(TreeBuilder, NothingWithoutASpeciesAndAFixedTraitNeverChanges)
{
    startRun({"A", "B"}, 1);
    // A change is due at step 5, but the one evolving trait has no second state, so no edit can
    // follow. Split times are left out and the rule has to find its own.
    std::unique_ptr<ModelRule> rule = load(kGivenTimes + times("Trait change times", {"5"}), {fixed});
    ASSERT_TRUE(rule);
    sitetest::ScriptedDraws draws({});
    stepTo(rule.get(), 0, 50);
    EXPECT_TRUE(model.edits.empty());
    // The split drawn for the empty site B falls on the first step after
    // the plan, not on the plan's own step (which would mean no split).
    EXPECT_EQ(count("A"), 0);
    // A had one finch, so the split moves it and leaves A empty instead of dividing the
    // population.
    EXPECT_EQ(count("B"), 1);

    std::unique_ptr<ModelRule> idle = load(kGivenTimes, {beak});
    // load() has already set the species, so it is replaced with an empty value to get a rule
    // without one.
    static_cast<SpeciesTraitVectorParameter *>(idle->getParameter("Evolving species and traits"))
        ->setSpeciesTraits(SpeciesTraitVector());
    stepTo(idle.get(), 0, 50);
    EXPECT_TRUE(model.edits.empty());
}

TEST_F(TreeBuilder, TheScheduleSurvivesAStoredRun)
{
    startRun({"A", "B", "C"}, 3);
    const std::string parameters =
        kGivenTimes + times("Split times", {"10", "30"}) + times("Trait change times", {"5", "20", "40"});
    std::unique_ptr<ModelRule> rule = load(parameters, {beak, color});
    // This rule takes no step before it loads the record, so what it does from step 11 on rests on
    // the stored schedule.
    std::unique_ptr<ModelRule> restored = load(parameters, {beak, color});
    ASSERT_TRUE(rule && restored);
    sitetest::ScriptedDraws draws({});
    // Stops right after the change at 5 and the split at 10, which leaves the change at 20 and the
    // split at 30 to the restored rule.
    stepTo(rule.get(), 0, 10);
    LineageStream stream;
    EXPECT_TRUE(rule->saveRuleData(&stream));
    stream.rewind();
    ASSERT_TRUE(restored->loadRuleData(&stream));
    stepTo(restored.get(), 11, 50);
    // Each edit appears once. The change at 5 is not repeated after loading, the one at 20 is made
    // by the restored rule, and the one at 40 is dropped because it follows the last split.
    EXPECT_EQ(model.edits, (std::vector<std::string>{"5 A Beak", "20 A Color"}));
    EXPECT_EQ(count("A"), 1);
    EXPECT_EQ(count("C"), 1);
    // The restored rule writes the same record.
    LineageStream again;
    std::unique_ptr<ModelRule> copy = load(parameters, {beak, color});
    stream.rewind();
    ASSERT_TRUE(copy->loadRuleData(&stream));
    EXPECT_TRUE(copy->saveRuleData(&again));
    // Loading and saving at once gives the same bytes, so no part of the record is lost or altered
    // on the way.
    EXPECT_EQ(again.bytes, stream.bytes);

    // A record cut short fails; an unknown site loads as none.
    LineageStream cut;
    // Three bytes are missing at the end, so loading has to notice that its last read falls short
    // and not just check the start.
    cut.bytes = stream.bytes.left(stream.bytes.size() - 3);
    cut.rewind();
    EXPECT_FALSE(copy->loadRuleData(&cut));
    LineageStream unknown;
    const unsigned int change = 60;
    const unsigned int none = 0;
    // The record is written by hand and has to match loadRuleData() in order and type: four
    // unsigned values first, then ints and strings. A change to the stored format needs the same
    // change here.
    unknown.write(&none, 1);
    unknown.write(&change, 1);
    unknown.write(&none, 1);
    unknown.write(&none, 1);
    const int zero = 0;
    const int one = 1;
    // The first int after the unsigned values is a count, the same field the huge record fills
    // with its large number. Zero means that no entries follow for it.
    unknown.write(&zero, 1);
    unknown.write(&zero, 1);
    unknown.write(&zero, 1);
    unknown.write(jovString("Nowhere"));
    unknown.write(jovString(""));
    unknown.write(&zero, 1);
    unknown.write(&one, 1);
    unknown.write(jovString("Color"));
    unknown.write(&zero, 1);
    unknown.rewind();
    ASSERT_TRUE(copy->loadRuleData(&unknown));
    const size_t before = model.edits.size();
    // Step 60 is the change time written into the record, so a change is due, but without a site
    // it must not lead to an edit.
    stepTo(copy.get(), 60, 60);
    EXPECT_EQ(model.edits.size(), before);
    // A huge count is refused before anything is read for it.
    LineageStream huge;
    // Four zeros fill the unsigned fields, so the next value read is the count under test.
    for (int i = 0; i < 4; ++i)
        huge.write(&none, 1);
    // This is 1073741824, which still fits in an int and is positive, so a check for negative
    // counts alone would let it through.
    const int lots = 1 << 30;
    huge.write(&lots, 1);
    huge.rewind();
    EXPECT_FALSE(copy->loadRuleData(&huge));
}

TEST_F(TreeBuilder, UniqueFinalPopulationsReserveAChangeAfterTheLastSplit)
{
    startRun({"A", "B", "C", "D"}, 4);
    // The splits are 65 apart, in line with (200 - 5) / 3.
    std::unique_ptr<ModelRule> rule = load(ruleworld::parameterXml("Total timesteps for tree", "200") +
                                               ruleworld::parameterXml("Timestep buffer for trait change", "5") +
                                               ruleworld::parameterXml("No-split fraction", "1") +
                                               ruleworld::parameterXml("Unique final populations", "true"),
                                           {beak, color, crest, wing});
    ASSERT_TRUE(rule);
    sitetest::ScriptedDraws draws({});
    // Step 200 has to be included, because the reserved change falls on it, 5 steps after the last
    // split at 195. The earlier random test, without the unique setting, has no change after its
    // last split.
    stepTo(rule.get(), 0, 200);
    // Splits at 65, 130 and 195; a change planned after each of the first
    // two, one random change kept clear of the planned one, and the change
    // reserved for the branch at the end.
    EXPECT_EQ(model.edits, (std::vector<std::string>{"70 A Beak", "135 A Color", "140 A Crest", "200 A Wing"}));
    // Four finches and three splits leave one in each site.
    for (const char *site : {"A", "B", "C", "D"})
        EXPECT_EQ(count(site), 1) << site;
}

} // namespace tree_builder_rule_test
