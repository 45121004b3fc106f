// Computed data holders: reading Name{argument=value,...}, the fourteen
// functions over stand-in views, and the limits on files and environment
// variables that texts may read.
#include "formatters_test_support.h"

#include "action/ActionManager.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "app/functions/DataHolderFunctionServices.h"
#include "app/functions/EnvVarValue.h"
#include "app/functions/NetworkIsAvailable.h"
#include "app/functions/TextFile.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/values/jovDataHolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace jovTools;
using vornik::DataHolderFunctionEvaluator;
using vornik::DataHolderFunctionServices;

namespace {

// Views, a clicked individual and a graph the tests describe.
class FakeServices : public DataHolderFunctionServices
{
public:
    // The id is compared whole, so a test can select an id that itself contains ";" and see
    // whether a function split its argument.
    bool landscapeHasSelections(const jovString &viewId) override { return selectedLandscapes.count(viewId) > 0; }
    jovString activeTabViewId(const jovString &viewId) override
    {
        auto it = activeTabs.find(viewId);
        return it == activeTabs.end() ? jovString() : it->second;
    }
    bool boxArrowDiagramConnections(const jovString &viewId, bool json, jovString *text) override
    {
        // Only the view "Diagram" has connections. For other views the answer is false and the
        // text is left untouched.
        if (viewId != "Diagram")
            return false;
        *text = json ? "{\"links\":[]}" : "<Links/>";
        return true;
    }
    bool viewRect(const jovString &viewId, jovRect *rect) override
    {
        auto it = rects.find(viewId);
        if (it == rects.end())
            return false;
        *rect = it->second;
        return true;
    }
    bool dataSetColumn(const jovString &graphId, const jovString &rendererId, int column,
                       std::vector<float> *values) override
    {
        // Columns count from 0 here, while the dataset argument in expressions counts from 1.
        // Negative numbers are turned away before the cast to an unsigned index. The whole column
        // is handed over, and picking a value by index is left to the function.
        if (graphId != "Graph1" || rendererId != "R1" || column < 0 || column >= static_cast<int>(columns.size()))
            return false;
        *values = columns[static_cast<size_t>(column)];
        return true;
    }
    bool isNetworkAvailable() override { return network; }
    bool clickedIndividualImagePath(char drawScale, jovString *path) override
    {
        // Recorded before the early return, so the requested scale can be checked even when there
        // is no image.
        lastDrawScale = drawScale;
        if (!clicked || imagePath.IsEmpty())
            return false;
        *path = imagePath;
        return true;
    }
    bool clickedIndividualDiscreteTrait(const jovString &trait, jovString *value) override
    {
        if (!clicked || trait != "Colour")
            return false;
        *value = "red";
        return true;
    }
    bool clickedIndividualQuantTrait(const jovString &trait, float *value) override
    {
        // Size is the one quantitative trait of this kind. Its value has more digits than the
        // default four figures, so rounding shows: 2.34567 becomes "2.346".
        if (!clicked || trait != "Size")
            return false;
        *value = 2.34567f;
        return true;
    }
    bool clickedIndividualEnergy(float *value) override
    {
        // Energy has a switch of its own, so a test can have a clicked individual without any
        // energy.
        if (!clicked || !hasEnergy)
            return false;
        *value = 12.3456f;
        return true;
    }
    bool clickedIndividualSpeciesName(jovString *name) override
    {
        if (!clicked)
            return false;
        *name = "Rabbit";
        return true;
    }
    bool clickedIndividualCensus(int *count) override
    {
        if (!clicked)
            return false;
        *count = 17;
        return true;
    }
    jovString fileUrlPrefix() override { return "file://"; }
    std::vector<jovString> readableFolders() override { return folders; }

    std::set<jovString> selectedLandscapes;
    std::map<jovString, jovString> activeTabs;
    std::map<jovString, jovRect> rects;
    // The outer index is the column: x first, then y, then the one asked for as z or size. Columns
    // may differ in length.
    std::vector<std::vector<float>> columns;
    bool network = false;
    bool clicked = true;
    bool hasEnergy = true;
    jovString imagePath = "/labs/images/rabbit.png";
    // Starts with a letter that the tests do not expect back, so a function that never asks for
    // the image cannot pass by chance.
    char lastDrawScale = 'x';
    // Empty unless a test fills it, and with no folders no file can be read.
    std::vector<jovString> folders;
};

// Installs the fake services and makes its evaluator the one the holder registry uses, so
// expressions work both directly through eval() and through tags and holder names.
class DataHolderFunctionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        jovDataHolder::clearAllDataHolders();
        DataHolderFunctionServices::install(&services);
        jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
        // The order is left, right, top, bottom. The fractions and the negative top make it
        // visible how edges and sizes are cut to whole numbers.
        services.rects["Main"] = jovRect(10.0f, 250.9f, -3.7f, 99.5f);
        // The third column has a single value, and x repeats its last value so that a slope with
        // equal x can be asked for.
        services.columns = {{1.0f, 2.0f, 4.0f, 4.0f}, {10.0f, 20.0f, 50.0f, 60.0f}, {7.0f}};
    }
    void TearDown() override
    {
        // The static pointers are cleared while the evaluator and the services still exist,
        // because the members are destroyed after this method.
        jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
        DataHolderFunctionServices::install(nullptr);
        jovDataHolder::clearAllDataHolders();
    }

    jovString eval(const char *expression)
    {
        // setData only hands over the expression; the text read back from getData is the result.
        // One evaluator serves a whole test, and each new expression replaces the last.
        evaluator.setData(expression);
        return evaluator.getData();
    }

    FakeServices services;
    DataHolderFunctionEvaluator evaluator;
};

struct Case
{
    const char *expression;
    const char *expected;
};

// eval() is a protected member of the fixture and out of reach for a free function, so each test
// passes it in wrapped in a lambda. The expression is printed with a failure, since the cases
// share one line.
void expectAll(DataHolderFunctionTest *test, const std::vector<Case> &cases,
               const std::function<jovString(const char *)> &eval)
{
    (void)test;
    for (const Case &c : cases)
        EXPECT_EQ(eval(c.expression), jovString(c.expected)) << c.expression;
}

TEST_F(DataHolderFunctionTest, ExpressionsAreSplitIntoNameAndArguments)
{
    // Malformed expressions give an empty text and no error. In "JoinStrings{strings=x{y}" the
    // last "{" stands after the x, so the name becomes "JoinStrings{strings=x", which no function
    // has. In the ViewGeometry case the second argument is called " dim", so no dimension is
    // found.
    const std::vector<Case> cases = {
        {"JoinStrings{strings=a;b}", "ab"},
        {"JoinStrings{strings= a; b }", "a b"}, // the value is trimmed, the pieces are not
        {"JoinStrings", ""},                     // no braces
        {"JoinStrings{strings=a", ""},           // not closed
        {"JoinStrings{strings=a}x", ""},         // last byte is not the brace
        {"joinstrings{strings=a}", ""},          // names are case-sensitive
        {"Unknown{strings=a}", ""},
        {"JoinStrings{}", ""},
        {"JoinStrings{ strings=x}", "x"},     // a leading byte that is no letter or digit is dropped
        {"JoinStrings{#strings=x}", "x"},
        {"JoinStrings{STRINGS=x}", "x"},      // argument names are lower-cased
        {"JoinStrings{strings=a,strings=b}", "b"}, // a later argument wins
        {"JoinStrings{strings=a=b}", "a=b"},   // the value is everything after the first "="
        {"JoinStrings{strings=x}y}", "x}y"},    // arguments run from the first "{" to the last "}"
        {"JoinStrings{strings=x{y}", ""},       // the name ends at the last "{"
        {"ViewGeometry{view=Main, dim=w}", ""}, // a blank after the comma is part of the name
    };
    expectAll(this, cases, [this](const char *e) { return eval(e); });
}

TEST_F(DataHolderFunctionTest, ReachedThroughTheDataHolderRegistry)
{
    // A name looked up without a group belongs to the empty group, where the registry lets the
    // evaluator compute it.
    EXPECT_EQ(jovDataHolder::getDataHolderValue("JoinStrings{strings=x;y;z}"), jovString("xyz"));
    EXPECT_EQ(jovDataHolder::replaceDataTagsWithData("[$$_JoinStrings{strings=p;q}_$$]"), jovString("[pq]"));
    // Only the empty group computes.
    EXPECT_EQ(jovDataHolder::getDataHolderValue("JoinStrings{strings=x}", "other"), jovString());
}

TEST_F(DataHolderFunctionTest, JoinedTextsStayWithinTheExpansionSizeLimit)
{
    // One such text of 3 MiB fits within the limit of 4 MiB, two together do not.
    const QByteArray big(3 * 1024 * 1024, 'b');
    jovDataHolder::setDataHolderValue("big", jovString(big), "g");
    jovDataHolder::setDataHolderValue("small", "s", "g");
    // The bytes between "$$" and "_" break up the opening of a tag, so a refused tag cannot be
    // taken for one when the text is expanded again.
    const QByteArray kept("$$\xe2\x80\x8b_"); // a tag left unexpanded
    // A value whose own text passes the limit once its tag is expanded.
    jovDataHolder::setDataHolderValue("inner", jovString(QByteArray(2500 * 1000, 'i')), "g");
    // Stored, inner and outer are each below the limit. Expanded, outer has 2,000,000 + 2,500,000
    // = 4,500,000 bytes, more than the 4,194,304 allowed.
    jovDataHolder::setDataHolderValue("outer", jovString("$$_g::inner_$$" + QByteArray(2000 * 1000, 'o')), "g");
    const struct {
        const char *text;
        QByteArray expanded;
        bool refused;
        const char *named = "$$_g::big_$$"; // the tag named when refused
    } cases[] = {
        {"[$$_JoinStrings{strings=$$_g::small_$$;$$_g::big_$$,dh=Joined}_$$]", "[s" + big + "]", false},
        // Joined, the two would pass the limit: nothing is computed or stored.
        {"[$$_JoinStrings{strings=$$_g::big_$$;$$_g::big_$$,dh=Joined}_$$]",
         "[" + kept + "JoinStrings{strings=" + big + ";" + kept + "g::big_$$,dh=Joined}_$$]", true},
        {"[$$_JoinStrings{strings=$$_g::small_$$;$$_g::outer_$$,dh=Joined}_$$]",
         "[" + kept + "JoinStrings{strings=s;" + kept + "g::outer_$$,dh=Joined}_$$]", true, "$$_g::outer_$$"},
    };
    // The holder starts with a known text, so a refused expression that stored something after all
    // would be noticed.
    jovDataHolder::setDataHolderValue("Joined", "before");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Captured anew for each case, so a message from one case cannot satisfy the next.
        testing::internal::CaptureStderr();
        const jovString expanded = jovDataHolder::replaceDataTagsWithData(c.text);
        const std::string told = testing::internal::GetCapturedStderr();
        // Compared inside EXPECT_TRUE with a short excerpt, because EXPECT_EQ would print
        // megabytes on a failure.
        EXPECT_TRUE(expanded.toByteArray() == c.expanded) << expanded.toByteArray().left(40).toStdString();
        const bool refused = c.refused;
        // Comparing the search result with refused checks both directions: the message must appear
        // when the tag is refused and must be absent when it is expanded.
        EXPECT_EQ(told.find(std::string("Tag left unexpanded: its value would make the text longer than 4 MiB: ")
                            + c.named + "\n")
                      != std::string::npos,
                  refused)
            << told;
        const jovString joined = jovDataHolder::getDataHolder("Joined", "", false)->getData();
        // Six is the length of "before", the untouched text. When computed, the holder has the big
        // text and the "s" in front of it.
        EXPECT_EQ(joined.Length(), refused ? 6 : big.size() + 1);
        jovDataHolder::setDataHolderValue("Joined", "before");
    }
}

TEST_F(DataHolderFunctionTest, ResultIsStoredUnderTheHolderNamedByDh)
{
    // The result is returned as well as stored; dh does not replace the answer.
    EXPECT_EQ(eval("JoinStrings{strings=a;b,dh=ab}"), jovString("ab"));
    EXPECT_EQ(jovDataHolder::getDataHolderValue("ab"), jovString("ab"));

    jovDataHolder::setDataHolderValue("Result", "stale");
    // The blanks around Result are trimmed, so the existing holder is the one written to. The
    // unknown view makes the result empty, and that replaces "stale".
    EXPECT_EQ(eval("ViewGeometry{view=Nowhere,dim=w,dh= Result }"), jovString());
    // An empty value alone would not tell an emptied holder from one that is gone, so its
    // existence is checked separately.
    EXPECT_TRUE(jovDataHolder::exists("Result", ""));
    EXPECT_EQ(jovDataHolder::getDataHolder("Result", "", false)->getData(), jovString()); // even the empty text
}

TEST_F(DataHolderFunctionTest, ViewGeometryReadsEdgesAndSizesTruncated)
{
    // Numbers are cut towards zero, so a top of -3.7 gives "-3". Sizes come from the uncut edges:
    // the height is 99.5 + 3.7 = 103.2, hence "103", where the cut edges would give 102. When both
    // names are present, dimension is used and dim is ignored.
    const std::vector<Case> cases = {
        {"ViewGeometry{view=Main,dim=l}", "10"},  {"ViewGeometry{view=Main,dim=t}", "-3"},
        {"ViewGeometry{view=Main,dim=r}", "250"}, {"ViewGeometry{view=Main,dim=b}", "99"},
        {"ViewGeometry{view=Main,dim=w}", "240"}, {"ViewGeometry{view=Main,dim=height}", "103"},
        {"ViewGeometry{view=Main,dimension=W}", ""}, // lower case only
        {"ViewGeometry{view=Main,dimension=l,dim=w}", "10"},
        {"ViewGeometry{view=Main,dim=x}", ""},
        {"ViewGeometry{view=Main}", ""},
        {"ViewGeometry{view=Other,dim=w}", ""},
    };
    expectAll(this, cases, [this](const char *e) { return eval(e); });
}

TEST_F(DataHolderFunctionTest, LandscapeTabAndDiagramViews)
{
    // "L1;L2" is selected as one odd id beside the plain L2, which separates functions that split
    // a list from those that take the text whole.
    services.selectedLandscapes = {"L2", "L1;L2"};
    services.activeTabs["Tabs"] = "Page2";
    // The landscapes argument is split at ";" and one selected id is enough, while a bare value is
    // taken as one id. ActiveTabView accepts a single argument, named or bare; a second argument
    // empties its answer even though Tabs is known. The format name is read without regard to
    // case.
    const std::vector<Case> cases = {
        {"LandscapeHasSelections{landscapes=L1;L2}", "true"},
        {"LandscapeHasSelections{landscape=L2}", "true"},
        {"LandscapeHasSelections{landscapes=L1;L3}", "false"},
        {"LandscapeHasSelections{landscapes=L1,landscape=L2}", "false"}, // landscapes wins
        {"LandscapeHasSelections{L1;L3}", "false"},                      // one id "L1;L3"
        {"LandscapeHasSelections{L1;L2}", "true"},                       // the id "L1;L2"
        {"LandscapeHasSelections{a=L0,b=L2}", "true"},                   // every value is an id
        {"ActiveTabView{tabview=Tabs}", "Page2"},
        {"ActiveTabView{Tabs}", "Page2"},
        {"ActiveTabView{tabview=Tabs,other=x}", ""},
        {"ActiveTabView{tabview=Plain}", ""},
        {"BoxArrowDiagramConnections{id=Diagram,format=JSON}", "{\"links\":[]}"},
        {"BoxArrowDiagramConnections{id=Diagram}", "<Links/>"},
        {"BoxArrowDiagramConnections{id=Main,format=json}", ""},
    };
    expectAll(this, cases, [this](const char *e) { return eval(e); });

    EXPECT_EQ(eval("NetworkIsAvailable{}"), jovString("false"));
    // The same evaluator changes its answer at once, so the network state is asked for at each
    // evaluation and not remembered.
    services.network = true;
    EXPECT_EQ(eval("NetworkIsAvailable{}"), jovString("true"));
}

TEST_F(DataHolderFunctionTest, ClickedIndividualFunctions)
{
    // Energy is recognised in either case and read through its own service. With the default four
    // figures 12.3456 gives "12.35", with two it gives "12". The trait type may be a word or its
    // first letter, and an unknown or missing type gives an empty text, even for a trait that
    // exists.
    const std::vector<Case> cases = {
        {"TraitValueForClickedIndividual{traitname=Energy,traittype=Quantitative}", "12.35"},
        {"TraitValueForClickedIndividual{traitname=energy,traittype=q,sigfigs=2}", "12"},
        {"TraitValueForClickedIndividual{traitname=Size,traittype=Q}", "2.346"},
        {"TraitValueForClickedIndividual{traitname=Size,traittype=q,sigfigs=abc}", "2"}, // no integer: 0 figures
        {"TraitValueForClickedIndividual{traitname=Colour,traittype=discrete}", "red"},
        {"TraitValueForClickedIndividual{traitname=Colour,traittype=x}", ""},
        {"TraitValueForClickedIndividual{traitname=Colour}", ""},
        {"TraitValueForClickedIndividual{traitname=Missing,traittype=q}", ""},
        {"SpeciesNameForClickedIndividual{}", "Rabbit"},
        {"CensusForClickedIndividual{}", "17"},
        {"ImagePathForClickedIndividual{}", "file:///labs/images/rabbit.png"},
        {"ImagePathForClickedIndividual{nameOnly=yes}", "rabbit.png"},
        {"ImagePathForClickedIndividual{nameonly=false}", "file:///labs/images/rabbit.png"},
    };
    expectAll(this, cases, [this](const char *e) { return eval(e); });

    // Only the first character of the scale is passed on, so "2x" asks for '2'.
    eval("ImagePathForClickedIndividual{drawScale=2x}");
    EXPECT_EQ(services.lastDrawScale, '2');
    eval("ImagePathForClickedIndividual{}");
    EXPECT_EQ(services.lastDrawScale, '\0'); // the landscape's current scale

    // A path without a folder part gives no name at all, rather than the path itself.
    services.imagePath = "rabbit.png";
    EXPECT_EQ(eval("ImagePathForClickedIndividual{nameOnly=true}"), jovString());

    // An individual is still clicked here, so the empty answer comes from the missing energy
    // alone.
    services.hasEnergy = false;
    EXPECT_EQ(eval("TraitValueForClickedIndividual{traitname=Energy,traittype=q}"), jovString());

    // Without a clicked individual the answer is an empty text throughout, also for the census,
    // which does not fall back to "0".
    services.clicked = false;
    for (const char *expression :
         {"SpeciesNameForClickedIndividual{}", "CensusForClickedIndividual{}", "ImagePathForClickedIndividual{}",
          "TraitValueForClickedIndividual{traitname=Colour,traittype=d}"})
        EXPECT_EQ(eval(expression), jovString()) << expression;
}

// Indexes in expressions count from 1 and the answer has three significant figures by default, so
// index=3 of x gives "4.00". The dataset may be a letter in either case, a word or a number from
// 1; dataset=0 would mean column -1 and gives nothing.
TEST_F(DataHolderFunctionTest, GraphValuesAndSlopes)
{
    // Index 0 gives "0.00", but an index past the four values gives an empty text. A slope is the
    // change in y over the change in x: from point 1 to 3 it is (50 - 10) / (4 - 1) = 13.33, shown
    // as "13.3". Where x does not grow the answer is "INF". The slope ignores dataset and index,
    // so dataset=z,index=9 still gives (20 - 10) / (2 - 1) = "10.0".
    const std::vector<Case> cases = {
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=x,index=3}", "4.00"},
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=Y,index=2}", "20.0"},
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=2,index=3,sigfigs=1}", "50"}, // column 1
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=z,index=1}", "7.00"},  // column 2
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=size,index=1}", "7.00"},
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=x,index=0}", "0.00"},
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=x,index=2.5}", "0.00"}, // no integer: 0
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=x,index=5}", ""},       // past the end
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=x,index=abc}", ""},
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=x}", ""},
        {"DataSetRendererValue{graph=Graph1,renderer=R1,dataset=0,index=1}", ""},
        {"DataSetRendererValue{graph=Graph2,renderer=R1,dataset=x,index=1}", ""},
        {"DataSetRendererSlope{graph=Graph1,renderer=R1,index1=1,index2=3}", "13.3"},
        {"DataSetRendererSlope{graph=Graph1,renderer=R1,index1=3,index2=4}", "INF"}, // equal x
        {"DataSetRendererSlope{graph=Graph1,renderer=R1,index1=3,index2=1}", "INF"}, // x falls
        {"DataSetRendererSlope{graph=Graph1,renderer=R1,index1=1,index2=2,dataset=z,index=9}", "10.0"},
        {"DataSetRendererSlope{graph=Graph1,renderer=R1,index1=1}", ""},
        {"DataSetRendererSlope{graph=Graph1,renderer=R1,index1=1,index2=9}", ""},
    };
    expectAll(this, cases, [this](const char *e) { return eval(e); });
}

TEST_F(DataHolderFunctionTest, OnlyVariablesTheProgramSetsCanBeRead)
{
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "9797");
    // This variable is set but not on the list of readable names, so the empty answer below is a
    // refusal and not a missing value.
    qputenv("VORNIK_TEST_SECRET", "hidden");
    EXPECT_EQ(eval("EnvVarValue{var=QTWEBENGINE_REMOTE_DEBUGGING}"), jovString("9797"));
    EXPECT_EQ(eval("EnvVarValue{var=VORNIK_TEST_SECRET}"), jovString());
    EXPECT_EQ(eval("EnvVarValue{var=HOME}"), jovString());
    EXPECT_EQ(eval("EnvVarValue{var=PATH}"), jovString());
    EXPECT_EQ(eval("EnvVarValue{}"), jovString());

    // The permission is given through a static call and takes effect for an evaluator that already
    // exists.
    vornik::EnvVarValue::allowVariable("VORNIK_TEST_SECRET");
    EXPECT_EQ(eval("EnvVarValue{var=VORNIK_TEST_SECRET}"), jovString("hidden"));
    // The environment is read at each evaluation: once the variable is removed the allowed name
    // gives an empty text, the same as a refused one.
    qunsetenv("VORNIK_TEST_SECRET");
    EXPECT_EQ(eval("EnvVarValue{var=VORNIK_TEST_SECRET}"), jovString());
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "");
    EXPECT_EQ(eval("EnvVarValue{var=QTWEBENGINE_REMOTE_DEBUGGING}"), jovString());
}

// Adds a temporary tree with two readable folders, base and save, and two that are not readable:
// outside, and a neighbour whose name begins like base.
class TextFileTest : public DataHolderFunctionTest
{
protected:
    void SetUp() override
    {
        // The parent's set-up comes first, because it installs the services and the evaluator that
        // read() depends on.
        DataHolderFunctionTest::SetUp();
        // A failed ASSERT here ends the set-up, and GoogleTest then skips the test body, so no
        // test runs on a half-made tree.
        ASSERT_TRUE(dir.isValid());
        base = dir.path() + "/base";
        save = dir.path() + "/save";
        outside = dir.path() + "/outside";
        ASSERT_TRUE(testsupport::writeAll(base + "/labs/Lab1/info.txt", "lab info"));
        ASSERT_TRUE(testsupport::writeAll(save + "/labs/Dl/notes.txt", "downloaded"));
        ASSERT_TRUE(testsupport::writeAll(outside + "/secret.txt", "secret"));
        // A check that merely compared the beginnings of paths would let this file through, since
        // ".../base-other" starts with ".../base".
        ASSERT_TRUE(testsupport::writeAll(dir.path() + "/base-other/x.txt", "neighbour"));
        services.folders = {jovString(base), jovString(save)};
    }

    jovString read(const QString &path)
    {
        // The path is placed in the expression as it is, so it must not contain a comma or an
        // opening brace, which would split it. The temporary bytes live until the end of this
        // statement, long enough for eval() to use them.
        return eval(("TextFile{path=" + path + "}").toUtf8().constData());
    }

    // The folder and everything in it is removed when this member is destroyed.
    QTemporaryDir dir;
    QString base, save, outside;
};

TEST_F(TextFileTest, ReadsFilesInsideTheAllowedFoldersOnly)
{
    EXPECT_EQ(read(base + "/labs/Lab1/info.txt"), jovString("lab info"));
    EXPECT_EQ(read(save + "/labs/Dl/notes.txt"), jovString("downloaded"));
    // A file URL names the same file as its plain path; the prefix is dropped before the path is
    // judged.
    EXPECT_EQ(read("file://" + base + "/labs/Lab1/info.txt"), jovString("lab info"));

    jovDataHolder::setDataHolderValue("LabFolder", jovString(base + "/labs/Lab1"));
    // The expression goes straight to the evaluator here, so the tag in the path is expanded
    // during the evaluation. The result is then judged like a path written out in full.
    EXPECT_EQ(read("$$_::LabFolder_$$/info.txt"), jovString("lab info"));

    // The two paths with ".." begin inside base but end in outside, so the place they lead to
    // decides, not their first part. A missing file and a folder give the same empty text as a
    // refusal.
    const QString refused[] = {
        outside + "/secret.txt",
        base + "/../outside/secret.txt",
        base + "/labs/../../outside/secret.txt",
        dir.path() + "/base-other/x.txt", // a folder that only begins with the same name
        base + "/labs/Lab1/missing.txt",
        base + "/labs",                   // a folder is no file
    };
    for (const QString &path : refused)
        EXPECT_EQ(read(path), jovString()) << path.toStdString();
}

TEST_F(TextFileTest, LinksAreJudgedByWhereTheyLead)
{
    // Both links have names inside base and targets outside: one is a link to a file, the other a
    // folder link in the middle of a path. Either way the real place of the file decides.
    ASSERT_TRUE(QFile::link(outside + "/secret.txt", base + "/labs/Lab1/link.txt"));
    ASSERT_TRUE(QFile::link(outside, base + "/labs/outlink"));
    EXPECT_EQ(read(base + "/labs/Lab1/link.txt"), jovString());
    EXPECT_EQ(read(base + "/labs/outlink/secret.txt"), jovString());

    // A link inside that leads inside is followed.
    ASSERT_TRUE(QFile::link(base + "/labs/Lab1/info.txt", save + "/info-link.txt"));
    EXPECT_EQ(read(save + "/info-link.txt"), jovString("lab info"));

    // An allowed folder reached through a link counts by its real place.
    ASSERT_TRUE(QFile::link(base, dir.path() + "/base-link"));
    // The folder is listed through the link while the file is asked for by its real path. They
    // match only if the allowed folder is resolved as well as the file.
    services.folders = {jovString(dir.path() + "/base-link")};
    EXPECT_EQ(read(base + "/labs/Lab1/info.txt"), jovString("lab info"));
}

// Its text may reach pages: the program's secret files in the save folder
// give nothing, whatever their mode and by whatever path; the user's own
// files kept to their owner read as any other.
TEST_F(TextFileTest, TheProgramsSecretFilesGiveNothing)
{
    const QString saveFolder = save;
    // The lambda is kept after this statement, so it holds its own copy of the folder instead of a
    // pointer to the fixture. The name given here is the key for taking the entry out again.
    jovTools::pageaccess::addSecretFiles("text file test sign-ins", [saveFolder] { return jovString(saveFolder); },
                                         "*.cred*");
    ASSERT_TRUE(testsupport::writeAll(save + "/student.cred", "verifier"));
    ASSERT_TRUE(testsupport::writeAll(save + "/notes/mine.txt", "mine"));
    // The secret file is made readable for others and the user's file below is kept to its owner,
    // so a check based on the mode would decide both the wrong way round.
    ASSERT_TRUE(QFile::setPermissions(save + "/student.cred",
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(save + "/notes/mine.txt", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The link has a harmless name that does not match the pattern; the name of the file it leads
    // to is what counts.
    ASSERT_TRUE(QFile::link(save + "/student.cred", save + "/notes/link.txt"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(save + "/student.cred"), jovString());
    EXPECT_EQ(read(save + "/notes/../student.cred"), jovString());
    EXPECT_EQ(read(save + "/notes/link.txt"), jovString());
    const std::string refusals = testing::internal::GetCapturedStderr();
    EXPECT_NE(refusals.find("TextFile: the program's secret files are not read for values"), std::string::npos)
        << refusals;
    EXPECT_EQ(read(save + "/notes/mine.txt"), jovString("mine"));
    // The list of secret files outlives the test, so the entry is taken out here. That the same
    // file can be read afterwards shows that the entry, and nothing else, caused the refusals.
    jovTools::pageaccess::removeSecretFiles("text file test sign-ins");
    EXPECT_EQ(read(save + "/student.cred"), jovString("verifier"));
}

TEST_F(TextFileTest, NothingIsReadableWithoutFolders)
{
    services.folders.clear();
    EXPECT_EQ(read(base + "/labs/Lab1/info.txt"), jovString());
    // An empty name and a folder that does not exist allow nothing. If the empty name were taken
    // for the root folder, every path would lie inside it.
    services.folders = {jovString(), jovString(dir.path() + "/no-such-folder")};
    EXPECT_EQ(read(base + "/labs/Lab1/info.txt"), jovString());
}

// By default texts read where pages read files: the running lab's module
// folders, the shared labs folder and the save folder, each file judged on
// the file that was opened.
TEST_F(TextFileTest, DefaultFoldersAreWherePagesRead)
{
    // Without installed services the default ones answer. They list no readable folders of their
    // own, and as long as no host is set there are no page folders either.
    DataHolderFunctionServices::install(nullptr);
    EXPECT_TRUE(DataHolderFunctionServices::instance()->readableFolders().empty());
    EXPECT_EQ(read(base + "/labs/Lab1/info.txt"), jovString());

    ASSERT_TRUE(testsupport::writeAll(base + "/labs/common/shared.txt", "shared"));
    ASSERT_TRUE(testsupport::writeAll(base + "/labs/Lab2/other.txt", "not running"));
    ASSERT_TRUE(testsupport::writeAll(save + "/notes/turns.txt", "mine"));
    formatterstest::FakeHost host;
    host.baseDir = jovString(base);
    host.saveDir = jovString(save);
    host.tempDir = jovString(outside);
    // Only Lab1 counts as running, so Lab2 stays closed although it lies beside it in the same
    // labs folder.
    host.runningModules = {jovString(base + "/labs/Lab1")};
    vornik::ActionManager::setHost(&host);
    EXPECT_EQ(read(base + "/labs/Lab1/info.txt"), jovString("lab info"));
    EXPECT_EQ(read(base + "/labs/common/shared.txt"), jovString("shared"));
    EXPECT_EQ(read(save + "/labs/Dl/notes.txt"), jovString("downloaded"));
    EXPECT_EQ(read(base + "/labs/Lab2/other.txt"), jovString()); // a lab that does not run
    EXPECT_EQ(read(outside + "/secret.txt"), jovString());      // the temporary folder is not one of them
    // Data holders that texts can set do not widen the folders.
    jovDataHolder::setDataHolderValue("BaseDir", jovString(outside));
    EXPECT_EQ(read(outside + "/secret.txt"), jovString());
    // A name that turns into a link to a file outside after its check gives
    // nothing.
    const QString turned = save + "/notes/turns.txt";
    const QString target = outside + "/secret.txt";
    // This hook runs after the path was checked and before the file is opened, which is the moment
    // when a name can still change its meaning. It reacts only to the one path under test.
    jovTools::pagefiles::setBeforeOpen([&](const QString &path) {
        if (path == turned) {
            // QFile::link does not replace an existing file, so the file has to be removed before
            // the link can take its name.
            QFile::remove(path);
            QFile::link(target, path);
        }
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(turned), jovString());
    const std::string refusals = testing::internal::GetCapturedStderr();
    // The hook refers to local variables of this test, so it is taken out before they go out of
    // scope.
    jovTools::pagefiles::setBeforeOpen(nullptr);
    EXPECT_NE(refusals.find("Read refused: TextFile: a page reads files only inside"), std::string::npos) << refusals;
    // The host is a local object, and the action manager must not keep a pointer to it after the
    // test ends.
    vornik::ActionManager::setHost(nullptr);
}

TEST(DataHolderFunctionDefaults, WithoutServicesEveryFunctionAnswersHarmlessly)
{
    // This test has no fixture, so it takes out whatever services are installed to be sure that
    // the defaults answer.
    DataHolderFunctionServices::install(nullptr);
    DataHolderFunctionEvaluator evaluator;
    EXPECT_EQ(evaluator.getFunctions().size(), 14u);
    // The two yes-or-no questions answer "false" and the others an empty text; no function needs
    // installed services to be evaluated.
    const std::vector<Case> cases = {
        {"LandscapeHasSelections{landscape=L1}", "false"},
        {"ActiveTabView{tabview=T}", ""},
        {"NetworkIsAvailable{}", "false"},
        {"ImagePathForClickedIndividual{}", ""},
        {"TraitValueForClickedIndividual{traitname=a,traittype=d}", ""},
        {"SpeciesNameForClickedIndividual{}", ""},
        {"CensusForClickedIndividual{}", ""},
        {"DataSetRendererValue{graph=G,renderer=R,dataset=x,index=1}", ""},
        {"DataSetRendererSlope{graph=G,renderer=R,index1=1,index2=2}", ""},
        {"BoxArrowDiagramConnections{id=D}", ""},
        {"ViewGeometry{view=V,dim=w}", ""},
    };
    for (const Case &c : cases) {
        evaluator.setData(c.expression);
        EXPECT_EQ(evaluator.getData(), jovString(c.expected)) << c.expression;
    }
}

TEST(DataHolderFunctionDefaults, AnEvaluatorLeavesTheRegistryWhenDestroyed)
{
    jovDataHolder::clearAllDataHolders();
    {
        auto *evaluator = new DataHolderFunctionEvaluator();
        // The evaluator is made on the heap so that the test can destroy it while the registry
        // still points to it.
        jovDataHolder::sDataHolderFunctionEvaluator = evaluator;
        EXPECT_EQ(jovDataHolder::getDataHolderValue("JoinStrings{strings=1;2}"), jovString("12"));
        EXPECT_TRUE(jovDataHolder::getDataHolderNames("").empty()); // it is no registered holder
        delete evaluator;
    }
    // The destructor clears the registry's pointer. Otherwise the next lookup in the empty group
    // would call a deleted object.
    EXPECT_EQ(jovDataHolder::sDataHolderFunctionEvaluator, nullptr);
}

} // namespace

namespace {

// A function another subsystem would register: the argument "text" upper-cased.
class ShoutFunction : public vornik::DataHolderFunction
{
public:
    // The function only computes its text. Storing the result under dh is done by the evaluator,
    // so a registered function gets that without code of its own.
    jovString evaluate(ArgMap &args) override { return getArgValue("text", args).ToUpper(); }
};

TEST(DataHolderFunctionRegistry, ARegisteredFunctionIsOfferedByLaterEvaluatorsAndReplacesOneOfItsName)
{
    DataHolderFunctionEvaluator before;
    // What is registered is a maker and not a function object. An evaluator settles its functions
    // when it is constructed, so the one made before this line never learns of Shout.
    vornik::DataHolderFunctions::add("Shout", [] { return new ShoutFunction(); });
    DataHolderFunctionEvaluator after;
    before.setData("Shout{text=hey}");
    after.setData("Shout{text=hey,dh=shouted}");
    EXPECT_EQ(before.getData(), jovString()) << "made before the function was registered";
    EXPECT_EQ(after.getData(), jovString("HEY"));
    EXPECT_EQ(jovDataHolder::getDataHolderValue("shouted", ""), jovString("HEY"));

    // A subsystem's own answer replaces the built-in function of that name.
    vornik::DataHolderFunctions::add("NetworkIsAvailable", [] { return new ShoutFunction(); });
    DataHolderFunctionEvaluator replaced;
    replaced.setData("NetworkIsAvailable{text=up}");
    EXPECT_EQ(replaced.getData(), jovString("UP"));
    // The built-in fourteen and Shout make fifteen; the second NetworkIsAvailable took the place
    // of the first and did not add to the count.
    EXPECT_EQ(replaced.getFunctions().size(), 15u);

    // Registrations last beyond this test, so Shout is removed and the built-in network function
    // is registered again over its replacement. Later tests count on fourteen functions.
    vornik::DataHolderFunctions::remove("Shout");
    vornik::DataHolderFunctions::add("NetworkIsAvailable", [] { return new vornik::NetworkIsAvailable(); });
    DataHolderFunctionEvaluator restored;
    EXPECT_EQ(restored.getFunctions().size(), 14u);
    restored.setData("NetworkIsAvailable{}");
    EXPECT_EQ(restored.getData(), jovString("false"));
    jovDataHolder::clearAllDataHolders();
}

} // namespace

// Services installed by several parts of the window program: each answers
// its own questions and leaves the rest to those installed before it, and
// taking one out (wherever it stands) keeps the others joined.
TEST(DataHolderFunctionServicesChain, EachAnswersItsOwnAndTheRestGoesOn)
{
    struct Selections : DataHolderFunctionServices {
        bool landscapeHasSelections(const jovString &viewId) override
        {
            // A service answers what it knows and otherwise calls the base class, which passes the
            // question to the service installed before it. Returning false here directly would
            // hide the answers of the others.
            return viewId == "L1" || DataHolderFunctionServices::landscapeHasSelections(viewId);
        }
    };
    struct Tabs : DataHolderFunctionServices {
        jovString activeTabViewId(const jovString &viewId) override
        {
            return viewId == "T" ? jovString("Page2") : DataHolderFunctionServices::activeTabViewId(viewId);
        }
    };
    struct Network : DataHolderFunctionServices {
        // This override never calls the base class, so the question about the network ends here.
        bool isNetworkAvailable() override { return true; }
    };
    Selections selections;
    Tabs tabs;
    Network network;
    // Empties the chain first, so the answers below come from these three objects alone.
    DataHolderFunctionServices::install(nullptr);
    DataHolderFunctionServices::install(&selections);
    DataHolderFunctionServices::install(&tabs);
    // The latest service stands at the front, so the order of asking is now network, tabs,
    // selections.
    DataHolderFunctionServices::install(&network);
    DataHolderFunctionServices *services = DataHolderFunctionServices::instance();
    EXPECT_EQ(services, &network);
    // Network and tabs do not override this question, so the base class hands it on twice until
    // selections answers. For "L2" nobody answers yes, and the end of the chain gives false.
    EXPECT_TRUE(services->landscapeHasSelections("L1"));
    EXPECT_FALSE(services->landscapeHasSelections("L2"));
    EXPECT_EQ(services->activeTabViewId("T"), jovString("Page2"));
    EXPECT_TRUE(services->isNetworkAvailable());

    // The one in the middle leaves; those on either side stay joined.
    DataHolderFunctionServices::uninstall(&tabs);
    // With tabs gone nobody knows "T", so the answer is the default empty text. The next check
    // shows that network now leads straight to selections.
    EXPECT_EQ(services->activeTabViewId("T"), jovString());
    EXPECT_TRUE(services->landscapeHasSelections("L1"));

    // Installed again, it moves to the front without making a loop.
    DataHolderFunctionServices::install(&selections);
    EXPECT_EQ(DataHolderFunctionServices::instance(), &selections);
    EXPECT_TRUE(DataHolderFunctionServices::instance()->isNetworkAvailable());
    // Nobody knows "L2", so this question travels the whole chain; with a loop in it the call
    // would never return.
    EXPECT_FALSE(DataHolderFunctionServices::instance()->landscapeHasSelections("L2"));

    // The services are local objects, so they are taken out before they are destroyed. With both
    // gone the default answer for the network is false again.
    DataHolderFunctionServices::uninstall(&selections);
    DataHolderFunctionServices::uninstall(&network);
    EXPECT_FALSE(DataHolderFunctionServices::instance()->isNetworkAvailable());
    DataHolderFunctionServices::install(nullptr);
}
