// The landscape on a real engine model: its configuration, its geometry and
// zoom, its layers painted into an image, the pictures of individuals
// composed from trait codes, and how it follows the model and its events.
#include "ModelRegistrySupport.h"
#include "LabWindowTestSupport.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/Script.h"
#include "action/jovComboAction.h"
#include "app/models/ModelManager.h"
#include "data/TableDataFormatter.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/values/jovDataHolder.h"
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
#include "ui/landscape/Map.h"
#include "ui/shell/InfoViewParent.h"
#include "ui/shell/InterfaceLoader.h"
#include "jovTools/ui/jovSmartImage.h"
#include "ui/landscape/TraitCode.h"
#include "ui/landscape/UIIndividual.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <list>

using namespace labwindowtest;
using jovTools::jovPosition;
using jovTools::jovRect;
using vornik::DrawTool;
using vornik::Landscape;
using vornik::UIIndividual;

namespace {

// The rule brings one individual of the enclosing species into Meadow at a fixed point. The
// coordinates are pasted in as text, so immigrant("50", "25") means the centre of the 100 x 50
// meadow. A 200 x 100 view of that site shows the point at pixel (100, 50), which many tests below
// read.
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

// The rectangle starts at (0, 0), so width and height serve directly as its maximum point: "100"
// and "50" give a site from (0, 0) to (100, 50). The cell size of 1 gives the meadow as many grid
// cells as it has square units.
std::string site(const char *name, const char *width, const char *height)
{
    return std::string("<Site><SiteName>") + name + "</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint>"
           + "<MaxPoint><X>" + width + "</X><Y>" + height + "</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site>";
}

// A meadow of 100 x 50 with one fox and one hare at its centre, two islands,
// and a discrete grid environment.
std::string meadowModel()
{
    // Fox and Hare stand on the same point, so their pictures overlap until a test moves the
    // proxies or changes the draw order. The coat states "red" and "Red" differ in case alone,
    // which lets the trait code test prove an exact comparison. Heading defaults to about pi, half
    // a turn.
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

// The callers hand the new image on to DrawTool::addImage and do not delete or use it afterwards.
QImage *filled(int width, int height, QRgb colour)
{
    auto *image = new QImage(width, height, QImage::Format_ARGB32);
    // For ARGB32 the value is written as the raw pixel with its alpha, so a colour of qRgba(0, 0,
    // 0, 0) makes a fully transparent picture.
    image->fill(colour);
    return image;
}

// qRgb sets alpha to 255 and QImage::pixel returns the alpha as well. A comparison with these
// constants therefore holds for a fully opaque pixel of exactly this colour and fails for one that
// was blended at an edge.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);

// Gives the tests one loaded model and a shared DrawTool, and keeps the landscapes they make. Much
// of what the tests change is static (the mouse mode, the default draw scales, the drawing tool),
// so it is put back in TearDown rather than left to destructors.
class LandscapeTest : public ::testing::Test
{
protected:
    // The engine has to be registered before the model's XML is loaded, and the model has to exist
    // before a landscape names it by the id "m".
    void SetUp() override
    {
        ZylModel::registerEngine();
        model = viewtest::addLoadedModel(registry, "m", xml(meadowModel()).get());
        // A fatal failure here skips the test body, which would use the null pointer, but
        // googletest still runs TearDown. The clean-up therefore has to cope with a SetUp that
        // stopped at this line.
        ASSERT_NE(model, nullptr);
        tool = DrawTool::getDrawTool();
        vornik::installLandscapeView();
    }
    void TearDown() override
    {
        // The landscapes go first: they were built with the drawing tool and show the registry's
        // model, so they must be gone before the tool is released below and before the registry
        // member is destroyed.
        landscapes.clear();
        vornik::uninstallLandscapeView();
        // The default scales are static state of Landscape. Left in place, a scale table read by
        // one test could become the starting point of the next.
        Landscape::ClearDefaultDrawScales();
        DrawTool::release();
        jovViewable::clearViewables();
        // The mouse mode outlives the test as well. Tests that set none, such as the geometry
        // ones, count on starting with an empty mode.
        jovTools::jovMouse::setMode("");
    }

    // A landscape of the model from the element's inner text, w x h pixels.
    Landscape *make(const std::string &inner, int width = 200, int height = 100, const char *viewId = nullptr)
    {
        // The number of landscapes made so far gives the id, so the first one in a test is "L0",
        // the next "L1". The test of the missing draw configuration relies on "L0" in its alert
        // text. Tests that name a landscape in an action or event pass their own id, which must
        // not clash with these.
        const std::string id = viewId ? viewId : "L" + std::to_string(landscapes.size());
        // The element lives until this method returns, while the landscape lives on in the
        // fixture, so whatever the landscape needs from the XML it has to read during its
        // construction.
        std::unique_ptr<jovXMLElement> element =
            xml("<Landscape><ViewId>" + id + "</ViewId><ModelId>m</ModelId>" + inner + "</Landscape>");
        // The fixture owns the landscape and the tests get a plain pointer. It stays valid while
        // more landscapes are made, because growth of the vector moves the unique_ptr and not the
        // landscape itself.
        landscapes.emplace_back(new Landscape(nullptr, tool, element.get()));
        Landscape *landscape = landscapes.back().get();
        // The site's scale depends on the view's pixel size, so the size has to be set before a
        // test reads geometry. With the default 200 x 100 and the 100 x 50 meadow, both directions
        // come to 0.5 units per pixel before the visibility is applied.
        landscape->resize(width, height);
        // Work that was posted to the event loop during construction and resizing is done here, so
        // a test starts from a settled landscape and not in the middle of a pending update.
        QCoreApplication::processEvents();
        return landscape;
    }

    // The background is white, which the paint tests read as "nothing drawn here". Further child
    // elements of SiteData go into more, for example a StartScaleIndex.
    static std::string siteData(const std::string &name, const std::string &more = std::string())
    {
        return "<SiteData><Name>" + name + "</Name><BackgroundColor><R>1</R><G>1</G><B>1</B></BackgroundColor>" + more
               + "</SiteData>";
    }

    QImage render(Landscape *landscape)
    {
        QImage image(landscape->width(), landscape->height(), QImage::Format_ARGB32);
        // Black is neither the white of the sites nor a colour of the test pictures, so a spot the
        // landscape failed to paint does not pass for background.
        image.fill(Qt::black);
        // QWidget::render paints at once into the image, without a visible window. Alerts that the
        // landscape puts off until after the paint are still pending when this returns.
        landscape->render(&image);
        return image;
    }

    // Returns the first drawn proxy of the species, or null when none is drawn. After a spawn
    // there are several foxes and the result is just one of them. The list is rebuilt by a
    // refresh, so tests look a proxy up again when individuals were added or removed.
    UIIndividual *proxyOf(Landscape *landscape, const char *species)
    {
        for (UIIndividual *individual : landscape->getDrawnIndividuals())
            if (str(individual->mSpeciesName) == species)
                return individual;
        return nullptr;
    }

    // The simulation site holds the individuals themselves, so tests change the model through it
    // and then let the landscape catch up with refreshFromModel.
    ZylModel::SimulationSite *meadow() { return model->getModelSite("Meadow")->getSimulationSite(); }

    // Declared before the landscapes, so it is destroyed after them: members go in reverse order,
    // and the landscapes refer to a model from this registry.
    vornik::ModelManager registry;
    // Borrowed from the registry, so it is good only as long as the registry keeps that model.
    ZylModel::Model *model = nullptr;
    DrawTool *tool = nullptr;
    // Collects the alerts as "title|message" strings, so a test can count and compare them. Tests
    // clear the list before the step they measure, since building a landscape may already have
    // added some.
    AlertLog alertLog;
    std::vector<std::unique_ptr<Landscape>> landscapes;
};

// ---------------------------------------------------------------------------
// geometry

TEST_F(LandscapeTest, ScaleFocusAndViewFollowTheDrawScaleAndTheViewSize)
{
    // The view is 200 x 100 pixels for a site of 100 x 50 units, which is 0.5 units per pixel. The
    // default visibility of 1.1 makes that 0.55, so the view spans 110 x 55 units, more than the
    // whole site, and the focus has no room to leave the centre.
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
        // Exact equality would be too strict: the point goes through a division and a
        // multiplication by a scale such as 0.55, so a thousandth of a unit is allowed.
        const jovPosition back = wide->convertToModel(wide->convertToClient(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // Model y grows upward and view y downward, so pixel (0, 0) belongs to the smallest x and the
    // largest y of the view rectangle.
    const jovPosition corner = wide->convertToClient(jovPosition(view.minPoint.x, view.maxPoint.y));
    EXPECT_NEAR(corner.x, 0.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-3f);

    Landscape *close = make("<DrawScales><DrawScale><Index>0</Index><Visibility>0.5</Visibility></DrawScale>"
                            "</DrawScales>"
                            + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    EXPECT_FLOAT_EQ(close->getCurrentSiteConfig()->currentDrawScale, 0.25f);
    // At 0.25 units per pixel the view spans 50 x 25 units. The focus has to stay half a view away
    // from the site's edges, so x runs from 25 to 100 - 25 = 75 and y from 12.5 to 50 - 12.5 =
    // 37.5.
    const jovRect bounds = close->getFocusBounds();
    EXPECT_FLOAT_EQ(bounds.minPoint.x, 25.0f);
    EXPECT_FLOAT_EQ(bounds.maxPoint.x, 75.0f);
    EXPECT_FLOAT_EQ(bounds.minPoint.y, 12.5f);
    EXPECT_FLOAT_EQ(bounds.maxPoint.y, 37.5f);

    // Panning at the left edge of the bounds: only y stays inside and moves.
    close->getCurrentSiteConfig()->focus = jovPosition(25.0f, 25.0f);
    // The focus was written straight into the configuration, so the view derived from it has to be
    // worked out again before the drag.
    close->calculateView();
    // The drag of 10 pixels to the right asks for x = 25 - 2.5 = 22.5, which lies outside the
    // bounds, so x is left alone. The 4 pixels down ask for y = 25 + 1 = 26, which is inside. The
    // two directions are judged separately.
    close->onClickDrag(0, 0, 10, 4);
    EXPECT_FLOAT_EQ(close->getCurrentFocus().x, 25.0f);
    EXPECT_FLOAT_EQ(close->getCurrentFocus().y, 26.0f);

    // A requested scale is met at first use; afterwards the visibility holds.
    Landscape *scaled = make("<DrawScales><DrawScale><Index>0</Index><Scale>0.2</Scale></DrawScale></DrawScales>"
                             + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    // The site fills the view at 0.5 units per pixel, so a scale of 0.2 is stored as the
    // visibility 0.2 / 0.5 = 0.4. The requested scale then becomes -1, the mark for "none", which
    // keeps it from being applied a second time.
    EXPECT_FLOAT_EQ(scaled->getCurrentSiteConfig()->currentDrawScale, 0.2f);
    EXPECT_FLOAT_EQ(scaled->getDrawScales().at('0').visibility, 0.4f);
    EXPECT_FLOAT_EQ(scaled->getDrawScales().at('0').scale, -1.0f);
    scaled->resize(400, 200);
    QCoreApplication::processEvents();
    // The view is twice as wide as before: 100 / 400 = 0.25 units per pixel, times the kept
    // visibility of 0.4, gives 0.1. The part of the site that is visible stays the same while the
    // scale changes.
    EXPECT_FLOAT_EQ(scaled->getCurrentSiteConfig()->currentDrawScale, 0.1f);
}

// Index '1' shows the site at 0.5 units per pixel and index '2' at 0.25. A positive step goes to
// the next index in order, and at the end of the table a further step must leave both the index
// and the view rectangle untouched.
TEST_F(LandscapeTest, ZoomStepsThroughTheAllowedScalesOnlyAndNoSiteAnswersDefaults)
{
    Landscape *landscape =
        make("<DrawScales><DrawScale><Index>1</Index><Visibility>1</Visibility></DrawScale>"
             "<DrawScale><Index>2</Index><Visibility>0.5</Visibility></DrawScale></DrawScales>"
             + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    EXPECT_EQ(landscape->getCurrentDrawScaleIndex(), '1');
    const jovPosition focus = landscape->getCurrentFocus();
    // The current focus with both centre anchors keeps the middle of the view in place, so this
    // step changes the scale without also moving the picture.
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
    // At 0.25 units per pixel the view is 50 x 25 units, so its focus has to become (30 + 25, 30 -
    // 12.5) = (55, 17.5). That lies within the focus bounds of 25 to 75 and 12.5 to 37.5, so the
    // anchor is met exactly and no clamping interferes.
    landscape->setDrawScale('2', &point, Qt::AnchorLeft, Qt::AnchorTop);
    const jovPosition at = landscape->convertToClient(point);
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);

    // A landscape smart image stays on its model point when the view zooms.
    Landscape *marked = make("<LandscapeSmartImage><Id>mark</Id><Position><X>10</X><Y>20</Y></Position>"
                             "</LandscapeSmartImage>"
                             + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    ASSERT_EQ(marked->getSmartImages().size(), 1u);
    // The first pass checks the image in the 200 x 100 view, the second after the resize to 300 x
    // 120, where the same model point falls on another pixel. The resize at the end of the second
    // pass is not checked.
    for (int resized = 0; resized < 2; ++resized) {
        const jovPosition shown = marked->getSmartImages()[0]->getPosition();
        const jovPosition expected = marked->convertToClient(jovPosition(10.0f, 20.0f));
        EXPECT_FLOAT_EQ(shown.x, expected.x) << resized;
        EXPECT_FLOAT_EQ(shown.y, expected.y) << resized;
        marked->resize(300, 120);
        QCoreApplication::processEvents();
    }

    // With no site there is nothing to derive geometry from, so the getters answer with fixed
    // marks: a null configuration, the focus (-1, -1) and the scale index 0, which is the number
    // and not the character '0'.
    Landscape *none = make("");
    EXPECT_EQ(none->getCurrentSiteConfig(), nullptr) << "no StartSite shows no site";
    EXPECT_EQ(none->getCurrentFocus(), jovPosition(-1.0f, -1.0f));
    EXPECT_EQ(none->getCurrentDrawScaleIndex(), 0);
}

// ---------------------------------------------------------------------------
// configuration

TEST_F(LandscapeTest, DrawScalesSiteDataEnvironmentStatesAndRulerAreReadAsDescribed)
{
    // Without a DrawScales element a landscape still gets one entry, under the character '0', with
    // visibility 1.1 and no requested scale.
    Landscape *plain = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    ASSERT_EQ(plain->getDrawScales().size(), 1u);
    EXPECT_FLOAT_EQ(plain->getDrawScales().at('0').visibility, 1.1f);
    EXPECT_FLOAT_EQ(plain->getDrawScales().at('0').scale, -1.0f);
    EXPECT_EQ(plain->getRulerStyle().sigFigs, 4);

    const std::string table = "<DrawScales><DrawScale><Index>c</Index></DrawScale><DrawScale><Index>a</Index>"
                              "</DrawScale><DrawScale><Index>b</Index></DrawScale></DrawScales>";
    // The scale table is written in the order c, a, b on purpose, and the ruler's figures are
    // given twice, so the checks below show which order and which element win.
    Landscape *lettered = make(table + siteData("Meadow") + siteData("Island", "<StartScaleIndex>2x</StartScaleIndex>")
                               + "<StartSite>Meadow</StartSite><RulerSigFigs>6</RulerSigFigs>"
                                 "<Ruler><SigFigs>3</SigFigs></Ruler>");
    const vornik::LandscapeSiteConfig *meadowConfig = lettered->getSiteConfig("Meadow");
    ASSERT_NE(meadowConfig, nullptr);
    // The allowed scales come out sorted by index, not in the order of the XML, and a site without
    // its own start index begins at the first of them, 'a'.
    EXPECT_EQ(std::string(meadowConfig->allowedScales.begin(), meadowConfig->allowedScales.end()), "abc");
    EXPECT_EQ(meadowConfig->currentScaleIndex, 'a');
    // An index is one character, so "2x" is cut to '2'. It is taken over although the table holds
    // just a, b and c.
    EXPECT_EQ(lettered->getSiteConfig("Island")->currentScaleIndex, '2');
    // The nested Ruler element wins over the older-looking flat RulerSigFigs: 3, not 6. The plain
    // landscape above showed 4, the value used when neither is present.
    EXPECT_EQ(lettered->getRulerStyle().sigFigs, 3);

    // A state without a name is filed under its position; an unknown environment is skipped.
    Landscape *described = make("<Environment><Name>Soil</Name><State><Name>dry</Name></State><State><Name>wet"
                                "</Name></State><State><Thickness>5</Thickness></State></Environment>"
                                "<Environment><Name>Sky</Name><State/></Environment>");
    ASSERT_EQ(described->getEnvironmentDescriptions().size(), 1u);
    const auto &soil = described->getEnvironmentDescriptions().at("Soil");
    // Positions count from zero and include the named states before it, so the third state is
    // filed as "2".
    ASSERT_EQ(soil.count("2"), 1u);
    EXPECT_EQ(soil.at("2").thickness, 5);
    EXPECT_EQ(described->getDescribedEnvironments().size(), 1u);

    // Draw groups: species of a group by "-", groups by ","; unknown names leave a group empty.
    described->setSpeciesDrawOrder("Fox-Hare, Nobody");
    // An entry keeps its place even when none of its names is known. This matters for
    // getDrawGroup, which answers with the position in this list: in "Nobody, Fox" the fox is in
    // group 1, not 0. A species that no group names gets -1.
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
    // Both ranges contain 5, which makes the value a test of the search order: "high" sorts before
    // "low" and so wins at 5. The state "never" keeps its default bounds, and 10.5, which fits
    // neither range, shows that those defaults do not match it.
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
        // The result is compared by address further down. That works because the nodes of a
        // std::map stay where they are and the names used there already exist, so looking them up
        // adds nothing.
        const vornik::EnvironmentDescription *found = plain->getEnvironmentDescription(1, states, &object);
        EXPECT_EQ(found, c.state ? &states[c.state] : nullptr) << c.value;
    }
}

// ---------------------------------------------------------------------------
// layers

std::vector<vornik::Landscape::Layer> layersOf(Landscape *landscape)
{
    // Translates the landscape's list of renderers back into layer numbers by comparing pointers,
    // in drawing order. A renderer that belongs to no numbered layer would be left out silently,
    // which is why the test also compares the length of the original list.
    std::vector<Landscape::Layer> layers;
    for (jovTools::jovViewRenderer *renderer : landscape->getLayerList())
        for (int layer = 0; layer < Landscape::LayerCount; ++layer)
            if (landscape->getLayerRenderer(Landscape::Layer(layer)) == renderer)
                layers.push_back(Landscape::Layer(layer));
    return layers;
}

// The background comes first, and the ruler, the edge points and the drag rectangle are added at
// the end when the ordering does not name them. The optional layers are drawn only if named,
// unless the DrawLayerOrdering element is absent, when the full default list applies. An empty
// element is therefore not the same as a missing one.
TEST_F(LandscapeTest, TheLayerListFollowsDrawLayerOrdering)
{
    using L = Landscape;
    struct Case
    {
        const char *ordering;
        // The expected list runs from the bottom layer to the top one, because it follows the
        // order of painting.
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
        // No site data is given: the layer list depends on the ordering element alone, so these
        // landscapes need no site.
        Landscape *landscape = make(c.ordering);
        EXPECT_EQ(layersOf(landscape), c.layers) << c.ordering;
        EXPECT_EQ(landscape->getLayerList().size(), c.layers.size()) << c.ordering;
    }
}

TEST_F(LandscapeTest, EdgeMarkIndividualsOnTheEdgeAndDrawGroupsArePaintedAsTheyShould)
{
    // A picture's name is the species, an underscore and the scale index. Both landscapes states
    // here use the default index '0', so "Fox_0" and "Hare_0" are found without a trait code
    // table.
    tool->addImage("Fox_0", filled(10, 10, kRed));
    tool->addImage("Hare_0", filled(10, 10, kBlue));
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>"
                                                     "<SpeciesDrawOrder>Fox, Hare</SpeciesDrawOrder>");
    // If a proxy were missing, the pixel at the centre could still show the right colour by
    // accident, so the count is settled before the pictures are read.
    ASSERT_EQ(landscape->getDrawnIndividuals().size(), 2u);
    QImage image = render(landscape);
    EXPECT_EQ(image.pixel(100, 50), kBlue) << "the later group lies on top";
    EXPECT_EQ(image.pixel(20, 20), kWhite) << "the site's background";

    landscape->setSpeciesDrawOrder("Hare, Fox");
    // The drawn list is brought up to date with the new order before the next render, and the
    // fox's group now comes last and covers the hare.
    landscape->refreshFromModel();
    EXPECT_EQ(render(landscape).pixel(100, 50), kRed);

    // Edge points at view (10, 10) and (30, 10): a red bar from (9, 9) to (31, 11).
    landscape->setEdgePoints(landscape->convertToModel(jovPosition(10.0f, 10.0f)),
                             landscape->convertToModel(jovPosition(30.0f, 10.0f)));
    image = render(landscape);
    // The two end points are 20 pixels apart and the bar reaches one pixel beyond them in every
    // direction, so it covers x from 9 to 30 and y from 9 to 10 in whole pixels.
    for (const QPoint &inside : {QPoint(9, 9), QPoint(30, 10), QPoint(20, 10)})
        EXPECT_EQ(image.pixel(inside), kRed) << inside.x() << "," << inside.y();
    for (const QPoint &outside : {QPoint(8, 10), QPoint(20, 12), QPoint(32, 10)})
        EXPECT_EQ(image.pixel(outside), kWhite) << outside.x() << "," << outside.y();

    // A proxy exactly on the right edge is drawn, one a pixel beyond is not.
    landscape->clearEdgePoints();
    UIIndividual *fox = proxyOf(landscape, "Fox");
    UIIndividual *hare = proxyOf(landscape, "Hare");
    ASSERT_TRUE(fox && hare);
    // The hare is put far outside the view so that the pixels read below depend on the fox alone.
    hare->mViewPosition = jovPosition(-50.0f, -50.0f);
    fox->mViewPosition = jovPosition(200.0f, 30.0f);
    EXPECT_EQ(render(landscape).pixel(197, 30), kRed);
    // A picture 10 pixels wide at 201 would cover 196 to 205, and so pixel 197 as well. White
    // there shows that the cut is made by the proxy's position and not by whether its picture
    // still reaches into the view.
    fox->mViewPosition = jovPosition(201.0f, 30.0f);
    EXPECT_EQ(render(landscape).pixel(197, 30), kWhite);
}

TEST_F(LandscapeTest, WithoutASiteOnlyTheBackgroundIsDrawnAndTheAlertComesOnceAfterThePaint)
{
    // The start site is unknown, so the landscape has a site configuration in its table but shows
    // none. Its own green background is used then, in place of the white one in the site's data.
    Landscape *landscape = make("<BackgroundColor><R>0</R><G>1</G><B>0</B></BackgroundColor>" + siteData("Meadow")
                                + "<StartSite>Nowhere</StartSite>");
    QCoreApplication::processEvents();
    // The alerts of building the landscape with an unknown start site are delivered by the line
    // above and dropped here, so that the counts below begin at zero.
    alertLog.alerts.clear();
    // Letting go of the configuration is a change: the next paint alerts.
    landscape->setSiteConfig(nullptr);
    const QImage image = render(landscape);
    EXPECT_EQ(image.pixel(100, 50), qRgb(0, 255, 0));
    // The paint merely schedules the alert. It appears when the event loop runs, in the next line,
    // so that no message box opens while the widget is being painted.
    EXPECT_TRUE(alertLog.alerts.empty()) << "never from inside the paint";
    QCoreApplication::processEvents();
    render(landscape);
    QCoreApplication::processEvents();
    // There were two paints without a site but just one alert: a landscape that has already
    // complained stays quiet until its configuration changes.
    ASSERT_EQ(alertLog.alerts.size(), 1u);
    EXPECT_EQ(alertLog.alerts[0], "|Landscape: L0 has NULL draw config!") << "the title line shows as the message";

    // Showing a site and losing it again alerts once more.
    landscape->setSite("Meadow");
    // Showing Meadow in between resets the "already alerted" state. Without that step, setting
    // null again would be no change and the count would stay at 1.
    landscape->setSiteConfig(nullptr);
    render(landscape);
    QCoreApplication::processEvents();
    EXPECT_EQ(alertLog.alerts.size(), 2u);
}

TEST_F(LandscapeTest, ALandscapeWhoseModelFileWasRefusedDoesNotAlertAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.path() + "/refused.xml";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The behaviour rule's name is unknown to the engine, which makes the whole file refused.
        // The model's own name is "r", but the registry files the refusal under the Id "gone" from
        // the Models element.
        out.write("<ZylTumbalModel><ModelName>r</ModelName><Species><SpeciesName>Fox</SpeciesName><BehaviorRule>"
                  "<RuleName>Nowhere</RuleName></BehaviorRule></Species></ZylTumbalModel>");
    }
    const std::string refused = "<Model><Id>gone</Id><Path>" + file.toStdString() + "</Path></Model>";
    // This path leads to no file at all. Such a model is not counted as refused, so landscapes
    // that lack it still have to report it themselves.
    const std::string missing = "<Model><Id>pond</Id><Path>" + file.toStdString() + ".missing</Path></Model>";

    struct Case
    {
        // The id the landscape asks for. An empty id and "default" both stand for the registry's
        // default model, which is the first one in the lab's list.
        const char *modelId;
        size_t alerts; // the missing site's, then the missing configuration's
    };
    struct Lab
    {
        const char *what;
        std::string models;
        std::vector<Case> cases;
    };
    const Lab labs[] = {
        // The refused model is the lab's default: a landscape bound to the
        // default model lacks it for that refusal.
        {"refused default", refused, {{"gone", 0}, {"", 0}, {"default", 0}, {"typo", 2}}},
        // The default model's file is missing (which nothing says), another
        // model was refused: the default model's landscape says what it lacks.
        {"other refused", missing + refused, {{"gone", 0}, {"", 2}, {"typo", 2}}},
    };
    for (const Lab &lab : labs) {
        SCOPED_TRACE(lab.what);
        std::unique_ptr<jovXMLElement> models = xml("<Models>" + lab.models + "</Models>");
        // As a lab's load does: the models before go first.
        registry.deleteModel("ALL_MODELS");
        alertLog.alerts.clear();
        EXPECT_FALSE(registry.loadModels({models.get()}, jovString()));
        EXPECT_TRUE(registry.isRefusedModel("gone"));
        // An id that was never loaded must not count as refused, or the landscape for "typo" would
        // keep quiet about a mistake that nothing else reports.
        EXPECT_FALSE(registry.isRefusedModel("typo"));
        // The one alert of the load names the file, the rule and the species.
        ASSERT_EQ(alertLog.alerts.size(), 1u);
        EXPECT_EQ(alertLog.alerts[0], "Error|Error(s) loading model /" + file.toStdString() +
                                          ":\nBehavior Rule 'Nowhere' for species 'Fox' is not a known rule.");

        for (const Case &c : lab.cases) {
            SCOPED_TRACE(c.modelId);
            alertLog.alerts.clear();
            std::unique_ptr<jovXMLElement> element =
                xml("<Landscape><ViewId>R" + std::to_string(&lab - labs) + c.modelId + "</ViewId><ModelId>" + c.modelId +
                    "</ModelId>" + siteData("Meadow") + "<StartSite>Meadow</StartSite></Landscape>");
            landscapes.emplace_back(new Landscape(nullptr, tool, element.get()));
            Landscape *landscape = landscapes.back().get();
            landscape->resize(200, 100);
            EXPECT_EQ(landscape->getModel(), nullptr);
            // The alert about the missing configuration is tied to a paint and delivered by the
            // event loop, so both steps are needed before the alerts can be counted. Leaving one
            // out would make the cases with 0 pass without testing anything.
            render(landscape);
            QCoreApplication::processEvents();
            EXPECT_EQ(alertLog.alerts.size(), c.alerts);
        }
    }
}

// ---------------------------------------------------------------------------
// pictures of individuals

TEST_F(LandscapeTest, TraitCodesComposeThePictureNamesOfAnIndividual)
{
    // The drawing tool keeps its tables between loads, so both are emptied first. Otherwise the
    // codes of one section would still apply to the fox in the next.
    auto load = [this](const std::string &codes) {
        tool->clearTraitCodes();
        tool->clearOrientationTraits();
        tool->loadTraitCodeXML(xml("<DrawTraitCodes><ModelId>m</ModelId><Species><Name>Fox</Name>"
                                   "<OrientationTrait>Heading</OrientationTrait><TraitCodes>"
                                   + codes + "</TraitCodes></Species></DrawTraitCodes>")
                                   .get());
    };
    // Builds one trait code. The condition is passed as ready XML in kind, either a Value or a
    // MinVal and MaxVal pair, and nested codes are appended inside the same element, which makes
    // them children of this code.
    const auto code = [](const char *trait, const char *id, const std::string &kind, bool overlay = false,
                         const std::string &nested = std::string()) {
        return std::string("<TraitCode><TraitName>") + trait + "</TraitName><TraitCodeID>" + id + "</TraitCodeID>"
               + (overlay ? "<Overlay>true</Overlay>" : "") + kind + nested + "</TraitCode>";
    };
    const std::string isRed = "<Value>red</Value>";
    const std::string isBlue = "<Value>blue</Value>";
    // The fox's size is 0.5 by default, so it lies within both this range and the next. Coat
    // starts as "red" and Heading as about 3.14.
    const std::string unit = "<MinVal>0</MinVal><MaxVal>1</MaxVal>";
    const std::string big = "<MinVal>0.4</MinVal><MaxVal>1</MaxVal>";

    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    UIIndividual *fox = proxyOf(landscape, "Fox");
    ASSERT_NE(fox, nullptr);
    // Joins the picture names with commas, in list order. The first is the individual's own
    // picture, and what follows are overlays.
    auto names = [fox](bool selected) {
        std::string text;
        for (const jovString &name : *fox->getImageNames('b', selected))
            text += (text.empty() ? "" : ",") + str(name);
        return text;
    };

    load(code("Coat", "red", isRed) + code("Size", "big", big));
    // The names are worked out here and kept, and getImageNames hands out the kept list. After a
    // change to the codes or to a trait this call has to come first, or the old names would be
    // read.
    fox->cacheImageNamesForIndex('b');
    // The name is built from the species, the scale index and then the id of each matching code in
    // table order: Fox, b, red, big. For a selected individual an S follows the index directly,
    // before the codes.
    EXPECT_EQ(names(false), "Fox_b_red_big");
    EXPECT_EQ(names(true), "Fox_bS_red_big");
    // The orientation trait is read as radians and stored in degrees: 3.1415926538 * 180 / pi
    // gives 180 within float precision.
    EXPECT_FLOAT_EQ(fox->mRotation, 180.0f) << "3.1415926538 radians";

    load(code("Coat", "red", isRed) + code("Coat", "collar", isRed, true));
    fox->cacheImageNamesForIndex('b');
    // An overlay does not lengthen the base name but adds a picture of its own, named by the code
    // id and the scale index. Its name is the same for a selected individual, without the S.
    EXPECT_EQ(names(false), "Fox_b_red,collar_b");
    EXPECT_EQ(names(true), "Fox_bS_red,collar_b");

    // Nested codes count on their own: A, b and d qualify, c does not.
    load(code("Coat", "A", isRed, false,
              code("Size", "b", unit) + code("Coat", "c", isBlue) + code("Heading", "d", "<MinVal>3</MinVal>"
                                                                                           "<MaxVal>4</MaxVal>")));
    fox->cacheImageNamesForIndex('b');
    // The children are appended after their parent in table order. Size 0.5 lies in 0 to 1 and
    // adds b, the coat is not blue and skips c, and the heading of 3.14 lies in 3 to 4 and adds d.
    // A sibling that fails does not stop the ones after it.
    EXPECT_EQ(names(false), "Fox_b_A_b_d");

    // Bounds: the lower one in, the upper one out; values compared exactly.
    load(code("Size", "unit", unit) + code("Coat", "exact", isRed));
    struct Case
    {
        float size;
        const char *coat;
        const char *names;
    };
    // Size 0 is inside the range and 1 is outside, while 0.999 is still in. The coat "Red" does
    // not match the code's "red", so that case keeps the size code alone, and the last case
    // matches neither.
    for (const Case &c : {Case{0.0f, "red", "Fox_b_unit_exact"}, Case{0.999f, "Red", "Fox_b_unit"},
                          Case{1.0f, "blue", "Fox_b"}}) {
        // (Each answers false when the value does not change.)
        model->setIndivQuantTraitValue(meadow(), fox->mIndividual, "Size", c.size);
        model->setIndivDiscreteTraitValue(meadow(), fox->mIndividual, "Coat", c.coat);
        // The setters' results are ignored because the first case sets the coat to the value it
        // already has. The values are read back instead, so a setter that did nothing cannot go
        // unnoticed.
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
    // The picture is 20 pixels wide and centred on (100, 50), so it covers x from 90 to 109. Pixel
    // 95 then shows the left half and pixel 105 the right one. A turn of 180 degrees about the
    // centre swaps them.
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
    // The orientation trait was added after the proxy was made, so the landscape has to read the
    // model again before the new rotation shows in a render.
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
    // Selected and clicked are separate states: the selection is a flag on each proxy, the clicked
    // individual a pointer in the landscape. The checks below show that a refresh drops the first
    // and keeps the second.
    landscape->setClickedIndividual(fox);
    landscape->refreshFromModel();
    EXPECT_EQ(landscape->countSelIndivs(), 0);
    EXPECT_EQ(landscape->getClickedIndividual(), fox);
    // The proxy object itself is reused for an individual that still lives, so pointers to it stay
    // valid across this refresh.
    EXPECT_EQ(proxyOf(landscape, "Fox"), fox);
    EXPECT_EQ(landscape->getProxyFor(fox->mIndividual), fox);

    // Deletes the individual in the model behind the landscape's back. The landscape learns of it
    // at the refresh, which must drop the proxy and also clear the clicked pointer that refers to
    // it. The local fox pointer is not used after that.
    meadow()->deleteIndividual(fox->mIndividual);
    landscape->refreshFromModel();
    EXPECT_EQ(landscape->getClickedIndividual(), nullptr);
    ASSERT_EQ(landscape->getDrawnIndividuals().size(), 1u);
    EXPECT_EQ(str(landscape->getDrawnIndividuals()[0]->mSpeciesName), "Hare");
}

// While the model steps, deleting is put off: the proxy is marked and the model is left alone. The
// mark is acted on at the first refresh after the step. By then the individual may have died by
// itself, so the landscape has to check that the site still holds it.
TEST_F(LandscapeTest, ADeletionDeferredByAStepCompletesOnlyForAnIndividualTheSiteStillHolds)
{
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    UIIndividual *fox = proxyOf(landscape, "Fox");
    UIIndividual *hare = proxyOf(landscape, "Hare");
    // Kept separately because the step deletes the fox through the site, which knows the
    // individual and not the landscape's proxy.
    ZylModel::Individual *foxIndividual = fox->mIndividual;

    model->setIsProcessingStep(true);
    // The call for a list answers 2 and does nothing while the model steps, whereas the call for a
    // single proxy accepts the request with 0 and marks it for later.
    EXPECT_EQ(landscape->deleteIndividuals({fox}), 2) << "refused while the model steps";
    EXPECT_EQ(landscape->deleteIndividual(fox), 0);
    EXPECT_EQ(landscape->deleteIndividual(hare), 0);
    EXPECT_TRUE(fox->mDeleted);
    // The step itself ends the fox.
    meadow()->deleteIndividual(foxIndividual);
    // A refresh during the step must leave the list alone. The fox's individual is already gone at
    // this point, so its proxy is stale until the step is over.
    landscape->refreshFromModel();
    EXPECT_EQ(landscape->getDrawnIndividuals().size(), 2u) << "nothing is rebuilt during the step";
    model->setIsProcessingStep(false);

    landscape->refreshFromModel();
    std::list<ZylModel::Individual *> left;
    // The list is filled in random order, which does not matter here, since the test asks just
    // whether anything is left.
    meadow()->getAllIndividualsRandomOrder(left);
    EXPECT_TRUE(left.empty()) << "the hare's deletion completes, the fox is not deleted twice";
    EXPECT_TRUE(landscape->getDrawnIndividuals().empty());
}

TEST_F(LandscapeTest, TheLandscapeFollowsItsEvents)
{
    using jovTools::Broadcaster;
    // L1 knows three sites and L2 only Meadow, so one event can have different effects on the two
    // landscapes.
    Landscape *l1 = make(siteData("Meadow") + siteData("Island") + siteData("Island-2") + "<StartSite>Meadow</StartSite>",
                         200, 100, "L1");
    Landscape *l2 = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>", 200, 100, "L2");

    Broadcaster::Broadcast("SiteRemoved", "m", {{"Site", "Island"}});
    // The name "Island-2" is cut at its dash and then equals the removed "Island", so its
    // configuration is dropped. The configuration named "Island" has no dash and stays, which the
    // selection of Island near the end depends on.
    EXPECT_EQ(l1->getSiteConfig("Island-2"), nullptr);
    EXPECT_NE(l1->getSiteConfig("Island"), nullptr);
    EXPECT_EQ(str(l1->getCurSiteName()), "Meadow");

    Broadcaster::Broadcast("CustomActionConfiguration", "m", {{"args", "Feed%Rest,true"}});
    // The argument text is split at the comma: the events come first, then the flag for needing a
    // running model. The third part, for keeping the drag start, is missing and counts as false.
    // The percent sign stays in the list of events.
    EXPECT_EQ(str(l1->getCustomModelEvents()), "Feed%Rest");
    EXPECT_TRUE(l1->getCustomEventsNeedRunningModel());
    EXPECT_FALSE(l1->getCustomEventsKeepDragStart());
    EXPECT_EQ(l1->doCustomModelEvents(), 0) << "no clicked individual: nothing to do";

    jovTools::jovMouse::setMode("trash:SelectionRect");
    Broadcaster::Broadcast("MouseModeChanged", "m");
    // The part after the colon turns the selection rectangle on, and it is read when the event
    // arrives. Setting the mouse mode without broadcasting the change would leave the landscape in
    // its former state.
    EXPECT_TRUE(l1->getSelectionRectMode());
    jovTools::jovMouse::setMode("trash");
    Broadcaster::Broadcast("MouseModeChanged", "m");
    EXPECT_FALSE(l1->getSelectionRectMode());

    const ListenerEventArgs nucleotides = {
        {"Landscape", "L2"}, {"Species", "Fox"}, {"Index", "3"}, {"SequenceName", "Seq"}, {"NucleotidesOn", "true"}};
    model->setIsProcessingStep(true);
    Broadcaster::Broadcast("ConfigureNucleotideDrawing", "m", nucleotides);
    // An index of -1 means that none has been set. The event is dropped during a step, not kept
    // for later, so the same one has to be sent again below.
    EXPECT_EQ(l2->getNucleotideIndex(), -1) << "not while the model steps";
    model->setIsProcessingStep(false);
    Broadcaster::Broadcast("ConfigureNucleotideDrawing", "m", nucleotides);
    EXPECT_EQ(l2->getNucleotideIndex(), 3);
    EXPECT_TRUE(l2->isNucleotideDisplayOn());
    EXPECT_EQ(l2->getNucleotideSpecies(), model->getSpecies("Fox"));
    EXPECT_EQ(l1->getNucleotideIndex(), -1) << "L1 is not named";
    // This event names no landscape, so it is not limited to one as the five-argument form above
    // is. "None" clears the species.
    Broadcaster::Broadcast("ConfigureNucleotideDrawing", "m", {{"Species", "None"}});
    EXPECT_EQ(l2->getNucleotideSpecies(), nullptr) << "few arguments reach every landscape";

    // A reset forgets the drawn individuals; a selected site is shown.
    Broadcaster::Broadcast("SimulationReset", "m");
    // The model still has its individuals here. The landscape just lets go of its proxies, because
    // a reset may have replaced what they point to.
    EXPECT_TRUE(l1->getDrawnIndividuals().empty());
    Broadcaster::Broadcast("SiteSelected", "m", {{"Site", "Island"}});
    EXPECT_EQ(str(l1->getCurSiteName()), "Island");
    // A landscape without a configuration for the selected site shows none at all, rather than
    // staying on the former site.
    EXPECT_EQ(l2->getCurrentSiteConfig(), nullptr) << "L2 has no Island";
    Broadcaster::Broadcast("SiteRemoved", "m", {{"Site", "Island"}});
    EXPECT_EQ(str(l1->getCurSiteName()), "Island") << "Island itself is not cut at a dash";
}

// ---------------------------------------------------------------------------
// environments

TEST_F(LandscapeTest, AGridCellCoversItsShareOfTheImageAndTilesItsStatePicture)
{
    // A single red pixel marks the top left corner of the tile. Where red turns up in the result
    // shows exactly where every copy of the tile begins.
    auto *tile = new QImage(20, 20, QImage::Format_ARGB32);
    tile->fill(Qt::transparent);
    tile->setPixel(0, 0, kRed);
    tool->addImage("tile", tile);
    std::map<jovString, vornik::EnvironmentDescription> states;
    states["wet"].imageName = "tile";
    states["dry"].color = jovTools::jovColor(0.0f, 0.0f, 1.0f, 1.0f);

    // Three rows and two columns on 100 x 90 pixels make cells of 50 x 30. Only the cell of row 0
    // and column 0 gets a described state; "none" has no entry in the map and has to leave its
    // cells transparent.
    auto paint = [&](const char *stateOfFirstCell) {
        QImage image(100, 90, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        tool->startDrawingToImage(&image);
        // The drawing goes to the image between startDrawingToImage and endDrawingToImage, so the
        // two calls have to enclose it, and the image can be read once the second has returned.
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
    // Row 0 is the bottom row, y from 60 to 89. The tiling starts at the cell's top left corner
    // (0, 60) and repeats every 20 pixels: x at 0, 20 and 40, y at 60 and 80. Copies are cut at
    // the cell's edge, so none begins beyond x 49.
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
    // Seven rows and three columns give cells of about 33.3 x 12.9 pixels. Neighbouring cells have
    // to round their common edge to the same pixel, or an uncovered or blended line would be
    // counted below.
    Landscape::drawDiscreteGrid(tool, &whole, 7, 3, [](int, int) { return jovString("dry"); }, states);
    tool->endDrawingToImage(&whole);
    int clear = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x)
            clear += whole.pixel(x, y) == kBlue ? 0 : 1;
    EXPECT_EQ(clear, 0);
}

// With a point given, drawObjectEnvironments looks for the object under it and copies that into
// the second argument. On a miss the copy keeps its empty id, which the second case expects.
// Objects later in the list lie on top of earlier ones.
TEST_F(LandscapeTest, ObjectHitsFollowTheShapeAndTheLastDrawnWins)
{
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    vornik::EnvironmentDescription thin;
    thin.thickness = 2;
    vornik::UIEnvironment shown;
    vornik::UISpatialObject wall;
    wall.shapeKind = vornik::UISpatialObject::WallSegment;
    // Descriptions are held by plain pointer, so this one has to outlive the calls that use it.
    // All three objects share it.
    wall.description = &thin;
    wall.id = "wall";
    wall.wallStart = jovPosition(10.0f, 10.0f);
    wall.wallEnd = jovPosition(50.0f, 10.0f);
    vornik::UISpatialObject first;
    first.shapeKind = vornik::UISpatialObject::Rectangle;
    first.description = &thin;
    first.id = "first";
    // The rectangle takes its edges as min x, max x, min y, max y: this one spans x 100 to 140 and
    // y 20 to 60. It overlaps the second one in x 120 to 140 and y 40 to 60.
    first.rect = jovRect(100.0f, 140.0f, 20.0f, 60.0f);
    vornik::UISpatialObject second = first;
    second.id = "second";
    second.rect = jovRect(120.0f, 160.0f, 40.0f, 80.0f);
    shown.objects = {wall, first, second};
    // The objects are put straight into the configuration, since the model has no object
    // environment to supply them.
    landscape->getCurrentSiteConfig()->objectEnvironments = {shown};

    struct Case
    {
        jovPosition point;
        const char *hit;
    };
    // With a thickness of 2 the point 1.5 pixels beside the wall's line hits and the one 2.5
    // pixels away misses. The point (8.6, 10) lies 1.4 pixels before the wall's start and still
    // hits. (130, 50) is in both rectangles, (105, 25) in the first alone.
    for (const Case &c : {Case{jovPosition(30.0f, 11.5f), "wall"}, Case{jovPosition(30.0f, 12.5f), ""},
                          Case{jovPosition(8.6f, 10.0f), "wall"}, Case{jovPosition(130.0f, 50.0f), "second"},
                          Case{jovPosition(105.0f, 25.0f), "first"}}) {
        vornik::UISpatialObject hit;
        landscape->drawObjectEnvironments(&c.point, &hit);
        EXPECT_EQ(str(hit.id), c.hit) << c.point.x << "," << c.point.y;
    }
}

// The grid is drawn into an image sized by the zoom and not by the view. At index '1' the scale is
// 0.0001 * 0.5 = 0.00005 units per pixel, so the 100 units of the site would need an image two
// million pixels wide without the cap.
TEST_F(LandscapeTest, TheGridImageIsCappedAtADeepZoomAndStillDrawn)
{
    Landscape *landscape = make("<DrawScales><DrawScale><Index>0</Index></DrawScale><DrawScale><Index>1</Index>"
                                "<Visibility>0.0001</Visibility></DrawScale></DrawScales>"
                                "<Environment><Name>Soil</Name><State><Name>dry</Name><Color><R>0</R><G>0</G><B>1</B>"
                                "</Color></State></Environment>"
                                + siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    ASSERT_NE(landscape->getEnvLayerImage(), nullptr);
    // 100 / 0.55 is 181.8, which is cut to whole pixels and not rounded up.
    EXPECT_EQ(landscape->getEnvLayerImage()->width(), 181) << "100 units at 0.55 per pixel";
    EXPECT_EQ(render(landscape).pixel(100, 50), kBlue);

    const jovPosition centre(50.0f, 25.0f);
    landscape->setDrawScale('1', &centre, Qt::AnchorHorizontalCenter, Qt::AnchorVerticalCenter);
    ASSERT_NE(landscape->getEnvLayerImage(), nullptr);
    EXPECT_LE(landscape->getEnvLayerImage()->width(), 4096) << "not millions of pixels wide";
    // The capped image has fewer pixels than the zoom asks for, so it has to be stretched when it
    // is drawn. The centre of the view must still be covered by the cell's colour.
    EXPECT_EQ(render(landscape).pixel(100, 50), kBlue);
}

} // namespace

// ---------------------------------------------------------------------------
// mouse tools and selection

namespace {

// Calls the landscape's handlers directly, with view coordinates, so no Qt events are involved.
// What the click does depends on the current mouse mode, which the caller sets first.
void click(Landscape *landscape, const jovPosition &point, bool shift = false, bool control = false)
{
    landscape->onMouseDown(point, shift, control, landscape);
    landscape->onMouseUp(point, shift, control, landscape);
}

// Leaves the button down on purpose, so that a test can look at the state during the drag, move
// on, or release somewhere else. Where the release matters, the caller has to send onMouseUp
// itself.
void drag(Landscape *landscape, const jovPosition &from, const jovPosition &to, bool shift = false)
{
    landscape->onMouseDown(from, shift, false, landscape);
    landscape->onMouseDrag(to, shift, false, landscape);
}

// Looks for the exact text anywhere in the list, for gestures that perform several actions of
// which the order is not the point.
bool hasAction(const std::vector<std::string> &actions, const std::string &action)
{
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

} // namespace

// Each landscape has its own proxies of the same two individuals, so a selection in one does not
// show in another. What ties them together is that a new selection in one landscape clears those
// of the others.
TEST_F(LandscapeTest, TheSelectToolSelectsByClickShiftAndMultipleSelection)
{
    tool->addImage("Fox_0", filled(10, 10, kRed));
    tool->addImage("Hare_0", filled(10, 10, kBlue));
    jovTools::jovMouse::setMode("select");
    const std::string shown = siteData("Meadow") + "<StartSite>Meadow</StartSite>";
    Landscape *a = make(shown);
    Landscape *b = make(shown);
    Landscape *single = make("<MultipleSelection>false</MultipleSelection>" + shown);
    for (Landscape *landscape : {a, b, single}) {
        render(landscape);
        // In the model both stand on one point. The proxies are moved apart in view coordinates,
        // 100 pixels from each other, so that a click hits exactly one. The model positions stay
        // as they were.
        proxyOf(landscape, "Fox")->mViewPosition = jovPosition(50.0f, 50.0f);
        proxyOf(landscape, "Hare")->mViewPosition = jovPosition(150.0f, 50.0f);
    }
    UIIndividual *fox = proxyOf(a, "Fox");
    UIIndividual *hare = proxyOf(a, "Hare");
    const jovPosition atFox(50.0f, 50.0f), atHare(150.0f, 50.0f), nowhere(100.0f, 90.0f);

    // The five clicks that follow build on each other: the count goes from 1 to 2 with Shift,
    // stays at 2 for a click on a selected one and for Shift on nothing, and falls to 0 for a
    // plain press on nothing.
    click(a, atFox);
    EXPECT_TRUE(fox->mSelected);
    EXPECT_FALSE(hare->mSelected);
    EXPECT_EQ(a->getClickedIndividual(), fox);
    click(a, atHare, true);
    EXPECT_EQ(a->countSelIndivs(), 2) << "Shift adds";
    click(a, atFox);
    EXPECT_EQ(a->countSelIndivs(), 2) << "clicking a selected one keeps the others";
    click(a, nowhere, true);
    EXPECT_EQ(a->countSelIndivs(), 2) << "Shift on nothing keeps the selection";
    click(a, nowhere);
    EXPECT_EQ(a->countSelIndivs(), 0) << "a press on nothing clears";
    click(a, atFox);
    click(a, atHare);
    EXPECT_FALSE(fox->mSelected) << "an unselected one without Shift stands alone";
    EXPECT_TRUE(hare->mSelected);

    // A press in another landscape clears this one's selection.
    click(b, atFox);
    EXPECT_EQ(a->countSelIndivs(), 0);
    EXPECT_EQ(b->countSelIndivs(), 1);
    EXPECT_EQ(Landscape::sSelectedLandscape, b);

    // Without multiple selection every click leaves exactly the clicked one,
    // in all landscapes.
    click(single, atFox);
    click(single, atHare, true);
    EXPECT_FALSE(proxyOf(single, "Fox")->mSelected);
    EXPECT_TRUE(proxyOf(single, "Hare")->mSelected);
    // Set by hand, because a click in b would have cleared the selection in the other landscape
    // first. The next click then has something to clear elsewhere.
    proxyOf(b, "Hare")->mSelected = true;
    click(single, atFox, true);
    EXPECT_EQ(single->countSelIndivs(), 1);
    EXPECT_EQ(b->countSelIndivs(), 0);
}

TEST_F(LandscapeTest, HitTestsFindTheTopVisiblePictureAndTheRubberBandItsBoxes)
{
    // A picture whose right half is transparent.
    QImage *half = filled(10, 10, qRgba(0, 0, 0, 0));
    // The picture is opaque from its left edge to its middle. Centred on (100, 50), the fox is red
    // at x 95 to 99 and transparent at 100 to 104, so (97, 50) is a hit and (103, 50) is not.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            half->setPixel(x, y, kRed);
    tool->addImage("Fox_0", half);
    tool->addImage("Hare_0", filled(10, 10, kBlue));
    jovTools::jovMouse::setMode("select");
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>"
                                                     "<SpeciesDrawOrder>Fox, Hare</SpeciesDrawOrder>");
    render(landscape);
    UIIndividual *fox = proxyOf(landscape, "Fox");
    UIIndividual *hare = proxyOf(landscape, "Hare");
    EXPECT_EQ(landscape->getTopIndividualAtPoint(jovPosition(97.0f, 50.0f)), hare) << "the later group is on top";
    // The query returns what lies at the point in all layers of the stack, while
    // getTopIndividualAtPoint picks the one drawn last.
    EXPECT_EQ(landscape->getIndividualsAtPoint(jovPosition(97.0f, 50.0f), false).size(), 2u);

    hare->mViewPosition = jovPosition(150.0f, 50.0f);
    EXPECT_EQ(landscape->getTopIndividualAtPoint(jovPosition(97.0f, 50.0f)), fox);
    EXPECT_EQ(landscape->getTopIndividualAtPoint(jovPosition(103.0f, 50.0f)), nullptr)
        << "a transparent pixel inside the box is no hit";

    // Less than 3 pixels of drag: only the top individual at the start.
    drag(landscape, jovPosition(97.0f, 50.0f), jovPosition(99.0f, 51.0f));
    EXPECT_TRUE(fox->mSelectionCandidate || fox->mSelected);
    EXPECT_FALSE(hare->mSelectionCandidate);
    landscape->onMouseUp(jovPosition(99.0f, 51.0f), false, false, landscape);

    // A rubber band from empty ground: boxes overlapping it become
    // candidates, and selected at the release.
    click(landscape, jovPosition(10.0f, 10.0f));
    // The band ends at (96, 46) and the fox's box begins at (95, 45), so they share about one
    // pixel. The box counts for the band as a whole, unlike a click, which looks at the picture's
    // transparency.
    drag(landscape, jovPosition(10.0f, 10.0f), jovPosition(96.0f, 46.0f));
    EXPECT_TRUE(fox->mSelectionCandidate) << "its box reaches (95, 45)";
    EXPECT_FALSE(hare->mSelectionCandidate);
    // A picture replaced under the same name counts from then on.
    tool->addImage("Hare_0", filled(120, 10, kBlue));
    landscape->onMouseDrag(jovPosition(96.0f, 46.0f), false, false, landscape);
    EXPECT_TRUE(hare->mSelectionCandidate) << "its new box reaches the band";
    tool->addImage("Hare_0", filled(10, 10, kBlue));
    landscape->onMouseDrag(jovPosition(96.0f, 46.0f), false, false, landscape);
    // Candidates are worked out again at every move of the pointer, so an individual that the band
    // no longer touches loses the mark before the release.
    EXPECT_FALSE(hare->mSelectionCandidate);
    landscape->onMouseDrag(jovPosition(146.0f, 90.0f), false, false, landscape);
    EXPECT_TRUE(hare->mSelectionCandidate);
    landscape->onMouseUp(jovPosition(146.0f, 90.0f), false, false, landscape);
    EXPECT_EQ(landscape->countSelIndivs(), 2);
    EXPECT_FALSE(fox->mSelectionCandidate);
    // The point (10000, 10000) is the mark for "no drag in progress". Code that works with the
    // drag start has to treat it as absent and not as a place.
    EXPECT_EQ(landscape->getDragStart(), jovPosition(10000.0f, 10000.0f));
    EXPECT_FALSE(landscape->isMousePressed());
}

TEST_F(LandscapeTest, SpawnRulerTrashCensusZoomAndCustomToolsDoWhatTheyShould)
{
    // Records the action texts the landscape performs, instead of carrying them out. The state
    // after a gesture therefore shows what the landscape did by itself, and the list shows what it
    // asked for.
    PerformedActions performed;
    for (const char *scale : {"1", "2"}) {
        // There is one picture per scale index, since the test changes the scale. The fox's is 20
        // x 20, which makes the spawn cells large enough to count by hand.
        tool->addImage(jovString("Fox_") + scale, filled(20, 20, kRed));
        tool->addImage(jovString("Hare_") + scale, filled(10, 10, kBlue));
    }
    Landscape *landscape =
        make("<DrawScales><DrawScale><Index>1</Index><Visibility>1</Visibility></DrawScale>"
             "<DrawScale><Index>2</Index><Visibility>0.5</Visibility></DrawScale></DrawScales>"
             + siteData("Meadow") + "<StartSite>Meadow</StartSite>",
             200, 100, "L1");
    render(landscape);
    UIIndividual *fox = proxyOf(landscape, "Fox");
    UIIndividual *hare = proxyOf(landscape, "Hare");
    fox->mViewPosition = jovPosition(50.0f, 50.0f);
    hare->mViewPosition = jovPosition(150.0f, 50.0f);

    // Spawn: cells of the species' picture; a drag too small for one cell
    // counts the end alone. The count only changes nothing.
    Landscape::sSpawnSpecies = "Fox";
    // The rectangle is 100 x 50 pixels and a cell 20 x 20, so 5 columns and 2 whole rows fit,
    // which makes 10. In the next line the rectangle of 10 x 10 holds no whole cell and counts 1.
    EXPECT_EQ(landscape->populateSelectionRect(jovPosition(10.0f, 10.0f), jovPosition(110.0f, 60.0f), true), 10);
    EXPECT_EQ(landscape->populateSelectionRect(jovPosition(10.0f, 10.0f), jovPosition(20.0f, 20.0f), true), 1);
    EXPECT_EQ(landscape->getSpawnCount(), 1);
    // An x of 10000 marks a start that was never set, so nothing is counted.
    EXPECT_EQ(landscape->populateSelectionRect(jovPosition(10000.0f, 10.0f), jovPosition(20.0f, 20.0f), true), 0);
    jovTools::jovMouse::setMode("spawn");
    drag(landscape, jovPosition(10.0f, 10.0f), jovPosition(110.0f, 60.0f));
    // During the drag the landscape asks just for the count, with countonly=true. The release
    // sends the same rectangle without it and then announces the change of the population.
    EXPECT_TRUE(hasAction(performed.actions,
                          "action=populateselectionrect*landscape=L1*countonly=true*startpt=10,10*endpt=110,60"));
    landscape->onMouseUp(jovPosition(110.0f, 60.0f), false, false, landscape);
    EXPECT_TRUE(hasAction(performed.actions, "action=populateselectionrect*landscape=L1*startpt=10,10*endpt=110,60"));
    EXPECT_EQ(performed.actions.back(), "action=broadcastmessage*eventid=PopulationEvent*model=m");
    // The corners may be given in either order: dragging from bottom right to top left yields the
    // same 10 cells. This call goes straight to the landscape and really creates the foxes.
    EXPECT_EQ(landscape->populateSelectionRect(jovPosition(110.0f, 60.0f), jovPosition(10.0f, 10.0f), false), 10);
    landscape->refreshFromModel();
    // These are the 2 individuals of the model and the 10 created by the direct call. The spawn
    // gesture above added none, since its action was merely recorded.
    EXPECT_EQ(landscape->getDrawnIndividuals().size(), 12u);
    // The species to spawn is static and shared by all landscapes, so it is reset before the other
    // tools are tried.
    Landscape::sSpawnSpecies = jovString();
    render(landscape);
    fox = proxyOf(landscape, "Fox");
    hare = proxyOf(landscape, "Hare");
    // The new foxes are spread over the view and would get in the way of the clicks. All proxies
    // are moved out of sight first, then one fox and the hare are put where the clicks go.
    for (UIIndividual *individual : landscape->getDrawnIndividuals())
        individual->mViewPosition = jovPosition(-100.0f, -100.0f);
    fox->mViewPosition = jovPosition(50.0f, 50.0f);
    hare->mViewPosition = jovPosition(150.0f, 50.0f);

    // Ruler: Shift keeps it horizontal or vertical; the label goes below an
    // end that lies below the start.
    jovTools::jovMouse::setMode("ruler");
    drag(landscape, jovPosition(10.0f, 10.0f), jovPosition(50.0f, 20.0f), true);
    // The pointer moved 40 pixels across and 10 down. With Shift the larger direction wins, so y
    // stays at the start's 10. For (15, 60) it is 5 across and 50 down, so x stays at 10.
    EXPECT_EQ(landscape->getRulerEnd(), jovPosition(50.0f, 10.0f));
    landscape->onMouseDrag(jovPosition(15.0f, 60.0f), true, false, landscape);
    EXPECT_EQ(landscape->getRulerEnd(), jovPosition(10.0f, 60.0f));
    jovRect label = landscape->rulerLabelRect(jovPosition(40.0f, 10.0f));
    // For a text of 40 x 10 the label is 58 x 20, centred on the ruler's end at x = 10: from 10 -
    // 29 = -19 to 10 + 29 = 39. It begins 5 pixels below the end at y = 60. The label may reach
    // beyond the view's left edge.
    EXPECT_EQ(label.minPoint, jovPosition(-19.0f, 65.0f));
    EXPECT_EQ(label.maxPoint, jovPosition(39.0f, 85.0f));
    landscape->onMouseDrag(jovPosition(10.0f, 5.0f), false, false, landscape);
    label = landscape->rulerLabelRect(jovPosition(40.0f, 10.0f));
    EXPECT_EQ(label.maxPoint.y, 0.0f) << "5 pixels above the end";
    landscape->onMouseUp(jovPosition(10.0f, 5.0f), false, false, landscape);

    // Trash: a click on an individual adds it to the selection deleted.
    jovTools::jovMouse::setMode("trash");
    hare->mSelected = true;
    performed.actions.clear();
    click(landscape, jovPosition(50.0f, 50.0f));
    // One click yields one action, and the individuals are still there afterwards, because the
    // recorder does not delete anything. The fox was added to the selection next to the hare, and
    // no clicked individual is kept.
    EXPECT_EQ(performed.actions, std::vector<std::string>{"action=deleteselectedindividuals*landscape=L1"});
    EXPECT_TRUE(fox->mSelected && hare->mSelected);
    EXPECT_EQ(landscape->getClickedIndividual(), nullptr);
    // The fox is deselected by hand, so that the next click, which hits nothing, can show that it
    // sends the deletion without changing the selection.
    fox->mSelected = false;
    click(landscape, jovPosition(100.0f, 90.0f));
    EXPECT_EQ(performed.actions.size(), 2u) << "a click beside deletes the selection";
    EXPECT_FALSE(fox->mSelected);
    EXPECT_TRUE(hare->mSelected);

    // Census: the whole species under the point; nothing elsewhere.
    jovTools::jovMouse::setMode("census");
    click(landscape, jovPosition(100.0f, 90.0f));
    EXPECT_TRUE(hare->mSelected) << "nothing at the point: nothing changes";
    click(landscape, jovPosition(50.0f, 50.0f));
    // There are 11 foxes: the one of the model and the 10 spawned. Those moved out of the view
    // count too, since a census goes by species and not by what is visible. The hare loses its
    // selection.
    EXPECT_EQ(landscape->countSelIndivs(), 11);
    EXPECT_FALSE(hare->mSelected);

    // Zoom in on '2' asks for '1'.
    landscape->setDrawScale('2', nullptr, Qt::AnchorHorizontalCenter, Qt::AnchorVerticalCenter);
    jovTools::jovMouse::setMode("zoomin");
    click(landscape, jovPosition(100.0f, 50.0f));
    EXPECT_EQ(landscape->getCurrentDrawScaleIndex(), '1');

    // Custom: needing a running model while stopped only clears selections.
    jovTools::Broadcaster::Broadcast("CustomActionConfiguration", "m", {{"args", "Feed,true"}});
    jovTools::jovMouse::setMode("custom");
    performed.actions.clear();
    // The scale has changed since the proxies were last placed, so they are looked up and
    // positioned again before the next clicks.
    render(landscape);
    fox = proxyOf(landscape, "Fox");
    hare = proxyOf(landscape, "Hare");
    for (UIIndividual *individual : landscape->getDrawnIndividuals())
        individual->mViewPosition = jovPosition(-100.0f, -100.0f);
    fox->mViewPosition = jovPosition(50.0f, 50.0f);
    hare->mSelected = true;
    click(landscape, jovPosition(50.0f, 50.0f));
    // The model of this test is not running and the configuration "Feed,true" demands it, so the
    // click performs no action and the hare's selection is cleared. With "Feed,false" the same
    // click performs the events.
    EXPECT_TRUE(performed.actions.empty());
    EXPECT_EQ(landscape->countSelIndivs(), 0);
    jovTools::Broadcaster::Broadcast("CustomActionConfiguration", "m", {{"args", "Feed,false"}});
    click(landscape, jovPosition(50.0f, 50.0f));
    EXPECT_EQ(performed.actions, std::vector<std::string>{"action=landscapecustomevents*landscape=L1"});
}

TEST_F(LandscapeTest, TheMouseDataHoldersHoldThePointerInModelUnits)
{
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    // The point lies outside the 200 x 100 view on two sides. It is moved to the nearest point of
    // the view, (0, 100), before it is turned into model units, so the holders do not name a place
    // beyond the visible area.
    landscape->setMouseDataHolders(jovPosition(-20.0f, 300.0f), jovTools::jovView::MousePress, false, false);
    const jovPosition corner = landscape->convertToModel(jovPosition(0.0f, 100.0f));
    using jovTools::jovDataHolder;
    // The holders store text. The expected number goes through the same formatting, so the
    // comparison does not depend on how many digits it prints.
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("MouseDownModelX")), str(jovString::stringFromFloat(corner.x)));
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("MouseDownModelY")), str(jovString::stringFromFloat(corner.y)));
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("MouseModelX")), str(jovString::stringFromFloat(corner.x)));
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("MouseDownSite")), "Meadow");
    // A page may have named the site: its name is held as a page's text.
    ASSERT_NE(jovDataHolder::getDataHolder("MouseDownSite", jovString(), false), nullptr);
    EXPECT_TRUE(jovDataHolder::getDataHolder("MouseDownSite", jovString(), false)->writtenByPage());
    landscape->setMouseDataHolders(jovPosition(100.0f, 50.0f), jovTools::jovView::MouseRelease, false, false);
    const jovPosition middle = landscape->convertToModel(jovPosition(100.0f, 50.0f));
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("MouseUpModelX")), str(jovString::stringFromFloat(middle.x)));
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("MouseUpModelY")), str(jovString::stringFromFloat(middle.y)));
    // A release writes the "Up" holders and must leave the "Down" ones of the press alone, so that
    // both ends of a drag can be read afterwards.
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("MouseDownModelX")), str(jovString::stringFromFloat(corner.x)));
}

TEST_F(LandscapeTest, ADragFromAnEnvironmentObjectMovesItWithThePointerAndMarksNoCandidates)
{
    PerformedActions performed;
    tool->addImage("Fox_0", filled(10, 10, kRed));
    tool->addImage("Hare_0", filled(10, 10, kBlue));
    jovTools::jovMouse::setMode("select");
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>", 200, 100, "L1");
    render(landscape);
    // The object is not part of the model. It exists for the landscape's picture alone, and the
    // move is recorded and not performed, so nothing needs to find it by its id.
    ZylModel::DiscreteSpatialObject rock("stone", new jovTools::jovMovingRect(0, 1, 0, 1, 1, false, jovRect()),
                                         "rock");
    vornik::EnvironmentDescription thin;
    vornik::UIEnvironment shown;
    vornik::UISpatialObject object;
    object.object = &rock;
    object.shapeKind = vornik::UISpatialObject::Rectangle;
    object.description = &thin;
    object.id = "rock";
    object.rect = jovRect(10.0f, 30.0f, 10.0f, 30.0f);
    object.viewPosition = jovPosition(20.0f, 20.0f);
    object.modelPosition = landscape->convertToModel(object.viewPosition);
    object.site = meadow();
    shown.objects = {object};
    landscape->getCurrentSiteConfig()->objectEnvironments = {shown};

    // The object's reference point follows the pointer: from view (20, 20)
    // to (45, 25), in model units of the current scale.
    const float scale = landscape->getCurrentSiteConfig()->currentDrawScale;
    // The press at (15, 15) is inside the object's rectangle but not at its reference point (20,
    // 20). The move is counted from the reference point: 45 - 20 = 25 pixels to the right and 25 -
    // 20 = 5 down. Model y grows upward, hence the minus sign in the expected y.
    drag(landscape, jovPosition(15.0f, 15.0f), jovPosition(45.0f, 25.0f));
    ASSERT_EQ(performed.actions.size(), 2u);
    EXPECT_EQ(performed.actions[0],
              "action=movespatialobject*id=rock*x="
                  + str(jovString::stringFromFloat(object.modelPosition.x + 25.0f * scale))
                  + "*y=" + str(jovString::stringFromFloat(object.modelPosition.y - 5.0f * scale))
                  + "*site=Meadow*model=m");
    EXPECT_EQ(performed.actions[1], "action=updatedosteppers");
    // Dragging an object and drawing a rubber band start with the same gesture, so while an object
    // is held no individual may become a candidate, even with the pointer passing over it.
    for (UIIndividual *individual : landscape->getDrawnIndividuals())
        EXPECT_FALSE(individual->mSelectionCandidate);
    landscape->onMouseUp(jovPosition(45.0f, 25.0f), false, false, landscape);

    // A press on empty ground forgets the pick: the rubber band works again.
    drag(landscape, jovPosition(150.0f, 90.0f), jovPosition(90.0f, 40.0f));
    EXPECT_EQ(landscape->getClickedObject().object, nullptr);
    EXPECT_TRUE(proxyOf(landscape, "Fox")->mSelectionCandidate);
}

// Both tools know their start from the press on, so an extent of zero is the state between the
// press and the first move. A line or a frame must not appear at that moment.
TEST_F(LandscapeTest, TheRulerAndTheDragRectangleArePaintedOnlyWhileTheyHaveExtent)
{
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    const QRgb yellow = qRgb(255, 255, 0);
    jovTools::jovMouse::setMode("ruler");
    landscape->onMouseDown(jovPosition(20.0f, 20.0f), false, false, landscape);
    // The ruler runs along y = 20 from x 20 to 120, so pixel (60, 20) lies on it once it has an
    // extent. No picture is registered and the individuals stand at (100, 50), so nothing else can
    // colour this spot.
    EXPECT_EQ(render(landscape).pixel(60, 20), kWhite) << "no extent, no ruler";
    landscape->onMouseDrag(jovPosition(120.0f, 20.0f), false, false, landscape);
    EXPECT_EQ(render(landscape).pixel(60, 20), yellow);
    landscape->onMouseUp(jovPosition(120.0f, 20.0f), false, false, landscape);

    jovTools::jovMouse::setMode("select");
    landscape->onMouseDown(jovPosition(150.0f, 90.0f), false, false, landscape);
    EXPECT_EQ(render(landscape).pixel(150, 70), kWhite);
    landscape->onMouseDrag(jovPosition(190.0f, 60.0f), false, false, landscape);
    const QImage image = render(landscape);
    // The rectangle spans x 150 to 190 and y 60 to 90. Pixel (150, 70) is on its left edge and
    // (170, 75) well inside, where the site's background has to stay visible.
    EXPECT_EQ(image.pixel(150, 70), yellow) << "the rectangle's left edge";
    EXPECT_EQ(image.pixel(170, 75), kWhite) << "not filled";
    landscape->onMouseUp(jovPosition(190.0f, 60.0f), false, false, landscape);
    EXPECT_EQ(render(landscape).pixel(150, 70), kWhite) << "gone after the release";
}

// ---------------------------------------------------------------------------
// drag and drop, transplanting

TEST_F(LandscapeTest, DraggingTheSelectionMovesItWithinOrAsksForATransplantElsewhere)
{
    PerformedActions performed;
    tool->addImage("Fox_0", filled(10, 10, kRed));
    // The name with the S after the index is the picture for a selected fox. It is the one looked
    // for while the dragged selection is pictured, so both names are registered.
    tool->addImage("Fox_0S", filled(10, 10, kRed));
    tool->addImage("Hare_0", filled(10, 10, kBlue));
    jovTools::jovMouse::setMode("select");
    // A scale of 0.5 units per pixel keeps the expected distances short and exact.
    const std::string scale = "<DrawScales><DrawScale><Index>0</Index><Scale>0.5</Scale></DrawScale></DrawScales>";
    Landscape *a = make(scale + siteData("Meadow") + "<StartSite>Meadow</StartSite>", 200, 100, "L1");
    Landscape *b = make(scale + siteData("Meadow") + "<StartSite>Meadow</StartSite>", 200, 100, "L2");
    ASSERT_FLOAT_EQ(a->getCurrentSiteConfig()->currentDrawScale, 0.5f);
    render(a);
    UIIndividual *fox = proxyOf(a, "Fox");
    UIIndividual *hare = proxyOf(a, "Hare");
    fox->mViewPosition = jovPosition(50.0f, 50.0f);
    hare->mViewPosition = jovPosition(150.0f, 50.0f);
    fox->mSelected = hare->mSelected = true;

    // The lambda below reads target and dropAt by reference, so changing target later redirects
    // the drop without installing a new one.
    Landscape *target = a;
    jovPosition dropAt(80.0f, 50.0f);
    bool entered = false;
    QSize pictureSize;
    QRgb underFox = 0;
    // Stands in for the system's drag loop, which would block waiting for a real pointer. It is
    // called when the drag starts, looks at the picture it is given, and then plays the part of
    // the window under the pointer: enter, move, drop.
    vornik::DragSource::sRunDrag = [&](QWidget *, QPixmap *picture, const jovPosition &) {
        pictureSize = picture ? picture->size() : QSize();
        underFox = picture ? picture->toImage().pixel(50, 50) : 0;
        entered = target->onDragEnter() && target->onDragMove(dropAt);
        target->onDrop(dropAt);
    };
    drag(a, jovPosition(50.0f, 50.0f), jovPosition(55.0f, 50.0f));
    EXPECT_TRUE(entered);
    EXPECT_EQ(pictureSize, QSize(200, 100));
    EXPECT_EQ(underFox, kRed) << "the selection is pictured where it lies";
    // The distance is measured from the press at (50, 50) to the drop at (80, 50), not from the
    // point where the drag was noticed: 30 pixels * 0.5 = 15 units, and 0 in y.
    EXPECT_TRUE(hasAction(performed.actions, "action=moveselectedindividuals*landscape=L1*deltax=15*deltay=0"));
    EXPECT_EQ(performed.actions.back(), "action=updatedosteppers");
    // The drag source is static and says whose selection is on its way. It has to be empty once
    // the drag is over, and the press has to be forgotten too, since no separate release reaches
    // the landscape.
    EXPECT_EQ(vornik::DragSource::sDragSource, nullptr);
    EXPECT_FALSE(a->isMousePressed());

    // Onto another landscape: a transplant to the site it shows, at the
    // drop's model point.
    performed.actions.clear();
    target = b;
    // The first move was recorded and not performed, so the same two individuals are still
    // selected at the same place and can be dragged again.
    drag(a, jovPosition(50.0f, 50.0f), jovPosition(55.0f, 50.0f));
    const jovPosition modelDrop = b->convertToModel(dropAt);
    EXPECT_EQ(performed.actions,
              std::vector<std::string>{"action=transplanttosite*landscape=L1*tosite=Meadow*dropx="
                                       + str(jovString::stringFromFloat(modelDrop.x))
                                       + "*dropy=" + str(jovString::stringFromFloat(modelDrop.y))});

    // A cancelled drag leaves nothing for a later drop; a landscape takes a
    // drag from itself whatever it carries, others only individuals.
    vornik::DragSource::sRunDrag = [](QWidget *, QPixmap *, const jovPosition &) {};
    drag(a, jovPosition(50.0f, 50.0f), jovPosition(55.0f, 50.0f));
    EXPECT_FALSE(b->onDrop(dropAt));
    bool selfTakes = false, otherTakes = true;
    vornik::DragSource::sRunDrag = [&](QWidget *, QPixmap *, const jovPosition &) {
        selfTakes = a->onDragEnter();
        otherTakes = b->onDragEnter();
    };
    // Starts a drag of another kind with an empty list of individuals. It shows that the
    // landscape's own drags are accepted by their origin, while another landscape looks at the
    // kind.
    a->initDrag(a, "note", {});
    EXPECT_TRUE(selfTakes);
    EXPECT_FALSE(otherTakes);
    // The function is static and the last one refers to local variables of this test, so it must
    // not stay installed after the test has ended.
    vornik::DragSource::sRunDrag = nullptr;
}

// The clicked individual lands on the drop point and the others keep their distance to it. A
// refused transplant must leave the individuals in Meadow, which the counts after the attempts
// confirm.
TEST_F(LandscapeTest, ATransplantKeepsTheGroupsShapeAndRefusesTooFewOrTheLastIndividuals)
{
    PerformedActions performed;
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
    ZylModel::Species *foxes = model->getSpecies("Fox");
    jovPosition at(12.0f, 9.0f);
    // Adds a second fox, so that a group can be moved while the hare stays behind. Moving all
    // three is the case that is refused further down.
    ASSERT_NE(meadow()->createIndividual(foxes, at, false), nullptr);
    landscape->refreshFromModel();
    ASSERT_EQ(landscape->getDrawnIndividuals().size(), 3u);
    UIIndividual *clicked = nullptr;
    UIIndividual *other = nullptr;
    for (UIIndividual *individual : landscape->getDrawnIndividuals()) {
        if (str(individual->mSpeciesName) != "Fox")
            continue;
        (clicked ? other : clicked) = individual;
    }
    ASSERT_TRUE(clicked && other);
    clicked->mModelPosition = jovPosition(10.0f, 10.0f);
    other->mModelPosition = jovPosition(12.0f, 9.0f);
    // The individual is remembered and not its proxy. After the refreshes below it serves to tell
    // the two foxes apart again, and at the end its own position is checked.
    ZylModel::Individual *moving = other->mIndividual;
    const auto select = [&] {
        clicked->mSelected = other->mSelected = true;
        landscape->setClickedIndividual(clicked);
    };
    const jovPosition drop(5.0f, 5.0f);

    select();
    // The third argument is the smallest number of individuals to accept. Two are selected and 3
    // are asked for, so the transplant is refused; the other calls pass -1 for no limit.
    EXPECT_FALSE(landscape->transplantToSite("Island", &drop, 3)) << "minindivs 3 with two selected";
    EXPECT_EQ(meadow()->getIndividuals(foxes)->size(), 2u);
    EXPECT_FALSE(landscape->transplantToSite("Nowhere", &drop, -1));
    EXPECT_EQ(performed.actions.back(), "action=statusmessage*message=Transplant failed");

    // Taking every individual of the site needs the landscape's consent.
    landscape->refreshFromModel();
    for (UIIndividual *individual : landscape->getDrawnIndividuals())
        individual->mSelected = true;
    // Without a drop point and with all three individuals selected, the site would be left empty,
    // and this landscape's XML does not permit that.
    EXPECT_FALSE(landscape->transplantToSite("Island", nullptr, -1));
    EXPECT_EQ(meadow()->getIndividuals(foxes)->size(), 2u);

    landscape->refreshFromModel();
    for (UIIndividual *individual : landscape->getDrawnIndividuals()) {
        // The order of the drawn list is not relied on: the fox whose individual was remembered
        // becomes "other" again, and the remaining one is the clicked fox.
        if (str(individual->mSpeciesName) == "Fox")
            (individual->mIndividual == moving ? other : clicked) = individual;
    }
    clicked->mModelPosition = jovPosition(10.0f, 10.0f);
    other->mModelPosition = jovPosition(12.0f, 9.0f);
    select();
    EXPECT_TRUE(landscape->transplantToSite("Island", &drop, -1));
    EXPECT_EQ(performed.actions.back(), "action=statusmessage*message=Transplant successful");
    EXPECT_EQ(landscape->countSelIndivs(), 0);
    ZylModel::SimulationSite *island = model->getModelSite("Island")->getSimulationSite();
    EXPECT_EQ(island->getIndividuals(foxes)->size(), 2u);
    // The other fox stood at (12, 9) and the clicked one at (10, 10), a distance of (2, -1). Added
    // to the drop point (5, 5) this gives (7, 4), which is inside the 10 x 10 Island.
    EXPECT_EQ(moving->getPosition(), jovPosition(7.0f, 4.0f)) << "drop + (2, -1)";
}

// ---------------------------------------------------------------------------
// the map

namespace {

// The map is configured after its construction in a separate call, and the caller owns it. A
// StartSite in the text is selected for the model during that call, so listening landscapes have
// to exist before it.
std::unique_ptr<vornik::Map> makeMap(const std::string &inner, const char *viewId = "World")
{
    std::unique_ptr<jovXMLElement> element = xml(std::string("<Map><ViewId>") + viewId
                                                 + "</ViewId><ModelId>m</ModelId>" + inner + "</Map>");
    auto map = std::make_unique<vornik::Map>(nullptr, DrawTool::getDrawTool());
    map->configureWithXML(element.get());
    return map;
}

// The site's name goes into the XML as it is, so a caller whose name may contain an ampersand has
// to escape it first.
std::string region(const std::string &site, const std::string &bounds)
{
    return "<MapRegion><SiteName>" + site + "</SiteName><ScreenBounds>" + bounds + "</ScreenBounds></MapRegion>";
}

} // namespace

// An edge may be given in more than one spelling, and these cases give two at once to show which
// one counts. The rest of the edges appear once, in mixed spelling.
TEST_F(LandscapeTest, MapRegionsReadTheirEdgesLowerCaseFirstAndWidthOverMax)
{
    struct Case
    {
        const char *bounds;
        jovRect expected;
    };
    const Case cases[] = {
        {"<minX>10</minX><MinX>20</MinX><MinY>5</MinY><maxX>40</maxX><MaxY>30</MaxY>", jovRect(10, 40, 5, 30)},
        {"<MinX>20</MinX><Width>30</Width><MaxX>100</MaxX><minY>1</minY><Height>4</Height><maxY>99</maxY>",
         jovRect(20, 50, 1, 5)},
        {"", jovRect(0, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        std::unique_ptr<jovXMLElement> element = xml(region("Meadow", c.bounds));
        vornik::MapRegion read;
        // Bounds without any edges are still a readable region, with zeros for all four. That
        // differs from a region with no bounds element at all, which the second half of the test
        // shows being left out.
        ASSERT_TRUE(vornik::Map::readRegion(element.get(), &read)) << c.bounds;
        EXPECT_EQ(read.rect.minPoint, c.expected.minPoint) << c.bounds;
        EXPECT_EQ(read.rect.maxPoint, c.expected.maxPoint) << c.bounds;
    }
    // Regions without a site or bounds are skipped; a region of no size is
    // the point (0, 0).
    std::unique_ptr<vornik::Map> map =
        makeMap("<MapRegion><ScreenBounds><MinX>1</MinX></ScreenBounds></MapRegion>"
                "<MapRegion><SiteName>Island</SiteName></MapRegion>"
                + region("Island", ""));
    // Three regions are written: the first has no site, the second no bounds. The index that the
    // hit test returns counts the regions kept, so the third one is number 0. A point that hits
    // none gives -1.
    ASSERT_EQ(map->getRegions().size(), 1u);
    EXPECT_EQ(map->getIndexOfRegionAtPoint(jovPosition(0.0f, 0.0f)), 0);
    EXPECT_EQ(map->getIndexOfRegionAtPoint(jovPosition(0.5f, 0.0f)), -1);
    EXPECT_EQ(str(map->getActiveRegionName()), "") << "no start site: none outlined";
}

// Landscape and map do not know each other: they meet through the model's site events. The
// landscape is made first, because it has to be listening when the map selects its start site.
TEST_F(LandscapeTest, TheMapSelectsItsStartSiteAndTheClickedRegionsSiteForTheLab)
{
    tool->addImage("WorldPicture", filled(40, 20, kBlue));
    Landscape *landscape = make(siteData("Meadow") + siteData("Island") + "<StartSite>Meadow</StartSite>");
    ASSERT_EQ(str(landscape->getCurSiteName()), "Meadow");
    const std::string regions = region("Meadow", "<MinX>10</MinX><MinY>10</MinY><MaxX>50</MaxX><MaxY>40</MaxY>")
                                + region("Island", "<MinX>40</MinX><MinY>30</MinY><MaxX>80</MaxX><MaxY>60</MaxY>");
    // The screen rectangle is 100 x 80 and the picture 40 x 20, so the centred picture covers x 30
    // to 69 and y 30 to 49. Width and Height are used here in place of maximum edges.
    std::unique_ptr<vornik::Map> map = makeMap("<BackgroundImage>WorldPicture</BackgroundImage><ScreenRect><MinX>0"
                                               "</MinX><MinY>0</MinY><Width>100</Width><Height>80</Height>"
                                               "</ScreenRect><StartSite>Island</StartSite>"
                                               + regions);
    EXPECT_EQ(map->getRect().width(), 100.0f);
    EXPECT_EQ(str(landscape->getCurSiteName()), "Island") << "the start site is selected for the lab";
    EXPECT_EQ(str(map->getActiveRegionName()), "Island");

    // The picture centred, the outlined region in red.
    QImage image(100, 80, QImage::Format_ARGB32);
    image.fill(Qt::black);
    map->render(&image);
    EXPECT_EQ(image.pixel(50, 40), kBlue);
    EXPECT_NE(image.pixel(29, 40), kBlue) << "the picture is 40 wide, centred";
    EXPECT_EQ(image.pixel(30, 40), kBlue);
    // Island's region runs from (40, 30) to (80, 60), so its outline's right edge is painted at x
    // = 79. The point (60, 45) lies inside both the region and the picture and has to keep the
    // picture's colour.
    EXPECT_EQ(image.pixel(79, 45), kRed) << "the outline's right edge";
    EXPECT_EQ(image.pixel(60, 45), kBlue) << "not filled";

    // Installed only now, so that the start site's selection above really reached the landscape.
    // From here on the actions are recorded and no longer performed.
    PerformedActions performed;
    // The point (45, 35) lies in both regions: Meadow reaches to (50, 40) and Island begins at
    // (40, 30). The hit test goes through the list from the start and takes the first match.
    map->onMouseDown(jovPosition(45.0f, 35.0f), false, false, map.get());
    EXPECT_EQ(performed.actions,
              std::vector<std::string>{"action=broadcastmessage*eventid=SiteSelected*Site=Meadow"})
        << "in the overlap the first region wins";
    // The outline moved although the broadcast was merely recorded, so the map sets its active
    // region itself and does not wait for its own event.
    EXPECT_EQ(str(map->getActiveRegionName()), "Meadow");
    performed.actions.clear();
    map->onMouseDown(jovPosition(90.0f, 5.0f), false, false, map.get());
    EXPECT_TRUE(performed.actions.empty()) << "outside every region";
    EXPECT_EQ(str(map->getActiveRegionName()), "Meadow");

    // The loader's "Map" row makes a configured map.
    jovTools::jovView parent(nullptr, tool, true);
    vornik::InterfaceLoader loader(&parent, tool);
    std::unique_ptr<jovXMLElement> element = xml("<Map><ViewId>M2</ViewId><ModelId>m</ModelId>" + regions + "</Map>");
    std::unique_ptr<jovViewable> made(loader.loadViewable(element.get()));
    auto *loaded = dynamic_cast<vornik::Map *>(made.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getRegions().size(), 2u);
    EXPECT_TRUE(loaded->isViewableType("InfoViewParent"));
}

// The map keeps two things: the list of regions with their sites, and the name of the outlined
// site. Events for renaming and removal change the list, and the outlined name changes on a
// selection alone.
TEST_F(LandscapeTest, TheMapFollowsTheModelsSiteEvents)
{
    std::unique_ptr<vornik::Map> map =
        makeMap("<StartSite>A</StartSite>" + region("A", "<MinX>0</MinX><MinY>0</MinY><MaxX>10</MaxX><MaxY>10</MaxY>")
                + region("C", "<MinX>20</MinX><MinY>0</MinY><MaxX>30</MaxX><MaxY>10</MaxY>"));
    ASSERT_EQ(str(map->getActiveRegionName()), "A");
    PerformedActions performed;
    jovTools::Broadcaster::Broadcast("SiteNameChanged", "m", {{"OldSite", "A"}, {"NewSite", "B"}});
    // The region itself now belongs to site B, as the click that follows shows, while the name
    // that was outlined is still the old one.
    EXPECT_EQ(str(map->getActiveRegionName()), "A") << "the outlined name stays";
    map->onMouseDown(jovPosition(5.0f, 5.0f), false, false, map.get());
    EXPECT_EQ(performed.actions, std::vector<std::string>{"action=broadcastmessage*eventid=SiteSelected*Site=B"});

    jovTools::Broadcaster::Broadcast("SiteSelected", "m", {{"Site", "C"}});
    EXPECT_EQ(str(map->getActiveRegionName()), "C");
    jovTools::Broadcaster::Broadcast("SiteSelected", "m", {{"Site", "Nowhere"}});
    EXPECT_EQ(str(map->getActiveRegionName()), "C") << "an unknown site keeps the outline";
    jovTools::Broadcaster::Broadcast("SiteRemoved", "m", {{"Site", "C"}});
    ASSERT_EQ(map->getRegions().size(), 1u);
    EXPECT_EQ(str(map->getActiveRegionName()), "C") << "the outline stays until another site is selected";
    EXPECT_EQ(map->getIndexOfRegionAtPoint(jovPosition(25.0f, 5.0f)), -1);
    // Site B has a region in this map, so the model's id is the one thing that can make the map
    // ignore the event.
    jovTools::Broadcaster::Broadcast("SiteSelected", "other-model", {{"Site", "B"}});
    EXPECT_EQ(str(map->getActiveRegionName()), "C") << "another model's event";
}

TEST_F(LandscapeTest, IndividualsDroppedOnAMapRegionAreTransplantedToItsSite)
{
    tool->addImage("Fox_0", filled(10, 10, kRed));
    tool->addImage("Fox_0S", filled(10, 10, kRed));
    jovTools::jovMouse::setMode("select");
    Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>", 200, 100, "L1");
    std::unique_ptr<vornik::Map> map =
        makeMap("<StartSite>Meadow</StartSite>"
                + region("Island", "<MinX>0</MinX><MinY>0</MinY><MaxX>50</MaxX><MaxY>50</MaxY>"));
    render(landscape);
    UIIndividual *fox = proxyOf(landscape, "Fox");
    ASSERT_NE(fox, nullptr);
    fox->mViewPosition = jovPosition(50.0f, 50.0f);
    fox->mSelected = true;

    PerformedActions performed;
    // Read by the drag function through a reference, so the later change to (60, 20) sends the
    // next drop outside the region.
    jovPosition dropAt(20.0f, 20.0f);
    bool accepted = false, dropped = false;
    vornik::DragSource::sRunDrag = [&](QWidget *, QPixmap *, const jovPosition &) {
        // The move is asked only if the enter was accepted, as a real drag would do it. The drop
        // is then tried regardless, so its own refusal can be tested.
        accepted = map->onDragEnter() && map->onDragMove(dropAt);
        dropped = map->onDrop(dropAt);
    };
    drag(landscape, jovPosition(50.0f, 50.0f), jovPosition(55.0f, 50.0f));
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(dropped);
    // The map's action carries its own view id in place of the drop point a landscape sends: a
    // point in the map's picture is no place within the Island site.
    EXPECT_EQ(performed.actions,
              std::vector<std::string>{"action=transplanttosite*landscape=L1*tosite=Island*map=World"});
    EXPECT_EQ(vornik::DragSource::sDragSource, nullptr);

    // Outside every region: refused, and the drag is over all the same.
    performed.actions.clear();
    dropAt = jovPosition(60.0f, 20.0f);
    // The fox is still selected, because the first transplant was recorded and not performed, so
    // the gesture can be repeated unchanged.
    drag(landscape, jovPosition(50.0f, 50.0f), jovPosition(55.0f, 50.0f));
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(performed.actions.empty());

    // Only individuals dragged out of a landscape are taken; a drop after
    // a finished drag is refused.
    bool takesNote = true;
    vornik::DragSource::sRunDrag = [&](QWidget *, QPixmap *, const jovPosition &) { takesNote = map->onDragEnter(); };
    landscape->initDrag(landscape, "note", {});
    EXPECT_FALSE(takesNote);
    dropAt = jovPosition(20.0f, 20.0f);
    // The source was cleared when the last drag ended. The point itself is inside the region, so
    // the missing drag is the reason for the refusal.
    EXPECT_FALSE(map->onDrop(dropAt));
    EXPECT_TRUE(performed.actions.empty());
    vornik::DragSource::sRunDrag = nullptr;
}

// ---------------------------------------------------------------------------
// values in the action text the landscape, the map, listeners and info view
// templates build

namespace {

// Listener needs listen() to be overridden. The test calls performListenerActions directly, so
// this override has nothing to do.
class EventHearer : public jovTools::Listener
{
public:
    EventHearer() : jovTools::Listener(nullptr) {}
    void listen(ListenerEvent, void *) override {}
};

} // namespace

// An action text is a line of name=value pairs parted by asterisks, so a value that contains such
// marks could be read as further arguments. Every place below puts each spelling into its text;
// the text is then parsed back and has to give the same action, the same value and no additional
// argument.
TEST_F(LandscapeTest, AValueInTheActionTextAPlaceBuildsStaysTheValueOfItsOneArgument)
{
    // What a page may leave in a site's name, an object's id or a data
    // holder, spelled every way that once split or steered a text.
    struct Spelling
    {
        // Most of these would set the data holder "Injected" to "yes" if their marks were read as
        // separators. The last three hold quote characters and outer blanks, which have to come
        // back unchanged.
        const char *value;
        bool linkForm; // the text is performed with "replacechars=true"
    };
    const Spelling spellings[] = {
        {"X*action=setdh*dh=Injected*value=yes", false},
        {"XASTERISK_CHARaction=setdhASTERISK_CHARdh=InjectedASTERISK_CHARvalue=yes", false},
        {"X%2Aaction=setdh%2Adh=Injected%2Avalue=yes", true},
        {"X*quotestring=|*action=setdh*dh=Injected*value=|yes|", false},
        {"X\" *usequotes=true*action=setdh*dh=Injected*value=yes \"", false},
        {"X&action=setdh&dh=Injected&value=yes+%26replacechars=true", true},
        {"X action=loadexperiment", false}, // a view queues the text that names it
        // Quote marks a text may name of its own.
        {"a~b", false},
        {"a'b", false},
        {" Pond ", false},
    };

    tool->addImage("Fox_0", filled(10, 10, kRed));
    tool->addImage("Fox_0S", filled(10, 10, kRed));
    tool->addImage("Hare_0", filled(10, 10, kBlue));

    // Each place puts the value into its text; what it performed is returned.
    struct Place
    {
        const char *name;
        const char *action; // the action the lab's text names
        const char *key;    // the argument that holds the value
        // Takes the value, goes through the real gesture or call, and returns the action texts. A
        // place may perform several actions, and the loop at the end picks the one named by
        // action.
        std::function<std::vector<std::string>(const std::string &)> perform;
        bool alwaysLinkForm = false; // a page's link
    };
    // The fox of the landscape, selected and dragged; the drop lands where
    // `drop` puts it. What was performed is returned.
    const auto dragFoxOnto = [&](Landscape *from, const std::function<void()> &drop) {
        render(from);
        UIIndividual *fox = proxyOf(from, "Fox");
        fox->mViewPosition = jovPosition(50.0f, 50.0f);
        fox->mSelected = true;
        // The recorder lives inside this lambda, after the render, so the returned list holds the
        // actions of this one drag. The list is copied before the recorder goes.
        PerformedActions performed;
        vornik::DragSource::sRunDrag = [&drop](QWidget *, QPixmap *, const jovPosition &) { drop(); };
        drag(from, jovPosition(50.0f, 50.0f), jovPosition(55.0f, 50.0f));
        vornik::DragSource::sRunDrag = nullptr;
        return performed.actions;
    };
    // An info view template holding the value in "Field": its link's action
    // text, as the page reads the attribute.
    const auto expandedTemplate = [](const char *templ) {
        // The template is captured as a pointer, which is fine for the string literals passed in
        // below, as these exist for the whole run.
        return [templ](const std::string &value) {
            jovTools::jovDataHolder::setDataHolderValue("Field", jovString(value.c_str()), "");
            const jovString html = vornik::InfoViewParent::expandTemplateText(templ);
            const QByteArray &bytes = html.toByteArray();
            const int from = bytes.indexOf("action=");
            // The action ends at the next double quote, because the link's attribute is enclosed
            // in them. A double quote inside the value therefore has to arrive as an entity, or
            // the text would be cut short here.
            std::string action = str(html.Sub(from, bytes.indexOf('"', from) - from));
            // The entities are undone in this order for a reason: the ampersand comes last. If it
            // came first, "&amp;lt;" would become "&lt;" and then "<", though the page means the
            // four characters "&lt;".
            for (const auto &entity : std::vector<std::pair<std::string, std::string>>{
                     {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
                // The search goes on behind the character just inserted, so an ampersand made from
                // "&amp;" is not looked at a second time.
                for (auto at = action.find(entity.first); at != std::string::npos;
                     at = action.find(entity.first, at + entity.second.size()))
                    action.replace(at, entity.first.size(), entity.second);
            }
            return std::vector<std::string>{action};
        };
    };
    std::vector<Place> places = {
        {"a site sampled", "samplesitetrait", "site",
         [&](const std::string &value) {
             PerformedActions performed;
             jovTools::jovMouse::setMode("sitetraitsampler");
             Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
             landscape->getCurrentSiteConfig()->siteName = jovString(value.c_str());
             landscape->onMouseDown(jovPosition(20.0f, 20.0f), false, false, landscape);
             landscape->onMouseUp(jovPosition(20.0f, 20.0f), false, false, landscape);
             return performed.actions;
         }},
        {"a spatial object moved", "movespatialobject", "id",
         [&](const std::string &value) {
             PerformedActions performed;
             jovTools::jovMouse::setMode("select");
             Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
             render(landscape);
             // The object and its description are static because the landscape keeps plain
             // pointers to them and lives until TearDown, long after this lambda has returned. The
             // lambda also runs once for each spelling.
             static ZylModel::DiscreteSpatialObject rock(
                 "stone", new jovTools::jovMovingRect(0, 1, 0, 1, 1, false, jovRect()), "rock");
             static vornik::EnvironmentDescription thin;
             vornik::UIEnvironment shown;
             vornik::UISpatialObject object;
             object.object = &rock;
             object.shapeKind = vornik::UISpatialObject::Rectangle;
             object.description = &thin;
             object.id = jovString(value.c_str());
             object.rect = jovRect(10.0f, 30.0f, 10.0f, 30.0f);
             object.viewPosition = jovPosition(20.0f, 20.0f);
             object.modelPosition = landscape->convertToModel(object.viewPosition);
             object.site = meadow();
             shown.objects = {object};
             landscape->getCurrentSiteConfig()->objectEnvironments = {shown};
             drag(landscape, jovPosition(15.0f, 15.0f), jovPosition(45.0f, 25.0f));
             landscape->onMouseUp(jovPosition(45.0f, 25.0f), false, false, landscape);
             return performed.actions;
         }},
        {"individuals dropped on a site", "transplanttosite", "tosite",
         [&](const std::string &value) {
             jovTools::jovMouse::setMode("select");
             Landscape *from = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
             Landscape *to = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
             // The name is changed in the configuration after the landscape was built, which gets
             // a name into the action that the model would not know as a site.
             to->getCurrentSiteConfig()->siteName = jovString(value.c_str());
             return dragFoxOnto(from, [&]() {
                 jovPosition at(80.0f, 50.0f);
                 to->onDrop(at);
             });
         }},
        {"a map drag", "transplanttosite", "tosite",
         [&](const std::string &value) {
             jovTools::jovMouse::setMode("select");
             Landscape *landscape = make(siteData("Meadow") + "<StartSite>Meadow</StartSite>");
             std::string site = value;
             // The name travels through XML here, so its ampersands are escaped. Searching on from
             // at + 1 passes over the one just written; starting at the same place again would
             // never end. The values contain no other character that element text forbids.
             for (std::string::size_type at = site.find('&'); at != std::string::npos; at = site.find('&', at + 1))
                 site.replace(at, 1, "&amp;");
             std::unique_ptr<vornik::Map> map = makeMap(
                 "<StartSite>Meadow</StartSite>" + region(site, "<MinX>0</MinX><MinY>0</MinY><MaxX>50</MaxX><MaxY>50</MaxY>"));
             return dragFoxOnto(landscape, [&]() {
                 jovPosition at(20.0f, 20.0f);
                 map->onDrop(at);
             });
         }},
        {"an event value", "statusmessage", "message",
         [&](const std::string &value) {
             std::vector<std::string> performed;
             // Replaces what listeners call to perform an action by a function that notes the
             // text. It refers to the local vector, so it is taken out again below before the
             // lambda returns.
             jovTools::Listener::setActionPerformer(
                 [&performed](const jovString &text) { performed.push_back(str(text)); });
             EventHearer hearer;
             std::unique_ptr<jovXMLElement> element =
                 xml("<Listener><ListenerEvent><EventName>Picked</EventName><Action>action=statusmessage*message="
                     "ValueForKey(Site)</Action></ListenerEvent></Listener>");
             hearer.configureListenerWithXML(element.get());
             // ValueForKey(Site) in the action is replaced by the event's value for "Site", which
             // is the path under test here.
             hearer.performListenerActions("Picked", {{"Site", jovString(value.c_str())}});
             jovTools::Listener::setActionPerformer(nullptr);
             return performed;
         }},
        {"a template field", "statusmessage", "message",
         expandedTemplate("<a href=\"vornik?action=statusmessage*message=$$_Field_$$\">$$_Field_$$</a>"), true},
        // The lab's own "'" inside a double-quoted attribute does not end its action text.
        {"a template field after the other quote mark", "statusmessage", "message",
         expandedTemplate("<a href=\"vornik?action=statusmessage*title=Don't stop*message=$$_Field_$$\">x</a>"),
         true},
        // The lab's quoted words around the value stay its words.
        {"a template field in quotes the text names", "statusmessage", "message",
         expandedTemplate("<a href=\"vornik?action=statusmessage*quotestring=~*message=~$$_Field_$$~*title=~a * "
                          "2 = b~\">x</a>"),
         true},
        {"a template field in apostrophes the text names", "statusmessage", "message",
         expandedTemplate("<a href=\"vornik?action=statusmessage*quotestring='*message='$$_Field_$$'*title='a * "
                          "2 = b'\">x</a>"),
         true},
    };

    // The output log a script's run ends with, under the id its maker gives it.
    std::vector<std::string> logsWritten;
    places.push_back({"a script's output log id", "writeoutputlog", "id", [&](const std::string &value) {
                          logsWritten.clear();
                          // The maker decides the log's id, so the value under test comes in here
                          // and not through the XML, which says "log".
                          vornik::Script::setOutputLogMaker([&value](jovXMLElement *, const auto *) {
                              return vornik::Script::OutputLog{jovString(value.c_str()), nullptr};
                          });
                          vornik::Script::loadScripts(
                              xml("<Lab><Script><Id>Run</Id><OutputLog><Id>log</Id></OutputLog>"
                                  "<Action>action=statusmessage*message=run</Action></Script></Lab>")
                                  .get());
                          // Runs the script. When it has finished it performs a writeoutputlog
                          // action with the id of its log, and the handler below keeps the text of
                          // that.
                          vornik::ActionManager::PerformAction("action=comboaction*id=Run", nullptr, false,
                                                               vornik::ActionOrigin::Program);
                          vornik::Script::setOutputLogMaker(nullptr);
                          return logsWritten;
                      }});
    vornik::ActionManager *manager = vornik::ActionManager::Init();
    // The real handler would write a log that does not exist here. This one records the action's
    // source text and answers 0, and it has to be in place before the loop runs the last place.
    manager->getPerformerForName("writeoutputlog")
        ->registerHandler("writeoutputlog", [&logsWritten](vornik::Action *action) {
            logsWritten.push_back(str(action->getSourceText()));
            return 0;
        });
    for (const Place &place : places) {
        for (const Spelling &spelling : spellings) {
            SCOPED_TRACE(std::string(place.name) + ": " + spelling.value);
            // Emptied before each run, so that a value left by one combination cannot make the
            // next one fail.
            jovTools::jovDataHolder::setDataHolderValue("Injected", "", "");
            const std::vector<std::string> texts = place.perform(spelling.value);
            const auto it = std::find_if(texts.begin(), texts.end(), [&](const std::string &text) {
                // The text has to begin with the action's name. Other actions of the same gesture,
                // such as updatedosteppers after a move, are passed over.
                return text.find(std::string("action=") + place.action) == 0;
            });
            if (it == texts.end()) {
                // Reported without ending the test: a fatal assertion would return from here, skip
                // the remaining combinations and also the clean-up at the end.
                ADD_FAILURE() << "the place performed no " << place.action;
                continue;
            }
            // Parsed as the manager parses it; link form as a link is performed.
            jovString text(it->c_str());
            // Spellings marked as link form and texts from a template are read with the character
            // replacement of a link. The parse has to be told so, because the value was written
            // for that reading.
            if (spelling.linkForm || place.alwaysLinkForm)
                text += "*replacechars=true";
            // Actions are given back through Action::dispose and not with delete, so the pointer
            // gets that function as its deleter.
            std::unique_ptr<vornik::Action, void (*)(vornik::Action *)> action(vornik::Action::actionFromUrl(text),
                                                                               &vornik::Action::dispose);
            if (!action) {
                ADD_FAILURE() << "no action in " << *it;
                continue;
            }
            EXPECT_EQ(str(action->getName()), place.action);
            EXPECT_EQ(str(action->getArgumentValue(place.key, true)), spelling.value);
            // These names occur in the spellings or in the quoted words of the templates. The "2"
            // would come from "title=~a * 2 = b~", if the asterisk between the quote marks were
            // taken for a separator.
            for (const char *injected : {"dh", "value", "quotestring", "usequotes", "queue", "2"})
                EXPECT_FALSE(action->hasArgument(injected)) << injected;
            // Performed, it sets nothing of the page's choosing.
            vornik::ActionManager::PerformAction(jovString(it->c_str()), nullptr,
                                                 spelling.linkForm || place.alwaysLinkForm,
                                                 place.alwaysLinkForm ? vornik::ActionOrigin::Page
                                                                      : vornik::ActionOrigin::View);
            EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("Injected", "")), "");
        }
    }
    // The scripts and the handler outlive this function unless they are removed, and the handler
    // refers to a local vector. The formatter is installed again after the manager's release, so
    // that later tests in this process find it.
    jovTools::jovComboAction::deleteComboActions(0);
    vornik::ActionManager::Release();
    vornik::TableDataFormatter::installInApplication();
}
