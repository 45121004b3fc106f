// Comparisons over the engine's own getters: with the engine's readers in
// use a comparison asks its typed getters itself. Every answer must be the
// one the installed readers give, for states, texts that are no state of the
// trait, empty texts, individuals without the trait and nobody at all.

#include "../BehaviorWorld.h"

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/GetterAnswers.h"
#include "model/param/StringParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace behtest;
using ZylModel::Comparison;
using ZylModel::GetterAnswers;

namespace {

// Readers that pass every question on to the engine's own ones: the same
// answers, but a comparison can no longer tell they are the engine's.
GetterAnswers passedOnAnswers()
{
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
    answers.text = [](ZylModel::InfoGetter *g, ZylModel::Individual *i,
                      ZylModel::SimulationSite *s) -> const jovString & {
        return ZylModel::baseGetterAnswers().text(g, i, s);
    };
    return answers;
}

class PassedOnReaders
{
public:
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

std::unique_ptr<Comparison> loadComparison(World &world, const std::string &type, const std::string &getters)
{
    const std::string text = "<Comparison><ComparisonType>" + type + "</ComparisonType>" + getters + "</Comparison>";
    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
    if (!element)
        return nullptr;
    std::unique_ptr<Comparison> made(Comparison::loadComparison(element.get(), &world, world.links, &world.errors, {}));
    if (made)
        made->setPtrParameterValues(&world.errors);
    return made;
}

TEST(ComparisonEngineReaders, AStateComparedWithATextAnswersAsTheReadersDo)
{
    World world;
    ZylModel::IndividualImp *yes = world.add(world.mouse, 5.0f, 5.0f);
    yes->setDiscreteTraitValue(world.mouse.getTrait("Browsed"), "Yes");
    ZylModel::IndividualImp *no = world.add(world.mouse, 15.0f, 5.0f);
    ZylModel::IndividualImp *vole = world.add(world.vole, 5.0f, 5.0f);
    world.add(world.vole, 15.0f, 5.0f);
    world.add(world.mouse, 7.0f, 5.0f);
    world.add(world.mouse, 17.0f, 5.0f);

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
        std::unique_ptr<Comparison> comparison = loadComparison(world, c.type, c.getters);
        ASSERT_TRUE(comparison) << c.type << " " << c.getters;
        const bool direct = comparison->getValue(c.individual, world.site.get());
        // Searches answer from their cache until reset, as between steps.
        comparison->resetGetter();
        bool passedOn = false;
        {
            PassedOnReaders readers;
            passedOn = comparison->getValue(c.individual, world.site.get());
        }
        EXPECT_EQ(direct, c.expected) << c.type << " " << c.getters;
        EXPECT_EQ(passedOn, c.expected) << c.type << " " << c.getters;
    }
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

TEST(ComparisonEngineReaders, AChangedStateOrConstantIsSeenAtTheNextQuestion)
{
    World world;
    ZylModel::IndividualImp *mouse = world.add(world.mouse, 5.0f, 5.0f);
    ZylModel::Trait *browsed = world.mouse.getTrait("Browsed");
    std::unique_ptr<Comparison> comparison = loadComparison(world, "=", stateGetter() + textConstant("Yes"));
    ASSERT_TRUE(comparison);
    EXPECT_FALSE(comparison->getValue(mouse, world.site.get()));
    mouse->setDiscreteTraitValue(browsed, "Yes");
    EXPECT_TRUE(comparison->getValue(mouse, world.site.get()));
    // The constant set to a text that is no state, then to the other state.
    auto *constant = dynamic_cast<ZylModel::StringParameter *>(comparison->getParameter("Constant"));
    ASSERT_TRUE(constant);
    constant->setString("Yes ");
    EXPECT_FALSE(comparison->getValue(mouse, world.site.get()));
    constant->setString("No");
    EXPECT_FALSE(comparison->getValue(mouse, world.site.get()));
    mouse->setDiscreteTraitValue(browsed, "No");
    EXPECT_TRUE(comparison->getValue(mouse, world.site.get()));
}

} // namespace
