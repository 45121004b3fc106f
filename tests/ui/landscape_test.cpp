// The landscape on a real engine model: its configuration, its geometry and
// zoom, its layers painted into an image, the pictures of individuals
// composed from trait codes, and how it follows the model and its events.
#include "LabWindowTestSupport.h"

#include "app/models/ModelManager.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/events/Broadcaster.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/site/SpatialObject.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/landscape/LandscapeSiteConfig.h"
#include "jovTools/ui/jovSmartImage.h"
#include "ui/landscape/TraitCode.h"
#include "ui/landscape/UIIndividual.h"

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <list>

using namespace labwindowtest;
using jovTools::jovPosition;
using jovTools::jovRect;
using vornik::DrawTool;
using vornik::Landscape;
using vornik::UIIndividual;

namespace {

std::string immigrant(const char *x, const char *y)
{
    return std::string("<InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>Arrive</RuleName>"
                       "<Number><NumberName>Fixed Number</NumberName><Parameter><ParameterName>Number of "
                       "immigrants</ParameterName><ParameterValue>1</ParameterValue></Parameter></Number>"
                       "<Placer><PlacerName>Fixed Position</PlacerName><Parameter><ParameterName>X Position"
                       "</ParameterName><ParameterValue>")
           + x + "</ParameterValue></Parameter><Parameter><ParameterName>Y Position</ParameterName><ParameterValue>"
           + y + "</ParameterValue></Parameter></Placer><SiteName>Meadow</SiteName></ImmigrationRule>"
                 "</InitializationRule>";
}

std::string site(const char *name, const char *width, const char *height)
{
    return std::string("<Site><SiteName>") + name + "</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint>"
           + "<MaxPoint><X>" + width + "</X><Y>" + height + "</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site>";
}

// A meadow of 100 x 50 with one fox and one hare at its centre, two islands,
// and a discrete grid environment.
std::string meadowModel()
{
    return "<ZylTumbalModel><ModelName>m</ModelName><EdgeType>reflecting</EdgeType>" + site("Meadow", "100", "50")
           + site("Island", "10", "10") + site("Island-2", "10", "10")
           + "<SelectedSite>Meadow</SelectedSite>"
             "<Species><SpeciesName>Fox</SpeciesName>"
           + immigrant("50", "25")
           + "<Trait><TraitName>Coat</TraitName><DiscreteTrait><TraitState>red</TraitState><TraitState>Red"
             "</TraitState><TraitState>blue</TraitState><DefaultValue>red</DefaultValue></DiscreteTrait></Trait>"
             "<Trait><TraitName>Size</TraitName><QuantitativeTrait><DefaultValue>0.5</DefaultValue>"
             "</QuantitativeTrait></Trait>"
             "<Trait><TraitName>Heading</TraitName><QuantitativeTrait><DefaultValue>3.1415926538</DefaultValue>"
             "</QuantitativeTrait></Trait></Species>"
             "<Species><SpeciesName>Hare</SpeciesName>"
           + immigrant("50", "25")
           + "</Species>"
             "<Environment><EnvironmentName>Soil</EnvironmentName><VariableType>discrete</VariableType>"
             "<LayerType>grid</LayerType><DefaultState>dry</DefaultState><State>dry</State><State>wet</State>"
             "</Environment></ZylTumbalModel>";
}

QImage *filled(int width, int height, QRgb colour)
{
    auto *image = new QImage(width, height, QImage::Format_ARGB32);
    image->fill(colour);
    return image;
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);

class LandscapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZylModel::registerEngine();
        std::unique_ptr<jovXMLElement> root = xml(meadowModel());
        auto *loaded = new ZylModel::Model();
        std::vector<jovString> errors;
        ASSERT_TRUE(loaded->loadModel(root.get(), &errors)) << (errors.empty() ? "" : str(errors.front()));
        registry.addModel("m", loaded, true);
        model = loaded;
        tool = DrawTool::getDrawTool();
        vornik::installLandscapeView();
    }
    void TearDown() override
    {
        landscapes.clear();
        vornik::uninstallLandscapeView();
        Landscape::ClearDefaultDrawScales();
        DrawTool::release();
        jovViewable::clearViewables();
        jovTools::jovMouse::setMode("");
    }

    // A landscape of the model from the element's inner text, w x h pixels.
    Landscape *make(const std::string &inner, int width = 200, int height = 100, const char *viewId = nullptr)
    {
        const std::string id = viewId ? viewId : "L" + std::to_string(landscapes.size());
        std::unique_ptr<jovXMLElement> element =
            xml("<Landscape><ViewId>" + id + "</ViewId><ModelId>m</ModelId>" + inner + "</Landscape>");
        landscapes.emplace_back(new Landscape(nullptr, tool, element.get()));
        Landscape *landscape = landscapes.back().get();
        landscape->resize(width, height);
        QCoreApplication::processEvents();
        return landscape;
    }

    static std::string siteData(const std::string &name, const std::string &more = std::string())
    {
        return "<SiteData><Name>" + name + "</Name><BackgroundColor><R>1</R><G>1</G><B>1</B></BackgroundColor>" + more
               + "</SiteData>";
    }

    QImage render(Landscape *landscape)
    {
        QImage image(landscape->width(), landscape->height(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        landscape->render(&image);
        return image;
    }

    UIIndividual *proxyOf(Landscape *landscape, const char *species)
    {
        for (UIIndividual *individual : landscape->getDrawnIndividuals())
            if (str(individual->mSpeciesName) == species)
                return individual;
        return nullptr;
    }

    ZylModel::SimulationSite *meadow() { return model->getModelSite("Meadow")->getSimulationSite(); }

    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    DrawTool *tool = nullptr;
    AlertLog alertLog;
    std::vector<std::unique_ptr<Landscape>> landscapes;
};

// ---------------------------------------------------------------------------
// geometry

TEST_F(LandscapeTest, ScaleFocusAndViewFollowTheDrawScaleAndTheViewSize)
{
    Landscape *wide = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    vornik::LandscapeSiteConfig *config = wide->getCurrentSiteConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_FLOAT_EQ(config->currentDrawScale, 0.55f);
    EXPECT_FLOAT_EQ(wide->getCurrentFocus().x, 50.0f) << "a view wider than the site pins the focus";
    EXPECT_FLOAT_EQ(wide->getCurrentFocus().y, 25.0f);
    const jovRect view = wide->getViewRect();
    EXPECT_NEAR(view.width(), 110.0f, 1e-3f);
    EXPECT_NEAR(view.height(), 55.0f, 1e-3f);
    EXPECT_NEAR(view.centerF().x, 50.0f, 1e-3f);
    EXPECT_NEAR(view.centerF().y, 25.0f, 1e-3f);

    // There and back, and the top-left corner of the view rectangle.
    for (const jovPosition &p : {jovPosition(0.0f, 0.0f), jovPosition(12.5f, 40.0f), jovPosition(99.0f, 3.0f)}) {
        const jovPosition back = wide->convertToModel(wide->convertToClient(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    const jovPosition corner = wide->convertToClient(jovPosition(view.minPoint.x, view.maxPoint.y));
    EXPECT_NEAR(corner.x, 0.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-3f);

    Landscape *close = make("<DrawScales><DrawScale><Index>0</Index><Visibility>0.5</Visibility></DrawScale>"
                            "</DrawScales>"
                            + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    EXPECT_FLOAT_EQ(close->getCurrentSiteConfig()->currentDrawScale, 0.25f);
    const jovRect bounds = close->getFocusBounds();
    EXPECT_FLOAT_EQ(bounds.minPoint.x, 25.0f);
    EXPECT_FLOAT_EQ(bounds.maxPoint.x, 75.0f);
    EXPECT_FLOAT_EQ(bounds.minPoint.y, 12.5f);
    EXPECT_FLOAT_EQ(bounds.maxPoint.y, 37.5f);

    // Panning at the left edge of the bounds: only y stays inside and moves.
    close->getCurrentSiteConfig()->focus = jovPosition(25.0f, 25.0f);
    close->calculateView();
    close->onClickDrag(0, 0, 10, 4);
    EXPECT_FLOAT_EQ(close->getCurrentFocus().x, 25.0f);
    EXPECT_FLOAT_EQ(close->getCurrentFocus().y, 26.0f);

    // A requested scale is met at first use; afterwards the visibility holds.
    Landscape *scaled = make("<DrawScales><DrawScale><Index>0</Index><Scale>0.2</Scale></DrawScale></DrawScales>"
                             + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    EXPECT_FLOAT_EQ(scaled->getCurrentSiteConfig()->currentDrawScale, 0.2f);
    EXPECT_FLOAT_EQ(scaled->getDrawScales().at('0').visibility, 0.4f);
    EXPECT_FLOAT_EQ(scaled->getDrawScales().at('0').scale, -1.0f);
    scaled->resize(400, 200);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(scaled->getCurrentSiteConfig()->currentDrawScale, 0.1f);
}

TEST_F(LandscapeTest, ZoomStepsThroughTheAllowedScalesOnlyAndNoSiteAnswersDefaults)
{
    Landscape *landscape =
        make("<DrawScales><DrawScale><Index>1</Index><Visibility>1</Visibility></DrawScale>"
             "<DrawScale><Index>2</Index><Visibility>0.5</Visibility></DrawScale></DrawScales>"
             + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    EXPECT_EQ(landscape->getCurrentDrawScaleIndex(), '1');
    const jovPosition focus = landscape->getCurrentFocus();
    landscape->zoom(1, &focus, Qt::AnchorHorizontalCenter, Qt::AnchorVerticalCenter);
    EXPECT_EQ(landscape->getCurrentDrawScaleIndex(), '2');
    EXPECT_FLOAT_EQ(landscape->getCurrentSiteConfig()->currentDrawScale, 0.25f);
    const jovRect before = landscape->getViewRect();
    landscape->zoom(1, &focus, Qt::AnchorHorizontalCenter, Qt::AnchorVerticalCenter);
    EXPECT_EQ(landscape->getCurrentDrawScaleIndex(), '2') << "no scale above the last allowed one";
    EXPECT_EQ(landscape->getViewRect().minPoint, before.minPoint);
    EXPECT_EQ(landscape->getViewRect().maxPoint, before.maxPoint);

    // A point anchored left and top ends at the view's top-left corner.
    const jovPosition point(30.0f, 30.0f);
    landscape->setDrawScale('2', &point, Qt::AnchorLeft, Qt::AnchorTop);
    const jovPosition at = landscape->convertToClient(point);
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);

    // A landscape smart image stays on its model point when the view zooms.
    Landscape *marked = make("<LandscapeSmartImage><Id>mark</Id><Position><X>10</X><Y>20</Y></Position>"
                             "</LandscapeSmartImage>"
                             + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    ASSERT_EQ(marked->getSmartImages().size(), 1u);
    for (int resized = 0; resized < 2; ++resized) {
        const jovPosition shown = marked->getSmartImages()[0]->getPosition();
        const jovPosition expected = marked->convertToClient(jovPosition(10.0f, 20.0f));
        EXPECT_FLOAT_EQ(shown.x, expected.x) << resized;
        EXPECT_FLOAT_EQ(shown.y, expected.y) << resized;
        marked->resize(300, 120);
        QCoreApplication::processEvents();
    }

    Landscape *none = make("");
    EXPECT_EQ(none->getCurrentSiteConfig(), nullptr) << "no StartSite shows no site";
    EXPECT_EQ(none->getCurrentFocus(), jovPosition(-1.0f, -1.0f));
    EXPECT_EQ(none->getCurrentDrawScaleIndex(), 0);
}

// ---------------------------------------------------------------------------
// configuration

TEST_F(LandscapeTest, DrawScalesSiteDataEnvironmentStatesAndRulerAreReadAsDescribed)
{
    Landscape *plain = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    ASSERT_EQ(plain->getDrawScales().size(), 1u);
    EXPECT_FLOAT_EQ(plain->getDrawScales().at('0').visibility, 1.1f);
    EXPECT_FLOAT_EQ(plain->getDrawScales().at('0').scale, -1.0f);
    EXPECT_EQ(plain->getRulerStyle().sigFigs, 4);

    const std::string table = "<DrawScales><DrawScale><Index>c</Index></DrawScale><DrawScale><Index>a</Index>"
                              "</DrawScale><DrawScale><Index>b</Index></DrawScale></DrawScales>";
    Landscape *lettered = make(table + siteData("Meadow") + siteData("Island", "<StartScaleIndex>2x</StartScaleIndex>")
                               + "<StartSite>Meadow</StartSite><RulerSigFigs>6</RulerSigFigs>"
                                 "<Ruler><SigFigs>3</SigFigs></Ruler>");
    const vornik::LandscapeSiteConfig *meadowConfig = lettered->getSiteConfig("Meadow");
    ASSERT_NE(meadowConfig, nullptr);
    EXPECT_EQ(std::string(meadowConfig->allowedScales.begin(), meadowConfig->allowedScales.end()), "abc");
    EXPECT_EQ(meadowConfig->currentScaleIndex, 'a');
    EXPECT_EQ(lettered->getSiteConfig("Island")->currentScaleIndex, '2');
    EXPECT_EQ(lettered->getRulerStyle().sigFigs, 3);

    // A state without a name is filed under its position; an unknown environment is skipped.
    Landscape *described = make("<Environment><Name>Soil</Name><State><Name>dry</Name></State><State><Name>wet"
                                "</Name></State><State><Thickness>5</Thickness></State></Environment>"
                                "<Environment><Name>Sky</Name><State/></Environment>");
    ASSERT_EQ(described->getEnvironmentDescriptions().size(), 1u);
    const auto &soil = described->getEnvironmentDescriptions().at("Soil");
    ASSERT_EQ(soil.count("2"), 1u);
    EXPECT_EQ(soil.at("2").thickness, 5);
    EXPECT_EQ(described->getDescribedEnvironments().size(), 1u);

    // Draw groups: species of a group by "-", groups by ","; unknown names leave a group empty.
    described->setSpeciesDrawOrder("Fox-Hare, Nobody");
    ASSERT_EQ(described->getSpeciesDrawOrder().size(), 2u);
    EXPECT_EQ(described->getSpeciesDrawOrder()[0].size(), 2u);
    EXPECT_TRUE(described->getSpeciesDrawOrder()[1].empty());
    EXPECT_EQ(described->getDrawGroup(model->getSpecies("Hare")), 0);
    described->setSpeciesDrawOrder("Nobody, Fox");
    EXPECT_EQ(described->getDrawGroup(model->getSpecies("Fox")), 1);
    EXPECT_EQ(described->getDrawGroup(model->getSpecies("Hare")), -1);

    // A site the model lacks: alerted, then dropped.
    alertLog.alerts.clear();
    Landscape *unknown = make(siteData("Moon") + "<StartSite>Moon</StartSite>");
    EXPECT_EQ(unknown->getSiteConfig("Moon"), nullptr);
    ASSERT_FALSE(alertLog.alerts.empty());
    EXPECT_EQ(alertLog.alerts[0], "Site not defined|Landscape::configureWithXML() - Site does not exist with name: "
                                  "Moon for model: m");

    // Quantitative states: the first by name whose closed range holds the value.
    std::map<jovString, vornik::EnvironmentDescription> states;
    states["low"].minValue = 0.0f;
    states["low"].maxValue = 5.0f;
    states["high"].minValue = 5.0f;
    states["high"].maxValue = 10.0f;
    states["never"];
    struct Case
    {
        float value;
        const char *state;
    };
    for (const Case &c : {Case{5.0f, "high"}, Case{10.0f, "high"}, Case{2.0f, "low"}, Case{10.5f, nullptr}}) {
        ZylModel::QuantSpatialObject object(c.value, new jovTools::jovMovingRect(0, 1, 0, 1, 1, false, jovRect()),
                                            "o");
        const vornik::EnvironmentDescription *found = plain->getEnvironmentDescription(1, states, &object);
        EXPECT_EQ(found, c.state ? &states[c.state] : nullptr) << c.value;
    }
}

// ---------------------------------------------------------------------------
// layers

std::vector<vornik::Landscape::Layer> layersOf(Landscape *landscape)
{
    std::vector<Landscape::Layer> layers;
    for (jovTools::jovViewRenderer *renderer : landscape->getLayerList())
        for (int layer = 0; layer < Landscape::LayerCount; ++layer)
            if (landscape->getLayerRenderer(Landscape::Layer(layer)) == renderer)
                layers.push_back(Landscape::Layer(layer));
    return layers;
}

TEST_F(LandscapeTest, TheLayerListFollowsDrawLayerOrdering)
{
    using L = Landscape;
    struct Case
    {
        const char *ordering;
        std::vector<Landscape::Layer> layers;
    };
    const Case cases[] = {
        {"",
         {L::BackgroundLayer, L::LandscapeImagesLayer, L::GridEnvironmentsLayer, L::ObjectEnvironmentsLayer,
          L::TitleLayer, L::IndividualsLayer, L::RulerLayer, L::EdgePointsLayer, L::DragRectLayer}},
        {"<DrawLayerOrdering><Individuals/><GridEnvironments/></DrawLayerOrdering>",
         {L::BackgroundLayer, L::IndividualsLayer, L::GridEnvironmentsLayer, L::RulerLayer, L::EdgePointsLayer,
          L::DragRectLayer}},
        {"<DrawLayerOrdering></DrawLayerOrdering>",
         {L::BackgroundLayer, L::RulerLayer, L::EdgePointsLayer, L::DragRectLayer}},
        {"<DrawLayerOrdering><DragRect/><ruler/></DrawLayerOrdering>",
         {L::BackgroundLayer, L::DragRectLayer, L::RulerLayer, L::EdgePointsLayer}},
        // A layer named twice is drawn once.
        {"<DrawLayerOrdering><Title/><Title/></DrawLayerOrdering>",
         {L::BackgroundLayer, L::TitleLayer, L::RulerLayer, L::EdgePointsLayer, L::DragRectLayer}},
    };
    for (const Case &c : cases) {
        Landscape *landscape = make(c.ordering);
        EXPECT_EQ(layersOf(landscape), c.layers) << c.ordering;
        EXPECT_EQ(landscape->getLayerList().size(), c.layers.size()) << c.ordering;
    }
}

TEST_F(LandscapeTest, EdgeMarkIndividualsOnTheEdgeAndDrawGroupsArePaintedAsTheyShould)
{
    tool->addImage("Fox_0", filled(10, 10, kRed));
    tool->addImage("Hare_0", filled(10, 10, kBlue));
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>"
                                                     "<SpeciesDrawOrder>Fox, Hare</SpeciesDrawOrder>");
    ASSERT_EQ(landscape->getDrawnIndividuals().size(), 2u);
    QImage image = render(landscape);
    EXPECT_EQ(image.pixel(100, 50), kBlue) << "the later group lies on top";
    EXPECT_EQ(image.pixel(20, 20), kWhite) << "the site's background";

    landscape->setSpeciesDrawOrder("Hare, Fox");
    landscape->refreshFromModel();
    EXPECT_EQ(render(landscape).pixel(100, 50), kRed);

    // Edge points at view (10, 10) and (30, 10): a red bar from (9, 9) to (31, 11).
    landscape->setEdgePoints(landscape->convertToModel(jovPosition(10.0f, 10.0f)),
                             landscape->convertToModel(jovPosition(30.0f, 10.0f)));
    image = render(landscape);
    for (const QPoint &inside : {QPoint(9, 9), QPoint(30, 10), QPoint(20, 10)})
        EXPECT_EQ(image.pixel(inside), kRed) << inside.x() << "," << inside.y();
    for (const QPoint &outside : {QPoint(8, 10), QPoint(20, 12), QPoint(32, 10)})
        EXPECT_EQ(image.pixel(outside), kWhite) << outside.x() << "," << outside.y();

    // A proxy exactly on the right edge is drawn, one a pixel beyond is not.
    landscape->clearEdgePoints();
    UIIndividual *fox = proxyOf(landscape, "Fox");
    UIIndividual *hare = proxyOf(landscape, "Hare");
    ASSERT_TRUE(fox && hare);
    hare->mViewPosition = jovPosition(-50.0f, -50.0f);
    fox->mViewPosition = jovPosition(200.0f, 30.0f);
    EXPECT_EQ(render(landscape).pixel(197, 30), kRed);
    fox->mViewPosition = jovPosition(201.0f, 30.0f);
    EXPECT_EQ(render(landscape).pixel(197, 30), kWhite);
}

TEST_F(LandscapeTest, WithoutASiteOnlyTheBackgroundIsDrawnAndTheAlertComesOnceAfterThePaint)
{
    Landscape *landscape = make("<BackgroundColor><R>0</R><G>1</G><B>0</B></BackgroundColor>" + siteData("Meadow")
                                + "<StartSite>Nowhere</StartSite>");
    QCoreApplication::processEvents();
    alertLog.alerts.clear();
    // Letting go of the configuration is a change: the next paint alerts.
    landscape->setSiteConfig(nullptr);
    const QImage image = render(landscape);
    EXPECT_EQ(image.pixel(100, 50), qRgb(0, 255, 0));
    EXPECT_TRUE(alertLog.alerts.empty()) << "never from inside the paint";
    QCoreApplication::processEvents();
    render(landscape);
    QCoreApplication::processEvents();
    ASSERT_EQ(alertLog.alerts.size(), 1u);
    EXPECT_EQ(alertLog.alerts[0], "|Landscape: L0 has NULL draw config!") << "the title line shows as the message";

    // Showing a site and losing it again alerts once more.
    landscape->setSite("Meadow");
    landscape->setSiteConfig(nullptr);
    render(landscape);
    QCoreApplication::processEvents();
    EXPECT_EQ(alertLog.alerts.size(), 2u);
}

// ---------------------------------------------------------------------------
// pictures of individuals

TEST_F(LandscapeTest, TraitCodesComposeThePictureNamesOfAnIndividual)
{
    auto load = [this](const std::string &codes) {
        tool->clearTraitCodes();
        tool->clearOrientationTraits();
        tool->loadTraitCodeXML(xml("<DrawTraitCodes><ModelId>m</ModelId><Species><Name>Fox</Name>"
                                   "<OrientationTrait>Heading</OrientationTrait><TraitCodes>"
                                   + codes + "</TraitCodes></Species></DrawTraitCodes>")
                                   .get());
    };
    const auto code = [](const char *trait, const char *id, const std::string &kind, bool overlay = false,
                         const std::string &nested = std::string()) {
        return std::string("<TraitCode><TraitName>") + trait + "</TraitName><TraitCodeID>" + id + "</TraitCodeID>"
               + (overlay ? "<Overlay>true</Overlay>" : "") + kind + nested + "</TraitCode>";
    };
    const std::string isRed = "<Value>red</Value>";
    const std::string isBlue = "<Value>blue</Value>";
    const std::string unit = "<MinVal>0</MinVal><MaxVal>1</MaxVal>";
    const std::string big = "<MinVal>0.4</MinVal><MaxVal>1</MaxVal>";

    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    UIIndividual *fox = proxyOf(landscape, "Fox");
    ASSERT_NE(fox, nullptr);
    auto names = [fox](bool selected) {
        std::string text;
        for (const jovString &name : *fox->getImageNames('b', selected))
            text += (text.empty() ? "" : ",") + str(name);
        return text;
    };

    load(code("Coat", "red", isRed) + code("Size", "big", big));
    fox->cacheImageNamesForIndex('b');
    EXPECT_EQ(names(false), "Fox_b_red_big");
    EXPECT_EQ(names(true), "Fox_bS_red_big");
    EXPECT_FLOAT_EQ(fox->mRotation, 180.0f) << "3.1415926538 radians";

    load(code("Coat", "red", isRed) + code("Coat", "collar", isRed, true));
    fox->cacheImageNamesForIndex('b');
    EXPECT_EQ(names(false), "Fox_b_red,collar_b");
    EXPECT_EQ(names(true), "Fox_bS_red,collar_b");

    // Nested codes count on their own: A, b and d qualify, c does not.
    load(code("Coat", "A", isRed, false,
              code("Size", "b", unit) + code("Coat", "c", isBlue) + code("Heading", "d", "<MinVal>3</MinVal>"
                                                                                           "<MaxVal>4</MaxVal>")));
    fox->cacheImageNamesForIndex('b');
    EXPECT_EQ(names(false), "Fox_b_A_b_d");

    // Bounds: the lower one in, the upper one out; values compared exactly.
    load(code("Size", "unit", unit) + code("Coat", "exact", isRed));
    struct Case
    {
        float size;
        const char *coat;
        const char *names;
    };
    for (const Case &c : {Case{0.0f, "red", "Fox_b_unit_exact"}, Case{0.999f, "Red", "Fox_b_unit"},
                          Case{1.0f, "blue", "Fox_b"}}) {
        // (Each answers false when the value does not change.)
        model->setIndivQuantTraitValue(meadow(), fox->mIndividual, "Size", c.size);
        model->setIndivDiscreteTraitValue(meadow(), fox->mIndividual, "Coat", c.coat);
        ASSERT_EQ(str(fox->mIndividual->getDiscreteTraitValue("Coat")), c.coat);
        ASSERT_FLOAT_EQ(fox->mIndividual->getQuantTraitValue("Size"), c.size);
        fox->cacheImageNamesForIndex('b');
        EXPECT_EQ(names(false), c.names) << c.size << " " << c.coat;
    }
}

TEST_F(LandscapeTest, AnIndividualIsDrawnTurnedByItsOrientationTrait)
{
    // Red on the left half, blue on the right.
    QImage *picture = filled(20, 10, kRed);
    for (int x = 10; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            picture->setPixel(x, y, kBlue);
    tool->addImage("Fox_0", picture);
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    UIIndividual *fox = proxyOf(landscape, "Fox");
    ASSERT_NE(fox, nullptr);
    EXPECT_EQ(render(landscape).pixel(95, 50), kRed) << "upright without an orientation trait";

    tool->loadTraitCodeXML(xml("<DrawTraitCodes><ModelId>m</ModelId><Species><Name>Fox</Name><OrientationTrait>"
                               "Heading</OrientationTrait></Species></DrawTraitCodes>")
                               .get());
    landscape->refreshFromModel();
    const QImage turned = render(landscape);
    EXPECT_EQ(turned.pixel(95, 50), kBlue);
    EXPECT_EQ(turned.pixel(105, 50), kRed);
}

// ---------------------------------------------------------------------------
// refresh and events

TEST_F(LandscapeTest, ARefreshClearsTheSelectionAndKeepsTheClickedIndividualWhileItLives)
{
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    ASSERT_EQ(landscape->getDrawnIndividuals().size(), 2u);
    UIIndividual *fox = proxyOf(landscape, "Fox");
    fox->mSelected = true;
    proxyOf(landscape, "Hare")->mSelected = true;
    landscape->setClickedIndividual(fox);
    landscape->refreshFromModel();
    EXPECT_EQ(landscape->countSelIndivs(), 0);
    EXPECT_EQ(landscape->getClickedIndividual(), fox);
    EXPECT_EQ(proxyOf(landscape, "Fox"), fox);
    EXPECT_EQ(landscape->getProxyFor(fox->mIndividual), fox);

    meadow()->deleteIndividual(fox->mIndividual);
    landscape->refreshFromModel();
    EXPECT_EQ(landscape->getClickedIndividual(), nullptr);
    ASSERT_EQ(landscape->getDrawnIndividuals().size(), 1u);
    EXPECT_EQ(str(landscape->getDrawnIndividuals()[0]->mSpeciesName), "Hare");
}

TEST_F(LandscapeTest, ADeletionDeferredByAStepCompletesOnlyForAnIndividualTheSiteStillHolds)
{
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    UIIndividual *fox = proxyOf(landscape, "Fox");
    UIIndividual *hare = proxyOf(landscape, "Hare");
    ZylModel::Individual *foxIndividual = fox->mIndividual;

    model->setIsProcessingStep(true);
    EXPECT_EQ(landscape->deleteIndividuals({fox}), 2) << "refused while the model steps";
    EXPECT_EQ(landscape->deleteIndividual(fox), 0);
    EXPECT_EQ(landscape->deleteIndividual(hare), 0);
    EXPECT_TRUE(fox->mDeleted);
    // The step itself ends the fox.
    meadow()->deleteIndividual(foxIndividual);
    landscape->refreshFromModel();
    EXPECT_EQ(landscape->getDrawnIndividuals().size(), 2u) << "nothing is rebuilt during the step";
    model->setIsProcessingStep(false);

    landscape->refreshFromModel();
    std::list<ZylModel::Individual *> left;
    meadow()->getAllIndividualsRandomOrder(left);
    EXPECT_TRUE(left.empty()) << "the hare's deletion completes, the fox is not deleted twice";
    EXPECT_TRUE(landscape->getDrawnIndividuals().empty());
}

TEST_F(LandscapeTest, TheLandscapeFollowsItsEvents)
{
    using jovTools::Broadcaster;
    Landscape *l1 = make(siteData("Meadow") + siteData("Island") + siteData("Island-2") + "<StartSite>Meadow</StartSite>",
                         200, 100, "L1");
    Landscape *l2 = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>", 200, 100, "L2");

    Broadcaster::Broadcast("SiteRemoved", "m", {{"Site", "Island"}});
    EXPECT_EQ(l1->getSiteConfig("Island-2"), nullptr);
    EXPECT_NE(l1->getSiteConfig("Island"), nullptr);
    EXPECT_EQ(str(l1->getCurSiteName()), "Meadow");

    Broadcaster::Broadcast("CustomActionConfiguration", "m", {{"args", "Feed%Rest,true"}});
    EXPECT_EQ(str(l1->getCustomModelEvents()), "Feed%Rest");
    EXPECT_TRUE(l1->getCustomEventsNeedRunningModel());
    EXPECT_FALSE(l1->getCustomEventsKeepDragStart());
    EXPECT_EQ(l1->doCustomModelEvents(), 0) << "no clicked individual: nothing to do";

    jovTools::jovMouse::setMode("trash:SelectionRect");
    Broadcaster::Broadcast("MouseModeChanged", "m");
    EXPECT_TRUE(l1->getSelectionRectMode());
    jovTools::jovMouse::setMode("trash");
    Broadcaster::Broadcast("MouseModeChanged", "m");
    EXPECT_FALSE(l1->getSelectionRectMode());

    const ListenerEventArgs nucleotides = {
        {"Landscape", "L2"}, {"Species", "Fox"}, {"Index", "3"}, {"SequenceName", "Seq"}, {"NucleotidesOn", "true"}};
    model->setIsProcessingStep(true);
    Broadcaster::Broadcast("ConfigureNucleotideDrawing", "m", nucleotides);
    EXPECT_EQ(l2->getNucleotideIndex(), -1) << "not while the model steps";
    model->setIsProcessingStep(false);
    Broadcaster::Broadcast("ConfigureNucleotideDrawing", "m", nucleotides);
    EXPECT_EQ(l2->getNucleotideIndex(), 3);
    EXPECT_TRUE(l2->isNucleotideDisplayOn());
    EXPECT_EQ(l2->getNucleotideSpecies(), model->getSpecies("Fox"));
    EXPECT_EQ(l1->getNucleotideIndex(), -1) << "L1 is not named";
    Broadcaster::Broadcast("ConfigureNucleotideDrawing", "m", {{"Species", "None"}});
    EXPECT_EQ(l2->getNucleotideSpecies(), nullptr) << "few arguments reach every landscape";

    // A reset forgets the drawn individuals; a selected site is shown.
    Broadcaster::Broadcast("SimulationReset", "m");
    EXPECT_TRUE(l1->getDrawnIndividuals().empty());
    Broadcaster::Broadcast("SiteSelected", "m", {{"Site", "Island"}});
    EXPECT_EQ(str(l1->getCurSiteName()), "Island");
    EXPECT_EQ(l2->getCurrentSiteConfig(), nullptr) << "L2 has no Island";
    Broadcaster::Broadcast("SiteRemoved", "m", {{"Site", "Island"}});
    EXPECT_EQ(str(l1->getCurSiteName()), "Island") << "Island itself is not cut at a dash";
}

// ---------------------------------------------------------------------------
// environments

TEST_F(LandscapeTest, AGridCellCoversItsShareOfTheImageAndTilesItsStatePicture)
{
    auto *tile = new QImage(20, 20, QImage::Format_ARGB32);
    tile->fill(Qt::transparent);
    tile->setPixel(0, 0, kRed);
    tool->addImage("tile", tile);
    std::map<jovString, vornik::EnvironmentDescription> states;
    states["wet"].imageName = "tile";
    states["dry"].color = jovTools::jovColor(0.0f, 0.0f, 1.0f, 1.0f);

    auto paint = [&](const char *stateOfFirstCell) {
        QImage image(100, 90, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        tool->startDrawingToImage(&image);
        Landscape::drawDiscreteGrid(
            tool, &image, 3, 2,
            [&](int row, int column) { return jovString(row == 0 && column == 0 ? stateOfFirstCell : "none"); },
            states);
        tool->endDrawingToImage(&image);
        return image;
    };
    const QImage tiled = paint("wet");
    std::vector<QPoint> red;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x)
            if (tiled.pixel(x, y) == kRed)
                red.push_back(QPoint(x, y));
    const std::vector<QPoint> expected = {QPoint(0, 60), QPoint(20, 60), QPoint(40, 60),
                                          QPoint(0, 80), QPoint(20, 80), QPoint(40, 80)};
    EXPECT_EQ(red, expected);

    // Filled in whole pixels: x 0..49, y 60..89.
    const QImage coloured = paint("dry");
    for (const QPoint &inside : {QPoint(0, 60), QPoint(49, 89), QPoint(25, 75)})
        EXPECT_EQ(coloured.pixel(inside), kBlue) << inside.x() << "," << inside.y();
    for (const QPoint &outside : {QPoint(50, 75), QPoint(25, 59)})
        EXPECT_EQ(qAlpha(coloured.pixel(outside)), 0) << outside.x() << "," << outside.y();

    // Cells of fractional size leave no gap between them.
    QImage whole(100, 90, QImage::Format_ARGB32);
    whole.fill(Qt::transparent);
    tool->startDrawingToImage(&whole);
    Landscape::drawDiscreteGrid(tool, &whole, 7, 3, [](int, int) { return jovString("dry"); }, states);
    tool->endDrawingToImage(&whole);
    int clear = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x)
            clear += whole.pixel(x, y) == kBlue ? 0 : 1;
    EXPECT_EQ(clear, 0);
}

TEST_F(LandscapeTest, ObjectHitsFollowTheShapeAndTheLastDrawnWins)
{
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    vornik::EnvironmentDescription thin;
    thin.thickness = 2;
    vornik::UIEnvironment shown;
    vornik::UISpatialObject wall;
    wall.shapeKind = vornik::UISpatialObject::WallSegment;
    wall.description = &thin;
    wall.id = "wall";
    wall.wallStart = jovPosition(10.0f, 10.0f);
    wall.wallEnd = jovPosition(50.0f, 10.0f);
    vornik::UISpatialObject first;
    first.shapeKind = vornik::UISpatialObject::Rectangle;
    first.description = &thin;
    first.id = "first";
    first.rect = jovRect(100.0f, 140.0f, 20.0f, 60.0f);
    vornik::UISpatialObject second = first;
    second.id = "second";
    second.rect = jovRect(120.0f, 160.0f, 40.0f, 80.0f);
    shown.objects = {wall, first, second};
    landscape->getCurrentSiteConfig()->objectEnvironments = {shown};

    struct Case
    {
        jovPosition point;
        const char *hit;
    };
    for (const Case &c : {Case{jovPosition(30.0f, 11.5f), "wall"}, Case{jovPosition(30.0f, 12.5f), ""},
                          Case{jovPosition(8.6f, 10.0f), "wall"}, Case{jovPosition(130.0f, 50.0f), "second"},
                          Case{jovPosition(105.0f, 25.0f), "first"}}) {
        vornik::UISpatialObject hit;
        landscape->drawObjectEnvironments(&c.point, &hit);
        EXPECT_EQ(str(hit.id), c.hit) << c.point.x << "," << c.point.y;
    }
}

TEST_F(LandscapeTest, TheGridImageIsCappedAtADeepZoomAndStillDrawn)
{
    Landscape *landscape = make("<DrawScales><DrawScale><Index>0</Index></DrawScale><DrawScale><Index>1</Index>"
                                "<Visibility>0.0001</Visibility></DrawScale></DrawScales>"
                                "<Environment><Name>Soil</Name><State><Name>dry</Name><Color><R>0</R><G>0</G><B>1</B>"
                                "</Color></State></Environment>"
                                + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    ASSERT_NE(landscape->getEnvLayerImage(), nullptr);
    EXPECT_EQ(landscape->getEnvLayerImage()->width(), 181) << "100 units at 0.55 per pixel";
    EXPECT_EQ(render(landscape).pixel(100, 50), kBlue);

    const jovPosition centre(50.0f, 25.0f);
    landscape->setDrawScale('1', &centre, Qt::AnchorHorizontalCenter, Qt::AnchorVerticalCenter);
    ASSERT_NE(landscape->getEnvLayerImage(), nullptr);
    EXPECT_LE(landscape->getEnvLayerImage()->width(), 4096) << "not millions of pixels wide";
    EXPECT_EQ(render(landscape).pixel(100, 50), kBlue);
}

} // namespace
