// Comparisons over the engine's own getters: with the engine's readers in
// use a comparison asks its typed getters itself. Every answer must be the
// one the installed readers give, for states, texts that are no state of the
// trait, empty texts, individuals without the trait and nobody at all.

#include "../BehaviorWorld.h"

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/GetterAnswers.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/text/jovNumerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>

namespace comparison_engine_readers_test {

using namespace behtest;
using ZylModel::Comparison;
using ZylModel::GetterAnswers;

namespace {

// Readers that pass every question on to the engine's own ones: the same
// answers, but a comparison can no longer tell they are the engine's.
GetterAnswers passedOnAnswers()
{
    // Each reader looks up baseGetterAnswers() when it is called, not here, so nothing of the
    // engine's own set is copied into this one. The lambdas are objects of their own: a comparison
    // that checks whether the engine's readers are installed finds others and takes the general
    // path, while the answers stay the same.
    GetterAnswers answers;
    answers.truth = [](ZylModel::InfoGetter *g, ZylModel::Individual *i, ZylModel::SimulationSite *s) {
        return ZylModel::baseGetterAnswers().truth(g, i, s);
    };
    answers.number = [](ZylModel::InfoGetter *g, ZylModel::Individual *i, ZylModel::SimulationSite *s) {
        return ZylModel::baseGetterAnswers().number(g, i, s);
    };
    answers.individualCount = [](ZylModel::InfoGetter *g, ZylModel::Individual *i, ZylModel::SimulationSite *s) {
        return ZylModel::baseGetterAnswers().individualCount(g, i, s);
    };
    // The return type is spelled out because a lambda would otherwise deduce a plain jovString and
    // return a copy. The reader hands out a reference, which would then refer to a temporary that
    // is gone once the call ends.
    answers.text = [](ZylModel::InfoGetter *g, ZylModel::Individual *i,
                      ZylModel::SimulationSite *s) -> const jovString & {
        return ZylModel::baseGetterAnswers().text(g, i, s);
    };
    return answers;
}

// Scope guard that swaps the installed readers for the passed-on ones and puts back those it
// found. The tests open a small block around the general question, so the direct question of the
// next round again meets the engine's readers, even if an assertion leaves the function early.
class PassedOnReaders
{
public:
    // The member initializer runs before the body, so mPrevious takes the readers in force before
    // the install replaces them. Saved afterwards, the destructor would put the passed-on ones
    // back and later direct questions would no longer be direct.
    PassedOnReaders() : mPrevious(ZylModel::getterAnswers()) { ZylModel::installGetterAnswers(passedOnAnswers()); }
    ~PassedOnReaders() { ZylModel::installGetterAnswers(mPrevious); }

private:
    GetterAnswers mPrevious;
};

std::string stateGetter()
{
    return getter("Species Discrete Trait Value", "", traitParam("Trait", "Mouse", "Browsed"));
}
std::string textConstant(const std::string &text)
{
    return getter("String Constant", "", param("Constant", text));
}
std::string sizeGetter()
{
    return getter("Species Quant Trait Value", "", traitParam("Trait", "Mouse", "Size"));
}
std::string numberConstant(const std::string &number)
{
    return getter("Number Constant", "", param("Constant", number));
}

std::string miceAround()
{
    return getter("Floating Rectangular Individual Search 2 (Single Species)", "",
                  "<Parameter><ParameterName>Species to search for</ParameterName><ParameterValue>Mouse"
                  "</ParameterValue></Parameter>" +
                      param("Grid search distance", "1"));
}

// Builds a comparison from its XML text, with the getters in the order that makes them first and
// second operand. The type goes into the text as it stands, so a caller must write "&lt;" for a
// less-than sign. The empty getter list at the end means that no getter can be named by id here;
// they have to be defined in place. Null comes back when the text does not parse or the comparison
// does not load.
std::unique_ptr<Comparison> loadComparison(World &world, const std::string &type, const std::string &getters)
{
    const std::string text = "<Comparison><ComparisonType>" + type + "</ComparisonType>" + getters + "</Comparison>";
    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
    if (!element)
        return nullptr;
    std::unique_ptr<Comparison> made(Comparison::loadComparison(element.get(), &world, world.links, &world.errors, {}));
    // The pointer parameters get their values in a second step after loading, as the species and
    // trait of a getter are objects of the world and the XML gives just their names. Asking before
    // this step would ask a getter whose trait is not yet set.
    if (made)
        made->setPtrParameterValues(&world.errors);
    return made;
}

// Each row carries an answer written by hand, and both paths are held against it. Comparing the
// paths with each other alone would let a mistake they share go through.
TEST(ComparisonEngineReaders, AStateComparedWithATextAnswersAsTheReadersDo)
{
    World world;
    ZylModel::IndividualImp *yes = world.add(world.mouse, 5.0f, 5.0f);
    yes->setDiscreteTraitValue(world.mouse.getTrait("Browsed"), "Yes");
    // This mouse keeps its starting values, and the rows depend on them: its Browsed state has to
    // start as "No", and its Size has to lie above -1 and not above 0.
    ZylModel::IndividualImp *no = world.add(world.mouse, 15.0f, 5.0f);
    ZylModel::IndividualImp *vole = world.add(world.vole, 5.0f, 5.0f);
    world.add(world.vole, 15.0f, 5.0f);
    // The mice stand in two groups, at 5 and 7 and at 15 and 17. From "yes" the search finds one
    // mouse, as it leaves out the asker; from the vole on the same spot it finds two. Hence "more
    // than 1" fails for the one and holds for the other. Moving or adding a mouse changes these
    // expected counts.
    world.add(world.mouse, 7.0f, 5.0f);
    world.add(world.mouse, 17.0f, 5.0f);

    // One question with its answer. The order inside getters is the order of the operands, which
    // matters for the ordering types: a count followed by "1" under "more" asks whether the count
    // exceeds 1. A null individual stands for nobody.
    struct Case
    {
        const char *type;
        std::string getters;
        ZylModel::IndividualImp *individual;
        bool expected;
    };
    const std::string state = stateGetter();
    const std::vector<Case> cases = {
        {"=", state + textConstant("Yes"), yes, true},
        {"=", state + textConstant("Yes"), no, false},
        {"=", textConstant("No") + state, no, true},
        {"!=", state + textConstant("No"), yes, true},
        {"!=", state + textConstant("No"), no, false},
        // Texts that are no state of the trait: never equal to a state.
        {"=", state + textConstant("Maybe"), yes, false},
        {"!=", state + textConstant("Maybe"), no, true},
        {"=", state + textConstant("yes"), yes, false},
        {"=", state + textConstant("Ye"), yes, false},
        {"=", state + textConstant("Yess"), yes, false},
        {"=", state + getter("String Constant", ""), yes, false},
        // Without the trait the getter answers its no-state text.
        {"=", state + textConstant("MODEL ERROR"), vole, true},
        {"=", state + textConstant("No"), vole, false},
        // Nobody: the empty text.
        {"=", state + getter("String Constant", ""), nullptr, true},
        {"!=", state + textConstant("No"), nullptr, true},
        // The same getter on both sides, a chain of three.
        {"=", state + state, yes, true},
        {"=", state + textConstant("Yes") + state, yes, true},
        {"=", state + textConstant("Yes") + textConstant("No"), yes, false},
        {"empty", state, nullptr, true},
        {"not empty", state, no, true},
        // Numbers from a trait and a constant.
        {"less than or equal to", sizeGetter() + numberConstant("0"), no, true},
        {"more", sizeGetter() + numberConstant("-1"), no, true},
        {"=", sizeGetter() + numberConstant("0.5"), no, false},
        {"=I", sizeGetter() + numberConstant("0.4"), no, true},
        // Counts of a search around the individual, which leaves it out.
        {"=I", numberConstant("1") + miceAround(), yes, true},
        {"more", miceAround() + numberConstant("1"), yes, false},
        {"more", miceAround() + numberConstant("1"), vole, true},
        {"=I", numberConstant("0") + miceAround(), nullptr, true},
        {"less", miceAround() + numberConstant("1"), no, false},
    };
    for (const Case &c : cases) {
        // A fresh comparison is loaded for each row, so no cached search or looked-up state can
        // carry over from the row before.
        std::unique_ptr<Comparison> comparison = loadComparison(world, c.type, c.getters);
        ASSERT_TRUE(comparison) << c.type << " " << c.getters;
        const bool direct = comparison->getValue(c.individual, world.site.get());
        // Searches answer from their cache until reset, as between steps.
        comparison->resetGetter();
        bool passedOn = false;
        {
            // The inner block ends the guard's life right after the question; without it the
            // general readers would stay installed until the end of the loop body.
            PassedOnReaders readers;
            passedOn = comparison->getValue(c.individual, world.site.get());
        }
        EXPECT_EQ(direct, c.expected) << c.type << " " << c.getters;
        EXPECT_EQ(passedOn, c.expected) << c.type << " " << c.getters;
    }
    // Loading and asking both report into the world's list, so a name that was not found fails the
    // test here even if the answers happened to agree.
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

// One comparison is kept through all the changes, so an answer, or a state looked up from the
// constant's text, that was remembered from an earlier question would show up as a stale result.
TEST(ComparisonEngineReaders, AChangedStateOrConstantIsSeenAtTheNextQuestion)
{
    World world;
    ZylModel::IndividualImp *mouse = world.add(world.mouse, 5.0f, 5.0f);
    ZylModel::Trait *browsed = world.mouse.getTrait("Browsed");
    std::unique_ptr<Comparison> comparison = loadComparison(world, "=", stateGetter() + textConstant("Yes"));
    ASSERT_TRUE(comparison);
    // The mouse has not been given a state yet and starts as "No", so the comparison with "Yes"
    // fails before the change and holds after it.
    EXPECT_FALSE(comparison->getValue(mouse, world.site.get()));
    mouse->setDiscreteTraitValue(browsed, "Yes");
    EXPECT_TRUE(comparison->getValue(mouse, world.site.get()));
    // The constant set to a text that is no state, then to the other state.
    auto *constant = dynamic_cast<ZylModel::StringParameter *>(comparison->getParameter("Constant"));
    // The parameter is reached through the comparison by name. Just one of its two getters has a
    // "Constant", so the name can mean no other parameter.
    ASSERT_TRUE(constant);
    // The trailing blank counts: texts are compared exactly and not trimmed, so "Yes " does not
    // match the state "Yes".
    constant->setString("Yes ");
    EXPECT_FALSE(comparison->getValue(mouse, world.site.get()));
    constant->setString("No");
    EXPECT_FALSE(comparison->getValue(mouse, world.site.get()));
    // Now the individual changes while the constant stays, the reverse of the step before: "No"
    // against "No" holds.
    mouse->setDiscreteTraitValue(browsed, "No");
    EXPECT_TRUE(comparison->getValue(mouse, world.site.get()));
}

// A trait's number against a number constant, in either order, for every
// type that reads two numbers: the answer with the engine's readers must be
// the one the passed-on readers give, and the plain float comparison of the
// two numbers. Individuals without the trait read the no-value number,
// nobody reads 0, and a NaN constant compares as NaN does.
TEST(ComparisonEngineReaders, ATraitNumberComparedWithAConstantAnswersAsTheReadersDo)
{
    World world;
    ZylModel::Trait *size = world.mouse.getTrait("Size");
    ZylModel::IndividualImp *small = world.add(world.mouse, 5.0f, 5.0f);
    ZylModel::IndividualImp *middle = world.add(world.mouse, 6.0f, 5.0f);
    ZylModel::IndividualImp *large = world.add(world.mouse, 7.0f, 5.0f);
    small->setQuantTraitValue(size, -0.5f);
    middle->setQuantTraitValue(size, 0.25f);
    large->setQuantTraitValue(size, 3.0f);
    ZylModel::IndividualImp *vole = world.add(world.vole, 8.0f, 5.0f);
    // 0.25 has an exact float form, so strict equality is right here. It shows that the trait
    // stores a set value unchanged; if it were clamped or rounded, the expected answers below
    // would be computed from the wrong number.
    ASSERT_EQ(middle->getQuantTraitValue(size), 0.25f);

    struct Type
    {
        // As written in the element.
        const char *word;
        // A plain function pointer is enough because the lambdas capture nothing. The parameters
        // are float so that the expected answer is worked out in the same precision as the numbers
        // held by trait and constant.
        bool (*holds)(float, float);
    };
    // A NaN operand makes the orderings and "=" false and "!=" true, which is why "!=" is written
    // as the negation of "==". "=I" rounds both sides first, so 0.25 and 0.3 are equal under it
    // though not under "=".
    const std::vector<Type> types = {
        {"less than or equal to", [](float x, float y) { return x <= y; }},
        {"&lt;=", [](float x, float y) { return x <= y; }},
        {"less", [](float x, float y) { return x < y; }},
        {"&lt;", [](float x, float y) { return x < y; }},
        {"more", [](float x, float y) { return x > y; }},
        {"&gt;", [](float x, float y) { return x > y; }},
        {"more than or equal to", [](float x, float y) { return x >= y; }},
        {"&gt;=", [](float x, float y) { return x >= y; }},
        {"=", [](float x, float y) { return x == y; }},
        {"!=", [](float x, float y) { return !(x == y); }},
        {"=I", [](float x, float y) { return jovRound(x) == jovRound(y); }},
    };
    struct Subject
    {
        ZylModel::IndividualImp *individual;
        float value;
    };
    // The value beside each individual is what the getter is expected to answer for it, not
    // necessarily something stored: the vole has no Size and reads NoTraitValue, and nobody reads
    // 0.
    const std::vector<Subject> subjects = {
        {small, -0.5f}, {middle, 0.25f}, {large, 3.0f}, {vole, ZylModel::NoTraitValue}, {nullptr, 0.0f}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Below, equal to and above each value, the no-value number and NaN.
    const std::vector<float> constants = {-1.0f, -0.5f, 0.0f, 0.25f, 0.3f, 3.0f, ZylModel::NoTraitValue, 1e38f, nan};

    int asked = 0;
    for (const Type &type : types) {
        // Both orders are needed since the orderings are not symmetric. With Size 0.25 and
        // constant 3, "less" holds with the trait first (0.25 < 3) and fails with the constant
        // first (3 < 0.25).
        for (const bool traitFirst : {true, false}) {
            const std::string getters =
                traitFirst ? sizeGetter() + numberConstant("0") : numberConstant("0") + sizeGetter();
            std::unique_ptr<Comparison> comparison = loadComparison(world, type.word, getters);
            ASSERT_TRUE(comparison) << type.word;
            auto *constant = dynamic_cast<ZylModel::FloatParameter *>(comparison->getParameter("Constant"));
            ASSERT_TRUE(constant);
            for (const float number : constants) {
                // The constant is changed inside the loaded comparison, so a direct path that kept
                // the number read at loading, here 0, would fail for the others.
                constant->setFloat(number);
                const float held = constant->getFloat();
                // The parameter must hold the number exactly, or the expected answer would be for
                // another constant. NaN is never equal to itself and needs its own test.
                ASSERT_TRUE(held == number || (std::isnan(number) && std::isnan(held))) << number;
                for (const Subject &subject : subjects) {
                    const bool direct = comparison->getValue(subject.individual, world.site.get());
                    bool passedOn = false;
                    {
                        PassedOnReaders readers;
                        passedOn = comparison->getValue(subject.individual, world.site.get());
                    }
                    const bool expected = traitFirst ? type.holds(subject.value, number)
                                                     : type.holds(number, subject.value);
                    const std::string where = std::string(type.word) +
                                              (traitFirst ? " trait first" : " constant first") + " value " +
                                              std::to_string(subject.value) + " constant " + std::to_string(number);
                    EXPECT_EQ(direct, expected) << where;
                    EXPECT_EQ(passedOn, expected) << where;
                    ++asked;
                }
            }
        }
    }
    // Guards against loops that silently skip work: 11 types, 2 orders, 9 constants and 5 subjects
    // make 990 questions.
    EXPECT_EQ(asked, int(types.size()) * 2 * int(constants.size()) * int(subjects.size()));
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

// The direct reads must follow whatever the trait parameter holds when
// asked (another trait of the species, a trait of the wrong kind, a trait of
// another species, no species, no trait: as the model editor may leave it
// between runs) and must fall back to the individual's own functions for a
// class derived from the engine's individual.
TEST(ComparisonEngineReaders, TheTraitAsSetNowAndEveryIndividualClassAreReadAsTheReadersDo)
{
    World world;
    ZylModel::Trait *browsed = world.mouse.getTrait("Browsed");
    ZylModel::Trait *size = world.mouse.getTrait("Size");
    ZylModel::Trait *energy = world.vole.getTrait("Energy");
    ZylModel::IndividualImp *yes = world.add(world.mouse, 5.0f, 5.0f);
    yes->setDiscreteTraitValue(browsed, "Yes");
    yes->setQuantTraitValue(size, 0.5f);
    ZylModel::IndividualImp *no = world.add(world.mouse, 6.0f, 5.0f);
    no->setQuantTraitValue(size, 2.0f);
    ZylModel::IndividualImp *vole = world.add(world.vole, 7.0f, 5.0f);
    vole->setQuantTraitValue(energy, 0.75f);
    jovTools::jovPosition where(8.0f, 5.0f);
    auto *gamete = dynamic_cast<ZylModel::IndividualImp *>(world.site->createIndividual(&world.mouse, where, true));
    ASSERT_TRUE(gamete);
    // Dereferencing gives typeid the class of the object itself, and the cast above has shown that
    // it is an IndividualImp. Together they prove a derived class; if the site made a plain
    // IndividualImp here, the fallback would go untested and this line would say so.
    ASSERT_NE(&typeid(*gamete), &typeid(ZylModel::IndividualImp));
    ASSERT_TRUE(gamete->setDiscreteTraitValue(browsed, "Yes"));
    ASSERT_TRUE(gamete->setQuantTraitValue(size, 0.25f));

    std::unique_ptr<Comparison> state = loadComparison(world, "=", stateGetter() + textConstant("Yes"));
    std::unique_ptr<Comparison> number =
        loadComparison(world, "less than or equal to", sizeGetter() + numberConstant("1"));
    ASSERT_TRUE(state && number);
    auto *stateTrait = dynamic_cast<ZylModel::SpeciesTraitParameter *>(state->getParameter("Trait"));
    auto *numberTrait = dynamic_cast<ZylModel::SpeciesTraitParameter *>(number->getParameter("Trait"));
    ASSERT_TRUE(stateTrait && numberTrait);

    // The gamete is read through its own functions, with the same answers.
    EXPECT_TRUE(state->getValue(gamete, world.site.get()));
    EXPECT_TRUE(number->getValue(gamete, world.site.get()));

    // Each pair goes into both comparisons, so a pair of the right kind for one is of the wrong
    // kind for the other: Size under the state comparison, Browsed under the number one. The pairs
    // with a null species or trait must be answered too, not just survived.
    const std::vector<ZylModel::SpeciesTrait> settings = {
        {&world.mouse, browsed}, {&world.mouse, size}, {&world.vole, energy},
        {nullptr, browsed},      {&world.mouse, nullptr}, {nullptr, size},
    };
    const std::vector<ZylModel::IndividualImp *> individuals = {yes, no, vole, gamete, nullptr};
    int asked = 0;
    for (const ZylModel::SpeciesTrait &setting : settings) {
        stateTrait->setPair(setting);
        numberTrait->setPair(setting);
        for (Comparison *comparison : {state.get(), number.get()}) {
            for (ZylModel::IndividualImp *individual : individuals) {
                const bool direct = comparison->getValue(individual, world.site.get());
                bool passedOn = false;
                {
                    PassedOnReaders readers;
                    passedOn = comparison->getValue(individual, world.site.get());
                }
                // No answer is written down for these settings; the two paths just have to agree.
                // The number printed tells the place, as each setting takes 10 questions: 27 is
                // setting 2 (Energy of the vole), the number comparison, and individual 2, the
                // vole.
                EXPECT_EQ(direct, passedOn) << asked;
                ++asked;
            }
        }
    }
    // Back to the loaded traits, the answers are the first ones again.
    stateTrait->setPair({&world.mouse, browsed});
    numberTrait->setPair({&world.mouse, size});
    // The last setting had no species, so these answers show that nothing from the odd settings
    // sticks. With Size 0.5 and 2 against the limit 1, "yes" passes and "no" fails, and their
    // Browsed states differ in the same way.
    EXPECT_TRUE(state->getValue(yes, world.site.get()));
    EXPECT_FALSE(state->getValue(no, world.site.get()));
    EXPECT_TRUE(number->getValue(yes, world.site.get()));
    EXPECT_FALSE(number->getValue(no, world.site.get()));
    EXPECT_EQ(asked, int(settings.size()) * 2 * int(individuals.size()));
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

// Returns void because the ASSERT macros leave with a plain return. A failed one ends just this
// call, so the caller still goes on to the next edge type.
void askCountsAsTheReadersDo(ZylModel::EdgeType edge)
{
    World world(100.0f, 50.0f, edge);
    // Seeding after the world is built gives the same places for both edge types, so differences
    // between the two runs come from the edges.
    jovRandom::initRandSeed(23);
    std::vector<ZylModel::IndividualImp *> subjects;
    for (int i = 0; i < 60; ++i) {
        // Crowded in the first cells (beyond a cell's inline room), sparse elsewhere.
        const float spread = i < 20 ? 20.0f : 100.0f;
        // One in four is a vole, which makes 45 mice to be found and 15 individuals that search
        // without belonging to the species searched.
        subjects.push_back(world.add(i % 4 == 3 ? world.vole : world.mouse, jovRandom::random01() * spread,
                                     jovRandom::random01() * spread / 2.0f));
    }
    // Nobody comes last, so an index of 60 in a failure message means the null subject.
    subjects.push_back(nullptr);

    struct Type
    {
        const char *word;
        bool (*holds)(float, float);
    };
    const std::vector<Type> types = {
        {"more", [](float x, float y) { return x > y; }},
        {"less", [](float x, float y) { return x < y; }},
        {"more than or equal to", [](float x, float y) { return x >= y; }},
        {"less than or equal to", [](float x, float y) { return x <= y; }},
    };
    int asked = 0;
    for (const char *distance : {"0", "1", "2", "3"}) {
        const std::string text = "<InfoGetter><InfoGetterName>Floating Rectangular Individual Search 2 (Single "
                                 "Species)</InfoGetterName><InfoGetterID>around</InfoGetterID><Parameter>"
                                 "<ParameterName>Species to search for</ParameterName><ParameterValue>Mouse"
                                 "</ParameterValue></Parameter>" +
                                 param("Grid search distance", distance) + "</InfoGetter>";
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
        ASSERT_TRUE(element);
        // The getter is loaded on its own, not inside the comparison, so that the test can reset
        // it and read its found list. This pointer owns it and the comparisons borrow it by the id
        // "around"; being declared outside their loops, it outlives them.
        std::unique_ptr<ZylModel::InfoGetter> loaded(
            ZylModel::InfoGetter::loadGetter(element.get(), &world, world.links, &world.errors));
        auto *around = dynamic_cast<ZylModel::IndividualGetter *>(loaded.get());
        ASSERT_TRUE(around);
        around->setPtrParameterValues(&world.errors);
        for (const Type &type : types) {
            for (const bool countFirst : {true, false}) {
                const std::string compared = countFirst ? "<InfoGetter>around</InfoGetter>" + numberConstant("2")
                                                        : numberConstant("2") + "<InfoGetter>around</InfoGetter>";
                const std::string whole =
                    "<Comparison><ComparisonType>" + std::string(type.word) + "</ComparisonType>" + compared +
                    "</Comparison>";
                std::unique_ptr<jovXMLElement> comparisonElement(jovXMLElement::createFromString(whole.c_str()));
                std::unique_ptr<Comparison> comparison(Comparison::loadComparison(
                    comparisonElement.get(), &world, world.links, &world.errors, {loaded.get()}));
                ASSERT_TRUE(comparison) << type.word;
                comparison->setPtrParameterValues(&world.errors);
                auto *constant = dynamic_cast<ZylModel::FloatParameter *>(comparison->getParameter("Constant"));
                ASSERT_TRUE(constant);
                // Whole numbers can equal a count and so separate "more" from "more than or equal
                // to"; 3.5 lies between counts, where the two must agree. At 0 even an empty block
                // satisfies "more than or equal to".
                for (const float number : {0.0f, 1.0f, 2.0f, 3.5f, 6.0f}) {
                    constant->setFloat(number);
                    for (ZylModel::IndividualImp *subject : subjects) {
                        // What one way of asking leaves behind. The truth value alone would miss a
                        // direct count that fills the search's cache differently or takes another
                        // number of random draws, which would alter the later course of a
                        // simulation.
                        struct Answer
                        {
                            bool holds = false;
                            std::vector<ZylModel::Individual *> found;
                            ZylModel::Individual *chosen = nullptr;
                            float nextDraw = 0.0f;
                        };
                        // Resets the search and the seed first, so that both ways start from the
                        // same state. Without the reset the second way would answer from the first
                        // one's cache, and without the seed the chosen individual and the next
                        // draw could not be compared.
                        auto ask = [&](bool passedOn) {
                            Answer answer;
                            around->resetGetter();
                            jovRandom::initRandSeed(5);
                            // The guard covers just the first question. The repeat and the list
                            // reads below run with the engine's readers both times, so after a
                            // general first question they also check that a direct one accepts
                            // what the general path left cached.
                            if (passedOn) {
                                PassedOnReaders readers;
                                answer.holds = comparison->getValue(subject, world.site.get());
                            } else {
                                answer.holds = comparison->getValue(subject, world.site.get());
                            }
                            // Asked again: answered from what the first search fixed.
                            EXPECT_EQ(comparison->getValue(subject, world.site.get()), answer.holds);
                            if (subject) {
                                answer.found = around->foundIndividuals(world.site.get(), {}, subject);
                                answer.chosen = around->retrieveOneIndividual(world.site.get(), {}, subject);
                            }
                            // Taken last, so it depends on how many draws the questions and the
                            // choice used up: one draw more or less shifts the sequence and gives
                            // another number.
                            answer.nextDraw = jovRandom::random01();
                            return answer;
                        };
                        const Answer direct = ask(false);
                        const Answer passedOn = ask(true);
                        // The expected count comes from the found list, not from the comparison
                        // under test. For nobody the list stays empty and the count is 0.
                        const float count = float(passedOn.found.size());
                        // The subject loop is innermost, so the remainder gives the subject's
                        // index: question 130 with 61 subjects is subject 8.
                        const std::string where = std::string(type.word) +
                                                  (countFirst ? " count first" : " constant first") +
                                                  " distance " + distance + " constant " + std::to_string(number) +
                                                  " subject " + std::to_string(asked % int(subjects.size())) +
                                                  " edge " + std::to_string(int(edge));
                        EXPECT_EQ(direct.holds, passedOn.holds) << where;
                        // Checks the general path against the plain comparison, so the agreement
                        // tested above cannot rest on a shared mistake. With 3 found and constant
                        // 3.5, "more" fails with the count first and holds with the constant
                        // first.
                        EXPECT_EQ(passedOn.holds, countFirst ? type.holds(count, number) : type.holds(number, count))
                            << where;
                        // Vectors compare element by element, so the same individuals in another
                        // order fail as well; a random choice by position would then pick a
                        // different one.
                        EXPECT_EQ(direct.found, passedOn.found) << where;
                        EXPECT_EQ(direct.chosen, passedOn.chosen) << where;
                        EXPECT_EQ(direct.nextDraw, passedOn.nextDraw) << where;
                        ++asked;
                    }
                }
            }
        }
    }
    // The 4 and the 5 are the lengths of the distance and constant lists in the loops above and
    // must change with them. In full: 4 distances, 4 types, 2 orders, 5 constants and 61 subjects,
    // 9760 questions for each edge type.
    EXPECT_EQ(asked, 4 * int(types.size()) * 2 * 5 * int(subjects.size()));
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

// A block search counted against a number constant is asked for its count
// directly: the answer, the found list, the chosen individual and the draws
// taken must be those of the count through the installed readers, for each
// ordering either way round, blocks of one cell to several (crowded cells
// too), individuals of the species searched or not, and nobody at all, on a
// site whose edges wrap and on one whose edges do not.
TEST(ComparisonEngineReaders, ACountComparedWithAConstantAnswersAsTheReadersDo)
{
    for (const ZylModel::EdgeType edge : {ZylModel::ReflectingEdge, ZylModel::WraparoundEdge})
        askCountsAsTheReadersDo(edge);
}

} // namespace

} // namespace comparison_engine_readers_test
