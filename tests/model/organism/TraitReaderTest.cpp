// Reading "Trait" elements: what each problem reports, and that reading goes
// on with the next element.
#include "OrganismFakes.h"

#include "model/core/EngineRegistration.h"
#include "model/organism/TraitBase.h"
#include "model/param/ParameterElement.h"

#include <gtest/gtest.h>

namespace trait_reader_test {

using namespace ZylModel;
using namespace OrganismTest;

namespace {

// ok and errors have to be checked separately, because a read can fail without a message, as a
// genetic trait outside a species does. The names are copies, so the result does not depend on the
// list or the parsed tree.
struct ReadResult
{
    bool ok;
    std::vector<jovString> errors;
    std::vector<jovString> traits;
};

ReadResult read(TraitOwnerImp &list, const std::string &body)
{
    // The body is wrapped in one root element so that several Trait elements can be given in a
    // row; loadTraits receives these children together with their parent.
    auto root = parse(("<Owner>" + body + "</Owner>").c_str());
    std::vector<TempLinkedParamValue> links;
    ReadResult result;
    result.ok = list.loadTraits(nullptr, root->getChildren("Trait"), root.get(), links, &result.errors);
    for (Trait *trait : list.getAllTraits())
        result.traits.push_back(trait->getName());
    return result;
}

// A valid element that is placed after each faulty one. If Next turns up in the list, reading went
// on past the problem.
const char *const next = "<Trait><TraitName>Next</TraitName><QuantitativeTrait><DefaultValue>1</DefaultValue>"
                         "</QuantitativeTrait></Trait>";

} // namespace

TEST(TraitReader, ProblemsAreReportedAndTheNextElementIsRead)
{
    AlertRecorder alerts;
    // Where the reader can say what is wrong, a specific message comes first and the general one
    // with the trait's name follows. An element with only a name gets just the general one, since
    // the kind of trait is taken from a child element. Without a name there is nothing to put into
    // the general message, so a single text reports it.
    struct Case
    {
        const char *what;
        std::string element;
        std::vector<jovString> errors;
    } cases[] = {
        {"no name", "<Trait><QuantitativeTrait/></Trait>", {"One of the traits has no name"}},
        {"name only", "<Trait><TraitName>Bare</TraitName></Trait>", {"Error loading trait Bare"}},
        {"no states", "<Trait><TraitName>C</TraitName><DiscreteTrait><DefaultValue>x</DefaultValue></DiscreteTrait></Trait>",
         {"Error loading trait C: no states given", "Error loading trait C"}},
        {"unknown distribution",
         "<Trait><TraitName>G</TraitName><QuantitativeTrait><ContinuousDistribution><DistributionType>gaussian"
         "</DistributionType></ContinuousDistribution></QuantitativeTrait></Trait>",
         {"Incorrect initialization for trait G", "Error loading trait G"}},
        {"no distribution type",
         "<Trait><TraitName>G</TraitName><QuantitativeTrait><ContinuousDistribution/></QuantitativeTrait></Trait>",
         {"Error loading trait G"}},
        {"bad init type",
         "<Trait><TraitName>I</TraitName><DiscreteTrait><TraitState>a</TraitState><InitializationType>random"
         "</InitializationType></DiscreteTrait></Trait>",
         {"Incorrect initialization for trait I", "Error loading trait I"}},
        {"bounded without bounds",
         "<Trait><TraitName>B</TraitName><QuantitativeTrait><TraitIsBounded>true</TraitIsBounded>"
         "<DefaultValue>1</DefaultValue></QuantitativeTrait></Trait>",
         {"Incorrect initialization for trait B", "Error loading trait B"}},
        {"duplicate",
         "<Trait><TraitName>Next</TraitName><QuantitativeTrait><DefaultValue>1</DefaultValue></QuantitativeTrait>"
         "</Trait>",
         {"Error creating trait Next", "Error loading trait Next"}},
        {"genetic outside a species",
         "<Trait><TraitName>Gen</TraitName><QuantitativeTrait><AlleleToTraitMap><MapType>SimplePolygenicMap"
         "</MapType></AlleleToTraitMap></QuantitativeTrait></Trait>",
         {}},
        {"position written as a name only", "<Trait><TraitName>Home</TraitName></Trait>", {"Error loading trait Home"}},
    };
    for (const Case &c : cases) {
        // A new list for each row is needed because Next would otherwise be there already and be
        // refused as a duplicate.
        TraitOwnerImp list;
        // For "duplicate" the element itself is "Next", so the closing one is refused.
        const ReadResult result = read(list, c.element + next);
        // One faulty element makes the whole read return false, even though the trait after it was
        // added.
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.errors, c.errors) << c.what;
        EXPECT_EQ(result.traits, std::vector<jovString>{"Next"}) << c.what;
    }
    // The recorder covers all rows, and only the duplicate raises an alert. The other problems are
    // reported through the error list or the return value.
    ASSERT_EQ(alerts.messages().size(), 1u);
    EXPECT_EQ(alerts.messages()[0], jovString("The trait 'Next' was declared twice in one of the model objects."));
}

// One read covers five kinds of trait, with children that do not apply mixed in. Such children
// must be passed over without an error and without making the read fail.
TEST(TraitReader, InitialisationChoicesAndIgnoredChildren)
{
    TraitOwnerImp list;
    const ReadResult result = read(
        list,
        "<Trait><TraitName>Colour</TraitName><DiscreteTrait><TraitState>Red</TraitState><TraitState>Blue"
        "</TraitState><InitializationType>DefaultValue</InitializationType><DefaultValue>Blue</DefaultValue>"
        "</DiscreteTrait></Trait>"
        "<Trait><TraitName>Size</TraitName><QuantitativeTrait><TraitIsBounded>false</TraitIsBounded>"
        "<TraitMinValue>3</TraitMinValue><InitializationType>defaultVALUE</InitializationType>"
        "<DefaultValue>9</DefaultValue></QuantitativeTrait></Trait>"
        "<Trait><TraitName>Normal</TraitName><QuantitativeTrait><GenderSpecific>true</GenderSpecific>"
        "<ContinuousDistribution><DistributionType>Normal</DistributionType><Mean>1</Mean><Variance>0</Variance>"
        "</ContinuousDistribution></QuantitativeTrait></Trait>"
        "<Trait><TraitName>Where</TraitName><PositionTrait><TraitIsBounded>true</TraitIsBounded>"
        "<TraitMinXValue>0</TraitMinXValue><TraitMaxXValue>5</TraitMaxXValue><TraitMinYValue>0</TraitMinYValue>"
        "<TraitMaxYValue>5</TraitMaxYValue><DefaultValue><X>1</X><Y>2</Y></DefaultValue></PositionTrait></Trait>"
        "<Trait><TraitName>List</TraitName><QuantitativeListTrait/></Trait>"
        "<Trait><TraitName>Mates</TraitName><IndividualTrait><Description>partners</Description>"
        "</IndividualTrait></Trait>");
    EXPECT_TRUE(result.ok);
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // entry, so front is never called on an empty list.
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    // Each cast has to match the kind of element used above for that name; changing the element
    // means changing the cast. A missing trait stays null through the cast and is caught by the
    // assertion below.
    auto *colour = static_cast<DiscreteTraitImp *>(list.getTrait("Colour"));
    auto *size = static_cast<QuantTraitImp *>(list.getTrait("Size"));
    auto *normal = static_cast<QuantTraitImp *>(list.getTrait("Normal"));
    auto *where = static_cast<PositionTraitImp *>(list.getTrait("Where"));
    auto *values = static_cast<QuantListTraitImp *>(list.getTrait("List"));
    auto *mates = static_cast<IndividualTraitImp *>(list.getTrait("Mates"));
    ASSERT_TRUE(colour && size && normal && where && values && mates);
    // Colour and Size both give an InitializationType next to a DefaultValue, and that default is
    // not what comes out. Colour starts with its first state Red and not with Blue, and Size with
    // 0 and not 9. Where has no InitializationType, and its default of 1,2 is used.
    EXPECT_EQ(colour->getInitialTraitValue(nullptr, nullptr), jovString("Red"));
    // With TraitIsBounded false the TraitMinValue of 3 has no effect, so the initial value 0 below
    // it is left alone.
    EXPECT_FALSE(size->getBounded());
    EXPECT_EQ(size->getInitialTraitValue(nullptr, nullptr), 0);
    EXPECT_EQ(normal->getInitType(), int(DistributionInit));
    // GenderSpecific is set in the element but has no effect on a trait that starts from a
    // distribution.
    EXPECT_EQ(normal->getGenderExpression(), EitherGender);
    // A variance of 0 makes each draw equal to the mean, so a random start value can be compared
    // exactly with 1.
    EXPECT_EQ(normal->getInitialTraitValue(nullptr, nullptr), 1);
    EXPECT_EQ(where->getInitialTraitValue(nullptr, nullptr), jovTools::jovPosition(1, 2));
    // The element gives no size, so the list size stays at 0, the value of a fresh record.
    EXPECT_EQ(values->getListSize(), 0);
    EXPECT_EQ(mates->getDescription(), jovString("partners"));
}

} // namespace trait_reader_test
