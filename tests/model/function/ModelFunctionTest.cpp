// The function base and the factories: making functions and values by name,
// binding roles from XML (values, ids, owned values, inline functions,
// parameters), connected roles, cleanable functions, the list of functions
// being loaded, and the arithmetic and comparison kinds.

#include "FunctionWorld.h"

#include "model/core/Model.h"
#include "model/function/ArithmeticMF.h"
#include "model/function/IndividualMF.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"

#include "jovTools/xml/jovXMLNesting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace model_function_test {

using namespace functiontest;
using ZylModel::ModelFunction;

namespace {

// Functions made inside a test are local to it and are destroyed before these members, so the
// model they point to is still there when they go.
struct Functions : testing::Test
{
    FunctionModel model;
    AlertRecorder alerts;
};

jovString role(const jovString &name, const jovString &inner)
{
    return "<Role><RoleName>" + name + "</RoleName>" + inner + "</Role>";
}

// Without a body none of the roles is bound, and the function works from its declared defaults.
jovString function(const jovString &type, const jovString &body = jovString())
{
    return "<ModelFunction><Type>" + type + "</Type>" + body + "</ModelFunction>";
}

// Compares addresses alone and never looks into the listed functions.
bool inLoadingList(ModelFunction *function)
{
    const auto &list = ZylModel::Model::sLoadingModelFunctions;
    return std::find(list.begin(), list.end(), function) != list.end();
}

} // namespace

TEST_F(Functions, KindsAreFoundWithoutRegardToCaseAndNamedAsListed)
{
    for (const char *type : {"ADD", "Add", "add"}) {
        std::unique_ptr<ModelFunction> made(ModelFunction::makeModelFunction(type, &model));
        ASSERT_NE(made, nullptr) << type;
        // The name comes from the table and not from the caller's spelling, so all three spellings
        // give "add".
        EXPECT_EQ(made->getName(), jovString("add"));
        EXPECT_NE(dynamic_cast<ZylModel::AddMF *>(made.get()), nullptr);
    }
    std::unique_ptr<ModelFunction> search(ModelFunction::makeModelFunction("find individuals in object", &model));
    EXPECT_NE(dynamic_cast<ZylModel::FindIndividualsInOjbectMF *>(search.get()), nullptr);
    EXPECT_TRUE(alerts.messages().empty());

    // A name must match in full: the trailing space in the first one is not trimmed, and the other
    // two are not registered as kinds. Each failure gives null and one alert that repeats the name
    // as it was given.
    for (const char *unknown : {"add ", "Probabilistic Death", "Create Round Patch"}) {
        // Emptied for each name so that the count of one refers to this attempt alone.
        alerts.messages().clear();
        EXPECT_EQ(ModelFunction::makeModelFunction(unknown, &model), nullptr);
        ASSERT_EQ(alerts.messages().size(), 1u);
        EXPECT_EQ(alerts.messages()[0], "Model function name " + jovString(unknown) + " not recognized.");
    }
}

TEST_F(Functions, ModelValuesAreMadeByTheirExactTypeWord)
{
    // The caller owns the value. Unlike the function names, the type word here is case sensitive,
    // and a doubled space also makes it a different word; both misses give null.
    std::unique_ptr<jovTools::jovValue> number(ModelFunction::makeModelValue("float", "rate", "r1", &model));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getName(), jovString("rate"));
    EXPECT_EQ(number->getId(), jovString("r1"));
    EXPECT_EQ(ModelFunction::makeModelValue("Float", "x", "", &model), nullptr);
    EXPECT_EQ(ModelFunction::makeModelValue("species  trait", "x", "", &model), nullptr);

    auto holder = parse("<OwnedValue><ModelValue><Type>string vector</Type></ModelValue></OwnedValue>");
    // The same model call makes plain values when the element holds a "ModelValue". No "Value" is
    // given here, so the vector starts empty.
    std::unique_ptr<jovTools::jovValue> list(model.createValueFromXML(holder.get()));
    auto *strings = dynamic_cast<ZylModel::StringVectorParameter *>(list.get());
    ASSERT_NE(strings, nullptr);
    EXPECT_TRUE(strings->getStrings().empty());
}

TEST_F(Functions, ArithmeticFromRoleValuesAndDefaults)
{
    // The division cases show a cutoff: dividing 3 by 0 or by 1e-8 answers 0, while dividing by
    // 1e-6 is carried out and gives 3e6. The limit on the divisor therefore lies between 1e-8 and
    // 1e-6. Unbound addends count as 0, and role names are matched without regard to case, as
    // "Addend 1" and "ADDEND 1" show.
    struct Case
    {
        const char *xml;
        float expected;
    } cases[] = {
        {"<ModelFunction><Type>add</Type></ModelFunction>", 0.0f},
        {"<ModelFunction><Type>add</Type><Role><RoleName>Addend 1</RoleName><Value>2.5</Value></Role>"
         "<Role><RoleName>addend 2</RoleName><Value>4</Value></Role></ModelFunction>",
         6.5f},
        {"<ModelFunction><Type>subtract</Type><Role><RoleName>minuend</RoleName><Value>2</Value></Role>"
         "<Role><RoleName>subtrahend</RoleName><Value>5</Value></Role></ModelFunction>",
         -3.0f},
        {"<ModelFunction><Type>multiply</Type><Role><RoleName>factor 1</RoleName><Value>3</Value></Role>"
         "<Role><RoleName>factor 2</RoleName><Value>4</Value></Role></ModelFunction>",
         12.0f},
        {"<ModelFunction><Type>multiply</Type><Role><RoleName>factor 1</RoleName><Value>3</Value></Role>"
         "<Role><RoleName>factor 2</RoleName><Value>0</Value></Role>"
         "<Role><RoleName>divide by factor 2?</RoleName><Value>true</Value></Role></ModelFunction>",
         0.0f},
        {"<ModelFunction><Type>multiply</Type><Role><RoleName>factor 1</RoleName><Value>3</Value></Role>"
         "<Role><RoleName>factor 2</RoleName><Value>1e-8</Value></Role>"
         "<Role><RoleName>divide by factor 2?</RoleName><Value>true</Value></Role></ModelFunction>",
         0.0f},
        {"<ModelFunction><Type>multiply</Type><Role><RoleName>factor 1</RoleName><Value>3</Value></Role>"
         "<Role><RoleName>factor 2</RoleName><Value>1e-6</Value></Role>"
         "<Role><RoleName>divide by factor 2?</RoleName><Value>true</Value></Role></ModelFunction>",
         3e6f},
        // A role bound to a function written inline computes it first.
        {"<ModelFunction><Type>multiply</Type><Role><RoleName>factor 1</RoleName>"
         "<ModelFunction><Type>add</Type><Role><RoleName>addend 1</RoleName><Value>1</Value></Role>"
         "<Role><RoleName>addend 2</RoleName><Value>2</Value></Role></ModelFunction></Role>"
         "<Role><RoleName>factor 2</RoleName><Value>5</Value></Role></ModelFunction>",
         15.0f},
        // "Parameter" children set roles too.
        {"<ModelFunction><Type>add</Type><Parameter><ParameterName>ADDEND 1</ParameterName>"
         "<ParameterValue>7</ParameterValue></Parameter></ModelFunction>",
         7.0f},
    };
    // floatOf reads the function as if it were a plain value, and that read is what makes it
    // compute.
    for (const Case &c : cases) {
        auto made = makeFunction(model, c.xml);
        ASSERT_NE(made, nullptr) << c.xml;
        EXPECT_FLOAT_EQ(floatOf(made.get()), c.expected) << c.xml;
    }
}

TEST_F(Functions, ReadsByTypeWordFollowTheResultKind)
{
    // The sum has a float result, so a read by another type word is refused with false. As an
    // object it still answers to both words for a function.
    auto sum = makeFunction(model, function("add", valueRole("addend 1", "3")));
    ZylModel::Individual *none = nullptr;
    EXPECT_FALSE(sum->getValue(&none, "individual", 4));
    EXPECT_TRUE(sum->isType("model function"));
    EXPECT_TRUE(sum->isType("function"));
}

TEST_F(Functions, IdsOwnedValuesAndRepeatedRoles)
{
    // An owned value is made before the roles, so a role can name it; a
    // value given with a "ValueId" is shared under that id.
    auto made = makeFunction(
        model, function("add", "<OwnedValue><ModelValue><Type>float</Type><Id>base</Id><Value>10</Value>"
                               "</ModelValue></OwnedValue>" +
                                   role("addend 1", "<ValueId>base</ValueId>") +
                                   role("addend 2", "<Value>1</Value><ValueId>shared</ValueId>") +
                                   valueRole("addend 2", "2")));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(alerts.messages().empty());
    // The later role element for the same role wins.
    EXPECT_FLOAT_EQ(floatOf(made.get()), 12.0f);
    // The value was made for the first "addend 2" element and registered in the model under its
    // id. The later element wrote 2 into that same object and did not replace it, giving 10 + 2 =
    // 12.
    auto *shared = dynamic_cast<ZylModel::FloatParameter *>(model.getValueForId("shared"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getId(), jovString("shared"));
    // Setting the object from outside changes the sum to 10 + 5 = 15, which proves that the role
    // still refers to it.
    shared->setFloat(5.0f);
    EXPECT_FLOAT_EQ(floatOf(made.get()), 15.0f);

    // A second function reads the shared value by id without owning it.
    auto reader = makeFunction(model, function("add", role("addend 1", "<ValueId>shared</ValueId>")));
    EXPECT_FLOAT_EQ(floatOf(reader.get()), 5.0f);
    // Ownership stays with the function whose role created the value. The reader must not outlive
    // that function, and here it does not, because it is declared later and destroyed first.
    EXPECT_FALSE(reader->isOwned(shared));
}

TEST_F(Functions, OwnedValuesThatCannotBeMadeOrHaveNoIdAreReported)
{
    auto made = makeFunction(model, function("add", "<OwnedValue><ModelValue><Type>nothing</Type></ModelValue>"
                                                    "</OwnedValue><OwnedValue><ModelValue><Type>float</Type>"
                                                    "</ModelValue></OwnedValue>"));
    // Neither problem stops the function from being made. The alerts come in the order of the
    // elements: the unknown type first, then the value that was made but has no id to be found by.
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(alerts.messages().size(), 2u);
    EXPECT_EQ(alerts.messages()[0], jovString("Cannot construct owned value for model function add"));
    EXPECT_EQ(alerts.messages()[1], jovString("No Id for owned value in model function add"));
}

TEST_F(Functions, ParameterMessagesNameTheRoleAndTheProblem)
{
    std::unique_ptr<ModelFunction> sum(ModelFunction::makeModelFunction("add", &model));
    // The elements stay owned by these locals; the call below is given plain pointers to them.
    auto unknown = parse("<Parameter><ParameterName>addend 3</ParameterName><ParameterValue>1</ParameterValue>"
                         "</Parameter>");
    auto empty = parse("<Parameter><ParameterName>addend 1</ParameterName></Parameter>");
    auto good = parse("<Parameter><ParameterName>addend 2</ParameterName><ParameterID>p2</ParameterID>"
                      "<ParameterValue>4</ParameterValue></Parameter>");
    std::vector<jovString> messages;
    // One bad parameter makes the whole call answer false, yet the rest are still applied. "addend
    // 2" receives its 4 and the id "p2", so the sum is 0 + 4.
    EXPECT_FALSE(sum->loadParametersForRoles({unknown.get(), empty.get(), good.get()}, messages));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], jovString("Parameter name not recognized: addend 3"));
    EXPECT_EQ(messages[1], jovString("No value found for parameter 'addend 1'"));
    EXPECT_FLOAT_EQ(floatOf(sum.get()), 4.0f);
    EXPECT_EQ(sum->getRoleValue("addend 2")->getId(), jovString("p2"));
}

TEST_F(Functions, ConnectedRolesFollowTheSharedValueUnlessTheFileBoundThemExactly)
{
    // Three copies of one function differ in how the file treats the focal role: not at all, under
    // another spelling, or under the exact declared name. Connecting replaces the value in the
    // first two and leaves the third alone.
    ZylModel::SpeciesImp *fish = model.addSpecies("Fish");
    model.addQuantTrait(fish, "Size", 2.0f);
    ZylModel::ModelSiteImp *site = model.addSite("Pond", 100, 100, 10);
    jovTools::jovPosition at(5, 5);
    ZylModel::Individual *first = site->getSimulationSiteImp()->createIndividual(fish, at, false);

    // Stands for the focal value that a rule tree shares with its functions. It holds the fish of
    // size 2, so a result of 2 means the role was connected.
    std::unique_ptr<jovTools::jovValue> shared(ModelFunction::makeModelValue("individual", "focal", "", &model));
    shared->setValue(&first, "individual");
    const jovString trait = valueRole("trait", "Fish.Size");
    auto follows = makeFunction(model, function("indiv quant trait value", trait));
    // Spelled differently from the declared name: bound by the file, yet
    // still connected.
    auto differently = makeFunction(model, function("indiv quant trait value",
                                                    trait + role("Focal Individual", "<ValueId>none</ValueId>")));
    // Registered before the function is made, since the role looks the id up while it is being
    // bound. No individual is ever put in it, which is why the function bound to it answers 0. The
    // model does not own it, and it is declared before "bound" so that it outlives that function.
    std::unique_ptr<jovTools::jovValue> own(ModelFunction::makeModelValue("individual", "own", "own", &model));
    model.addValueForId("own", own.get());
    auto bound = makeFunction(model, function("indiv quant trait value",
                                              trait + role("focal individual", "<ValueId>own</ValueId>")));
    // Connecting comes after loading is finished, the same order a loaded rule tree goes through.
    ModelFunction::finishLoading(&model);

    for (ModelFunction *one : {follows.get(), differently.get(), bound.get()})
        one->connectValues("model function", "focal individual", shared.get());
    EXPECT_FLOAT_EQ(floatOf(follows.get()), 2.0f);
    EXPECT_FLOAT_EQ(floatOf(differently.get()), 2.0f);
    EXPECT_FLOAT_EQ(floatOf(bound.get()), 0.0f);
    // The result of 0 alone could have other causes, so the role is also checked to hold the very
    // value that the file named.
    EXPECT_EQ(bound->getRoleValue("focal individual"), own.get());
}

TEST_F(Functions, CleanableFunctionsComputeOnceUntilMarkedDirty)
{
    // The count is shared by the whole program, so it is cleared before each measurement.
    ProbeMF::evaluations() = 0;
    auto plain = makeFunction(model, function("probe"));
    floatOf(plain.get());
    floatOf(plain.get());
    // Without the cleanable mark each read computes again: two reads, two evaluations.
    EXPECT_EQ(ProbeMF::evaluations(), 2);

    ProbeMF::evaluations() = 0;
    auto cleanable = makeFunction(model, function("probe", "<Cleanable>true</Cleanable>"));
    floatOf(cleanable.get());
    floatOf(cleanable.get());
    // The first read computes and leaves the function clean; the second returns the stored result.
    EXPECT_EQ(ProbeMF::evaluations(), 1);
    // Marking it dirty makes the next read compute again, which brings the count from 1 to 2.
    // Whoever changes an input of a cleanable function has to do this, or readers keep getting the
    // old result.
    cleanable->setDirty(true);
    floatOf(cleanable.get());
    EXPECT_EQ(ProbeMF::evaluations(), 2);
}

TEST_F(Functions, AFunctionReplacedByALaterRoleLeavesTheLoadingList)
{
    // The list is static and may still hold functions from earlier tests, so it is emptied to make
    // the counts below refer to this tree.
    ZylModel::Model::sLoadingModelFunctions.clear();
    // Three functions are made in all: the outer sum, the inner sum, and the probe that takes over
    // the inner sum's role. The replaced one is destroyed and has to leave the list with it, or
    // the list would hold a dangling pointer.
    auto made = makeFunction(model, function("add", role("addend 1", function("add", valueRole("addend 1", "1"))) +
                                                        role("addend 1", function("probe", valueRole("value", "4")))));
    ASSERT_NE(made, nullptr);
    // The sum itself and the probe that replaced the first inner sum.
    EXPECT_EQ(ZylModel::Model::sLoadingModelFunctions.size(), 2u);
    EXPECT_TRUE(inLoadingList(made.get()));
    // Walking the list touches only live functions.
    ModelFunction::finishLoading(&model);
    // The probe gives 4 and the unbound second addend 0. The replaced inner sum would have given
    // 1.
    EXPECT_FLOAT_EQ(floatOf(made.get()), 4.0f);
    // Destroying the outer sum takes the probe it owns along, and both remove themselves from the
    // list.
    made.reset();
    EXPECT_TRUE(ZylModel::Model::sLoadingModelFunctions.empty());
}

TEST_F(Functions, DeeplyNestedFunctionsAreCutOffWithAnAlert)
{
    // The innermost sum gives 1 and each level around it adds 0, so a tree read to the bottom
    // would answer 1.
    jovString xml = function("add", valueRole("addend 1", "1"));
    // Ten levels past the nesting limit, so the innermost sum is sure to lie beyond the cut.
    for (int i = 0; i < jovTools::jovXMLNesting::kMaxDepth + 10; ++i)
        xml = function("add", role("addend 1", xml));
    auto made = makeFunction(model, xml);
    // The outer functions are still made; what lies too deep is left out and reported.
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(alerts.messages().empty());
    // 0 instead of 1 shows that the innermost sum was not reached: the role at the cut falls back
    // to its default.
    EXPECT_FLOAT_EQ(floatOf(made.get()), 0.0f);
}

TEST_F(Functions, CombinationsStopAtTheValueThatDecides)
{
    // An unset "bool probe" answers true, and its count shows whether a value was read at all.
    const jovString probe = function("bool probe");
    // The comparison defaults to equality, so 1 against 2 gives false.
    const jovString falseValue = function("compare floats", valueRole("value 1", "1") + valueRole("value 2", "2"));
    ProbeMF::evaluations() = 0;
    // "union" answers true when none of its values is false. The first false value therefore
    // settles it, and the probe behind it is never evaluated.
    auto all = makeFunction(model, function("union", role("value 1", falseValue) + role("value 2", probe)));
    EXPECT_FALSE(boolOf(all.get()));
    EXPECT_EQ(ProbeMF::evaluations(), 0);

    // "intersection" answers true as soon as one value is true. The first value is false and
    // decides nothing, the probe in second place is true and ends the search, and the third is not
    // read, so the count is 1.
    auto any = makeFunction(model, function("intersection", role("value 1", falseValue) + role("value 2", probe) +
                                                                role("value 3", probe)));
    EXPECT_TRUE(boolOf(any.get()));
    EXPECT_EQ(ProbeMF::evaluations(), 1);

    // With no values there is nothing to decide the matter, so each keeps the answer it starts
    // with: true for "union", false for "intersection".
    EXPECT_TRUE(boolOf(makeFunction(model, function("union")).get()));
    EXPECT_FALSE(boolOf(makeFunction(model, function("intersection")).get()));
}

TEST_F(Functions, ComparisonsOfNumbersAndTexts)
{
    // Without a compare type numbers are tested for equality, with no tolerance wide enough to
    // hide a difference of 1e-7. "highest" answers true for 1 and 2, where equality would answer
    // false. For texts, "match evaluates as?" set to false turns the answer round, so "ABC"
    // against "abc" gives true because the two do not match. An empty text equals an empty text,
    // but it is not found in an empty vector, which is why the last case is true.
    struct Case
    {
        jovString xml;
        bool expected;
    } cases[] = {
        {function("compare floats"), true},
        {function("compare floats", valueRole("value 1", "3") + valueRole("value 2", "3") +
                                        valueRole("compare type", "greater than or equal to")),
         true},
        {function("compare floats", valueRole("value 1", "0") + valueRole("value 2", "1e-7") +
                                        valueRole("compare type", "not equal to")),
         true},
        {function("compare floats", valueRole("value 1", "0") + valueRole("value 2", "1e-7")), false},
        {function("compare floats", valueRole("value 1", "1") + valueRole("value 2", "2") +
                                        valueRole("compare type", "highest")),
         true},
        {function("compare strings", valueRole("value 1", "ABC") + valueRole("value 2", "abc")), false},
        {function("compare strings", valueRole("value 1", "ABC") + valueRole("value 2", "abc") +
                                         valueRole("case sensitive?", "false")),
         true},
        {function("compare strings", valueRole("value 1", "ABC") + valueRole("value 2", "abc") +
                                         valueRole("match evaluates as?", "false")),
         true},
        {function("compare strings"), true},
        {function("string in vector", valueRole("string value", "b") + valueRole("string vector", "a,b,c")), true},
        {function("string in vector", valueRole("string value", "B") + valueRole("string vector", "a,b,c")), false},
        {function("string in vector", valueRole("match evaluates as?", "false")), true},
    };
    for (const Case &c : cases) {
        // A new function for each case, so no role value carries over from the one before.
        auto made = makeFunction(model, c.xml);
        ASSERT_NE(made, nullptr) << c.xml.toCString();
        EXPECT_EQ(boolOf(made.get()), c.expected) << c.xml.toCString();
    }
}

TEST_F(Functions, TheModelMakesFunctionsAndValuesThroughTheInstalledMakers)
{
    // Other tests put stand-ins in the model's seam: the real makers again
    // (the kind tables ignore names they hold already).
    ZylModel::registerModelFunctions();
    // The engine's own Model and not the test model, so the element passes through the makers
    // installed by the registration above.
    ZylModel::Model real;
    auto element = parse("<Role>" + function("add", valueRole("addend 1", "2") + valueRole("addend 2", "3")) +
                         "</Role>");
    std::unique_ptr<jovTools::jovValue> made(real.createValueFromXML(element.get()));
    // The message checks for null first, because typeid applied to a null pointer to a polymorphic
    // type throws.
    ASSERT_NE(dynamic_cast<ZylModel::AddMF *>(made.get()), nullptr)
        << (made ? typeid(*made).name() : "null") << " " << alerts.messages().size();
    EXPECT_FLOAT_EQ(floatOf(made.get()), 5.0f);
    auto value = parse("<OwnedValue><ModelValue><Type>float</Type><Id>rate</Id><Value>0.5</Value></ModelValue>"
                       "</OwnedValue>");
    std::unique_ptr<jovTools::jovValue> rate(real.createValueFromXML(value.get()));
    ASSERT_NE(rate, nullptr);
    // This model registers a value under its "Id" by itself while making it, and the pointer it
    // returns is the same object.
    EXPECT_EQ(real.getValueForId("rate"), rate.get());
    EXPECT_FLOAT_EQ(floatOf(rate.get()), 0.5f);
    // A "Name" does not stand in for the missing "Type". The kind cannot be looked up without one,
    // so the result is null.
    auto missingType = parse("<Role><ModelFunction><Name>x</Name></ModelFunction></Role>");
    EXPECT_EQ(real.createValueFromXML(missingType.get()), nullptr);
}

} // namespace model_function_test
