// Virus transmission between hosts: the plan made at timestep 0, the moves at
// the planned times, the origin host kept out once others are infected.

#include "../population/RuleWorld.h"
#include "../site/SiteTestWorld.h"

#include "model/organism/SpeciesImp.h"
#include "model/param/ObjectParameters.h"
#include "model/site/SimulationData.h"
#include "model/site/SimulationSiteImp.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "jovTools/files/jovStreamable.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <memory>

namespace h_i_v_transmission_rules_test {

namespace {

using jovTools::jovPosition;
using jovTools::jovString;
using namespace ZylModel;

// Keeps what is written and reads it back.
class HostRunStream : public jovTools::jovStreamable
{
public:
    // Call this after the last write and before the first read: it hands the collected bytes to
    // the base class as its input.
    void rewind() { setInputBuffer(bytes); }
    // Declaring these two overloads hides the other write() functions of the base class; the using
    // line below makes them visible again.
    void write(const int *data, int count) override { guardedWrite(data, count, "int"); }
    void write(const unsigned int *data, int count) override { guardedWrite(data, count, "unsigned int"); }
    using jovStreamable::write;
    QByteArray bytes;

protected:
    void putBytes(const QByteArray &more) override { bytes.append(more); }
};

// Each site plays a host. Both viruses start in A, while B and C are empty, so a transmission
// shows up as a count falling in one site and rising in another.
struct HostRuns : testing::Test
{
    HostRuns() : a(model.addSite("A")), b(model.addSite("B")), c(model.addSite("C"))
    {
        // Must come before load(), which finds the rules by name. The fixture is built anew for
        // each test, so registering has to bear repetition.
        registerHIVTransmissionRules();
        run = std::make_unique<SimulationData>(&traits, false);
        std::list<SpeciesImp *> species{&virus};
        std::list<Environment *> environments;
        for (ModelSiteImp *site : {a, b, c})
            run->addSite(site, species, environments, ReflectingEdge);
        for (float x : {5.0f, 6.0f}) {
            jovPosition where(x, 5.0f);
            running("A")->createIndividual(&virus, where, false);
        }
    }
    std::unique_ptr<ModelRule> load(const std::string &xml)
    {
        std::unique_ptr<jovTools::jovXMLElement> element = ruleworld::parse(xml);
        std::unique_ptr<ModelRule> rule(ModelRule::loadModelRule(element.get(), &model, links, &errors));
        // The XML in these tests names no species, so the virus is attached by pointer once the
        // rule exists.
        if (rule)
            static_cast<SpeciesParameter *>(rule->getParameter("Species"))->setObject(&virus);
        return rule;
    }
    void stepAt(ModelRule *rule, int timestep)
    {
        // The rule receives only the run and reads the time from it, so the timestep has to be set
        // first.
        run->setGlobalTimestep(unsigned(timestep));
        rule->doModelRule(run.get());
    }
    SimulationSiteImp *running(const char *site) { return run->getSimulationSiteImp(site); }
    int count(const char *site) { return running(site)->getPopSize(&virus); }

    TraitOwnerImp traits;
    // Must stay above a, b and c: members are initialised in the order they are declared, and
    // those three come from model.addSite().
    sitetest::SiteModel model;
    ModelSiteImp *a;
    ModelSiteImp *b;
    ModelSiteImp *c;
    SpeciesImp virus{"Virus"};
    std::unique_ptr<SimulationData> run;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

} // namespace

TEST_F(HostRuns, IndependentTimesInfectEachEmptyHostOnce)
{
    std::unique_ptr<ModelRule> rule =
        load("<ModelRule><RuleName>HIV Transmission 1</RuleName>" +
             ruleworld::parameterXml("Total timesteps for transmission", "10") + "</ModelRule>");
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(errors.empty());
    // The first two draws fix the times: 0 gives the earliest, 2, and 0.5 gives 2 + 0.5 x 8 = 6.
    // The zeros after them serve the choices made when a virus moves.
    sitetest::ScriptedDraws draws({0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    stepAt(rule.get(), 0); // times 2 and 6
    stepAt(rule.get(), 1);
    EXPECT_EQ(count("A"), 2);
    stepAt(rule.get(), 2);
    EXPECT_EQ(count("B"), 1);
    stepAt(rule.get(), 6);
    EXPECT_EQ(count("C"), 1);
    // Viruses are moved and not copied, so two remain in total. With one in C, the other is in A
    // or B, depending on which of them gave.
    EXPECT_EQ(count("A") + count("B"), 1);
}

TEST_F(HostRuns, AWindowTooNarrowForEveryHostStillEnds)
{
    // Two empty hosts, one possible time: one transmission is planned.
    std::unique_ptr<ModelRule> rule =
        load("<ModelRule><RuleName>HIV Transmission 1</RuleName>" +
             ruleworld::parameterXml("Minimum timestep for transmission", "5") +
             ruleworld::parameterXml("Total timesteps for transmission", "8") + "</ModelRule>");
    ASSERT_NE(rule, nullptr);
    stepAt(rule.get(), 0);
    // The only time between the limits is 7. The draws are not scripted, so either host may
    // receive, and the sum is checked instead of one site.
    stepAt(rule.get(), 7);
    EXPECT_EQ(count("B") + count("C"), 1);
}

TEST_F(HostRuns, PlannedTimesAreKeptAndTheOriginStopsOnceAnotherHostIsInfected)
{
    std::unique_ptr<ModelRule> rule =
        load("<ModelRule><RuleName>HIV Transmission 2</RuleName>" +
             ruleworld::parameterXml("Total timesteps for transmission", "100") +
             ruleworld::parameterXml("No-transmission fraction", "1") + "</ModelRule>");
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(errors.empty());
    static_cast<SiteParameter *>(rule->getParameter("Origin site"))->setObject(a);
    // The first time is drawn from 1 even for a draw of 0; then 100.
    sitetest::ScriptedDraws draws({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    // This step only makes the plan; the first move follows at timestep 1.
    stepAt(rule.get(), 0);
    stepAt(rule.get(), 1);
    EXPECT_EQ(count("A"), 1);
    EXPECT_EQ(count("B"), 1);
    // A and B are infected: B, not the origin, gives to C.
    stepAt(rule.get(), 100);
    // B gives away its only virus and drops to 0, while A keeps the one it had left.
    EXPECT_EQ(count("A"), 1);
    EXPECT_EQ(count("B"), 0);
    EXPECT_EQ(count("C"), 1);
}

TEST_F(HostRuns, ThePlanSurvivesAStoredRunAndAShortRecordFails)
{
    const std::string xml = "<ModelRule><RuleName>HIV Transmission 2</RuleName>" +
                            ruleworld::parameterXml("Total timesteps for transmission", "100") +
                            ruleworld::parameterXml("No-transmission fraction", "1") + "</ModelRule>";
    std::unique_ptr<ModelRule> rule = load(xml);
    std::unique_ptr<ModelRule> restored = load(xml);
    ASSERT_TRUE(rule && restored);
    // Only the restored rule makes moves, so only it needs the origin.
    static_cast<SiteParameter *>(restored->getParameter("Origin site"))->setObject(a);
    {
        // The inner block ends these draws before the next set is created below.
        sitetest::ScriptedDraws draws({0.0f});
        stepAt(rule.get(), 0); // next 1, then 100
    }
    HostRunStream stream;
    EXPECT_TRUE(rule->saveRuleData(&stream));
    stream.rewind();
    EXPECT_TRUE(restored->loadRuleData(&stream));
    sitetest::ScriptedDraws draws({0.0f, 0.0f, 0.0f, 0.0f});
    // The restored rule never ran timestep 0, so a move now can only come from the plan it read. A
    // falling to 1 with the total still 2 shows that exactly one virus moved.
    stepAt(restored.get(), 1);
    EXPECT_EQ(count("A") + count("B") + count("C"), 2);
    EXPECT_EQ(count("A"), 1);
    stepAt(restored.get(), 100);
    EXPECT_EQ(count("A"), 1);
    EXPECT_EQ(count("C"), 1);

    HostRunStream shortRecord;
    // One number alone is less than a whole plan, so loading has to report failure instead of
    // accepting the part it could read.
    const unsigned int next = 5;
    shortRecord.write(&next, 1);
    shortRecord.rewind();
    EXPECT_FALSE(restored->loadRuleData(&shortRecord));
}

} // namespace h_i_v_transmission_rules_test
