// The lab drawing tool: the single global tool with its trait codes and
// species draw orders, and how lab loading fills, empties and releases it.
#include "JovStringPrinting.h"

#include "app/lab/DrawToolParts.h"
#include "app/lab/LabParts.h"
#include "app/models/ModelManager.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/ui/jovWidgetToolkit.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/LabDrawToolConnection.h"
#include "ui/landscape/TraitCode.h"

#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using jovTools::jovGraphicsTool;
using jovTools::jovString;
using jovTools::jovXMLElement;
using vornik::DrawTool;

namespace {

// The caller owns the parsed tree. Where a test passes drawToolXml(...).get(), the tree is freed
// at the end of that statement, so the tool has to take what it needs during the call.
std::unique_ptr<jovXMLElement> drawToolXml(const std::string &text)
{
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(jovString(text.c_str()), false, false));
}

// A code that counts how many codes are alive.
class CountedCode : public vornik::TraitCode
{
public:
    // The counter belongs to the test and must outlive the codes that point at it. It goes up here
    // and down in the destructor, so a count of 0 shows that the tool destroyed the codes it was
    // given.
    explicit CountedCode(int *alive) : mAlive(alive) { ++*mAlive; }
    ~CountedCode() override { --*mAlive; }
    bool indivQualifies(ZylModel::Individual *) override { return true; }

private:
    int *mAlive;
};

// The nested codes count too: countedCode(&alive, 2) raises alive by 3, one outer code and two
// held in its mNestedCodes.
std::unique_ptr<vornik::TraitCode> countedCode(int *alive, int nested = 0)
{
    auto code = std::make_unique<CountedCode>(alive);
    for (int i = 0; i < nested; ++i)
        code->mNestedCodes.push_back(std::make_unique<CountedCode>(alive));
    return code;
}

// A null list reads "(none)" and an empty list reads "", so a test can tell a model without an
// order from one whose order is empty.
std::string joinedNames(const DrawTool::SpeciesNames *names)
{
    if (!names)
        return "(none)";
    std::string text;
    for (const jovString &name : *names)
        text += (text.empty() ? "" : ",") + std::string(name.toCString());
    return text;
}

// The drawing tool, lab parts, quit releases and viewable services are shared by the whole
// process. TearDown puts them back, so the tests can run in one process in whatever order.
class DrawToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These ids are the texts the ModelId elements below use, so an order written for "pond"
        // is found again with the pond pointer.
        models.addModel("pond", new ZylModel::VisibleModel(), true);
        models.addModel("lake", new ZylModel::VisibleModel(), false);
        pond = models.getModel("pond");
        lake = models.getModel("lake");
    }
    void TearDown() override
    {
        // Without this release the tool would live on into the next test, and the check for a null
        // sGraphicsTool at the start of TheSingleToolIsGlobalAndInitEmptiesItInPlace would fail.
        DrawTool::release();
        vornik::setLabDrawingToolSource({});
        vornik::LabParts::clear();
        vornik::QuitReleases::reset();
        jovTools::jovViewable::services() = jovTools::jovViewableServices();
    }

    vornik::ModelManager models;
    ZylModel::VisibleModel *pond = nullptr;
    ZylModel::VisibleModel *lake = nullptr;
};

TEST_F(DrawToolTest, SpeciesDrawOrdersServeTheirModelElseTheDefault)
{
    struct Case
    {
        // Up to two documents are applied one after the other, and "" stands for no document.
        const char *roots[2];
        // The names expected for the pond, for the lake and for a null model, as joinedNames
        // writes them.
        std::string pond, lake, none;
    };
    const Case cases[] = {
        // Without a ModelId the order serves every model without its own.
        {{"<I><SpeciesDrawOrder><Species>snail</Species><Species>duckweed</Species></SpeciesDrawOrder></I>", ""},
         "snail,duckweed", "snail,duckweed", "snail,duckweed"},
        {{"<I><SpeciesDrawOrder><Species>a</Species></SpeciesDrawOrder>"
          "<SpeciesDrawOrder><ModelId>pond</ModelId><Species>p1</Species><Species>p2</Species></SpeciesDrawOrder></I>",
          ""},
         "p1,p2", "a", "a"},
        // A ModelId that names no model is skipped; nothing else serves lake.
        {{"<I><SpeciesDrawOrder><ModelId>sea</ModelId><Species>s</Species></SpeciesDrawOrder>"
          "<SpeciesDrawOrder><ModelId>pond</ModelId><Species>p</Species></SpeciesDrawOrder></I>",
          ""},
         "p", "(none)", "(none)"},
        // A later order of the same model replaces the earlier, across roots.
        {{"<I><SpeciesDrawOrder><ModelId>lake</ModelId><Species>x</Species><Species>y</Species></SpeciesDrawOrder></I>",
          "<J><SpeciesDrawOrder><ModelId>lake</ModelId><Species>z</Species></SpeciesDrawOrder></J>"},
         "(none)", "z", "(none)"},
        {{"<I><Font><Name>n</Name></Font></I>", ""}, "(none)", "(none)", "(none)"},
    };
    DrawTool *tool = DrawTool::getDrawTool();
    for (const Case &c : cases) {
        // The cases share one tool. Without clearing, the default order "a" of the second case
        // would still serve the lake in the third, where "(none)" is expected.
        tool->clearSpeciesDrawOrders();
        for (const char *text : c.roots) {
            if (*text)
                tool->configureWithXML(drawToolXml(text).get());
        }
        SCOPED_TRACE(c.roots[0]);
        EXPECT_EQ(joinedNames(tool->getSpeciesDrawOrder(pond)), c.pond);
        EXPECT_EQ(joinedNames(tool->getSpeciesDrawOrder(lake)), c.lake);
        // A null model has no order of its own, so it gets the default order or none.
        EXPECT_EQ(joinedNames(tool->getSpeciesDrawOrder(nullptr)), c.none);
    }
    // A null element must simply be accepted; reaching the end of the test is the check.
    tool->configureWithXML(nullptr);
}

TEST_F(DrawToolTest, TheSingleToolIsGlobalAndInitEmptiesItInPlace)
{
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, nullptr);
    DrawTool *tool = DrawTool::getDrawTool();
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, tool);
    EXPECT_EQ(DrawTool::getDrawTool(), tool);

    int alive = 0;
    tool->addTraitCode(pond, "snail", countedCode(&alive, 2));
    tool->addTraitCode(pond, "snail", countedCode(&alive));
    tool->addTraitCode(nullptr, "duckweed", countedCode(&alive));
    // Three codes from the first call, one from the second and one from the third make 5.
    ASSERT_EQ(alive, 5);
    ASSERT_NE(tool->getTraitCodes(pond), nullptr);
    // Nested codes are no entries of their own: the pond has four codes alive here, but two
    // entries under "snail".
    EXPECT_EQ(tool->getTraitCodes(pond)->at("snail").size(), 2u);
    EXPECT_EQ(tool->getTraitCodes(lake), nullptr); // no fallback to the null key
    tool->addImage("leaf", new QImage(2, 2, QImage::Format_ARGB32));
    tool->configureWithXML(drawToolXml("<I><SpeciesDrawOrder><Species>a</Species></SpeciesDrawOrder></I>").get());

    // init keeps the object and empties its images and trait codes.
    EXPECT_EQ(DrawTool::init(), tool);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(tool->getTraitCodes(pond), nullptr);
    EXPECT_EQ(tool->getTraitCodes(nullptr), nullptr);
    EXPECT_EQ(tool->getImage("leaf"), nullptr);
    EXPECT_EQ(joinedNames(tool->getSpeciesDrawOrder(pond)), "a"); // the loader empties these itself

    // A magnifier's own tool is global while it lives, then the lab's again.
    {
        // Constructing a DrawTool makes it the global tool and destroying it puts the previous one
        // back. getDrawTool is not affected and keeps answering with the lab's tool.
        DrawTool magnifier;
        EXPECT_EQ(jovGraphicsTool::sGraphicsTool, &magnifier);
        EXPECT_EQ(DrawTool::getDrawTool(), tool);
    }
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, tool);

    tool->addTraitCode(lake, "snail", countedCode(&alive, 1));
    DrawTool::release();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, nullptr);
    DrawTool::release(); // nothing left to release
    // The new tool is not compared with the old pointer, because the allocator may hand out the
    // same address again.
    DrawTool *next = DrawTool::getDrawTool();
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, next);
}

TEST_F(DrawToolTest, LabLoadsFillEmptyAndReleaseTheLabTool)
{
    vornik::installDrawToolParts();
    vornik::installLabDrawTool();
    jovTools::jovWidgetToolkit::install();
    // Runs one lab part by its name as a lab load would: clear first, then load. The other way
    // round, clear would throw away what load had just read. A name that is not in the list fails
    // the test.
    auto run = [](const char *name, vornik::LabContext &lab) {
        for (const vornik::LabPart &part : vornik::LabParts::list()) {
            if (part.name == name) {
                EXPECT_TRUE(part.windowOnly) << name;
                if (part.clear)
                    part.clear(lab);
                if (part.load)
                    part.load(lab);
                return;
            }
        }
        ADD_FAILURE() << "no part " << name;
    };
    // One lab load with a window and a single root element. It runs the two parts that concern the
    // tool, the tool itself before its traits.
    auto load = [&](jovXMLElement *root) {
        vornik::LabContext lab;
        lab.hasWindow = true;
        lab.roots = {root};
        run("draw tool", lab);
        run("draw tool traits", lab);
    };

    DrawTool *tool = DrawTool::getDrawTool();
    EXPECT_EQ(vornik::labDrawingTool(), tool);

    int alive = 0;
    tool->addTraitCode(pond, "snail", countedCode(&alive));
    tool->addImage("old", new QImage(2, 2, QImage::Format_ARGB32));
    auto first = drawToolXml("<I><Font><Name>title</Name><Family>Serif</Family><Point>15</Point></Font>"
                     "<SpeciesDrawOrder><ModelId>pond</ModelId><Species>snail</Species></SpeciesDrawOrder></I>");
    load(first.get());
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(tool->getImage("old"), nullptr);
    EXPECT_EQ(joinedNames(tool->getSpeciesDrawOrder(pond)), "snail");
    jovTools::jovFontConfig title;
    EXPECT_TRUE(tool->getFontConfig("title", &title));

    // The next lab's load forgets the orders of the lab before.
    auto second = drawToolXml("<I><SpeciesDrawOrder><Species>duckweed</Species></SpeciesDrawOrder></I>");
    load(second.get());
    // The pond now gets the default order. Had the first lab's own order for the pond survived, it
    // would win over the default and give "snail".
    EXPECT_EQ(joinedNames(tool->getSpeciesDrawOrder(pond)), "duckweed");
    EXPECT_EQ(DrawTool::getDrawTool(), tool);

    // Viewables find fonts and images in the global tool.
    tool->addImage("cursor", new QImage(3, 4, QImage::Format_ARGB32));
    const jovTools::jovViewableServices &services = jovTools::jovViewable::services();
    QFont font;
    ASSERT_TRUE(services.findFont);
    // The font "title" comes from the first lab and the second one names no fonts, so a load
    // replaces the draw orders but leaves earlier fonts in place.
    EXPECT_TRUE(services.findFont("title", &font));
    EXPECT_EQ(font.pointSize(), 15);
    EXPECT_FALSE(services.findFont("nosuchfont", &font));
    QImage image;
    EXPECT_TRUE(services.findImage(nullptr, "cursor", &image));
    EXPECT_EQ(image.size(), QSize(3, 4));
    EXPECT_FALSE(services.findImage(nullptr, "missing", &image));

    // The quit release deletes the lab's tool.
    for (const vornik::QuitRelease &release : vornik::QuitReleases::list()) {
        if (release.name == "draw tool")
            release.release();
    }
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, nullptr);
}

} // namespace
