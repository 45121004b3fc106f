// Views over time on a small lineage model of their own: two sites, one
// species arriving in the first, the lineage tree built by the real engine.
// The tree splits when individuals are transplanted and carries markers
// added through the run's tree editor; steps run the real model.

#include "ModelRegistrySupport.h"
#include "LabWindowTestSupport.h"
#include "app/models/ModelManager.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovNode.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/site/SimulationData.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/timeviews/TreeNodeView.h"
#include "ui/timeviews/Notebook.h"
#include "ui/landscape/DragSource.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/landscape/UIIndividual.h"
#include "ui/timeviews/FossilRecordView.h"
#include "ui/infowindow/InfoWindow.h"
#include "model/stat/ModelSampler.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/core/Species.h"
#include "jovTools/spatial/jovCloneableObject.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <list>
#include <memory>

using namespace labwindowtest;
using jovTools::jovNode;
using jovTools::jovNodeSkin;
using jovTools::jovPosition;
using jovTools::jovSmartImage;
using vornik::TreeNodeLabel;
using vornik::TreeNodeView;

namespace timeviewstest {

// Gives the dominant allele an initial frequency of 1 and the recessive one 0, so the founders all
// start alike. The recessive allele appears when a test sets it by hand.
std::string locus(const char *name, const char *dominant, const char *recessive)
{
    return std::string("<Locus><LocusName>") + name + "</LocusName><Allele><AlleleValue>" + dominant
           + "</AlleleValue><InitialFrequency>1</InitialFrequency></Allele><Allele><AlleleValue>" + recessive
           + "</AlleleValue><InitialFrequency>0</InitialFrequency></Allele></Locus>";
}

// Builds a trait with two states, decided by one locus under simple dominance. For "Color", one or
// two Y alleles show yellow, and only the pair y and y shows green.
std::string geneTrait(const char *name, const char *locusName, const char *dominant, const char *shown,
                      const char *hidden)
{
    return std::string("<Trait><TraitName>") + name + "</TraitName><DiscreteTrait><TraitState>" + shown
           + "</TraitState><TraitState>" + hidden + "</TraitState><AlleleToTraitMap><LocusName>" + locusName
           + "</LocusName><DominantAlleleValue>" + dominant + "</DominantAlleleValue><DominantTraitState>" + shown
           + "</DominantTraitState><RecessiveTraitState>" + hidden
           + "</RecessiveTraitState><MapType>SimpleDominanceMap</MapType></AlleleToTraitMap></DiscreteTrait></Trait>";
}

// Six individuals of Moss arrive in North, all at (50, 25), the middle of a site of 100 by 50.
// South and East start empty, so each test decides where a second lineage begins. The model name
// "lin" has to match the ModelId of the views and the argument of the broadcasts.
std::string lineageModel()
{
    auto site = [](const char *name) {
        return std::string("<Site><SiteName>") + name
               + "</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>100</X><Y>50</Y></MaxPoint>"
                 "</SiteRect><CellSize>1</CellSize></Site>";
    };
    return "<ZylTumbalModel><ModelName>lin</ModelName><EdgeType>reflecting</EdgeType>"
           "<ConstructingTree>true</ConstructingTree>"
           + site("North") + site("South") + site("East")
           + "<SelectedSite>North</SelectedSite>"
             "<Species><SpeciesName>Moss</SpeciesName>"
             "<InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>Arrive</RuleName>"
             "<Number><NumberName>Fixed Number</NumberName><Parameter><ParameterName>Number of immigrants"
             "</ParameterName><ParameterValue>6</ParameterValue></Parameter></Number><Placer><PlacerName>Fixed "
             "Position</PlacerName><Parameter><ParameterName>X Position</ParameterName><ParameterValue>50"
             "</ParameterValue></Parameter><Parameter><ParameterName>Y Position</ParameterName><ParameterValue>25"
             "</ParameterValue></Parameter></Placer><SiteName>North</SiteName></ImmigrationRule>"
             "</InitializationRule>"
             "<Trait><TraitName>Height</TraitName><QuantitativeTrait><DefaultValue>2.5</DefaultValue>"
             "</QuantitativeTrait></Trait>"
             "<GeneticMultiplicity>2</GeneticMultiplicity>" + locus("C", "Y", "y") + locus("S", "R", "r")
           + geneTrait("Color", "C", "Y", "yellow", "green") + geneTrait("Shape", "S", "R", "round", "wrinkled")
           + "</Species></ZylTumbalModel>";
}

// Loads the model, then hands out views on it. The registry is a member, so it outlives the views
// that TearDown destroys. Tests drive the model with step and transplant, then call
// updateDoStepper on a view, because nothing here refreshes a view by itself.
class TimeViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the model is loaded, since the load depends on the engine's registered
        // parts. A failed assertion in SetUp makes the test framework skip the test body, so the
        // bodies use these pointers without checking them again.
        ZylModel::registerEngine();
        model = viewtest::addLoadedModel(registry, "lin", xml(lineageModel()).get());
        ASSERT_NE(model, nullptr);
        run = dynamic_cast<ZylModel::SimulationData *>(model->getTweakableSimulationData());
        ASSERT_NE(run, nullptr);
        tool = vornik::DrawTool::getDrawTool();
    }
    void TearDown() override
    {
        // The order matters. Views use the drawing tool, so they go first, then any deletion they
        // put off is carried out, and only then is the tool released. Clearing the registered ids
        // last leaves the next test free to use the same ones.
        views.clear();
        runDeferredDeletes();
        vornik::DrawTool::release();
        jovViewable::clearViewables();
    }

    // The view belongs to the views vector, so the returned pointer is good until that vector is
    // cleared. The inner text is placed after the id, model and rectangle, which lets a test leave
    // out or spoil the time range.
    TreeNodeView *treeView(const std::string &inner, int width = 400, int height = 300)
    {
        std::unique_ptr<jovXMLElement> element =
            xml("<TreeView><ViewId>Tree</ViewId><ModelId>lin</ModelId>" + screenRect(0, 0, width, height) + inner
                + "</TreeView>");
        auto *made = new TreeNodeView(nullptr, tool, element.get());
        // Sets the size in pixels outright, since the tests calculate positions from it.
        made->resize(width, height);
        views.emplace_back(made);
        return made;
    }
    // At the default height of 300 the range of 0 to 100 gives 3 pixels to each timestep, which
    // the expected rows below rest on.
    TreeNodeView *rangedView(int width = 400, int height = 300)
    {
        return treeView("<MinTime>0</MinTime><MaxTime>100</MaxTime>", width, height);
    }

    void step()
    {
        // The flag is up only around doStep, so the transplants and markers made between steps run
        // with it down.
        model->setIsProcessingStep(true);
        model->doStep();
        model->setIsProcessingStep(false);
    }

    ZylModel::SimulationSite *site(const char *name)
    {
        return model->getModelSite(name)->getSimulationSite();
    }

    // Moves count individuals from one site to another: a split of the
    // lineage, or a migration when all go.
    bool transplant(const char *from, const char *to, size_t count)
    {
        // The list comes in random order, so which individuals move differs from run to run; tests
        // may rely on the number alone. A count above the population moves everyone.
        std::list<ZylModel::Individual *> all;
        site(from)->getAllIndividualsRandomOrder(all);
        std::vector<ZylModel::Individual *> moving(all.begin(), all.end());
        if (moving.size() > count)
            moving.resize(count);
        return run->transplantIndividuals(model, site(from), site(to), moving);
    }

    // The same as render below, for any kind of view. The image is filled first because a new
    // QImage holds undefined pixels.
    template <class View> QImage render2(View *view)
    {
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        view->render(&image);
        return image;
    }
    QImage render(TreeNodeView *view)
    {
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        view->render(&image);
        return image;
    }

    // Pixels unlike the view's background (its top-right corner).
    static int countNonWhite(const QImage &image, const QRect &area)
    {
        // The corner pixel decides what counts as background, so a test must not let anything be
        // drawn there. The edges of the area are inclusive: a QRect 60 wide from 0 runs over
        // columns 0 to 59.
        const QColor background = image.pixelColor(image.width() - 1, 0);
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != background)
                    ++count;
        return count;
    }

    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    ZylModel::SimulationData *run = nullptr;
    vornik::DrawTool *tool = nullptr;
    std::vector<std::unique_ptr<TreeNodeView>> views;
};

// A free leaf with a picture of the width, skinned by an image of the view.
jovNode *leafOfWidth(TreeNodeView *view, int width, std::vector<std::unique_ptr<jovNode>> *keep)
{
    auto *leaf = new jovNode();
    // The node belongs to the caller's vector from here on, while the picture is created on the
    // view. They have separate lives, which is why a test has to part them before the vector goes.
    keep->emplace_back(leaf);
    // A width of 0 leaves the node without a skin, for the case of a leaf that has no picture yet.
    if (width > 0) {
        auto *image = new jovSmartImage(view, jovSmartImage::getUniqueId(), false);
        auto *picture = new QImage(width, 10, QImage::Format_ARGB32);
        picture->fill(Qt::black);
        image->addImage(jovSmartImage::getUniqueId(), jovString(), picture);
        // Picture and node point at each other, and both directions have to be set here and
        // cleared together later.
        image->node = leaf;
        leaf->nodeSkin = image;
    }
    return leaf;
}

TEST_F(TimeViewsTest, TimeAxisGrowsAndMapsTimesToRows)
{
    TreeNodeView *view = rangedView();
    ASSERT_TRUE(view->hasTimeRange());
    // Time runs upwards, so time 0 is at the bottom edge: y is 300 less 3 times the timestep, and
    // 50 falls on 150. A time before the range is held at the edge instead of running off the
    // view.
    EXPECT_EQ(view->calcYForTime(0), 300);
    EXPECT_EQ(view->calcYForTime(100), 0);
    EXPECT_EQ(view->calcYForTime(-20), 300);
    EXPECT_EQ(view->calcYForTime(50), 150);

    jovNode leaf;
    // The axis grows once a leaf is past three quarters of it. 75 of 100 is exactly on the limit
    // and changes nothing; 76 is past it and makes the end half as long again, 150.
    leaf.intAttributes["timestep"] = 75;
    EXPECT_FALSE(view->sizeTree({&leaf}));
    leaf.intAttributes["timestep"] = 76;
    EXPECT_TRUE(view->sizeTree({&leaf}));
    EXPECT_EQ(view->getMaxTime(), 150.0f);
    // On the longer axis the limit is 112.5, so the same leaf at 76 causes no second growth.
    EXPECT_FALSE(view->sizeTree({&leaf}));
    // 113 is the first whole step past 112.5, and 150 grows by half to 225.
    leaf.intAttributes["timestep"] = 113;
    EXPECT_TRUE(view->sizeTree({&leaf}));
    EXPECT_EQ(view->getMaxTime(), 225.0f);
    // With no leaves there is no latest time to make room for, so the axis stays as it is.
    EXPECT_FALSE(view->sizeTree({}));

    // The same range with the direction turned round: the start is at the top edge and the end at
    // the bottom.
    TreeNodeView *topDown = treeView("<MinTime>0</MinTime><MaxTime>100</MaxTime><BottomUp>false</BottomUp>");
    EXPECT_EQ(topDown->calcYForTime(0), 0);
    EXPECT_EQ(topDown->calcYForTime(100), 300);
}

TEST_F(TimeViewsTest, TickStepsFollowTheRange)
{
    struct Case
    {
        float value;
        float step;
    };
    // A tenth of the ranges 0..100, 0..150, 0..25, then other magnitudes.
    for (const Case &c : {Case{10, 10}, Case{15, 20}, Case{2.5f, 4}, Case{123, 200}, Case{1, 2}, Case{3, 4},
                          Case{0.5f, 0.5f}}) {
        // In these cases the step is at least the value, but the rounding is not the same at each
        // magnitude: 10 stays 10, while 1 goes up to 2 and 3 to 4. Simplifying the rule to one
        // scale for all powers of ten would break one of them.
        EXPECT_EQ(TreeNodeView::suggestGraphMax(c.value), c.step) << c.value;
    }
}

TEST_F(TimeViewsTest, LeavesShareTheWidthAndOverlapWhenTooWide)
{
    TreeNodeView *view = rangedView();
    std::vector<std::unique_ptr<jovNode>> keep;
    std::vector<jovNode *> leaves{leafOfWidth(view, 40, &keep), leafOfWidth(view, 40, &keep),
                                  leafOfWidth(view, 50, &keep)};
    // The room left over is shared as equal gaps before, between and after the leaves: 400 less
    // 130 over 4 gaps is 67 in whole pixels. The first middle is 67 + 20 = 87, the second 67 + 40
    // + 67 + 20 = 194, the third 281 + 25 = 306.
    view->positionLeaves(leaves);
    EXPECT_EQ(leaves[0]->nodeSkin->getPosition().x, 87.0f);
    EXPECT_EQ(leaves[1]->nodeSkin->getPosition().x, 194.0f);
    EXPECT_EQ(leaves[2]->nodeSkin->getPosition().x, 306.0f);
    // Without a picture a leaf counts 50 wide.
    std::vector<jovNode *> bare{leafOfWidth(view, 0, &keep)};
    // Nothing is checked afterwards; the point is that positioning copes with a leaf that has no
    // skin to move.
    view->positionLeaves(bare);

    // Ten leaves of 100 in 400: a negative gap, in order, nowhere wild.
    std::vector<jovNode *> wide;
    for (int i = 0; i < 10; ++i)
        wide.push_back(leafOfWidth(view, 100, &keep));
    view->positionLeaves(wide);
    // Starts far below any position the leaves can take, so that the first comparison holds and
    // each later one tests the order.
    float previous = -1e9f;
    for (jovNode *leaf : wide) {
        const float x = leaf->nodeSkin->getPosition().x;
        EXPECT_GT(x, previous);
        EXPECT_GT(x, -1000.0f);
        EXPECT_LT(x, 1400.0f);
        previous = x;
    }
    // The gap is -600 / 11, which whole-number division cuts towards zero to -54, so the first
    // middle is at -54 + 50 = -4. Each later leaf stands 100 - 54 = 46 further right and the last
    // reaches 410.
    EXPECT_EQ(wide[0]->nodeSkin->getPosition().x, float((400 - 1000) / 11 + 50));
    for (auto &leaf : keep)
        if (leaf->nodeSkin) {
            auto *image = dynamic_cast<jovSmartImage *>(leaf->nodeSkin);
            // The nodes are freed at the end of this body, but the view lives until TearDown.
            // Cutting both links first keeps either side from following a pointer to the other
            // after that.
            image->node = nullptr;
            leaf->nodeSkin = nullptr;
        }
}

TEST_F(TimeViewsTest, MissingOrEmptyRangeAlertsAndDrawsNoTree)
{
    struct Case
    {
        const char *inner;
        const char *problem;
    };
    // Either end missing is a fault, and so is a range of no length, which would leave nothing to
    // divide by when a time is turned into a row.
    for (const Case &c : {Case{"<MaxTime>100</MaxTime>", "MinTime missing"},
                          Case{"<MinTime>0</MinTime>", "MaxTime missing"},
                          Case{"<MinTime>50</MinTime><MaxTime>50</MaxTime>", "MaxTime not above MinTime"}}) {
        // A fresh log in each pass, made before the view because the alert is raised while the
        // view reads its description.
        AlertLog log;
        TreeNodeView *view = treeView(c.inner);
        ASSERT_EQ(log.alerts.size(), 1u) << c.inner;
        EXPECT_EQ(log.alerts[0], std::string("TreeView::configureWithXML Error: ") + c.problem + "|TreeView Tree: "
                                     + c.problem);
        EXPECT_FALSE(view->hasTimeRange());
        // Without a range a refresh must stop before it takes up the run's tree, so root and nodes
        // stay empty. calcYForTime answers 0, and painting has to cope with that state as well.
        view->updateDoStepper();
        EXPECT_EQ(view->getTreeRoot(), nullptr);
        EXPECT_TRUE(view->getNodes().empty());
        EXPECT_EQ(view->calcYForTime(10), 0);
        render(view);
        // Each pass makes a view with the id "Tree", so the old view and its registered id go
        // before the next one is made.
        views.clear();
        jovViewable::clearViewables();
    }
}

TEST_F(TimeViewsTest, RefreshBuildsTheRunsTreeAndGrowsTheAxis)
{
    TreeNodeView *view = rangedView();
    jovNode *root = run->getTreeRoot();
    ASSERT_NE(root, nullptr);
    view->updateDoStepper();
    // The view works on the run's own nodes, not on a copy: the root is the same pointer, and the
    // refresh hangs the view's pictures on it as skins.
    EXPECT_EQ(view->getTreeRoot(), root);
    ASSERT_NE(root->nodeSkin, nullptr);

    // A split at step 3 and a marker on the new lineage at step 5.
    for (int i = 0; i < 3; ++i)
        step();
    // Two of the six leave, so individuals remain in both sites and the lineage splits. Moving all
    // six would be a migration and give no second leaf.
    ASSERT_TRUE(transplant("North", "South", 2));
    for (int i = 0; i < 2; ++i)
        step();
    ASSERT_TRUE(run->addMarkerToTree("South", "longer leaves"));
    step();
    view->updateDoStepper();
    std::vector<jovNode *> leaves, markers, all;
    // Sorts the nodes into the lists it is given; a null stands for a kind the caller does not
    // want.
    root->traverseNodeTree(&leaves, nullptr, nullptr, &markers, &all);
    ASSERT_EQ(leaves.size(), 2u);
    ASSERT_EQ(markers.size(), 1u);
    for (jovNode *node : all)
        EXPECT_NE(node->nodeSkin, nullptr);
    EXPECT_EQ(view->getLeafOrder().size(), 2u);
    // The leaves stand at the current time, apart; the junction between them.
    const float left = leaves[0]->nodeSkin->getPosition().x;
    const float right = leaves[1]->nodeSkin->getPosition().x;
    EXPECT_NE(left, right);
    // The row comes from the timestep stored on the leaf, through the same mapping the axis uses,
    // so leaf and scale cannot drift apart.
    EXPECT_EQ(leaves[0]->nodeSkin->getPosition().y, float(view->calcYForTime(float(leaves[0]->intAttributes["timestep"]))));
    // Each leaf position is cut to a whole number before the two are averaged, and the average is
    // cut again; the expected value has to round in the same way to match exactly.
    EXPECT_EQ(root->nodeSkin->getPosition().x, float((int(left) + int(right)) / 2));
    TreeNodeLabel *label = view->getLabelForNode(markers[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getCurrentText(), jovString("longer leaves"));
    EXPECT_EQ(label->property(TreeNodeView::kLabelProperty).toInt(), 1);

    // Column 60 divides the picture: the scale is looked for to its left and the branches to its
    // right, so neither can stand in for the other.
    const QImage painted = render(view);
    // The time scale's text and ticks at the left, branches in the tree.
    EXPECT_GT(countNonWhite(painted, QRect(0, 0, 60, 300)), 20);
    EXPECT_GT(countNonWhite(painted, QRect(60, 0, 340, 300)), 20);

    // Steps until the first leaf passes three quarters of the axis.
    while (model->getGlobalTimestep() <= 76)
        step();
    // The loop stops at step 77, past the limit of 75 but short of 112.5, so this one refresh must
    // bring the axis to 150 and no further.
    view->updateDoStepper();
    EXPECT_EQ(view->getMaxTime(), 150.0f);
}

TEST_F(TimeViewsTest, ShortRangeDrawsTicksEveryStep)
{
    // Four steps are past three quarters of 5, where the axis grew in the tests above. The
    // threshold of 100 keeps the range at 0 to 5, and with it the 60 pixels between ticks.
    TreeNodeView *view = treeView("<MinTime>0</MinTime><MaxTime>5</MaxTime><ResizeThreshold>100</ResizeThreshold>");
    for (int i = 0; i < 4; ++i)
        step();
    view->updateDoStepper();
    ASSERT_NE(view->getTreeRoot(), nullptr);
    const QImage painted = render(view);
    // Ticks at 0 (the bottom edge), 1, 2, 3: one step of 1 each 60 pixels.
    const int tickX = 45;
    const QColor background = painted.pixelColor(painted.width() - 1, 0);
    int ticks = 0;
    // Counts the places where column 45 changes from background to something drawn, going down, so
    // a tick several pixels thick counts once. The loop starts at 1 because each row is compared
    // with the one above it.
    for (int y = 1; y < 300; ++y)
        if (painted.pixelColor(tickX, y) != background && painted.pixelColor(tickX, y - 1) == background)
            ++ticks;
    // The tick of time 0 lies on the bottom edge and may fall outside the picture, which leaves
    // three to be sure of. More are allowed, since anything else crossing the column counts too.
    EXPECT_GE(ticks, 3);
}

TEST_F(TimeViewsTest, MarkerLabelsStayInsideAndStackOnOneLineage)
{
    TreeNodeView *view = treeView("<MinTime>0</MinTime><MaxTime>100</MaxTime><Style><TraitLabelBorderPad>2"
                                  "</TraitLabelBorderPad></Style>",
                                  200, 300);
    step();
    // The markers are made one step apart, which is 3 pixels on this axis, far too little for two
    // lines of text. That closeness is what forces the labels to stack.
    ASSERT_TRUE(run->addMarkerToTree("North", "a long first marker text"));
    step();
    ASSERT_TRUE(run->addMarkerToTree("North", "second marker text"));
    step();
    view->updateDoStepper();
    std::vector<jovNode *> markers;
    run->getTreeRoot()->traverseNodeTree(nullptr, nullptr, nullptr, &markers, nullptr);
    ASSERT_EQ(markers.size(), 2u);
    TreeNodeLabel *earlier = view->getLabelForNode(markers[0]);
    TreeNodeLabel *later = view->getLabelForNode(markers[1]);
    ASSERT_NE(earlier, nullptr);
    ASSERT_NE(later, nullptr);
    // The markers of a leaf are listed from the leaf back towards the root, the latest first,
    // while the walk through the tree above met the earlier one first.
    ASSERT_EQ(view->getMarkersForLeaf(view->getLeafOrder().front()), (std::vector<jovNode *>{markers[1], markers[0]}));
    // The single leaf sits at the middle, 100; labels start 20 to its right
    // and would pass the right edge: pulled in to end 2 pixels inside.
    for (TreeNodeLabel *label : {earlier, later})
        EXPECT_NEAR(label->calcBoundRect().maxPoint.x, 198.0f, 1.0f);
    // One step apart they overlap: the later sits on the earlier.
    EXPECT_FLOAT_EQ(later->paddedBounds().maxPoint.y, earlier->paddedBounds().minPoint.y);
}

TEST_F(TimeViewsTest, SpeciesRemovedClearsPenLinesAndKeepsTheTreeDrawn)
{
    TreeNodeView *view = rangedView();
    step();
    ASSERT_TRUE(transplant("North", "South", 2));
    step();
    view->updateDoStepper();
    // The mouse mode is shared by the whole program, so it is set back right after the stroke.
    // Press, drag and release together make one pen line.
    jovTools::jovMouse::setMode("pencil");
    view->onMouseDown(jovPosition(300, 20), false, false, view);
    view->onMouseDrag(jovPosition(350, 60), false, false, view);
    view->onMouseUp(jovPosition(350, 60), false, false, view);
    jovTools::jovMouse::setMode("");
    ASSERT_EQ(view->getLines().size(), 1u);
    const int before = countNonWhite(render(view), QRect(60, 0, 340, 300));
    jovTools::Broadcaster::Broadcast("SpeciesRemoved", "lin");
    EXPECT_TRUE(view->getLines().empty());
    // The view lets go of the run's root but keeps nodes of its own to draw from, so the picture
    // of the tree stays until the next refresh.
    EXPECT_EQ(view->getTreeRoot(), nullptr);
    EXPECT_FALSE(view->getNodes().empty());
    const int after = countNonWhite(render(view), QRect(60, 0, 340, 300));
    EXPECT_GT(after, 0);
    // Fewer pixels than before, because the pen line is gone, but more than none, because the tree
    // is still there. The stroke lies inside the counted area, which makes the comparison
    // possible.
    EXPECT_LT(after, before);
    view->updateDoStepper();
    // The run itself still has its tree, as only the message was sent, so a refresh takes up the
    // root again.
    EXPECT_NE(view->getTreeRoot(), nullptr);
}

TEST_F(TimeViewsTest, ResetForgetsTheOldTreeSafely)
{
    TreeNodeView *view = rangedView();
    step();
    ASSERT_TRUE(transplant("North", "South", 2));
    step();
    view->updateDoStepper();
    ASSERT_EQ(view->getLeafOrder().size(), 2u);
    // The run's tree goes (as when a species is removed): nothing dangles.
    model->reset();
    // Between the model's reset and the message the view may have emptied its leaf order already
    // or still hold the two old entries. Both are accepted, and the check reads the size without
    // touching a node.
    EXPECT_TRUE(view->getLeafOrder().empty() || view->getLeafOrder().size() == 2u);
    jovTools::Broadcaster::Broadcast("SimulationReset", "lin");
    // After the message the two old leaves must be gone; at most the single lineage of the
    // restarted run may be there.
    EXPECT_TRUE(view->getLeafOrder().size() <= 1u);
    step();
    view->updateDoStepper();
    render(view);
    // The new run is one step old, so the axis has had no reason to grow and keeps its described
    // end.
    EXPECT_EQ(view->getMaxTime(), 100.0f);
}

} // namespace timeviewstest

namespace timeviewstest {

TEST_F(TimeViewsTest, InterfaceBuilderMakesTheViews)
{
    // Registers the maker of "TreeView" with the interface loader, whose table is shared. The test
    // takes it out again at its end and checks that it is gone.
    vornik::installTimeViews();
    auto parent = std::make_unique<jovTools::jovView>(nullptr, tool, true);
    vornik::InterfaceLoader loader(parent.get(), tool);
    std::unique_ptr<jovXMLElement> element = xml("<TreeView><ModelId>lin</ModelId>" + screenRect(0, 0, 200, 100)
                                                 + "<MinTime>0</MinTime><MaxTime>10</MaxTime></TreeView>");
    // The view is created as a child of the parent and is not added to the fixture's views; the
    // parent is destroyed at the end of this body, before TearDown releases the tool.
    jovViewable *made = loader.loadViewable(element.get());
    auto *tree = dynamic_cast<TreeNodeView *>(made);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getViewableParent(), parent.get());
    EXPECT_EQ(tree->getModel(), model);
    vornik::uninstallTimeViews();
    EXPECT_FALSE(vornik::InterfaceLoader::isRegistered("TreeView"));
}

} // namespace timeviewstest

// ---------------------------------------------------------------------------
// the fossil record

namespace timeviewstest {

// The sampler's getter finds every individual on the site, in the site's
// order; "East" stays empty.
void retrieveAll(ZylModel::InfoGetter *, ZylModel::SimulationSite *site, std::vector<ZylModel::Individual *> &out)
{
    // Ignores the getter, so the one named in the sampler's description has no say in who is
    // picked. The output is replaced, not added to, and a site without individuals leaves it
    // empty.
    std::list<ZylModel::Individual *> all;
    site->getAllIndividualsRandomOrder(all);
    out.assign(all.begin(), all.end());
}

// Adds two picture files, a second populated site and a stand-alone way of sampling to the base
// fixture. A test makes a view from the text of complete, feeds it with sampleThreeTimes and looks
// the results up with pictureAt.
class FossilRecordTest : public TimeViewsTest
{
protected:
    void SetUp() override
    {
        TimeViewsTest::SetUp();
        // The retriever is shared by all samplers, so it is set before any view takes a sample and
        // cleared again in TearDown.
        ZylModel::ModelSampler::setIndividualRetriever(&retrieveAll);
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"changed", "unchanged"}) {
            QImage picture(20, 20, QImage::Format_ARGB32);
            // Two plain colours, so that a painted pixel shows which picture a cell got. The paths
            // are kept because the views know the pictures by their file path.
            picture.fill(std::string(name) == "changed" ? Qt::red : Qt::blue);
            const QString path = dir.filePath(QString(name) + ".png");
            ASSERT_TRUE(picture.save(path));
            paths[name] = path.toStdString();
        }
        moss = model->getSpecies("Moss");
        ASSERT_TRUE(transplant("North", "South", 3));
    }
    void TearDown() override
    {
        // The fossil views go before the base class releases the drawing tool they were made with.
        fossils.clear();
        ZylModel::ModelSampler::setIndividualRetriever(nullptr);
        TimeViewsTest::TearDown();
    }

    // All the parts a view needs to count as complete. The grid starts at x 100 and is 200 wide
    // and 300 high, so three timesteps give rows of 100, and the sites share the width. It reads
    // paths, which SetUp has to fill first.
    std::string complete(const std::string &sites, const std::string &more = std::string())
    {
        return "<Timestep>1</Timestep><Timestep>2</Timestep><Timestep>3</Timestep>" + sites
               + "<ModelSampler><SamplerID>fossils</SamplerID><SamplerIndividualGetter><InfoGetterName>Pick Random "
                 "From All</InfoGetterName></SamplerIndividualGetter></ModelSampler>"
                 "<GridRect><MinX>100</MinX><MinY>0</MinY><Width>200</Width><Height>300</Height></GridRect>"
                 "<ChangedImage>"
               + paths["changed"] + "</ChangedImage><UnchangedImage>" + paths["unchanged"]
               + "</UnchangedImage><InfoWindowConfigName>Fossil</InfoWindowConfigName>" + more;
    }
    vornik::FossilRecordView *fossilView(const std::string &inner)
    {
        std::unique_ptr<jovXMLElement> element = xml("<FossilRecordView><ViewId>Fossils</ViewId><ModelId>lin</ModelId>"
                                                     + screenRect(0, 0, 400, 300) + inner + "</FossilRecordView>");
        fossils.emplace_back(new vornik::FossilRecordView(nullptr, tool, element.get()));
        fossils.back()->resize(400, 300);
        return fossils.back().get();
    }
    // Every individual homozygous for the allele at the locus of the trait.
    void setAll(const char *locusName, const char *trait, char allele)
    {
        for (const char *name : {"North", "South"}) {
            std::list<ZylModel::Individual *> all;
            site(name)->getAllIndividualsRandomOrder(all);
            for (ZylModel::Individual *one : all) {
                // Both alleles have to change before the trait is worked out again: with one Y
                // left, the individual would still show the dominant state.
                one->setAllele1(locusName, allele);
                one->setAllele2(locusName, allele);
                site(name)->recalculateIndivGeneticTrait(one, moss->getTrait(trait));
            }
        }
    }
    // Samples at the three timesteps: yellow, green, then yellow again.
    void sampleThreeTimes(vornik::FossilRecordView *view)
    {
        // The model is not stepped in between. Each updateDoStepper call gives the view its next
        // sample, and the third completes the record and fills the grid.
        setAll("C", "Color", 'Y');
        view->updateDoStepper();
        setAll("C", "Color", 'y');
        view->updateDoStepper();
        setAll("C", "Color", 'Y');
        view->updateDoStepper();
    }
    std::string pictureAt(vornik::FossilRecordView *view, float x, float y)
    {
        // The position is compared exactly, so callers must pass the middle of a cell. "none"
        // means that no picture stands there, which no file path can be mistaken for.
        for (jovSmartImage *image : view->getCellImages())
            if (image->getPosition() == jovPosition(x, y))
                return str(image->getCurrentImageName());
        return "none";
    }

    QTemporaryDir dir;
    std::map<std::string, std::string> paths;
    ZylModel::Species *moss = nullptr;
    std::vector<std::unique_ptr<vornik::FossilRecordView>> fossils;
};

TEST_F(FossilRecordTest, GridFillsBottomUpWithChangedAndUnchangedPictures)
{
    vornik::FossilRecordView *view = fossilView(complete("<Site>North</Site><Site>South</Site>"));
    ASSERT_TRUE(view->isComplete());
    EXPECT_TRUE(view->isValidTimestep(2));
    EXPECT_FALSE(view->isValidTimestep(4));
    view->updateDoStepper();
    view->updateDoStepper();
    EXPECT_TRUE(view->getCellImages().empty()); // not before the last timestep
    // The first view is dropped before the second is made, since both carry the id "Fossils" and
    // the first has used up two of its samples.
    fossils.clear();
    view = fossilView(complete("<Site>North</Site><Site>South</Site>"));
    sampleThreeTimes(view);
    // Two sites by three timesteps make six cells.
    ASSERT_EQ(view->getCellImages().size(), 6u);
    // Columns at x 150 and 250; the first timestep at the bottom (y 250).
    for (float x : {150.0f, 250.0f}) {
        // The first sample has nothing before it and counts as changed, and so does the turn to
        // green. The third is unchanged although green came just before it, so a state already
        // seen earlier in the record is not new.
        EXPECT_EQ(pictureAt(view, x, 250), paths["changed"]);
        EXPECT_EQ(pictureAt(view, x, 150), paths["changed"]);
        EXPECT_EQ(pictureAt(view, x, 50), paths["unchanged"]);
    }
    for (jovSmartImage *image : view->getCellImages()) {
        EXPECT_EQ(image->getDrawLayer(), 0);
        EXPECT_EQ(image->dragMode, jovSmartImage::DragNone);
        EXPECT_FALSE(image->deletable);
    }
    // The id is put together from the view's id, the site and the timestep, and the first cell is
    // the first site at the first timestep.
    EXPECT_EQ(view->getCellImages().front()->getId(), jovString("Fossils_North_1"));
    // Each label beside its own row: timestep 1 at the bottom row's middle.
    EXPECT_EQ(view->labelPoint(0), jovPosition(96, 250));
    EXPECT_EQ(view->labelPoint(2), jovPosition(96, 50));
    EXPECT_TRUE(view->getLabelFont().IsEmpty());
    const QImage painted = render2(view);
    // The pictures are 20 by 20 and centred on their cells, so the pixel at a cell's middle shows
    // the picture's colour.
    EXPECT_EQ(painted.pixelColor(150, 250), QColor(Qt::red));
    EXPECT_EQ(painted.pixelColor(250, 50), QColor(Qt::blue));
    // Label text left of the grid, beside the bottom row.
    EXPECT_GT(countNonWhite(painted, QRect(60, 235, 38, 30)), 0);
}

TEST_F(FossilRecordTest, ComparisonTraitsDecideWhatCounts)
{
    // Only "Shape" compared: the colour change at step 2 does not count.
    moss = model->getSpecies("Moss");
    // With a single site the one column takes the whole grid, and its middle is 100 + 200 / 2 =
    // 200.
    vornik::FossilRecordView *view =
        fossilView(complete("<Site>North</Site>", "<ComparisonTrait>Shape</ComparisonTrait>"));
    sampleThreeTimes(view);
    EXPECT_EQ(pictureAt(view, 200, 250), paths["changed"]);
    // setAll touches the locus "C" alone, so "Shape" stays the same in all three samples. The
    // first cell is still changed, as it has no predecessor whatever traits are compared.
    EXPECT_EQ(pictureAt(view, 200, 150), paths["unchanged"]);
    EXPECT_EQ(pictureAt(view, 200, 50), paths["unchanged"]);
}

TEST_F(FossilRecordTest, EmptySampleLeavesItsCellEmptyAndResetStartsAfresh)
{
    vornik::FossilRecordView *view =
        fossilView(complete("<Site>North</Site><Site>East</Site>", "<TimestepLabelFont>big</TimestepLabelFont>"));
    EXPECT_EQ(view->getLabelFont(), jovString("big"));
    sampleThreeTimes(view);
    // Of six cells the three of "East" stay without a picture, because its samples hold no
    // individual.
    EXPECT_EQ(view->getCellImages().size(), 3u);
    // After the reset these pointers may no longer lead to live pictures. They are compared as
    // addresses and must not be followed.
    std::vector<jovSmartImage *> old = view->getCellImages();
    jovTools::Broadcaster::Broadcast("SimulationReset", "lin");
    EXPECT_TRUE(view->getCellImages().empty());
    for (jovSmartImage *image : view->getSmartImages())
        EXPECT_EQ(std::find(old.begin(), old.end(), image), old.end());
    // The same three samples fill the grid again, which shows that the reset also took the count
    // of timesteps back to its start.
    sampleThreeTimes(view);
    EXPECT_EQ(view->getCellImages().size(), 3u);
}

TEST_F(FossilRecordTest, BadDescriptionsAlertAndLayOutNothing)
{
    {
        // The braces end this log before the second one is made further down, so each counts the
        // alerts of its own view.
        AlertLog log;
        vornik::FossilRecordView *view = fossilView(complete("<Site>North</Site><Site>Atlantis</Site>"));
        ASSERT_EQ(log.alerts.size(), 1u);
        // An alert without a text shows its title as the text.
        EXPECT_EQ(log.alerts[0], "|FossilRecordView::configureWithXML Error: model site unknown: Atlantis");
        // An unknown site costs only itself: "North" is kept, and the view still counts as
        // complete.
        EXPECT_EQ(view->getSites().size(), 1u);
        EXPECT_TRUE(view->isComplete());
    }
    fossils.clear();
    jovViewable::clearViewables();
    AlertLog log;
    vornik::FossilRecordView *view = fossilView(
        "<Timestep>1</Timestep><Site>North</Site><GridRect><MinX>0</MinX><MinY>0</MinY><Width>10</Width><Height>10"
        "</Height></GridRect><UnchangedImage>u.png</UnchangedImage>");
    // One alert for each missing part, in a fixed order: the sampler, the changed picture, the
    // info window's name. Reading goes on after the first, so an author sees all three at once.
    ASSERT_EQ(log.alerts.size(), 3u);
    EXPECT_EQ(log.alerts[0], "FossilRecordView::configureWithXML Error: missing ModelSampler|FossilRecordView "
                             "Fossils: the element \"ModelSampler\" is required.");
    EXPECT_NE(log.alerts[1].find("ChangedImage"), std::string::npos);
    EXPECT_NE(log.alerts[2].find("InfoWindowConfigName"), std::string::npos);
    EXPECT_FALSE(view->isComplete());
    // An incomplete view must take neither route to a layout, whether by the refresh or by the
    // direct call, and painting it has to work with an empty grid.
    view->updateDoStepper();
    view->layoutFossils();
    EXPECT_TRUE(view->getCellImages().empty());
    render2(view);
}

TEST_F(FossilRecordTest, DoubleClickWithoutItsConfigurationOpensNothing)
{
    vornik::FossilRecordView *view = fossilView(complete("<Site>North</Site>"));
    sampleThreeTimes(view);
    ASSERT_FALSE(view->getCellImages().empty());
    // The cells hold a kind of picture that also carries the sampled individual and its site,
    // which is what a double click needs to show.
    auto *picture = dynamic_cast<vornik::FossilRecordSmartImage *>(view->getCellImages().front());
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->getDrawnIndividual(), nullptr);
    EXPECT_EQ(picture->getSite(), site("North"));
    // The point is the middle of the bottom cell. No test here sets up an info window named
    // "Fossil", so the click must come to nothing without failing or creating that configuration.
    picture->onDoubleClick(jovPosition(200, 250), false, false, view);
    EXPECT_TRUE(vornik::InfoWindow::getInfoConfig("Fossil") == nullptr);
}

} // namespace timeviewstest

// ---------------------------------------------------------------------------
// the notebook

namespace timeviewstest {

// Adds a landscape of North as the place drags start from, with plain squares for the individuals,
// and notebooks to drop them on. The real drag is replaced by a function that drops at once, so no
// mouse or event loop is needed.
class NotebookTest : public TimeViewsTest
{
protected:
    void SetUp() override
    {
        TimeViewsTest::SetUp();
        vornik::installLandscapeView();
        std::unique_ptr<jovXMLElement> element =
            xml("<Landscape><ViewId>Source</ViewId><ModelId>lin</ModelId><SiteData><Name>North</Name></SiteData>"
                "<StartSite>North</StartSite></Landscape>");
        source.reset(new vornik::Landscape(nullptr, tool, element.get()));
        source->resize(200, 100);
        source->refreshFromModel();
        // Every picture layer of the individuals, a 20 by 20 green square.
        std::list<ZylModel::Individual *> all;
        site("North")->getAllIndividualsRandomOrder(all);
        for (ZylModel::Individual *one : all) {
            vornik::UIIndividual drawn(one, model, jovString());
            // The names have to be worked out for this index before they can be asked for in the
            // next line.
            drawn.cacheImageNamesForIndex('9');
            if (const vornik::UIIndividual::ImageNames *names = drawn.getImageNames('9', false))
                for (const jovString &name : *names) {
                    auto *square = new QImage(20, 20, QImage::Format_ARGB32);
                    square->fill(Qt::green);
                    // The tool takes the picture over; nothing here deletes it.
                    tool->addImage(name, square);
                }
        }
        individuals.assign(all.begin(), all.end());
    }
    void TearDown() override
    {
        // The stored function refers to variables of dropInto that are long gone by now, so it is
        // removed before anything else can start a drag. The boards and the landscape follow while
        // their tool still exists.
        vornik::DragSource::sRunDrag = nullptr;
        notebooks.clear();
        source.reset();
        vornik::uninstallLandscapeView();
        TimeViewsTest::TearDown();
    }

    vornik::Notebook *notebook(const std::string &inner = std::string())
    {
        std::unique_ptr<jovXMLElement> element =
            xml("<Notebook><ViewId>Book</ViewId><ModelId>lin</ModelId>" + screenRect(0, 0, 300, 200) + inner
                + "</Notebook>");
        notebooks.emplace_back(new vornik::Notebook(nullptr, tool, element.get()));
        notebooks.back()->resize(300, 200);
        return notebooks.back().get();
    }

    // Drags the individuals from the landscape and drops them at the point.
    bool dropInto(vornik::Notebook *book, std::vector<ZylModel::Individual *> chosen, jovPosition at)
    {
        // The refresh brings the drawn individuals up to date for the lookup below, and clearing
        // the selection keeps those picked by an earlier call out of this drag.
        source->refreshFromModel();
        source->clearSelections();
        std::vector<void *> data;
        for (ZylModel::Individual *one : chosen) {
            // Each individual is marked as a user's click would mark it. One that the landscape
            // does not show ends the attempt with false, which looks the same to the caller as a
            // refused drop.
            vornik::UIIndividual *drawn = source->getProxyFor(one);
            if (!drawn)
                return false;
            drawn->mSelected = true;
            source->setClickedIndividual(drawn);
            data.push_back(one);
        }
        bool dropped = false;
        // Runs inside initDrag, in place of the system's drag. The references it holds are good
        // for that call, and dropped is set by the time initDrag returns.
        vornik::DragSource::sRunDrag = [&](QWidget *, QPixmap *, const jovPosition &) {
            EXPECT_TRUE(book->onDragEnter());
            dropped = book->onDrop(at);
        };
        source->initDrag(source.get(), "individual", data);
        return dropped;
    }

    std::unique_ptr<vornik::Landscape> source;
    std::vector<ZylModel::Individual *> individuals;
    std::vector<std::unique_ptr<vornik::Notebook>> notebooks;
};

TEST_F(NotebookTest, DropPastesOnePictureInsideTheBoard)
{
    vornik::Notebook *book = notebook();
    ASSERT_GE(individuals.size(), 2u);
    // Two individuals at once are refused, and the refusal must leave neither a picture nor a
    // node, nor a drag source still set.
    EXPECT_FALSE(dropInto(book, {individuals[0], individuals[1]}, jovPosition(100, 100)));
    EXPECT_TRUE(book->getSmartImages().empty());
    EXPECT_TRUE(book->getNodes().empty());
    EXPECT_EQ(vornik::DragSource::sDragSource, nullptr);

    ASSERT_TRUE(dropInto(book, {individuals[0]}, jovPosition(100, 100)));
    ASSERT_EQ(book->getSmartImages().size(), 1u);
    jovSmartImage *picture = book->getSmartImages().front();
    EXPECT_EQ(picture->getPosition(), jovPosition(100, 100));
    EXPECT_EQ(picture->getCurrentText(), jovString("North")); // no tag: the site's name
    EXPECT_EQ(picture->dragMode, jovSmartImage::DragFree);
    ASSERT_EQ(book->getNodes().size(), 1u);
    // Each pasted picture gets a node of its own, with the picture as its skin; branches are later
    // drawn between these nodes.
    EXPECT_EQ(book->getNodes().front()->nodeSkin, picture);
    // The individual stays where it was.
    std::list<ZylModel::Individual *> still;
    site("North")->getAllIndividualsRandomOrder(still);
    // The drop makes a picture of the individual and does not move it, so the site's population
    // stays the same.
    EXPECT_EQ(still.size(), individuals.size());

    // At the corner it is pulled inside.
    ASSERT_TRUE(dropInto(book, {individuals[1]}, jovPosition(299, 199)));
    const jovTools::jovRect box = book->getSmartImages().back()->calcBoundRect();
    EXPECT_LE(box.maxPoint.x, 300.0f);
    EXPECT_LE(box.maxPoint.y, 200.0f);
}

TEST_F(NotebookTest, SiteTagsPaintThePictureAndHideTheName)
{
    auto *tag = new QImage(8, 8, QImage::Format_ARGB32);
    tag->fill(Qt::magenta);
    // The tag is found by a name made from the site, the species and "-tag".
    tool->addImage("North-Moss-tag", tag);
    vornik::Notebook *book = notebook();
    ASSERT_TRUE(dropInto(book, {individuals[0]}, jovPosition(100, 100)));
    jovSmartImage *picture = book->getSmartImages().front();
    EXPECT_TRUE(picture->getCurrentText().IsEmpty());
    QImage *shown = picture->getCurrentImage();
    ASSERT_NE(shown, nullptr);
    // The 8 by 8 tag is centred on the 20 by 20 picture and covers pixels 6 to 13, so (10, 10)
    // shows the tag and (1, 1) still shows the individual.
    EXPECT_EQ(shown->pixelColor(10, 10), QColor(Qt::magenta));
    EXPECT_EQ(shown->pixelColor(1, 1), QColor(Qt::green));

    // A tag behind: painted on a copy; the stored tag stays as it was.
    delete tool->removeImage("North-Moss-tag");
    auto *behind = new QImage(30, 30, QImage::Format_ARGB32);
    behind->fill(Qt::yellow);
    // "AllSpecies" in place of a species name makes the tag serve Moss too. Being 30 by 30, it
    // shows 5 pixels round the individual on each side, so (1, 1) is the tag and (15, 15) the
    // individual.
    tool->addImage("North-AllSpecies-tag-behind", behind);
    ASSERT_TRUE(dropInto(book, {individuals[1]}, jovPosition(200, 100)));
    QImage *second = book->getSmartImages().back()->getCurrentImage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pixelColor(1, 1), QColor(Qt::yellow));
    EXPECT_EQ(second->pixelColor(15, 15), QColor(Qt::green));
    // Painting straight onto the stored tag would leave this individual on it for the next drop;
    // the tag's middle still being yellow proves that a copy was used.
    EXPECT_EQ(tool->getImage("North-AllSpecies-tag-behind")->pixelColor(15, 15), QColor(Qt::yellow));

    // Without node labels no name is shown even untagged.
    vornik::Notebook *plain = notebook("<ShowNodeLabels>false</ShowNodeLabels>");
    // The last tag is removed first. Otherwise it could be the reason for the empty text, and the
    // setting would not be tested.
    delete tool->removeImage("North-AllSpecies-tag-behind");
    ASSERT_TRUE(dropInto(plain, {individuals[2]}, jovPosition(100, 100)));
    EXPECT_TRUE(plain->getSmartImages().front()->getCurrentText().IsEmpty());
}

TEST_F(NotebookTest, BranchesJoinRootsOnlyOnceAndJunctionsStayInside)
{
    vornik::Notebook *book = notebook();
    ASSERT_TRUE(dropInto(book, {individuals[0]}, jovPosition(60, 190)));
    ASSERT_TRUE(dropInto(book, {individuals[1]}, jovPosition(200, 190)));
    ASSERT_TRUE(dropInto(book, {individuals[2]}, jovPosition(150, 60)));
    // A copy, because the board's own list grows when a junction is added, and the three original
    // nodes are needed after that.
    const std::vector<jovNode *> nodes = book->getNodes();
    ASSERT_EQ(nodes.size(), 3u);
    // Read back from the pictures instead of reusing the drop points, since a picture dropped near
    // the bottom edge may have been pulled inside.
    const jovPosition a = nodes[0]->nodeSkin->getPosition();
    const jovPosition b = nodes[1]->nodeSkin->getPosition();
    // The mode is global, so it has to be set back once the branches are drawn.
    jovTools::jovMouse::setMode("tree");
    // Released over the same picture, or over empty space: nothing.
    book->onMouseDown(a, false, false, book);
    EXPECT_NE(book->getFirstSkin(), nullptr);
    book->onMouseDrag(a, false, false, book);
    book->onMouseUp(a, false, false, book);
    book->onMouseDown(a, false, false, book);
    book->onMouseDrag(jovPosition(130, 120), false, false, book);
    // Painted while the branch is still being dragged, so that drawing a branch with one end free
    // is covered as well.
    render2(book);
    book->onMouseUp(jovPosition(130, 120), false, false, book);
    EXPECT_EQ(book->getNodes().size(), 3u);
    // Letting go has to forget the first picture even when nothing was joined; otherwise the next
    // press would begin with a stale end.
    EXPECT_EQ(book->getFirstSkin(), nullptr);

    // Joined: a junction, below the bottom edge by rule, placed inside.
    book->onMouseDown(a, false, false, book);
    book->onMouseDrag(b, false, false, book);
    book->onMouseUp(b, false, false, book);
    // Joining two roots adds one node, the junction, and makes it the parent of both. That leaves
    // it and the third picture as the roots.
    ASSERT_EQ(book->getNodes().size(), 4u);
    jovNode *junction = book->getNodes().back();
    EXPECT_EQ(nodes[0]->parentNode, junction);
    EXPECT_EQ(nodes[1]->parentNode, junction);
    ASSERT_NE(junction->nodeSkin, nullptr);
    const jovPosition at = junction->nodeSkin->getPosition();
    EXPECT_LT(at.y, 200.0f);
    // The middle between the two pictures, cut to a whole pixel.
    EXPECT_EQ(at.x, float(int((a.x + b.x) / 2)));

    // They are no roots now: pressing on one finds only the junction's reach.
    book->onMouseDown(a, false, false, book);
    const jovNodeSkin *found = book->getFirstSkin();
    EXPECT_TRUE(found == nullptr || found == junction->nodeSkin);
    book->onMouseUp(a, false, false, book);
    // A press and release on a node that already has a parent adds no second junction, so each
    // picture keeps a single parent.
    EXPECT_EQ(book->getNodes().size(), 4u);
    jovTools::jovMouse::setMode("");

    // A reset clears the tree.
    jovTools::Broadcaster::Broadcast("SimulationReset", "lin");
    EXPECT_TRUE(book->getNodes().empty());
}

} // namespace timeviewstest
