// Environment rules that write states into a discrete grid: squares,
// stripes, rectangles, grid files and the reset to the default state, each
// made by name and given its parameters from "Parameter" elements.

#include "../population/RuleWorld.h"

#include "model/core/Model.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"
#include "model/siterule/EnvironmentRule.h"

#include "jovTools/spatial/jovMovingLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace grid_patch_env_rules_test {

namespace {

using namespace ruleworld;

// Holds the terrain that the rules paint. Each test builds its own World as a local, so that world
// is destroyed before the terrain whose address was given to it. start() has to run before any
// rule does, because it creates both the running site and the grid.
struct GridPatchRules : testing::Test
{
    GridPatchRules() : terrain("Terrain", GridLayer, 1.0f) {}
    // A world of width x height with a 1 x 1 grid of the terrain on it.
    void start(World &world, int width, int height)
    {
        // The states come first, because the default loaded below refers to one of them by name.
        terrain.addState("Land");
        terrain.addState("Water");
        jovXMLElement element("Environment");
        element.addElement(new jovXMLElement("DefaultState", "Land"));
        terrain.loadDiscreteEnvironment(&element, &world.model, links, nullptr);
        world.start();
        // Height goes before width here, the reverse of this helper's own order. Only the 10 x 20
        // world would reveal a swap, as the others are square. A failed assertion leaves start()
        // but not the test that called it.
        ASSERT_TRUE(world.running->createGridEnvironmentLayer(&terrain, 1.0f, height, width));
    }
    // The model is passed separately from the world, because the file rules in later tests need
    // one with an experiment folder. The kind doubles as the rule's name, and every rule made here
    // works on terrain. An unknown kind gives null, returned before any parameter is loaded.
    std::unique_ptr<EnvironmentRule> make(const char *kind, VisibleModel *model, const std::string &parameters)
    {
        std::unique_ptr<EnvironmentRule> rule(EnvironmentRule::makeEnvironmentRule(kind, kind, model, &terrain));
        if (!rule)
            return rule;
        std::unique_ptr<jovXMLElement> element = parse("<EnvironmentRule>" + parameters + "</EnvironmentRule>");
        rule->loadParameters(element->getChildren(jovString("Parameter")), links, &errors);
        rule->setPtrParameterValues(&errors);
        return rule;
    }
    // One letter per cell of a row: L land, W water.
    std::string row(World &world, int width, float y)
    {
        std::string out;
        // Sampling at c + 0.5 reads the middle of each cell, away from the borders where two cells
        // meet. Any value other than "Water" prints as L, so an L alone does not prove that "Land"
        // is stored there.
        for (int c = 0; c < width; ++c)
            out += world.running->getDiscreteEnvironmentValueAtPoint(&terrain, float(c) + 0.5f, y) == "Water" ? 'W' : 'L';
        return out;
    }

    DiscreteEnvironmentImp terrain;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(GridPatchRules, ASquareIsCentredAndReportsItsPerimeter)
{
    World world(10.0f, 20.0f);
    TraitCreationInfo info;
    info.traitType = QuantTraitType;
    info.initType = DefaultValueInit;
    info.defaultValue = 0.0f;
    info.name = "Perimeter";
    // Traits have to be on the site before start() launches the running one. The same info serves
    // for both, with only the name changed.
    world.site->addTrait(&info, -1);
    info.name = "Ratio";
    world.site->addTrait(&info, -1);
    start(world, 10, 20);
    std::unique_ptr<EnvironmentRule> square = make(
        "Create Square Discrete Patch", &world.model,
        parameterXml("Patch value", "Water") + parameterXml("Patch area", "100") +
            "<Parameter><ParameterName>Patch perimeter site trait</ParameterName><SiteTraitParameterValue><SiteName>A"
            "</SiteName><TraitName>Perimeter</TraitName></SiteTraitParameterValue></Parameter>"
            "<Parameter><ParameterName>Patch perimeter-to-area ratio site trait</ParameterName><SiteTraitParameterValue>"
            "<SiteName>A</SiteName><TraitName>Ratio</TraitName></SiteTraitParameterValue></Parameter>");
    ASSERT_TRUE(square);
    EXPECT_TRUE(errors.empty());
    // An area of 100 gives a side of 10. Centred in a world 10 wide and 20 high, the square fills
    // the full width and runs from y = 5 to y = 15, so rows 5.5 and 14.5 are its first and last
    // and their neighbours stay land.
    square->doRule(world.running.get());
    EXPECT_EQ(row(world, 10, 4.5f), "LLLLLLLLLL");
    EXPECT_EQ(row(world, 10, 5.5f), "WWWWWWWWWW");
    EXPECT_EQ(row(world, 10, 14.5f), "WWWWWWWWWW");
    EXPECT_EQ(row(world, 10, 15.5f), "LLLLLLLLLL");
    // All four sides count, including the two that lie on the edge of the world: 4 x 10 = 40. The
    // ratio is 40 / 100 = 0.4.
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(jovString("Perimeter")), 40.0f);
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(jovString("Ratio")), 0.4f);

    // The reset returns the current grid to the default state.
    std::unique_ptr<EnvironmentRule> reset = make("Reset to Discrete Default Value", &world.model, "");
    // Row 10.5 lay inside the square, so finding it all land shows that the reset rewrote it. The
    // rule needs no parameters.
    reset->doRule(world.running.get());
    EXPECT_EQ(row(world, 10, 10.5f), "LLLLLLLLLL");
}

TEST_F(GridPatchRules, StripesRectanglesAndTheTimestepGate)
{
    World world(10.0f, 10.0f);
    start(world, 10, 10);
    std::unique_ptr<EnvironmentRule> none =
        make("Create Vertical Discrete Patches", &world.model, parameterXml("Patch value", "Water") + parameterXml("Patch number", "0"));
    none->doRule(world.running.get());
    std::unique_ptr<EnvironmentRule> thin =
        make("Create Vertical Discrete Patches", &world.model, parameterXml("Patch value", "Water") + parameterXml("Patch width", "0"));
    thin->doRule(world.running.get());
    // One check covers both rules above: a patch number of 0 and a patch width of 0 each leave the
    // grid as it was.
    EXPECT_EQ(row(world, 10, 5.5f), "LLLLLLLLLL");
    std::unique_ptr<EnvironmentRule> stripes =
        make("Create Vertical Discrete Patches", &world.model, parameterXml("Patch value", "Water") + parameterXml("Patch width", "1"));
    // The patch number is left out and two stripes appear. Each sits in the middle of its half of
    // the world: the halves are 5 wide, the centres fall at 2.5 and 7.5, and a width of 1 fills
    // just cells 2 and 7. The first and last rows show that the stripes run the full height.
    stripes->doRule(world.running.get());
    EXPECT_EQ(row(world, 10, 0.5f), "LLWLLLLWLL");
    EXPECT_EQ(row(world, 10, 9.5f), "LLWLLLLWLL");

    // Corners in either order; an edge on a cell boundary leaves that cell out.
    std::unique_ptr<EnvironmentRule> rect =
        make("Place Rectangle Discrete Patch", &world.model,
             parameterXml("Patch value", "Water") + parameterXml("Min X", "9.5") + parameterXml("Max X", "4") +
                 parameterXml("Min Y", "1") + parameterXml("Max Y", "0") + parameterXml("Timestep", "5"));
    // The site's timestep and the argument are kept equal throughout, as they would be in a run.
    // For steps 0 to 4 the rule must stay idle, so the row still shows only the stripes.
    for (unsigned int t = 0; t < 5; ++t) {
        world.running->setTimestep(t);
        rect->doRule(world.running.get(), t);
    }
    EXPECT_EQ(row(world, 10, 0.5f), "LLWLLLLWLL");
    world.running->setTimestep(5);
    rect->doRule(world.running.get(), 5u);
    // The corners sort to x from 4 to 9.5 and y from 0 to 1. Cell 9 is only half covered and still
    // turns to water, while row 1.5 is untouched because the rectangle ends exactly on its lower
    // border.
    EXPECT_EQ(row(world, 10, 0.5f), "LLWLWWWWWW");
    EXPECT_EQ(row(world, 10, 1.5f), "LLWLLLLWLL");
    // An unknown state changes nothing.
    std::unique_ptr<EnvironmentRule> unknown =
        make("Place Rectangle Discrete Patch", &world.model, parameterXml("Patch value", "Lava") + parameterXml("Max X", "10") +
                                                              parameterXml("Max Y", "10"));
    // "Lava" is not among the states that start() adds. The row checked next still holds stripes,
    // so either painting over it or resetting it to land would show.
    unknown->doRule(world.running.get());
    EXPECT_EQ(row(world, 10, 1.5f), "LLWLLLLWLL");
    EXPECT_TRUE(errors.empty());
}

TEST_F(GridPatchRules, GridFilesWritePointsThenPatchesAndStayInsideTheLab)
{
    QTemporaryDir folder;
    const QString exp = folder.path() + "/lab/exp";
    QDir().mkpath(exp);
    // The rule takes its folder from the model given to make(), so this separate Model carries the
    // experiment folder while the world keeps its own.
    Model model;
    model.setExpDir(jovString(exp));
    World world(10.0f, 10.0f);
    start(world, 10, 10);
    auto write = [](const QString &path, const char *text) {
        // The file closes when the lambda returns, which puts the text on disk before a rule opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The file goes into lab, one level above the experiment folder, and is still found by its
    // bare name.
    write(folder.path() + "/lab/grid.xml",
          "<Grid><Patch><MinX>3</MinX><MaxX>0</MaxX><MinY>0</MinY><MaxY>1</MaxY><Value>Land</Value></Patch>"
          "<Point><X>1.5</X><Y>0.5</Y><Value>Water</Value></Point>"
          "<Point><X>5.5</X><Y>0.5</Y><Value>Water</Value></Point>"
          "<Point><X>6.5</X><Y>0.5</Y><Value>Lava</Value></Point>"
          "<Point><X>7.5</X><Value>Water</Value></Point></Grid>");
    std::unique_ptr<EnvironmentRule> load =
        make("Discrete Grid Environment Load XML File", &model, parameterXml("File name", "grid.xml"));
    ASSERT_TRUE(load);
    // Of the points, 5.5 is the only one that stays visible: 6.5 names an unknown state and 7.5
    // has no Y, so both are skipped. The patch has its X corners reversed and covers cells 0 to 2.
    load->doRule(world.running.get());
    // The patch, though listed first, overwrites the point at 1.5.
    EXPECT_EQ(row(world, 10, 0.5f), "LLLLLWLLLL");

    write(folder.path() + "/outside.xml",
          "<Grid><Patch><MinX>0</MinX><MaxX>10</MaxX><MinY>0</MinY><MaxY>10</MaxY><Value>Water</Value></Patch></Grid>");
    // The same file is reached by the first name when starting from exp and by the second when
    // starting from lab, so both possible base folders are tried. Its patch would flood the whole
    // grid, which lets a single row at the end reveal a load from any of these attempts.
    for (const char *name : {"../../outside.xml", "../outside.xml"}) {
        std::unique_ptr<EnvironmentRule> escape =
            make("Discrete Grid Environment Load XML File", &model, parameterXml("File name", name));
        escape->doRule(world.running.get());
    }
    // The full path points directly at an existing file, so the unchanged grid is due to the rule
    // declining it and not to a file that could not be found.
    std::unique_ptr<EnvironmentRule> absolute = make("Discrete Grid Environment Load XML File", &model,
                                                     parameterXml("File name", (folder.path() + "/outside.xml").toStdString().c_str()));
    absolute->doRule(world.running.get());
    EXPECT_EQ(row(world, 10, 5.5f), "LLLLLLLLLL");
}

TEST_F(GridPatchRules, WallsComeFromObjectFilesAndAreCleared)
{
    QTemporaryDir folder;
    Model model;
    model.setExpDir(jovString(folder.path() + "/exp"));
    QDir().mkpath(folder.path() + "/exp");
    World world(10.0f, 10.0f);
    start(world, 10, 10);
    DiscreteEnvironmentImp walls("Walls", ObjectLayer, 1.0f);
    walls.addState("Membrane");
    ASSERT_TRUE(world.running->createObjectEnvironmentLayer(&walls));
    {
        QFile file(folder.path() + "/exp/walls.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The places stand for the id, the state and an optional bounding rectangle. Every wall
        // made from this runs upright at x = 5 over the full height.
        const char *line = "<Line><Id>%1</Id><End1><X>5</X><Y>0</Y></End1><End2><X>5</X><Y>10</Y></End2>"
                           "<Value>%2</Value><Mass>1</Mass><Rotates>false</Rotates><Translates>true</Translates>%3</Line>";
        QString text = "<Walls>";
        // Of the five lines two are kept. The second "2" repeats an id, "3" has a state that walls
        // lacks, and "4" has no end points. This first one gives its X bounds in reverse, 8 then
        // 2, and is expected back as 2 to 8.
        text += QString(line).arg("2", "Membrane", "<BoundRect><MinX>8</MinX><MaxX>2</MaxX><MinY>0</MinY><MaxY>10</MaxY></BoundRect>");
        text += QString(line).arg("2", "Membrane", "");
        text += QString(line).arg("3", "Glass", "");
        text += QString("<Line><Id>4</Id><Value>Membrane</Value></Line>");
        text += QString(line).arg("10", "Membrane", "");
        text += "</Walls>";
        file.write(text.toUtf8());
    }
    // Built directly instead of through make(), which would tie the rule to the terrain rather
    // than to walls.
    std::unique_ptr<EnvironmentRule> rule(
        EnvironmentRule::makeEnvironmentRule("Discrete Object Environment Load XML File", "w", &model, &walls));
    ASSERT_TRUE(rule);
    std::unique_ptr<jovXMLElement> element = parse("<E>" + parameterXml("File name", "walls.xml") + "</E>");
    rule->loadParameters(element->getChildren(jovString("Parameter")), links, &errors);
    rule->doRule(world.running.get());
    // The second run must not add the walls again; the list below still has two.
    rule->doRule(world.running.get());
    ObjectEnvLayer *layer = world.running->getObjEnvLayer(&walls);
    std::vector<jovString> ids;
    for (SpatialObject *object : layer->getSpatialObjects())
        ids.push_back(object->getId());
    // "10" comes before "2", as it does when ids are compared as text, although the file lists
    // them the other way round.
    EXPECT_EQ(ids, (std::vector<jovString>{"10", "2"}));
    // The first wall "2" keeps its normalised bounding rectangle; "10" gets the landscape.
    auto *first = dynamic_cast<jovTools::jovMovingLine *>(layer->getSpatialObject("2")->getShape());
    // The cast gives null for any other shape, so this must stop the test before the rectangle is
    // read.
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->getBoundRect().minPoint.x, 2.0f);
    EXPECT_FLOAT_EQ(first->getBoundRect().maxPoint.x, 8.0f);
    auto *last = dynamic_cast<jovTools::jovMovingLine *>(layer->getSpatialObject("10")->getShape());
    ASSERT_TRUE(last);
    EXPECT_FLOAT_EQ(last->getBoundRect().maxPoint.x, 10.0f);

    std::unique_ptr<EnvironmentRule> clear(EnvironmentRule::makeEnvironmentRule("Clear Objects", "c", &model, &walls));
    ASSERT_TRUE(clear);
    clear->doRule(world.running.get());
    EXPECT_TRUE(layer->getSpatialObjects().empty());
    // Clearing a layer that is already empty has to work too. The layer itself stays in place,
    // which is why the pointer fetched earlier can still be used.
    clear->doRule(world.running.get());
    EXPECT_TRUE(errors.empty());
}

} // namespace

} // namespace grid_patch_env_rules_test
