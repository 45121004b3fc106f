// Behaviour rules: the chain, loading with nested scopes, role bindings, the
// writer, and the per-individual run without allocation.

#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "AllocationCounting.h"

#include "../behavior/BehaviorWorld.h"

namespace behavior_rule_test {

using jovTools::jovString;
using jovTools::jovXMLElement;
using ZylModel::BehaviorRule;
using ZylModel::InfoGetter;

namespace {

// Nicknames of the rules that ran, in order.
std::vector<jovString> gRuleRuns;

// Answers its parameter "Answer" and logs its nickname; knows the roles
// "prey" and "mate".
class AnswerRule : public BehaviorRule
{
public:
    // The nickname goes to the base class, and getName() later gives it back, so the run log shows
    // "a" or "b" where the XML sets those nicknames, not the kind "Test Answer".
    AnswerRule(const jovString &name, const jovString &nickname, ZylModel::VisibleModel *model,
               ZylModel::SpeciesImp *species)
        : BehaviorRule(name, nickname, model, species)
    {
        // Answer defaults to true, so an element that leaves the parameter out lets the chain go
        // on. The raw pointer is kept because doRule reads it on each run and the destructor
        // deletes it.
        mAnswer = addBoolParameter("Answer", true);
    }
    ~AnswerRule() override { delete mAnswer; }

    // Logs first and answers second, so a rule that answers false still appears in gRuleRuns. The
    // expected lists rely on this: with a true and b false, the log is a, b.
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        // guardRule runs the body and returns its answer. Exceptions thrown inside are turned into
        // the engine's own type, which the RuleGuard test below checks.
        return guardRule([this] {
            gRuleRuns.push_back(getName());
            return mAnswer->getBool();
        });
    }
    // Each call overwrites the pointer for its role, so the last binding that resolves wins. A use
    // name other than the two roles is ignored without a message.
    void setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *) override
    {
        if (useName.IsSameAs("prey", true))
            prey = getter;
        else if (useName.IsSameAs("mate", true))
            mate = getter;
    }
    // Both roles are listed whether bound or not, so an unbound one goes in with a null getter.
    // The holder is allocated here and this rule keeps no pointer to it.
    ZylModel::InfoGetterUseNameVecHolder *getInfoGetters() override
    {
        auto *holder = new ZylModel::InfoGetterUseNameVecHolder;
        holder->add("prey", prey);
        holder->add("mate", mate);
        return holder;
    }

    // Borrowed pointers: the destructor leaves them alone, because a bound getter belongs to the
    // scope that declared it, which may be an enclosing rule. They are public so that tests can
    // compare them with the declared getters.
    InfoGetter *prey = nullptr;
    InfoGetter *mate = nullptr;

private:
    ZylModel::BoolParameter *mAnswer = nullptr;
};

// Needs a getter in the role "prey" and a function in "growth"; without
// either it does nothing and lets the chain go on.
class HunterRule : public BehaviorRule
{
public:
    using BehaviorRule::BehaviorRule;
    // An unbound hunter answers true and logs nothing, so the rules after it still run. A bound
    // one logs "hunted" and answers false, which ends the chain. The log and the result together
    // therefore tell the two paths apart.
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        // Both conditions are tested again on every run, since loading reports an unbound role but
        // still hands back the rule. checkBindings must name the same two needs as this line.
        if (!prey || !getFunction("growth"))
            return true;
        gRuleRuns.push_back("hunted");
        return false;
    }
    void setInfoGetter(const jovString &useName, InfoGetter *getter, std::vector<jovString> *) override
    {
        if (useName.IsSameAs("prey", true))
            prey = getter;
    }
    // Reports one message per unbound role, prey before growth. The expected message lists compare
    // order as well as text, so swapping the two checks would break them.
    void checkBindings(std::vector<jovString> *errors) override
    {
        if (!prey)
            reportUnboundRole("prey", errors);
        if (!getFunction("growth"))
            reportUnboundRole("growth", errors);
    }
    InfoGetter *prey = nullptr;
};

// Counts its resets; made by the name "Counting".
class CountingGetter : public InfoGetter
{
public:
    CountingGetter() : InfoGetter("Counting", "Counting", nullptr) {}
    // Counts the call and then passes it on, so the base class still does its own part of the
    // reset.
    void resetGetter() override
    {
        ++resets;
        InfoGetter::resetGetter();
    }
    int resets = 0;
};

// Fixture for the loading tests. It makes the test kinds known to the factories, turns XML text
// into a rule and gathers the messages in errors. A test that loads several times has to clear
// errors itself if it expects a fresh list.
class RuleLoading : public ::testing::Test
{
protected:
    // Runs before each test, so within one process the same names are added to the shared
    // factories again and again. The factories have to accept a name that is already there.
    void SetUp() override
    {
        BehaviorRule::factory().add("Test Answer",
                                    [](const jovString &name, const jovString &nick, ZylModel::VisibleModel *model,
                                       ZylModel::SpeciesImp *species) {
                                        return new AnswerRule(name, nick, model, species);
                                    });
        BehaviorRule::factory().add("Test Hunter",
                                    [](const jovString &name, const jovString &nick, ZylModel::VisibleModel *model,
                                       ZylModel::SpeciesImp *species) {
                                        return new HunterRule(name, nick, model, species);
                                    });
        // The name and nickname passed in are dropped: each getter made here calls itself
        // "Counting" and starts with zero resets.
        InfoGetter::factory().add("Counting", [](const jovString &, const jovString &, ZylModel::VisibleModel *) {
            return new CountingGetter;
        });
        // The log is global to this source file and outlives the fixture, so runs left by an
        // earlier test have to be dropped here.
        gRuleRuns.clear();
    }

    // Gives null both when the text is not valid XML, which also fails the test, and when the
    // outermost rule is of an unknown kind, which leaves a message in errors.
    std::unique_ptr<BehaviorRule> load(const char *text)
    {
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text));
        EXPECT_TRUE(element) << text;
        if (!element)
            return nullptr;
        // The element is freed when this function returns while the rule lives on, so a loaded
        // rule must not hold on to its XML. Messages are appended to errors, not put in place of
        // older ones.
        return std::unique_ptr<BehaviorRule>(
            BehaviorRule::loadBehaviorRule(element.get(), {}, {}, nullptr, nullptr, links, &errors));
    }

    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// A rule of kind "Test Answer" with that nickname, answering true or false,
// around the given nested rules.
std::string answer(const char *nick, bool value, const std::string &nested = std::string())
{
    // Nested rules are placed inside this rule's own element, which makes them its sub-rules. For
    // example, answer("a", false, answer("b", true)) gives rule a with sub-rule b, and b does not
    // run because a answers false.
    return std::string("<BehaviorRule><RuleName>Test Answer</RuleName><Nickname>") + nick +
           "</Nickname><Parameter><ParameterName>Answer</ParameterName><ParameterValue>" +
           (value ? "true" : "false") + "</ParameterValue></Parameter>" + nested + "</BehaviorRule>";
}

// A rule element without a RuleName is a plain container: it has no action of its own, runs its
// sub-rules in order and answers true when it is empty.
std::string container(const std::string &nested)
{
    return "<BehaviorRule>" + nested + "</BehaviorRule>";
}

// Each case compares both the answer of the whole chain and the log. The answer alone would not
// show whether rules after the first false were still run.
TEST_F(RuleLoading, ChainRunsInOrderAndStopsAtTheFirstFalse)
{
    struct Case
    {
        std::string xml;
        std::vector<jovString> ran;
        bool result;
    };
    const std::vector<Case> cases = {
        {container(answer("a", true) + answer("b", true) + answer("c", true)), {"a", "b", "c"}, true},
        {container(answer("a", true) + answer("b", false) + answer("c", true)), {"a", "b"}, false},
        // A false deep inside ends the whole chain.
        {container(answer("a", true) + container(answer("b", true) + answer("c", false)) + answer("d", true)),
         {"a", "b", "c"},
         false},
        // A rule answering false runs none of its own sub-rules.
        {answer("a", false, answer("b", true)) + "", {"a"}, false},
        {answer("a", true, answer("b", true)), {"a", "b"}, true},
        {container(""), {}, true},
    };
    for (const Case &c : cases) {
        // The log is shared by all cases, so it starts empty for each one. errors is left to grow,
        // since no case may add a message to it.
        gRuleRuns.clear();
        std::unique_ptr<BehaviorRule> rule = load(c.xml.c_str());
        ASSERT_TRUE(rule) << c.xml;
        EXPECT_EQ(rule->doRules(nullptr, nullptr), c.result) << c.xml;
        EXPECT_EQ(gRuleRuns, c.ran) << c.xml;
        EXPECT_TRUE(errors.empty()) << c.xml;
    }
}

// A rule of unknown kind is skipped together with its contents, and its neighbours are still
// loaded. The "hidden" rule is of a known kind but sits inside an unknown one, so it neither loads
// nor runs.
TEST_F(RuleLoading, UnknownNamesAreReportedAndDroppedWithEverythingInside)
{
    // Names match exactly: "condition" and "test answer" are unknown.
    std::unique_ptr<BehaviorRule> rule =
        load(container(answer("a", true) +
                       "<BehaviorRule><RuleName>condition</RuleName>" + answer("hidden", true) + "</BehaviorRule>" +
                       "<BehaviorRule><RuleName>test answer</RuleName></BehaviorRule>" + answer("c", true))
                 .c_str());
    ASSERT_TRUE(rule);
    EXPECT_EQ(errors, (std::vector<jovString>{"Behavior Rule 'condition' is not a known rule.",
                                              "Behavior Rule 'test answer' is not a known rule."}));
    // The container has four child elements, a, condition, test answer and c. The two unknown ones
    // leave no empty slot behind, so two sub-rules remain.
    ASSERT_EQ(rule->getNumSubrules(), 2);
    EXPECT_TRUE(rule->doRules(nullptr, nullptr));
    EXPECT_EQ(gRuleRuns, (std::vector<jovString>{"a", "c"}));

    // An unknown outermost rule gives nothing at all.
    errors.clear();
    EXPECT_FALSE(load("<BehaviorRule><RuleName>Nowhere</RuleName></BehaviorRule>"));
    EXPECT_EQ(errors, (std::vector<jovString>{"Behavior Rule 'Nowhere' is not a known rule."}));
}

// The same ids are declared in the outer and the nested rule on purpose, so that comparing
// pointers shows which declaration a binding picked. Getters and functions are both checked, along
// with ids that nobody declares.
TEST_F(RuleLoading, BindingsResolveInTheEnclosingScopeFirst)
{
    std::unique_ptr<BehaviorRule> rule = load(
        "<BehaviorRule>"
        "  <Function><Type>sigmoid</Type><Id>curve</Id></Function>"
        "  <InfoGetter><InfoGetterName>Counting</InfoGetterName><InfoGetterID>g</InfoGetterID></InfoGetter>"
        "  <InfoGetter><InfoGetterName>Counting</InfoGetterName><InfoGetterID>g</InfoGetterID></InfoGetter>"
        "  <BehaviorRule><RuleName>Test Answer</RuleName>"
        "    <Function><Type>sigmoid</Type><Id>curve</Id></Function>"
        "    <InfoGetter><InfoGetterName>Counting</InfoGetterName><InfoGetterID>g</InfoGetterID></InfoGetter>"
        "    <InfoGetter><InfoGetterName>Counting</InfoGetterName><InfoGetterID>own</InfoGetterID></InfoGetter>"
        "    <UseInfoGetter><UseName>prey</UseName><InfoGetterID>g</InfoGetterID></UseInfoGetter>"
        "    <UseInfoGetter><UseName>mate</UseName><InfoGetterID>g</InfoGetterID></UseInfoGetter>"
        "    <UseInfoGetter><UseName>mate</UseName><InfoGetterID>own</InfoGetterID></UseInfoGetter>"
        "    <UseInfoGetter><UseName>prey</UseName><InfoGetterID>nobody</InfoGetterID></UseInfoGetter>"
        "    <UseFunction><UseName>growth</UseName><FunctionID>curve</FunctionID></UseFunction>"
        "    <UseFunction><UseName>decay</UseName><FunctionID>none</FunctionID></UseFunction>"
        "  </BehaviorRule>"
        "</BehaviorRule>");
    ASSERT_TRUE(rule);
    // The cast is valid because the first sub-rule is of kind "Test Answer", for which the factory
    // makes an AnswerRule.
    auto *nested = static_cast<AnswerRule *>(rule->getSubrule(0));
    ASSERT_TRUE(nested);
    const std::vector<InfoGetter *> &outer = rule->getOwnInfoGetters();
    const std::vector<InfoGetter *> &inner = nested->getOwnInfoGetters();
    ASSERT_EQ(outer.size(), 2u);
    ASSERT_EQ(inner.size(), 2u);
    // The enclosing rule's first getter of the id wins over its second and
    // over the nested rule's own; the last binding of a role wins.
    EXPECT_EQ(nested->prey, outer[0]);
    // The role mate is bound twice: first to g, which is outer[0], then to own, which exists in
    // the nested rule alone. The later one stays. By contrast, the later binding of prey to
    // "nobody" finds nothing, so prey keeps the getter it had.
    EXPECT_EQ(nested->mate, inner[1]);
    // The enclosing rule's function wins on an id clash too.
    EXPECT_EQ(nested->getFunction("growth"), rule->getFunctionsById().at("curve"));
    // Guards the check above: if both rules shared one function object for the id, that equality
    // would prove nothing about the order of the scopes.
    EXPECT_NE(nested->getFunction("growth"), nested->getFunctionsById().at("curve"));
    EXPECT_EQ(nested->getFunction("decay"), nullptr);
    // The getter message comes before the function message, and both name the rule by its kind, as
    // this element has no nickname.
    EXPECT_EQ(errors, (std::vector<jovString>{"Could not find info getter nobody for rule Test Answer",
                                              "Could not find function none for rule Test Answer"}));

    // Getters are reset level by level, each once.
    rule->resetGetters();
    // One call on the outer rule reaches the nested rule's getters too. outer[0] is also bound to
    // the nested rule's prey role, yet it counts a single reset, so getters are reset where they
    // are declared and not where they are used.
    for (InfoGetter *getter : {outer[0], outer[1], inner[0], inner[1]})
        EXPECT_EQ(static_cast<CountingGetter *>(getter)->resets, 1);
}

// Each case puts its bindings into a "Test Hunter" inside a container that declares getter g and
// function hcurve, with an answering rule after it. Loading has to succeed in every case, even
// when a role stays unbound.
TEST_F(RuleLoading, UnboundRolesAreReportedOnceAndDoNothing)
{
    struct Case
    {
        const char *bindings;
        // The full expected list in order: failed lookups come first, then the unbound roles from
        // checkBindings. Where the id is empty the message shows two spaces in a row, because
        // nothing is printed between them.
        std::vector<jovString> messages;
        bool result;
    };
    const std::vector<Case> cases = {
        {"<UseInfoGetter><UseName>prey</UseName><InfoGetterID>g</InfoGetterID></UseInfoGetter>"
         "<UseFunction><UseName>growth</UseName><FunctionID>hcurve</FunctionID></UseFunction>",
         {},
         false},
        {"<UseFunction><UseName>growth</UseName><FunctionID>hcurve</FunctionID></UseFunction>",
         {"No info getter or function bound to prey for rule Test Hunter"},
         true},
        // A binding lacking its use name or id binds nothing, not even a
        // getter or function of an empty id or use name.
        {"<InfoGetter><InfoGetterName>Counting</InfoGetterName></InfoGetter><Function><Type>sigmoid</Type></Function>"
         "<UseInfoGetter><UseName>prey</UseName></UseInfoGetter>"
         "<UseFunction><FunctionID>hcurve</FunctionID></UseFunction>",
         {"Could not find info getter  for rule Test Hunter", "Could not find function hcurve for rule Test Hunter",
          "No info getter or function bound to prey for rule Test Hunter",
          "No info getter or function bound to growth for rule Test Hunter"},
         true},
        {"<UseInfoGetter><UseName>prey</UseName><InfoGetterID>missing</InfoGetterID></UseInfoGetter>",
         {"Could not find info getter missing for rule Test Hunter",
          "No info getter or function bound to prey for rule Test Hunter",
          "No info getter or function bound to growth for rule Test Hunter"},
         true},
    };
    for (const Case &c : cases) {
        // load appends to errors, so without this the messages of one case would count against the
        // next.
        errors.clear();
        gRuleRuns.clear();
        const std::string xml = std::string("<BehaviorRule>"
                                            "<Function><Type>sigmoid</Type><Id>hcurve</Id></Function>"
                                            "<InfoGetter><InfoGetterName>Counting</InfoGetterName><InfoGetterID>g</InfoGetterID></InfoGetter>"
                                            "<BehaviorRule><RuleName>Test Hunter</RuleName>") +
                                c.bindings + "</BehaviorRule>" + answer("after", true) + "</BehaviorRule>";
        std::unique_ptr<BehaviorRule> rule = load(xml.c_str());
        ASSERT_TRUE(rule) << c.bindings;
        EXPECT_EQ(errors, c.messages) << c.bindings;
        EXPECT_EQ(rule->doRules(nullptr, nullptr), c.result) << c.bindings;
        // A result of true means the hunter did nothing and the rule after it ran. False means it
        // hunted and stopped the chain, so "after" must not be in the log.
        EXPECT_EQ(gRuleRuns, c.result ? std::vector<jovString>{"after"} : std::vector<jovString>{"hunted"})
            << c.bindings;
    }
}

// The first written text is compared with the second one and not with the input, because writing
// adds to it: the nested rule has no nickname in the input but gets one in the output. From then
// on the text must stay the same.
TEST_F(RuleLoading, WrittenRulesReadBackTheSame)
{
    const char *text = "<BehaviorRule><Nickname>all</Nickname>"
                       "  <Function><Type>sigmoid</Type><Id>wcurve</Id></Function>"
                       "  <InfoGetter><InfoGetterName>Counting</InfoGetterName><InfoGetterID>g</InfoGetterID></InfoGetter>"
                       "  <BehaviorRule><RuleName>Test Answer</RuleName>"
                       "    <Parameter><ParameterName>Answer</ParameterName><ParameterValue>false</ParameterValue>"
                       "    </Parameter>"
                       "    <UseInfoGetter><UseName>prey</UseName><InfoGetterID>g</InfoGetterID></UseInfoGetter>"
                       "    <UseFunction><UseName>growth</UseName><FunctionID>wcurve</FunctionID></UseFunction>"
                       "  </BehaviorRule>"
                       "  <BehaviorRule/>"
                       "</BehaviorRule>";
    std::unique_ptr<BehaviorRule> first = load(text);
    ASSERT_TRUE(first);
    std::unique_ptr<jovXMLElement> written(first->makeXMLRepresentation());
    // Kept as a named string because it is used twice: its characters are handed to load as a
    // plain pointer, and the second written text is compared with it.
    const jovString once = written->toJovString();
    std::unique_ptr<BehaviorRule> second = load(once.toUtf8String());
    ASSERT_TRUE(second);
    std::unique_ptr<jovXMLElement> rewritten(second->makeXMLRepresentation());
    EXPECT_EQ(rewritten->toJovString(), once);
    EXPECT_TRUE(errors.empty());

    // The functions and their bindings survive the trip.
    auto *nested = static_cast<AnswerRule *>(second->getSubrule(0));
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->getFunction("growth"), second->getFunctionsById().at("wcurve"));
    ASSERT_EQ(second->getOwnInfoGetters().size(), 1u);
    EXPECT_EQ(nested->prey, second->getOwnInfoGetters()[0]);
    // The nested rule was given Answer false while the default is true, so a chain that answers
    // false shows that the parameter value survived too.
    EXPECT_FALSE(second->doRules(nullptr, nullptr));

    // A nickname-less rule writes its name as nickname; a nameless one neither.
    jovXMLElement *nestedElement = rewritten->getFirstChild("BehaviorRule");
    ASSERT_TRUE(nestedElement);
    EXPECT_EQ(nestedElement->getChildValue("Nickname"), jovString("Test Answer"));
    // Index 1 is the empty BehaviorRule element from the input, which stands after the nested
    // "Test Answer".
    jovXMLElement *plain = rewritten->getChildren(jovString("BehaviorRule"))[1];
    EXPECT_FALSE(plain->getFirstChild("RuleName"));
    EXPECT_FALSE(plain->getFirstChild("Nickname"));
}

// The chain is made of plain containers and one getter. An AnswerRule would spoil the count, as it
// pushes strings into gRuleRuns on every run.
TEST_F(RuleLoading, RunningAChainAllocatesNothing)
{
#ifdef VORNIK_TEST_SANITIZED
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    std::unique_ptr<BehaviorRule> rule = load(
        container("<InfoGetter><InfoGetterName>Counting</InfoGetterName><InfoGetterID>g</InfoGetterID></InfoGetter>" +
                  container("<BehaviorRule/><BehaviorRule/>") + "<BehaviorRule><BehaviorRule/></BehaviorRule>")
            .c_str());
    ASSERT_TRUE(rule);
    // One run first: what the engine sets up once on first use is not counted,
    // whichever tests ran before this one.
    rule->doRules(nullptr, nullptr);
    // The reset is also done once before counting, since the measured loop calls both functions
    // and either may set something up the first time.
    rule->resetGetters();
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    bool all = true;
    for (int i = 0; i < 1000; ++i) {
        // doRules stands on the left of the &&, so it runs in every round even after all has
        // become false. Turned round, one false answer would skip the remaining runs.
        all = rule->doRules(nullptr, nullptr) && all;
        rule->resetGetters();
    }
    // Counting ends before the expectations, so whatever the test framework allocates is not added
    // to the result.
    allocationcount::counting = false;
    EXPECT_TRUE(all);
    EXPECT_EQ(allocationcount::allocations.load(), 0);
#endif
}

// A trait's initialising rule is loaded through the species, so an unknown kind is reported with
// the species' name, followed by a second message from the trait itself.
TEST_F(RuleLoading, TraitsOfASpeciesReadTheirInitialisingRule)
{
    struct Case
    {
        const char *rule;
        bool made;
        std::vector<jovString> errors;
    };
    const std::vector<Case> cases = {
        {"<RuleName>Test Answer</RuleName><Nickname>init</Nickname>", true, {}},
        {"<RuleName>Nowhere</RuleName>",
         false,
         {"Behavior Rule 'Nowhere' for species 'Vole' is not a known rule.", "Trait init behavior rule load error"}},
    };
    for (const Case &c : cases) {
        // A new species for each case keeps the trait Size of one case from being found in the
        // next.
        ZylModel::SpeciesImp vole("Vole");
        errors.clear();
        const std::string xml = std::string("<Trait><TraitName>Size</TraitName><QuantitativeTrait>"
                                            "<DefaultValue>1</DefaultValue><InitializingBehaviorRule>") +
                                c.rule + "</InitializingBehaviorRule></QuantitativeTrait></Trait>";
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(xml.c_str()));
        ASSERT_TRUE(element);
        vole.loadTraits(nullptr, {element.get()}, nullptr, links, &errors);
        EXPECT_EQ(errors, c.errors) << c.rule;
        ZylModel::Trait *size = vole.getTrait("Size");
        // The trait has to exist in both cases: a rule that fails to load costs the trait its
        // initialising rule, not the trait itself.
        ASSERT_TRUE(size) << c.rule;
        BehaviorRule *rule = dynamic_cast<ZylModel::TraitCommon *>(size)->getInitializingRule();
        EXPECT_EQ(rule != nullptr, c.made) << c.rule;
        if (rule) {
            // Compares addresses: the rule has to point at this very species object, not at
            // another one of the same name.
            EXPECT_EQ(rule->getSpecies(), &vole);
            EXPECT_EQ(rule->getName(), jovString("init"));
        }
    }
}

// An engine exception leaves the rule with its message unchanged. Any other standard exception,
// here a runtime_error saying "boom", arrives as an engine exception with the text "Simulation
// error", so callers have one type to catch.
TEST(RuleGuard, OnlyTheEnginesExceptionLeavesARule)
{
    struct Throwing : BehaviorRule
    {
        int kind = 0;
        bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
        {
            return guardRule([this]() -> bool {
                if (kind == 1)
                    throw ZylModel::ZylModelException("No room");
                if (kind == 2)
                    throw std::runtime_error("boom");
                return true;
            });
        }
    };
    const std::vector<std::pair<int, const char *>> cases = {{1, "No room"}, {2, "Simulation error"}};
    for (const auto &c : cases) {
        Throwing rule;
        rule.kind = c.first;
        try {
            rule.doRules(nullptr, nullptr);
            // Reached when doRules returns normally, which means that the exception was swallowed.
            // An exception of another type would pass the catch below and fail the test as well.
            ADD_FAILURE() << c.second;
        } catch (const ZylModel::ZylModelException &failure) {
            EXPECT_EQ(failure.message, jovString(c.second));
        }
    }
}

// The chain calls its sub-rules' own actions directly where their doRules
// would do nothing more; rules that do more (their own doRules, sub-rules
// added after a run, containers with an action) are still run in full.
TEST(RuleChain, SubRulesRunAsTheirOwnWalkWouldEvenAfterChanges)
{
    // Logs its name and gives a fixed answer. Both fields are public, so the test can change an
    // answer between two runs of the same chain.
    struct Logged : BehaviorRule
    {
        Logged(const char *name, bool answer) : name(name), answer(answer) {}
        bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
        {
            gRuleRuns.push_back(name);
            return answer;
        }
        jovString name;
        bool answer;
    };
    // Runs its sub-rules twice, after logging itself.
    struct Twice : Logged
    {
        using Logged::Logged;
        // Calling this rule's doRule directly would lose the "t*" entry and the second walk, so
        // the log shows whether the parent really went through the override. The && skips the
        // second walk if the first one answers false.
        bool doRules(ZylModel::Individual *individual, ZylModel::SimulationSite *site) override
        {
            gRuleRuns.push_back(name + "*");
            return BehaviorRule::doRules(individual, site) && BehaviorRule::doRules(individual, site);
        }
    };
    // Runs the chain on an empty log, checks its answer and returns the names joined, each
    // followed by a space. That is why the expected texts end with a space.
    auto runs = [](BehaviorRule &rule, bool expected) {
        gRuleRuns.clear();
        EXPECT_EQ(rule.doRules(nullptr, nullptr), expected);
        jovString joined;
        for (const jovString &name : gRuleRuns)
            joined += name + " ";
        return joined;
    };

    BehaviorRule root;
    auto *leaf = new Logged("a", true);
    auto *twice = new Twice("t", true);
    auto *acting = new Logged("c", true); // a container with an action of its own
    root.addSubrule(leaf);
    root.addSubrule(twice);
    root.addSubrule(acting);
    twice->addSubrule(new Logged("u", true));
    acting->addSubrule(new Logged("v", true));
    // Traced: a is a leaf; t logs "t*" and then walks itself and u twice, giving t u t u; c logs
    // itself and then runs its sub-rule v.
    EXPECT_EQ(runs(root, true), jovString("a t* t u t u c v "));

    // The leaf becomes a container after a run: its new sub-rule runs too.
    auto *late = new Logged("w", false);
    leaf->addSubrule(late);
    // The new rule w answers false, which ends the walk inside a and also the root's walk, so
    // neither t nor c is reached.
    EXPECT_EQ(runs(root, false), jovString("a w "));
    late->answer = true;
    EXPECT_EQ(runs(root, true), jovString("a w t* t u t u c v "));
    acting->answer = false;
    // c now answers false, so it is logged but its sub-rule v is not run, just as for a rule that
    // was loaded that way.
    EXPECT_EQ(runs(root, false), jovString("a w t* t u t u c "));
}

// Runs one chain of the engine's own rule kinds for 200 voles among 200 mice and counts
// allocations once it has warmed up. The chances of death are set so that the population stays the
// same from step to step.
TEST(BehaviorKinds, AStepOfWalkingDyingAndSearchingAllocatesNothing)
{
#ifdef VORNIK_TEST_SANITIZED
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    using behtest::param;
    using behtest::rule;
    behtest::World world;
    world.addTerrain({jovTools::jovPosition(25, 25)});
    ZylModel::BehaviorRule *chain = world.load(
        "<BehaviorRule>" +
        behtest::getter("Closest Individual Search (Single Species)", "food",
                        param("Species to search for", "Mouse") + param("Maximum search distance", "15") +
                            param("Number of individuals to find", "3") + param("Order individuals", "true")) +
        rule("Random Movement", param("Speed", "0") + param("Environment", "Terrain") +
                                    "<Parameter><ParameterName>Allowed environment states</ParameterName>"
                                    "<ParameterValue>Land</ParameterValue></Parameter>") +
        rule("Probabilistic Death", param("Probability of death", "0")) +
        rule("Age Death", param("Maximum age", "1000")) +
        rule("Energy Death") +
        rule("Density Dependent Death", param("Target density", "10")) +
        rule("Eat Prey", param("Eat multiple prey", "true") + behtest::use("Food getter", "food")) +
        rule("Eat Prey", behtest::use("Food getter", "food")) + "</BehaviorRule>");
    ASSERT_TRUE(chain);
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
    std::vector<ZylModel::IndividualImp *> voles;
    for (int i = 0; i < 200; ++i) {
        // The remainders spread the animals without random numbers. For i = 100 the vole stands at
        // (3.5, 6.25) and the mouse at (11.75, 14.5). The different fractions keep a vole and a
        // mouse from sharing a position.
        voles.push_back(world.add(world.vole, float(i % 97) + 0.5f, float(i % 47) + 0.25f));
        world.add(world.mouse, float(i % 89) + 0.75f, float(i % 43) + 0.5f);
    }
    const auto step = [&] {
        bool all = true;
        // Every vole runs the chain, even after one has answered false, because the run stands
        // before the &&.
        for (ZylModel::IndividualImp *vole : voles)
            all = world.run(chain, vole) && all;
        return all;
    };
    // Two whole steps go by uncounted, so that storage which grows during the first rounds has
    // reached its size. They also show that the chain answers true for every vole.
    ASSERT_TRUE(step());
    ASSERT_TRUE(step());
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    bool all = true;
    for (int i = 0; i < 5; ++i)
        all = step() && all;
    allocationcount::counting = false;
    EXPECT_TRUE(all);
    EXPECT_EQ(allocationcount::allocations.load(), 0);
    // No mouse may be gone after seven steps, two to warm up and five counted, although the chain
    // holds two "Eat Prey" rules.
    EXPECT_EQ(world.site->getPopSize(&world.mouse), 200);
#endif
}

} // namespace

namespace {

TEST(BehaviorKinds, AStepOfTraitDeathsAreaSearchesAndValueGettersAllocatesNothing)
{
#ifdef VORNIK_TEST_SANITIZED
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    using behtest::getter;
    using behtest::param;
    using behtest::rule;
    using behtest::traitParam;
    using behtest::use;
    // Writes one parameter with several values, each in its own ParameterValue element. For
    // example, {"Land", "Water"} gives two of them under a single name.
    const auto list = [](const std::string &name, const std::vector<std::string> &values) {
        std::string text = "<Parameter><ParameterName>" + name + "</ParameterName>";
        for (const std::string &value : values)
            text += "<ParameterValue>" + value + "</ParameterValue>";
        return text + "</Parameter>";
    };
    behtest::World world;
    world.addTerrain({jovTools::jovPosition(25, 25)});
    // Every rule runs its full path and nobody dies: the optimum is the
    // voles' own heading, the chances are 0 and the survival curve is 1.
    ZylModel::BehaviorRule *chain = world.load(
        "<BehaviorRule>" +
        getter("Circular Individual Search (Single Species)", "near",
               param("Species to search for", "Vole") + param("Search distance", "6")) +
        getter("Floating Rectangular Individual Search 2 (Multiple Species)", "killer",
               list("Species to search for", {"Mouse"}) + param("Grid search distance", "2")) +
        getter("Fixed Rectangular Individual Search (Single Species)", "box",
               param("Species to search for", "Mouse") + param("Environment", "Terrain") +
                   list("Allowed environment states", {"Land"}) + param("Upper right x value", "50") +
                   param("Upper right y value", "50")) +
        "<Function><Type>poly</Type><Id>one</Id><Poly.Coefficients>0,1</Poly.Coefficients></Function>" +
        rule("Environment Dependent Trait Death",
             traitParam("Trait", "Vole", "Heading") + param("Selection strength", "0.000001") +
                 list("Optimal values", {"0"}) + param("Environment", "Terrain") +
                 list("Death states", {"Land", "Water"}) + use("Neighbor getter", "near")) +
        rule("Proximity to Individual Death Chance", param("Death zone radius", "20") + use("Killer getter", "killer")) +
        rule("Proximity to Individual Death Chance", use("Killer getter", "box")) +
        rule("Trait Threshold Death", traitParam("Death trait", "Vole", "Energy") + param("Trait value", "-1") +
                                          param("Above Max?", "false")) +
        rule("Probabilistic Death by Quantitative Trait", traitParam("Trait", "Vole", "Energy")) +
        rule("Chance Death in Discrete Environment",
             param("Environment", "Terrain") + list("Death states", {"Water", "Land"})) +
        rule("Site Trait Dependent Death", param("Death trait name", "Deaths") + param("Trait value B", "10")) +
        rule("Survival Function", param("Site trait name", "Deaths") +
                                      "<UseFunction><UseName>Survival function</UseName><FunctionID>one</FunctionID>"
                                      "</UseFunction>") +
        "</BehaviorRule>");
    ASSERT_TRUE(chain);
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());

    // These getters are loaded on their own and owned here, outside the chain. The casts below
    // pick them by index, so the order of this list and the order of the casts must be changed
    // together.
    std::vector<std::unique_ptr<InfoGetter>> values;
    for (const std::string &text :
         {getter("Site Quant Trait Value", "a", param("Trait", "Deaths")),
          getter("Discrete Environment State Value", "b", param("Environment", "Terrain")),
          getter("Species Quant Trait Value", "c", traitParam("Trait", "Vole", "Energy")),
          getter("Current Timestep", "d", param("Timesteps per cycle", "7")),
          getter("Closest Position in Discrete Environment Search", "e",
                 param("Maximum search distance", "20") + param("Environment", "Terrain") +
                     list("Environment states to search for", {"Water"})),
          getter("Random in Rect Search", "f", param("Max X", "100") + param("Max Y", "50"))}) {
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
        values.emplace_back(InfoGetter::loadGetter(element.get(), &world, world.links, &world.errors));
        ASSERT_TRUE(values.back());
        // Done for each getter after loading and before its first use. Problems found here go into
        // the same list as the loading errors.
        values.back()->setPtrParameterValues(&world.errors);
    }
    auto *siteValue = dynamic_cast<ZylModel::NumericalGetter *>(values[0].get());
    auto *state = dynamic_cast<ZylModel::StringGetter *>(values[1].get());
    auto *energy = dynamic_cast<ZylModel::NumericalGetter *>(values[2].get());
    auto *time = dynamic_cast<ZylModel::NumericalGetter *>(values[3].get());
    auto *water = dynamic_cast<ZylModel::PositionGetter *>(values[4].get());
    auto *anywhere = dynamic_cast<ZylModel::PositionGetter *>(values[5].get());
    // A dynamic_cast gives null if a getter is not of the expected kind, so this one check covers
    // all six before the step uses them.
    ASSERT_TRUE(siteValue && state && energy && time && water && anywhere);

    std::vector<ZylModel::IndividualImp *> voles;
    for (int i = 0; i < 200; ++i) {
        voles.push_back(world.add(world.vole, float(i % 97) + 0.5f, float(i % 47) + 0.25f));
        world.add(world.mouse, float(i % 89) + 0.75f, float(i % 43) + 0.5f);
    }
    // Both totals are filled from the getters' answers and checked at the end, so the test cannot
    // pass with getters that find nothing.
    float sum = 0.0f;
    size_t answers = 0;
    const auto step = [&] {
        bool all = true;
        // For each vole the chain runs first, and then the value and position getters are asked
        // directly. All of it lies inside the counted part.
        for (ZylModel::IndividualImp *vole : voles) {
            all = world.run(chain, vole) && all;
            sum += siteValue->getValue(vole, world.site.get()) + energy->getValue(vole, world.site.get()) +
                   time->getValue(vole, world.site.get());
            answers += state->getValue(vole, world.site.get()).IsEmpty() ? 0 : 1;
            jovTools::jovPosition here = vole->getPosition();
            // Both position getters are reset before they are asked for each vole, so the cost of
            // resetting is measured together with the search.
            water->resetGetter();
            anywhere->resetGetter();
            answers += water->chosenPositions(world.site.get(), &here).size();
            answers += anywhere->chosenPositions(world.site.get(), &here).size();
        }
        return all;
    };
    ASSERT_TRUE(step());
    ASSERT_TRUE(step());
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    bool all = true;
    for (int i = 0; i < 5; ++i)
        all = step() && all;
    allocationcount::counting = false;
    EXPECT_TRUE(all);
    EXPECT_EQ(allocationcount::allocations.load(), 0);
    // The same 200 voles are used in every step through raw pointers, so the death rules must have
    // spared all of them. This confirms that the settings chosen above hold.
    EXPECT_EQ(world.site->getPopSize(&world.vole), 200);
    EXPECT_GT(answers, 0u);
    EXPECT_GT(sum, 0.0f);
#endif
}

} // namespace

} // namespace behavior_rule_test
