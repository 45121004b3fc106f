// Model files written to hurt: rules nested far beyond any lab, counts no step
// can carry out, integers past the type that stores them, functions calling
// each other in a cycle. Each ends with a message naming what was refused,
// never with a crash, a huge allocation or a silent change.

#include "../../../fuzz/ModelFileReaderInput.h"
#include "../ModelTextParts.h"

#include "model/core/EngineAlert.h"
#include "model/core/EngineLimits.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/StepContext.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXMLNesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hostile_model_file_test {

using namespace ZylModel;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Builds model text from string pieces, passes it through the XML reader and the model's loader,
// and checks the errors returned, the state left behind and what a later step does. Most tests
// wrap a fragment as the content of one species and load it with a helper that keeps the model and
// its errors together. The fixture registers the engine first and sends engine alerts to a static
// list, so alerts are checked apart from the loader's own errors. Several case tables also hold
// input that must load, so a bound that refuses too much shows as well.
const std::string kSite = "<Site><SiteName>Pond</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint>"
                          "<MaxPoint><X>10</X><Y>10</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site>";

using modeltext::parameter;

// A model of one site and the species Fish holding the given elements.
std::string fishModel(const std::string &species, const std::string &more = std::string())
{
    // The pieces are pasted in unescaped, so they must be well-formed XML. The site comes before
    // the species, and the second argument lands beside the species, not inside it.
    return "<ZylTumbalModel><ModelName>Hostile</ModelName>" + kSite + "<Species><SpeciesName>Fish</SpeciesName>" +
           species + "</Species>" + more + "</ZylTumbalModel>";
}

// The result of one load. Since ok starts as false, text the XML reader refuses comes back as a
// failed load with an empty model and no errors.
struct Loaded
{
    std::unique_ptr<Model> model = std::make_unique<Model>();
    std::vector<jovString> errors;
    bool ok = false;
};

// Parses the text and gives the element tree to the model. The tree is freed on return, so
// whatever a test does with the model afterwards runs without it.
Loaded load(const std::string &text)
{
    Loaded loaded;
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(jovString(text.c_str()), false, false));
    // An ASSERT cannot stand here, because it returns without a value; the failure is recorded and
    // the null tree is skipped.
    EXPECT_TRUE(root != nullptr);
    if (root)
        loaded.ok = loaded.model->loadModel(root.get(), &loaded.errors);
    return loaded;
}

// True when one message contains the part. An empty part matches any message, but an empty list
// never matches.
bool mentions(const std::vector<jovString> &errors, const std::string &part)
{
    return std::any_of(errors.begin(), errors.end(),
                       [&](const jovString &error) { return std::string(error.toCString()).find(part) != std::string::npos; });
}

std::string joined(const std::vector<jovString> &errors)
{
    std::string all;
    for (const jovString &error : errors)
        all += std::string(error.toCString()) + "\n";
    return all;
}

// A missing site, species or list counts as 0 fish, so a test can ask this of a refused model
// without checking each link first.
int fishOnPond(Model &model)
{
    VisibleSimulationData *data = model.getVisibleSimulationData();
    SimulationSite *site = data ? data->getSimulationSite("Pond") : nullptr;
    Species *fish = model.getSpecies("Fish");
    std::list<Individual *> *all = site && fish ? site->getIndividuals(fish) : nullptr;
    return all ? int(all->size()) : 0;
}

// The count must not be negative: the cast to size_t would turn it into an enormous reservation.
// Zero gives an empty string.
std::string repeat(const std::string &text, int times)
{
    std::string out;
    out.reserve(text.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The handler is a free function with no test object to write to, so the list is a function
// static. It outlives each test, which is why SetUp empties it and some loops empty it again for
// each case.
std::vector<jovString> &alerts()
{
    static std::vector<jovString> shown;
    return shown;
}

// The title and ": " become part of the stored text, so tests that compare a whole alert must
// include them.
void recordAlert(const jovString &title, const jovString &message)
{
    alerts().push_back(title + ": " + message);
}

class HostileModelFile : public ::testing::Test
{
protected:
    // The list is emptied before the handler is installed, so a test starts with none of the
    // alerts of the one before. Registering again for each test is harmless, as a repeated call
    // adds nothing.
    void SetUp() override
    {
        registerEngine();
        alerts().clear();
        setEngineAlertHandler(&recordAlert);
    }
    // The handler is set for the whole engine, so it is taken out again; otherwise tests outside
    // this fixture would go on writing to the list.
    void TearDown() override { setEngineAlertHandler(nullptr); }
};

} // namespace

TEST_F(HostileModelFile, RulesNestedPastTheBoundAreRefusedNamingTheSpecies)
{
    // Taken from the class, so the rows at the bound and one past it follow a change. The fixed
    // depths further down do not: they need a bound above 200 and below 900.
    const int bound = jovTools::jovXMLNesting::kMaxDepth;
    const std::string comparison =
        "<Comparison><ComparisonType>=</ComparisonType><InfoGetter><InfoGetterName>Number Constant</InfoGetterName>"
        "</InfoGetter><InfoGetter><InfoGetterName>Number Constant</InfoGetterName></InfoGetter></Comparison>";
    const auto plain = [](int depth) {
        return repeat("<BehaviorRule>", depth) + repeat("</BehaviorRule>", depth);
    };
    // Each condition is two levels: the condition and its case's rule.
    const auto conditions = [&](int depth) {
        // Counted in elements, 40 conditions are 40 rules, 40 cases and the empty rule in the
        // middle, 81 deep. 450 conditions are 901 deep, which the XML reader still accepts.
        return repeat("<BehaviorRule><RuleName>Condition</RuleName><Case>" + comparison, depth) +
               "<BehaviorRule/>" + repeat("</Case></BehaviorRule>", depth);
    };
    const auto functionTree = [](int depth) {
        return "<BehaviorRuleMF>" + repeat("<BehaviorRuleMF>", depth) + repeat("</BehaviorRuleMF>", depth) +
               "</BehaviorRuleMF>";
    };
    // Curve functions combined inside a rule's own function.
    const auto combos = [](int depth) {
        return "<BehaviorRule>" + repeat("<Function><Type>combo</Type>", depth) + repeat("</Function>", depth) +
               "</BehaviorRule>";
    };
    const std::string refusal = "The behavior rules of species 'Fish' are nested more than " +
                                std::to_string(bound) + " levels deep; they are not loaded.";
    struct Case
    {
        const char *what;
        std::string species;
        bool loads;
        // Looked for as a part of one error, not compared in full. Rows that load leave it empty,
        // and it is not read for them.
        std::string message;
    };
    // The deep rows have to pass the rule bound yet stay under the XML reader's own limit of 1000
    // elements. 900 nested rules inside the species and the model element make 902, so the reader
    // lets them through and the engine has to refuse them.
    const Case cases[] = {
        {"rules at the bound", plain(bound), true, ""},
        {"rules one past it", plain(bound + 1), false, refusal},
        {"rules 900 deep", plain(900), false, refusal},
        {"conditions 40 deep", conditions(40), true, ""},
        {"conditions 450 deep", conditions(450), false, refusal},
        {"function rules 200 deep", functionTree(200), true, ""},
        {"function rules 900 deep", functionTree(900), false, refusal},
        {"combined functions 900 deep", combos(900), false, "for species Fish"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Loaded loaded = load(fishModel(c.species));
        EXPECT_EQ(loaded.ok, c.loads) << joined(loaded.errors);
        if (c.loads) {
            // Only a complaint about nesting is ruled out here; the check of ok above covers the
            // rest of the load.
            EXPECT_FALSE(mentions(loaded.errors, "nested")) << joined(loaded.errors);
        } else {
            EXPECT_TRUE(mentions(loaded.errors, c.message)) << joined(loaded.errors);
            // A refusal costs the species its rules, not its place in the model: it is still found
            // by name, and both kinds of rule read null.
            auto *fish = dynamic_cast<SpeciesImp *>(loaded.model->getSpecies("Fish"));
            ASSERT_NE(fish, nullptr);
            EXPECT_EQ(fish->getSimBehaviorRule(), nullptr);
            EXPECT_EQ(fish->getBehaviorRuleMF(), nullptr);
        }
        // The refused model still writes, steps and resets.
        std::unique_ptr<jovXMLElement> written(loaded.model->makeXMLRepresentation());
        EXPECT_NE(written, nullptr);
        // Nothing is checked after the step; coming back from it is the result wanted, both for
        // rows that load and for refused ones.
        loaded.model->doStep();
    }

    // Deeper than the XML reader takes any file: refused before the engine sees it.
    for (const std::string &species : {plain(20000), conditions(2000), functionTree(2000), combos(20000)}) {
        const std::string text = fishModel(species);
        std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(jovString(text.c_str()), false, false));
        EXPECT_EQ(root, nullptr);
        // A refused parse returns only null, so the reason is fetched from the static last error,
        // before another parse can change it.
        EXPECT_NE(std::string(jovTools::jovXMLDocument::lastLoadError().toCString()).find("elements nested more than 1000 levels deep"),
                  std::string::npos);
    }
}

TEST_F(HostileModelFile, AFileTheReaderRefusesIsNamedWithTheReadersReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // This is the reader's limit on elements of any kind, not the limit on nested rules used in
    // the test above.
    const int bound = jovTools::jovXMLDocument::kMaxElementDepth;
    struct Case
    {
        const char *name;
        std::string text; // empty: no file
        std::string reason; // empty: no second message
    };
    // The opening tag of the model takes 16 characters and each <a> takes 3. The model element is
    // level 1, so bound - 1 of the <a> tags fit and the next one is refused. Its first character
    // is at column 16 + 3 * (bound - 1) + 1, which is 3014 for a bound of 1000.
    const Case cases[] = {
        {"deep.xml", "<ZylTumbalModel>" + repeat("<a>", bound) + repeat("</a>", bound) + "</ZylTumbalModel>",
         ", line 1, column " + std::to_string(16 + 3 * (bound - 1) + 1) + ": elements nested more than " +
             std::to_string(bound) + " levels deep"},
        {"broken.xml", "<ZylTumbalModel><ModelName>B</ModelName>", ", line 1"},
        {"none.xml", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder.path()).filePath(c.name);
        if (!c.text.empty()) {
            // The file object goes out of scope with this block, which writes out its buffer and
            // closes it; otherwise the model could read a file that is still incomplete.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text.data(), qint64(c.text.size()));
        }
        Model model;
        std::vector<jovString> errors;
        EXPECT_FALSE(model.loadModel(jovString(path), &errors));
        // This has to stop the test on a mismatch, because errors[0] and errors[1] are read below.
        ASSERT_EQ(errors.size(), c.reason.empty() ? 1u : 2u) << joined(errors);
        // The message a missing file gets stays first.
        EXPECT_EQ(errors[0], "Could not find or open model xml file " + jovString(path));
        if (!c.reason.empty()) {
            const std::string reason = errors[1].toCString();
            // rfind with position 0 tests only the start of the text. The message must begin with
            // the path and the expected reason, while the XML reader's own wording after that is
            // left open.
            EXPECT_EQ(reason.rfind(path.toStdString() + c.reason, 0), 0u) << reason;
        }
    }
}

TEST_F(HostileModelFile, CountsPastTheSharedBoundAreRefusedNamingTheRuleBeforeAnyIsMade)
{
    const auto setTrait = [](const std::string &number) {
        return "<InitializationRule><ImmigrationRule><RuleName>Fixed at Timestep and Set Trait</RuleName>"
               "<Nickname>Stock</Nickname>" +
               parameter("Number of immigrants", number) + "<SiteName>Pond</SiteName></ImmigrationRule>"
               "</InitializationRule>";
    };
    // This rule has no nickname, so the refusal has to name it by its rule name. The other two
    // builders give a nickname, and there the message shows it with the rule name in brackets.
    const auto swarm = [](const std::string &number) {
        return "<InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>Swarm in</RuleName>"
               "<Number><NumberName>Fixed Number</NumberName>" +
               parameter("Number of immigrants", number) +
               "</Number><Placer><PlacerName>Random Placement</PlacerName></Placer><SiteName>Pond</SiteName>"
               "</ImmigrationRule></InitializationRule>";
    };
    // One number serves both axes, so the count is its square: 10 asks for 100, and 1001 asks for
    // 1002001. That is past the bound although neither side is, so the product must be checked.
    const auto lattice = [](const std::string &maximum) {
        return "<InitializationRule><ImmigrationRule><RuleName>Fixed Square Settlement</RuleName>"
               "<Nickname>Grid</Nickname>" +
               parameter("Max X", maximum) + parameter("Max Y", maximum) +
               "<SiteName>Pond</SiteName></ImmigrationRule></InitializationRule>";
    };
    struct Case
    {
        std::string rule;
        int made; // -1: refused
        std::string named;
    };
    // 1000001 is the first count past the bound of 1000000. 4294967296 is 2^32, which would wrap
    // to 0 in 32 bits and look like a harmless request. 1e38 fits a float but no 64-bit integer;
    // its row asks only for the rule's name, not for a printed number.
    const Case cases[] = {
        {setTrait("1000"), 1000, ""},
        {setTrait("1000001"), -1, "'Stock' (Fixed at Timestep and Set Trait) asks for 1000001"},
        {setTrait("4294967296"), -1, "'Stock' (Fixed at Timestep and Set Trait) asks for 4294967296"},
        {setTrait("1e38"), -1, "'Stock' (Fixed at Timestep and Set Trait)"},
        {swarm("1000001"), -1, "'Swarm in'"},
        {lattice("10"), 100, ""},
        {lattice("1001"), -1, "'Grid' (Fixed Square Settlement) asks for 1002001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        Loaded loaded = load(fishModel(c.rule));
        if (c.made >= 0) {
            EXPECT_TRUE(loaded.ok) << joined(loaded.errors);
            // Initialization rules run as part of the load, so the fish are in the pond before any
            // step is taken.
            EXPECT_EQ(fishOnPond(*loaded.model), c.made);
            continue;
        }
        EXPECT_FALSE(loaded.ok);
        EXPECT_TRUE(mentions(loaded.errors, "Exception during initialization of simulation data."));
        // Where the expected part ends in a count, the words after it are added. Without them
        // "asks for 1000001" would also match a longer number that starts with the same digits.
        EXPECT_TRUE(mentions(loaded.errors, c.named + (c.named.find("asks") == std::string::npos ? "" : " new individuals")))
            << joined(loaded.errors);
        EXPECT_TRUE(mentions(loaded.errors, "one rule makes at most 1000000 in one step, so it makes none."))
            << joined(loaded.errors);
        // A refused rule places no fish at all; it does not fill up to the bound and stop there.
        EXPECT_EQ(fishOnPond(*loaded.model), 0);
    }
}

TEST_F(HostileModelFile, StoredIntegersPastTheirTypeAreRefusedNamingTheElement)
{
    struct Case
    {
        std::string species;
        std::string message; // empty: read without a word
        // The value the species must have after the load. Rows that give no multiplicity, or one
        // that is refused, expect the default of 2.
        int multiplicity;
    };
    // The numbers are chosen so that a silent conversion would look plausible. 65535 becomes -1 in
    // 16 bits, and 4294967297 is 2^32 + 1, which becomes 1 in 32 bits, a believable offspring
    // limit or list size. 2000000000 does fit 32 bits, so the variant count needs a limit narrower
    // than that type.
    const Case cases[] = {
        {"<GeneticMultiplicity>1</GeneticMultiplicity>", "", 1},
        {"<GeneticMultiplicity>65535</GeneticMultiplicity>",
         "GeneticMultiplicity 65535 of species 'Fish' is outside -32768 to 32767; it is not read.", 2},
        {"<GeneticMultiplicity>-32769</GeneticMultiplicity>",
         "GeneticMultiplicity -32769 of species 'Fish' is outside -32768 to 32767; it is not read.", 2},
        {"<VariantTrait>true</VariantTrait><VariantCount>2000000000</VariantCount>",
         "VariantCount 2000000000 of species 'Fish' is outside", 2},
        {"<MinOffspring>1</MinOffspring><MaxOffspring>4294967297</MaxOffspring>",
         "MaxOffspring 4294967297 of species 'Fish' is outside 0 to 1000000; it is not read.", 2},
        {"<Trait><TraitName>Sizes</TraitName><QuantitativeListTrait><ListSize>4294967297</ListSize>"
         "</QuantitativeListTrait></Trait>",
         "ListSize 4294967297 of trait 'Sizes' is outside -2147483648 to 2147483647; it is not read.", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.species);
        Loaded loaded = load(fishModel(c.species));
        auto *fish = dynamic_cast<SpeciesImp *>(loaded.model->getSpecies("Fish"));
        ASSERT_NE(fish, nullptr);
        // Checked for each row, so a refused element elsewhere in the species must not disturb the
        // multiplicity either.
        EXPECT_EQ(fish->getGeneticMultiplicity(), c.multiplicity);
        if (c.message.empty())
            EXPECT_TRUE(loaded.errors.empty()) << joined(loaded.errors);
        else
            EXPECT_TRUE(mentions(loaded.errors, c.message)) << joined(loaded.errors);
    }
    // Nothing refused was stored: no variant numbers, no offspring limits, a
    // list trait of no wrapped size.
    Loaded variant = load(fishModel(cases[3].species));
    auto *fish = dynamic_cast<SpeciesImp *>(variant.model->getSpecies("Fish"));
    // The file does switch the variant trait on, but with its count refused no such trait is made.
    EXPECT_EQ(fish->getVariantTrait(), nullptr);
    Loaded offspring = load(fishModel(cases[4].species));
    // -1 stands for no limit read; a wrapped value would show as 1.
    EXPECT_EQ(dynamic_cast<SpeciesImp *>(offspring.model->getSpecies("Fish"))->getMaxOffspring(), -1);
    Loaded list = load(fishModel(cases[5].species));
    auto *sizes = dynamic_cast<QuantListTrait *>(list.model->getSpecies("Fish")->getTrait("Sizes"));
    ASSERT_NE(sizes, nullptr);
    // The trait itself is kept. Its size stays 0, where a wrapped 4294967297 would have left 1.
    EXPECT_EQ(sizes->getListSize(), 0);
}

namespace {

// The inner text may be a function, a model value or a plain value element.
std::string role(const std::string &name, const std::string &inner)
{
    return "<Role><RoleName>" + name + "</RoleName>" + inner + "</Role>";
}

// An empty id leaves the Id element out, and a function without one cannot be referred to by a
// shared role.
std::string function(const std::string &type, const std::string &id, const std::string &body)
{
    return "<ModelFunction><Type>" + type + "</Type>" + (id.empty() ? "" : "<Id>" + id + "</Id>") + body +
           "</ModelFunction>";
}

// Fills a role by referring to the id of a value written elsewhere, instead of writing the value
// in place. This is what lets the tests close a cycle or read one function through two roles.
std::string sharedRole(const std::string &name, const std::string &id)
{
    return "<Role><RoleName>" + name + "</RoleName><ValueId>" + id + "</ValueId></Role>";
}

// A species whose one function rule sets Size to the value of the function.
std::string sizeSetBy(const std::string &value)
{
    // Size starts at 1, so a cycle that answers 0 shows up as a changed trait and proves that the
    // rule ran.
    return "<Trait><TraitName>Size</TraitName><QuantitativeTrait><DefaultValue>1</DefaultValue></QuantitativeTrait>"
           "</Trait><BehaviorRuleMF><BehaviorRuleMF><Type>Set Quantitative Trait To</Type>" +
           role("value", value) + "<Role><RoleName>trait</RoleName><Value>Fish.Size</Value></Role>"
           "</BehaviorRuleMF></BehaviorRuleMF>";
}

// A fish placed in the pond, after one step of the model; null when none
// could be placed (and no step is taken).
Individual *oneFishStepped(Model &model)
{
    jovTools::jovPosition at(5.0f, 5.0f);
    // Needs a model whose load made the pond: neither the data nor the site is checked for null.
    SimulationSite *pond = model.getVisibleSimulationData()->getSimulationSite("Pond");
    Individual *one = pond->createIndividual(model.getSpecies("Fish"), at, false);
    if (one) {
        // The flag goes up before the step, and the events collected during it are sent out
        // afterwards, so the three calls belong together in this order.
        model.setIsProcessingStep(true);
        model.doStep();
        model.broadcastCollectedEvents();
    }
    return one;
}

// Kept apart from the alerts, so that a cycle told through the reporter is not mixed up with what
// the engine's alert handler receives.
std::vector<jovString> &toldCycles()
{
    static std::vector<jovString> told;
    return told;
}

void recordCycle(const jovString &message)
{
    toldCycles().push_back(message);
}

} // namespace

TEST_F(HostileModelFile, FunctionsCallingEachOtherInACycleAreToldOnceNamingThem)
{
    struct Case
    {
        std::string value;
        std::string message;
    };
    // In the first row loopB sits inside loopA and refers back to it by id, which closes the
    // cycle; in the second a function refers to itself. The third nests one function in another
    // without a way back and must bring no message.
    const Case cases[] = {
        {function("add", "loopA",
                  role("addend 1", function("add", "loopB", sharedRole("addend 1", "loopA")))),
         "Model functions call each other in a cycle: loopA -> loopB -> loopA; inside the cycle a function "
         "answers its last value."},
        {function("add", "itself", sharedRole("addend 1", "itself")),
         "Model function itself calls itself; inside the call it answers its last value."},
        {function("add", "plain", role("addend 1", function("add", "inner", ""))), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Loaded loaded = load(fishModel(sizeSetBy(c.value)));
        EXPECT_TRUE(loaded.ok);
        if (c.message.empty()) {
            EXPECT_TRUE(loaded.errors.empty()) << joined(loaded.errors);
        } else {
            // The whole list is compared, so a second report of the same cycle, for instance one
            // starting from loopB, would fail here.
            EXPECT_EQ(loaded.errors, std::vector<jovString>{jovString(c.message.c_str())});
        }
        // Running the cycle tells nobody again.
        Individual *one = oneFishStepped(*loaded.model);
        ASSERT_NE(one, nullptr);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(alerts().empty()) << alerts().front().toCString();
        // No row holds a constant addend, so each sum comes to 0. In a cycle the inner read
        // answers the last value, which is still 0 at the first evaluation, and the sum stays
        // there.
        EXPECT_FLOAT_EQ(one->getQuantTraitValue("Size"), 0.0f);
    }

    // A cycle no file showed (functions made after the load) is told at its
    // first evaluation, once.
    Loaded loaded = load(fishModel(""));
    // The reporter is static, shared by all functions. The call returns the one in place before,
    // which is kept so that it can be put back after the two evaluations.
    const jovTools::jovFunction::CycleReporter engineReporter = jovTools::jovFunction::setCycleReporter(&recordCycle);
    toldCycles().clear();
    // The function goes inside an outer element because createValueFromXML is given the parent of
    // the value, not the function element itself.
    const std::string text = "<Made>" +
                             function("add", "late", role("addend 1", function("add", "later", sharedRole("addend 1", "late")))) +
                             "</Made>";
    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(jovString(text.c_str()), false, false));
    std::unique_ptr<jovTools::jovValue> made(loaded.model->createValueFromXML(element.get()));
    auto *late = dynamic_cast<jovTools::jovFunction *>(made.get());
    ASSERT_NE(late, nullptr);
    // The results are dropped; the reads are made for the report they cause. The first must tell
    // the cycle and the second must stay silent, so the list compared below holds one message.
    late->currentFloat();
    late->currentFloat();
    jovTools::jovFunction::setCycleReporter(engineReporter);
    EXPECT_EQ(toldCycles(),
              std::vector<jovString>{"Model functions call each other in a cycle: late -> later -> late; inside the "
                                     "cycle a function answers its last value."});
}

// A value written for a role its function lacks, or of a type its role does
// not take, files itself under its ids while it is read. Refused, it must
// leave no id behind: a later "ValueId" would bind what was deleted.
TEST_F(HostileModelFile, ValuesARoleRefusesLeaveNoIdBehind)
{
    // A function inside a function, so that refusing the outer one has to clear two ids, "ghost"
    // and "inner".
    const std::string ghost = function("add", "ghost", role("addend 1", function("add", "inner", "")));
    struct Case
    {
        const char *what;
        std::string value;
        std::string refusal;
        // Size after one step, with the refused part counting for nothing: 0 + 1, then 0 + 2, then
        // 3 + 0. If "lone" could still be found, the second row would give 7 + 2 = 9.
        float size;
    };
    // In each row the refused value is written before the shared role that asks for its id, so the
    // id would be found if it had been left behind. The second row spells the role with capitals,
    // and the message must repeat that spelling.
    const Case cases[] = {
        {"a function for a role the function lacks",
         function("add", "sum",
                  role("no such role", ghost) + sharedRole("addend 1", "ghost") +
                      "<Role><RoleName>addend 2</RoleName><Value>1</Value></Role>"),
         "MODEL ERROR: Role 'no such role' is not a role of model function sum (add); what the file gives it is "
         "not loaded.",
         1.0f},
        {"a model value for a role the function lacks",
         function("add", "sum",
                  role("No Such Role", "<ModelValue><Type>float</Type><Id>lone</Id><Value>7</Value></ModelValue>") +
                      sharedRole("addend 1", "lone") + "<Role><RoleName>addend 2</RoleName><Value>2</Value></Role>"),
         "MODEL ERROR: Role 'No Such Role' is not a role of model function sum (add); what the file gives it is "
         "not loaded.",
         2.0f},
        {"a function of the wrong type",
         function("add", "sum",
                  role("addend 1", function("distance between individuals", "apart",
                                            role("other individual", ghost) +
                                                role("return value if no other", "<Value>3</Value>"))) +
                      sharedRole("addend 2", "ghost")),
         "MODEL ERROR: The value given to role 'other individual' of model function apart (distance between "
         "individuals) is not of the role's type; the role keeps its value.",
         3.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        alerts().clear();
        Loaded loaded = load(fishModel(sizeSetBy(c.value)));
        // A refused role does not fail the load; it is reported through the alert handler instead.
        EXPECT_TRUE(loaded.ok) << joined(loaded.errors);
        // Exactly one alert is expected, so the shared role that then finds no value for its id
        // must not add another.
        EXPECT_EQ(alerts(), std::vector<jovString>{jovString(c.refusal.c_str())});
        // All three ids are asked for in each row; those a row does not use are null in any case.
        for (const char *id : {"ghost", "inner", "lone"})
            EXPECT_EQ(loaded.model->getValueForId(id), nullptr) << id;
        Individual *one = oneFishStepped(*loaded.model);
        ASSERT_NE(one, nullptr);
        EXPECT_FLOAT_EQ(one->getQuantTraitValue("Size"), c.size);
    }
}

// A chain of functions each reading the next one through two roles: one read
// of its head would evaluate the leaf 2^length times, and telling the chain
// its focal values would reach each function as often. The telling reaches
// each function once; within the bound every run is as it was; past it the
// functions answer their last value, told once, naming the way.
TEST_F(HostileModelFile, SharedFunctionsInALongChainAreReadWithBoundedWork)
{
    // Builds from the leaf backwards, because each function contains the text of the next one.
    // Every f(i) adds f(i+1) to itself, once written in place and once by id, so the value doubles
    // at each link: for length 2, f2 is 1, f1 is 2 and f0 is 4.
    auto chain = [](int length) {
        std::string value = function("add", "f" + std::to_string(length),
                                     "<Role><RoleName>addend 1</RoleName><Value>1</Value></Role>");
        for (int i = length - 1; i >= 0; --i) {
            const std::string next = "f" + std::to_string(i + 1);
            value = function("add", "f" + std::to_string(i), role("addend 1", value) + sharedRole("addend 2", next));
        }
        return value;
    };
    struct Case
    {
        int length;
        bool bounded;
    };
    // 2^10 leaves stay well within the bound; 2^22 (four million) do not.
    for (const Case c : {Case{10, false}, Case{22, true}}) {
        SCOPED_TRACE(c.length);
        alerts().clear();
        Loaded loaded = load(fishModel(sizeSetBy(chain(c.length))));
        ASSERT_TRUE(loaded.ok) << joined(loaded.errors);
        EXPECT_TRUE(loaded.errors.empty()) << joined(loaded.errors);
        // The fish is placed and stepped here and not by oneFishStepped, because the same fish has
        // to be followed through two steps.
        jovTools::jovPosition at(5.0f, 5.0f);
        SimulationSite *pond = loaded.model->getVisibleSimulationData()->getSimulationSite("Pond");
        Individual *one = pond->createIndividual(loaded.model->getSpecies("Fish"), at, false);
        ASSERT_NE(one, nullptr);
        ASSERT_EQ(fishOnPond(*loaded.model), 1) << "one read per step";
        std::vector<float> sizes;
        for (int step = 0; step < 2; ++step) {
            loaded.model->setIsProcessingStep(true);
            loaded.model->doStep();
            loaded.model->broadcastCollectedEvents();
            sizes.push_back(one->getQuantTraitValue("Size"));
        }
        // Past the bound a function read again answers the value it had: here,
        // as each was evaluated once before, the sum is still whole.
        const float whole = float(1 << c.length);
        // An exact comparison is sound here: 2^10 = 1024 and 2^22 = 4194304 are whole numbers
        // below 2^24, which a float holds without rounding.
        EXPECT_EQ(sizes, (std::vector<float>{whole, whole}));
        if (!c.bounded) {
            EXPECT_TRUE(alerts().empty()) << alerts().front().toCString();
            continue;
        }
        // Both steps read past the bound, yet only the first may raise an alert.
        ASSERT_EQ(alerts().size(), 1u) << "told once, not at every read";
        const std::string told = alerts().front().toCString();
        EXPECT_NE(told.find("MODEL ERROR: Model function "), std::string::npos) << told;
        // A full reading evaluates f0 once, f1 twice, f2 four times and so on, 2^(length + 1) - 1
        // in all. That is 2047 for length 10 and 8388607 for length 22, so only the longer chain
        // passes 100000.
        EXPECT_NE(told.find("needs more than 100000 evaluations of model functions in one reading"),
                  std::string::npos) << told;
        // The way starts at the head of the chain, and the dots checked next show that a long way
        // is shortened in the middle.
        EXPECT_NE(told.find("f0 -> f1 -> f2 -> "), std::string::npos) << told;
        EXPECT_NE(told.find(" -> ... -> "), std::string::npos) << told;
    }
}

TEST_F(HostileModelFile, TheFuzzTargetGoesOnPastAnEngineExceptionFromReset)
{
    // The run's initialisation refuses a count, so reset() fails as the load
    // did; the fuzz body catches it as the application does.
    const std::string text = fishModel(
        "<InitializationRule><ImmigrationRule><RuleName>Fixed at Timestep and Set Trait</RuleName>" +
        parameter("Number of immigrants", "2000000") + "<SiteName>Pond</SiteName></ImmigrationRule>"
        "</InitializationRule>");
    Model model;
    std::vector<jovString> errors;
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(jovString(text.c_str()), false, false));
    // The load catches the refusal and puts it into the error list, while reset() lets the
    // exception out to its caller; the next check rests on that difference.
    model.loadModel(root.get(), &errors);
    EXPECT_THROW(model.reset(), ZylModelException);
    // The fuzz body gets the same text as raw bytes with a length, without the closing zero, and
    // does not use the model loaded above.
    EXPECT_NO_THROW(modelfilefuzz::readModelFileInput(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
}

} // namespace hostile_model_file_test
