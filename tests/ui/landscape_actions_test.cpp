// The landscape commands performed as action strings against a landscape of a
// real engine model: spawning, deleting, moving and transplanting the selected
// individuals, measuring patches and edges, zooming, site pictures and labels,
// and a site's trait values.
#include "ModelRegistrySupport.h"
#include "LabWindowTestSupport.h"

#include "action/Action.h"
#include "action/Commands.h"
#include "app/models/ModelManager.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovSmartImage.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/SimulationSiteImp.h"
#include "ui/commands/LandscapeCommands.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/landscape/LandscapeSiteConfig.h"
#include "ui/landscape/UIIndividual.h"

#include <QCoreApplication>
#include <QImage>

namespace landscapeactionstest {

using namespace labwindowtest;
using jovTools::jovPosition;
using vornik::Landscape;
using vornik::UIIndividual;

namespace {

// Runs one action string the way the tests need it: the text is parsed, the command is found by
// the action's name and its handler is called directly. The command's modelChoice is bypassed, so
// nothing here waits for a model. The result is the handler's own code; the tests below expect 0,
// 1 or 2.
int perform(const std::string &text)
{
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
    const vornik::Command *command = vornik::Commands::find(action->getName());
    EXPECT_TRUE(command && command->handler) << text;
    // An unknown command gives -1, which none of the tests expects, so it cannot pass for a
    // refusal. The failed expectation above prints the action text.
    return command && command->handler ? command->handler(action.get()) : -1;
}

// Builds an immigration rule that places exactly one individual at a fixed point of the pond. The
// coordinates are strings because they go straight into the XML, and being fixed they let the
// tests find a snail again by its position.
std::string immigrant(const char *name, const char *x, const char *y)
{
    return std::string("<InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>") + name
           + "</RuleName><Number><NumberName>Fixed Number</NumberName><Parameter><ParameterName>Number of "
             "immigrants</ParameterName><ParameterValue>1</ParameterValue></Parameter></Number>"
             "<Placer><PlacerName>Fixed Position</PlacerName><Parameter><ParameterName>X Position"
             "</ParameterName><ParameterValue>"
           + x + "</ParameterValue></Parameter><Parameter><ParameterName>Y Position</ParameterName><ParameterValue>"
           + y + "</ParameterValue></Parameter></Placer><SiteName>Pond</SiteName></ImmigrationRule>"
                 "</InitializationRule>";
}

// The name and value are pasted in unescaped, so they must not hold characters that XML reserves.
// A plus sign, as in N+P, is fine.
std::string quantTrait(const char *name, const char *value)
{
    return std::string("<Trait><TraitName>") + name + "</TraitName><QuantitativeTrait><DefaultValue>" + value
           + "</DefaultValue></QuantitativeTrait></Trait>";
}

// Both sites share the same rectangle, so a point such as (5, 7) is valid in either, which the
// transplant test relies on. Traits follow the cell size as ready-made XML.
std::string site(const char *name, const std::string &traits = std::string(), const char *cellSize = "1")
{
    return std::string("<Site><SiteName>") + name
           + "</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>100</X><Y>50</Y></MaxPoint>"
             "</SiteRect><CellSize>"
           + cellSize + "</CellSize>" + traits + "</Site>";
}

// A pond and a shore of 100 x 50 (cells of 1), two snails in the pond, the
// duckweed the spawn tool makes, water of two states on a grid and rocks kept
// as objects (no grid).
std::string pondModel()
{
    // The three immigration rules put snails at (50, 25), (20, 10) and (80, 40); the tests look
    // for these exact points and for a count of 3. The order Water, Rocks, Mud is also the order
    // of the blocks in the area measurement alert, so changing it changes that expected text.
    return "<ZylTumbalModel><ModelName>pond</ModelName><EdgeType>reflecting</EdgeType>"
           + site("Pond", quantTrait("Depth", "2.5") + quantTrait("N+P", "7") + quantTrait("Light", "0.25"))
           + site("Shore") + "<SelectedSite>Pond</SelectedSite>"
           + "<Species><SpeciesName>Snail</SpeciesName>" + immigrant("A", "50", "25") + immigrant("B", "20", "10")
           + immigrant("C", "80", "40")
           + "</Species><Species><SpeciesName>Duckweed</SpeciesName></Species>"
             "<Environment><EnvironmentName>Water</EnvironmentName><VariableType>discrete</VariableType>"
             "<LayerType>grid</LayerType><DefaultState>dry</DefaultState><State>dry</State><State>wet</State>"
             "<State>Edge</State></Environment>"
             "<Environment><EnvironmentName>Rocks</EnvironmentName><VariableType>discrete</VariableType>"
             "<LayerType>object</LayerType><DefaultState>none</DefaultState><State>none</State><State>rock</State>"
             "</Environment>"
             "<Environment><EnvironmentName>Mud</EnvironmentName><VariableType>discrete</VariableType>"
             "<LayerType>grid</LayerType><CellSize>0.79</CellSize><DefaultState>firm</DefaultState>"
             "<State>firm</State><State>soft</State></Environment></ZylTumbalModel>";
}

// The size counts as much as the colour, because spawning packs pictures by their size. The fill
// is needed since a new QImage of a given size starts with undefined pixels.
QImage *filled(int width, int height, QRgb colour)
{
    auto *image = new QImage(width, height, QImage::Format_ARGB32);
    image->fill(colour);
    return image;
}

// Records the ids of the named events in the order they arrive, whichever model they concern.
// Tests compare the length of the list as a running total, so an event that should not have been
// sent shows up as one too many.
struct HeardEvents : jovTools::Listener
{
    explicit HeardEvents(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            registerAsListener(name, "ALL_MODELS");
    }
    void listen(ListenerEvent event, void *) override { heard.push_back(str(event.getEventId())); }
    std::vector<std::string> heard;
};

// Gives each test a freshly loaded pond model, the pictures and commands of the landscape, and a
// store for the landscapes it makes. SetUp and TearDown mirror each other because the draw tool,
// the viewables and the spawn settings are shared by the whole process and would otherwise carry
// over into the next test.
class LandscapeActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZylModel::registerEngine();
        model = viewtest::addLoadedModel(registry, "pond", xml(pondModel()).get());
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so
        // TearDown must cope with a half-finished SetUp.
        ASSERT_NE(model, nullptr);
        tool = vornik::DrawTool::getDrawTool();
        // The 20 x 20 duckweed picture decides how many plants fit a spawn rectangle, so the count
        // of 10 in the spawning test depends on it.
        tool->addImage("Snail_1", filled(10, 10, qRgb(0, 0, 255)));
        tool->addImage("Duckweed_1", filled(20, 20, qRgb(0, 255, 0)));
        vornik::installLandscapeView();
        vornik::registerLandscapeCommands();
        // These two are static, shared by all landscapes and left changed by setspawnspecies, so
        // they are set here and reset in TearDown.
        Landscape::sSpawnSpecies = "Duckweed";
        Landscape::sSpawnExterminateFirst = false;
    }
    void TearDown() override
    {
        // The landscapes were built with the draw tool, so they go before it is released. They
        // also have to be gone before the viewables are cleared.
        landscapes.clear();
        vornik::uninstallLandscapeView();
        vornik::DrawTool::release();
        jovViewable::clearViewables();
        Landscape::sSpawnSpecies = jovString();
        Landscape::sSpawnExterminateFirst = false;
    }

    // A 200 x 100 landscape "L" of the pond (0.5 model units a pixel), with
    // both sites configured and the pond shown.
    Landscape *make(const std::string &more = std::string(), const char *id = "L", const char *start = "Pond")
    {
        // The white background of the pond is what the edge test reads as an unmarked pixel, and
        // the unit m appears in the measurement alerts. Extra settings go in just before the start
        // site. The element is freed when this method returns, while the landscape lives on.
        std::unique_ptr<jovXMLElement> element =
            xml(std::string("<Landscape><ViewId>") + id + "</ViewId><ModelId>pond</ModelId>"
                + "<DrawScales><DrawScale><Index>1</Index><Visibility>1</Visibility></DrawScale>"
                  "<DrawScale><Index>2</Index><Visibility>0.5</Visibility></DrawScale>"
                  "<DrawScale><Index>3</Index><Visibility>0.25</Visibility></DrawScale></DrawScales>"
                  "<SiteData><Name>Pond</Name><Units>m</Units><BackgroundColor><R>1</R><G>1</G><B>1</B>"
                  "</BackgroundColor></SiteData><SiteData><Name>Shore</Name></SiteData>"
                  "<EdgeEnvironment>Water</EdgeEnvironment>"
                + more + "<StartSite>" + start + "</StartSite></Landscape>");
        // The fixture's vector owns the landscape. The returned pointer stays valid when a test
        // makes a second one, because a growing vector moves the unique_ptrs and not the
        // landscapes, and it ends with TearDown.
        landscapes.emplace_back(new Landscape(nullptr, tool, element.get()));
        Landscape *landscape = landscapes.back().get();
        // With 200 x 100 pixels for 100 x 50 units, a view point converts by halving x and by
        // halving the distance from the bottom: view (40, 98) is model (20, 1), since (100 - 98) /
        // 2 = 1.
        landscape->resize(200, 100);
        // Lets Qt deliver the events still queued before the test uses the landscape.
        QCoreApplication::processEvents();
        return landscape;
    }

    QImage render(Landscape *landscape)
    {
        QImage image(landscape->width(), landscape->height(), QImage::Format_ARGB32);
        // Black differs from the pond's white background, so a pixel that was not painted cannot
        // pass for background.
        image.fill(Qt::black);
        landscape->render(&image);
        return image;
    }
    ZylModel::SimulationSite *pond() { return model->getModelSite("Pond")->getSimulationSite(); }
    ZylModel::SimulationSite *shore() { return model->getModelSite("Shore")->getSimulationSite(); }
    // Asks the model itself, not a landscape, so it sees a change without a refresh. A null list
    // counts as 0.
    size_t count(ZylModel::SimulationSite *where, const char *species)
    {
        std::list<ZylModel::Individual *> *list = where->getIndividuals(model->getSpecies(species));
        return list ? list->size() : 0;
    }
    // Matches by position alone, so it would also return a duckweed standing on that point. It
    // searches what the landscape has drawn: after a change in the model, call refreshFromModel
    // first, and fetch the pointer again instead of keeping an old one.
    UIIndividual *snailAt(Landscape *landscape, float x, float y)
    {
        for (UIIndividual *individual : landscape->getDrawnIndividuals())
            if (individual->mModelPosition == jovPosition(x, y))
                return individual;
        return nullptr;
    }
    // The cells [x0, x1) x [y0, y1) of the pond's environment (cells of the size) in the state.
    void wet(float x0, float x1, float y0, float y1, const char *name = "Water", float cell = 1.0f,
             const char *to = "wet")
    {
        // The ranges count cells, not model units. A failed assertion here leaves only this
        // helper, and the test goes on.
        auto *site = dynamic_cast<ZylModel::SimulationSiteImp *>(pond());
        auto *water = dynamic_cast<ZylModel::DiscreteEnvironmentImp *>(model->getEnvironment(name));
        ASSERT_TRUE(site && water);
        // Each cell is set through its centre, which keeps rounding from hitting a neighbour. For
        // mud cell 25 of size 0.79 that is 25.5 * 0.79 = 20.145, inside the cell's span from 19.75
        // to 20.54.
        for (float x = x0; x < x1; x += 1.0f)
            for (float y = y0; y < y1; y += 1.0f)
                site->setEnvValueAtPoint(water, (x + 0.5f) * cell, (y + 0.5f) * cell, water->getReverseState(to),
                                         false);
    }

    // Members are destroyed in reverse order, so the registry, declared first, outlives the
    // landscapes and the alert log.
    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    vornik::DrawTool *tool = nullptr;
    AlertLog alertLog;
    std::vector<std::unique_ptr<Landscape>> landscapes;
};

} // namespace

TEST_F(LandscapeActionsTest, EveryActionOnTheLandscapeRefusesWhileItsModelStepsAndNeedsALandscape)
{
    Landscape *landscape = make();
    ASSERT_EQ(landscape->getDrawnIndividuals().size(), 3u);
    // Everything is selected so that deleting, moving and transplanting would have work to do;
    // with no selection, unchanged counts would prove nothing.
    for (UIIndividual *individual : landscape->getDrawnIndividuals())
        individual->mSelected = true;
    HeardEvents events({"IndividualEvent", "Transplantation", "TransplantFailed"});
    PerformedActions performed;
    // The flag stands for a model in the middle of a step. It is cleared again below, so that the
    // later refusals come from the missing landscape and not from the step.
    model->setIsProcessingStep(true);
    // The code 2 means refused because of the running step, as distinct from 1 for a landscape
    // that is not found. The landscape named here does exist.
    for (const char *action :
         {"action=populateselectionrect*landscape=L*startpt=0,0*endpt=100,50",
          "action=deleteselectedindividuals*landscape=L", "action=moveselectedindividuals*landscape=L*deltax=5",
          "action=transplanttosite*landscape=L*tosite=Shore*map=L", "action=landscapecustomevents*landscape=L"})
        EXPECT_EQ(perform(action), 2) << action;
    model->setIsProcessingStep(false);
    EXPECT_EQ(count(pond(), "Snail"), 3u);
    EXPECT_EQ(count(pond(), "Duckweed"), 0u);
    EXPECT_EQ(count(shore(), "Snail"), 0u);
    EXPECT_NE(snailAt(landscape, 50, 25), nullptr) << "not moved";
    EXPECT_EQ(landscape->countSelIndivs(), 3);
    EXPECT_TRUE(events.heard.empty());
    EXPECT_TRUE(performed.actions.empty()) << "no map image either";

    for (const char *name : {"populateselectionrect", "deleteselectedindividuals", "moveselectedindividuals",
                             "transplanttosite", "landscapecustomevents", "measurelandscapearea",
                             "measurelandscapeedge", "addlandscapeimage"}) {
        // An unknown landscape name and no landscape parameter at all must end alike. The site is
        // given in both so that addlandscapeimage does not lack it.
        EXPECT_EQ(perform(std::string("action=") + name + "*landscape=Nobody*site=Pond"), 1) << name;
        EXPECT_EQ(perform(std::string("action=") + name + "*site=Pond"), 1) << name;
    }
    EXPECT_TRUE(alertLog.alerts.empty());

    // A landscape that shows no site measures nothing and does not zoom.
    landscape->setSiteConfig(nullptr);
    EXPECT_EQ(perform("action=measurelandscapearea*landscape=L*x=40*y=98"), 1);
    EXPECT_EQ(perform("action=measurelandscapeedge*landscape=L*x=40*y=98"), 1);
    EXPECT_EQ(perform("action=setlandscapedrawscale*landscape=L*index=+1"), 0);
    EXPECT_TRUE(alertLog.alerts.empty());
}

TEST_F(LandscapeActionsTest, ActionsThatChangeTheModelWaitForTheNamedOrTheCallersModel)
{
    // Plays the caller's model. It is empty and not in the registry, so getting the pond back
    // proves that the name in the action was looked up.
    ZylModel::Model other;
    for (const char *name : {"populateselectionrect", "deleteselectedindividuals", "transplanttosite",
                             "landscapecustomevents", "addlandscapeimage", "showsitetraitvalue"}) {
        const vornik::Command *command = vornik::Commands::find(name);
        ASSERT_TRUE(command && command->modelChoice) << name;
        // The action's own name does not matter, as modelChoice is called directly. A registered
        // model name wins over the caller's model; an unknown one, such as lake, falls back to it.
        std::unique_ptr<vornik::Action> named(vornik::Action::actionFromUrl(jovString("action=x*model=pond")));
        std::unique_ptr<vornik::Action> unknown(vornik::Action::actionFromUrl(jovString("action=x*model=lake")));
        EXPECT_EQ(command->modelChoice(named.get(), &other), model) << name;
        EXPECT_EQ(command->modelChoice(unknown.get(), &other), &other) << name;
    }
    // The handler is asserted first, because a command that was not registered would have no
    // modelChoice to check either.
    for (const char *name : {"moveselectedindividuals", "setspawnspecies", "measurelandscapearea",
                             "measurelandscapeedge", "setlandscapedrawscale"}) {
        const vornik::Command *command = vornik::Commands::find(name);
        ASSERT_TRUE(command && command->handler) << name;
        EXPECT_FALSE(command->modelChoice) << name << " runs at once";
    }
}

TEST_F(LandscapeActionsTest, SpawningCountsOrMakesAndDeletingTakesTheSelection)
{
    Landscape *landscape = make();
    HeardEvents events({"IndividualEvent"});
    // 100 x 50 pixels hold 5 x 2 pictures of 20 x 20.
    EXPECT_EQ(perform("action=populateselectionrect*landscape=L*countonly=true*startpt=0,0*endpt=100,50"), 0);
    // The height of 50 holds two and a half pictures and only whole ones count: 5 across times 2
    // down is 10. Counting alone makes no plants but still sends the event.
    EXPECT_EQ(landscape->getSpawnCount(), 10);
    EXPECT_EQ(count(pond(), "Duckweed"), 0u);
    EXPECT_EQ(events.heard, std::vector<std::string>{"individualevent"}) << "event names are kept lower-cased";
    EXPECT_EQ(perform("action=populateselectionrect*landscape=L*startpt=0,0*endpt=100,50"), 0);
    // A real spawn leaves the count at 1, not at the 10 plants it made.
    EXPECT_EQ(landscape->getSpawnCount(), 1);
    EXPECT_EQ(count(pond(), "Duckweed"), 10u);
    EXPECT_EQ(events.heard.size(), 2u);

    // An unknown spawn species makes nothing and is still announced.
    EXPECT_EQ(perform("action=setspawnspecies*species=Heron*exterminatefirst=true"), 0);
    EXPECT_EQ(str(Landscape::sSpawnSpecies), "Heron");
    EXPECT_TRUE(Landscape::sSpawnExterminateFirst);
    // This rectangle lies beside the first one, so the ten duckweeds are outside it even though
    // clearing is switched on.
    EXPECT_EQ(perform("action=populateselectionrect*landscape=L*startpt=100,0*endpt=200,50"), 0);
    EXPECT_EQ(count(pond(), "Duckweed"), 10u);
    EXPECT_EQ(events.heard.size(), 3u);
    EXPECT_EQ(perform("action=setspawnspecies*species=Duckweed*exterminatefirst="), 0);
    EXPECT_FALSE(Landscape::sSpawnExterminateFirst) << "empty turns the clearing off";

    // Deleting takes the selected snail and leaves no selection anywhere.
    landscape->refreshFromModel();
    Landscape *other = make(std::string(), "L2");
    UIIndividual *snail = snailAt(landscape, 50, 25);
    ASSERT_NE(snail, nullptr);
    snail->mSelected = true;
    // A selection in a second landscape of the same model has to vanish too, although the action
    // names only L.
    other->getDrawnIndividuals().front()->mSelected = true;
    EXPECT_EQ(perform("action=deleteselectedindividuals*landscape=L"), 0);
    EXPECT_EQ(count(pond(), "Snail"), 2u);
    EXPECT_EQ(events.heard.size(), 4u);
    EXPECT_EQ(other->countSelIndivs(), 0);
}

TEST_F(LandscapeActionsTest, MovingShiftsTheSelectionAndStopsAtTheSiteBorder)
{
    Landscape *landscape = make();
    EXPECT_EQ(perform("action=moveselectedindividuals*landscape=L*deltax=5*deltay=5"), 0) << "nothing selected";
    EXPECT_NE(snailAt(landscape, 50, 25), nullptr);
    EXPECT_NE(snailAt(landscape, 20, 10), nullptr);

    snailAt(landscape, 50, 25)->mSelected = true;
    snailAt(landscape, 20, 10)->mSelected = true;
    // The deltas are in model units: (50, 25) becomes (60, 20) and (20, 10) becomes (30, 5). The
    // refresh that follows also drops the selection, which is why the next move has to select its
    // snail again.
    EXPECT_EQ(perform("action=moveselectedindividuals*landscape=L*deltax=10*deltay=-5"), 0);
    landscape->refreshFromModel();
    EXPECT_NE(snailAt(landscape, 60, 20), nullptr);
    EXPECT_NE(snailAt(landscape, 30, 5), nullptr);

    // Beyond the right and bottom edges: on the border.
    snailAt(landscape, 60, 20)->mSelected = true;
    // The sums 60 + 500 and 20 - 100 leave the site, so each coordinate is held at its own limit,
    // giving (100, 0).
    EXPECT_EQ(perform("action=moveselectedindividuals*landscape=L*deltax=500*deltay=-100"), 0);
    landscape->refreshFromModel();
    EXPECT_NE(snailAt(landscape, 100, 0), nullptr);
    EXPECT_NE(snailAt(landscape, 30, 5), nullptr) << "not selected, not moved";
}

TEST_F(LandscapeActionsTest, TransplantingUsesADropPointOnlyWithBothCoordinatesAndFlashesTheMap)
{
    Landscape *landscape = make();
    tool->addImage("MapTransplantSuccessful", filled(8, 8, qRgb(0, 255, 0)));
    tool->addImage("MapTransplantFailed", filled(8, 8, qRgb(255, 0, 0)));
    PerformedActions performed;
    UIIndividual *snail = snailAt(landscape, 50, 25);
    snail->mSelected = true;
    landscape->setClickedIndividual(snail);
    // An empty dropy counts as missing, not as 0. The snail still moves to the shore, but without
    // the drop point.
    EXPECT_EQ(perform("action=transplanttosite*landscape=L*tosite=Shore*dropx=5*dropy="), 0);
    ASSERT_EQ(count(shore(), "Snail"), 1u);
    EXPECT_NE(shore()->getIndividuals(model->getSpecies("Snail"))->front()->getPosition(), jovPosition(5.0f, 0.0f))
        << "no drop point: not placed at (5, 0)";
    // With both coordinates the clicked snail lands on the drop point.
    landscape->refreshFromModel();
    snail = snailAt(landscape, 20, 10);
    ASSERT_NE(snail, nullptr);
    snail->mSelected = true;
    landscape->setClickedIndividual(snail);
    // The clicked individual is the one put on the drop point, so it is set again after the
    // refresh. The newest arrival is last in the site's list.
    EXPECT_EQ(perform("action=transplanttosite*landscape=L*tosite=Shore*dropx=5*dropy=7"), 0);
    ASSERT_EQ(count(shore(), "Snail"), 2u);
    EXPECT_EQ(shore()->getIndividuals(model->getSpecies("Snail"))->back()->getPosition(), jovPosition(5.0f, 7.0f));

    // An unknown landscape fails, and the map shows it for two seconds.
    Landscape *map = make(std::string(), "Map");
    // The map is found by its own parameter, so the failure can be shown even though the source
    // landscape does not exist.
    EXPECT_EQ(perform("action=transplanttosite*landscape=Nobody*tosite=Shore*map=Map"), 1);
    // The id is built from the picture's name, the map's id and TEMP, so each map has its own
    // flash.
    jovTools::jovSmartImage *flash = jovTools::jovSmartImage::getSmartImageWithId("MapTransplantFailed_Map_TEMP");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(str(flash->getCurrentImageName()), "MapTransplantFailed");
    EXPECT_EQ(flash->getPosition(), jovPosition(100.0f, 50.0f)) << "the centre of the map";
    ASSERT_FALSE(performed.actions.empty());
    EXPECT_EQ(performed.actions.back(),
              "action=runsmartimagetimer*id=MapTransplantFailed_Map_TEMP*mode=start*millis=2000");
    (void)map;

    // Fewer than the minimum: not transplanted.
    landscape->refreshFromModel();
    ASSERT_NE(snailAt(landscape, 80, 40), nullptr);
    // One snail is selected and two are required, so the action fails with 1 and the shore keeps
    // its 2.
    snailAt(landscape, 80, 40)->mSelected = true;
    EXPECT_EQ(perform("action=transplanttosite*landscape=L*tosite=Shore*minindivs=2"), 1);
    EXPECT_EQ(count(shore(), "Snail"), 2u);
}

TEST_F(LandscapeActionsTest, AreaMeasurementsReportEachEnvironmentsPatch)
{
    Landscape *landscape = make();
    wet(10, 22, 0, 3); // 12 wide, 3 high
    wet(25, 35, 0, 2, "Mud", 0.79f, "soft"); // 10 cells of 0.79: 7.9 wide, 1.58 high
    // View (40, 98) is model (20, 1), in the wet patch.
    EXPECT_EQ(perform("action=measurelandscapearea*landscape=L*x=40*y=98"), 0);
    ASSERT_EQ(alertLog.alerts.size(), 1u);
    // One block per environment, in model order, separated by blank lines. The water patch covers
    // cells 10 to 21, hence 12. In the mud, (20, 1) falls in cell 25 across and 1 up, inside the
    // soft patch.
    EXPECT_EQ(alertLog.alerts[0], "Area Measurement|wet\nwidth: 12.00 m\nheight: 3.000 m\n\n"
                                  "wet\nwidth: 0.000 m\nheight: 0.000 m\n\n"
                                  "soft\nwidth: 7.000 m\nheight: 1.000 m")
        << "the rocks have no grid: 0 and 0 under the water's state; 7.9 and 1.58 are cut to 7 and 1";

    (void)landscape;
}

TEST_F(LandscapeActionsTest, AnEdgeIsMarkedAndPaintedBeforeItsLengthIsShown)
{
    Landscape *landscape = make();
    wet(20, 40, 10, 11, "Water", 1.0f, "Edge"); // an edge of 20 cells along y = 10
    // Paints the landscape at the moment the alert is raised, since a check after the action could
    // not tell whether the mark came before the message. It is created after the fixture's log and
    // receives the alert in its place.
    struct PaintingSink : AlertLog
    {
        bool showAlert(const jovString &title, const jovString &message) override
        {
            QImage image(view->width(), view->height(), QImage::Format_ARGB32);
            image.fill(Qt::black);
            view->render(&image);
            // Pixel (60, 80) is model (30, 10), on the edge, and must have changed. Pixel (60, 70)
            // is model (30, 15), off the edge, and must still be background, so painting
            // everything would not pass.
            marked = image.pixel(60, 80) != qRgb(255, 255, 255) && image.pixel(60, 70) == qRgb(255, 255, 255);
            return AlertLog::showAlert(title, message);
        }
        Landscape *view = nullptr;
        bool marked = false;
    } sink;
    // Must be set before the action runs, because showAlert uses the view without checking it.
    sink.view = landscape;
    EXPECT_EQ(render(landscape).pixel(60, 80), qRgb(255, 255, 255)) << "no mark before";
    // View (60, 76) is model (30, 12), beside the edge.
    EXPECT_EQ(perform("action=measurelandscapeedge*landscape=L*x=60*y=76"), 0);
    ASSERT_EQ(sink.alerts.size(), 1u);
    EXPECT_EQ(sink.alerts[0], "Edge Measurement|The length of this edge is: 200.0 m");
    EXPECT_TRUE(sink.marked) << "the marked edge shows when the alert comes";
}

TEST_F(LandscapeActionsTest, DrawScalesZoomAboutTheFocusWithTheNamedAnchors)
{
    Landscape *landscape = make();
    EXPECT_EQ(landscape->getCurrentDrawScaleIndex(), '1');
    // A sign in front of the number makes the index a step from the current scale; without one, as
    // in index=3 below, it names the scale itself.
    EXPECT_EQ(perform("action=setlandscapedrawscale*landscape=L*index=+1"), 0);
    EXPECT_EQ(landscape->getCurrentDrawScaleIndex(), '2') << "relative without relative=true";
    EXPECT_EQ(perform("action=setlandscapedrawscale*landscape=L*index=-1"), 0);
    EXPECT_EQ(landscape->getCurrentDrawScaleIndex(), '1');
    EXPECT_EQ(perform("action=setlandscapedrawscale*landscape=L*index=3*focus=30,30*anchor=Top Left"), 0);
    EXPECT_EQ(landscape->getCurrentDrawScaleIndex(), '3');
    // With the top left anchor the focus moves to the view's corner, so model point (30, 30) must
    // convert to about (0, 0).
    const jovPosition at = landscape->convertToClient(jovPosition(30.0f, 30.0f));
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    // Unlike the other landscape commands, this one returns 0 for an unknown landscape.
    EXPECT_EQ(perform("action=setlandscapedrawscale*landscape=Nobody*index=1"), 0);
}

TEST_F(LandscapeActionsTest, SitePicturesAndLabelsGoOnTheNamedSitesPicture)
{
    Landscape *landscape = make();
    vornik::LandscapeSiteConfig *pondConfig = landscape->getSiteConfig("Pond");
    EXPECT_EQ(perform("action=addlandscapeimage*landscape=L*site=Pond*image=Lily*x=10*y=20"), 0);
    ASSERT_EQ(pondConfig->textAndImageItems.size(), 1u);
    EXPECT_TRUE(pondConfig->textAndImageItems[0]->image);
    EXPECT_EQ(pondConfig->textAndImageItems[0]->getScreenPosition(), jovPosition(10.0f, 20.0f));
    // The earlier picture is replaced, because clearing is the default and the value no does not
    // switch it off. Without x and y the label goes to the middle of the 100 x 50 site.
    EXPECT_EQ(perform("action=addlandscapeimage*landscape=L*site=Pond*label=Here*clearprevious=no"), 0);
    ASSERT_EQ(pondConfig->textAndImageItems.size(), 1u) << "only a value beginning with f keeps";
    EXPECT_FALSE(pondConfig->textAndImageItems[0]->image);
    EXPECT_EQ(str(pondConfig->textAndImageItems[0]->text), "Here");
    EXPECT_EQ(pondConfig->textAndImageItems[0]->getScreenPosition(), jovPosition(50.0f, 25.0f)) << "the centre";
    EXPECT_EQ(perform("action=addlandscapeimage*landscape=L*site=Pond*label=There*clearprevious=false*x=1*y=2"), 0);
    EXPECT_EQ(pondConfig->textAndImageItems.size(), 2u);

    // Another site: the landscape shows it.
    EXPECT_EQ(perform("action=addlandscapeimage*landscape=L*site=Shore*label=Sand*x=1*y=1"), 0);
    EXPECT_EQ(str(landscape->getCurSiteName()), "Shore");

    // No configuration, or no model or site for the centre: nothing changes.
    EXPECT_EQ(perform("action=addlandscapeimage*landscape=L*site=Lake*label=x*x=1*y=1"), 1);
    // No position is given, so the site's centre is needed, and it cannot be found without the
    // model. The action fails before it clears anything, so the two labels stay.
    EXPECT_EQ(perform("action=addlandscapeimage*landscape=L*site=Pond*label=x*model=nomodel"), 1);
    EXPECT_EQ(pondConfig->textAndImageItems.size(), 2u);
    EXPECT_EQ(str(landscape->getCurSiteName()), "Shore");
}

TEST_F(LandscapeActionsTest, SiteTraitValuesAreListedAndUnknownTraitsNamed)
{
    // The landscape is not needed by pointer here; the actions find it by its id L, and its
    // current site, the pond, supplies the traits when no site is named.
    make();
    struct Case
    {
        const char *arguments;
        const char *alert; // null: none
    };
    // A plus separates Depth and Light in the first case, yet stays part of the name N+P in the
    // second, where a comma separates. In the third the message about Salt replaces the Depth line
    // before it, while Light is still added after it.
    const Case cases[] = {
        {"landscape=L*trait=Depth+Light", "Site Trait|Depth: 2.50\nLight: 0.250"},
        {"site=Pond*trait=N+P,Depth", "Site Trait|N+P: 7.00\nDepth: 2.50"},
        {"landscape=L*trait=Depth,Salt,Light", "Site Trait|Trait not defined in model: Salt\nLight: 0.250"},
        {"site=Lake*trait=Depth", nullptr},
        {"trait=Depth", nullptr},
        {"landscape=L*trait=Depth*model=nomodel", nullptr},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the count of one and the check for none concern only the
        // action just performed.
        alertLog.alerts.clear();
        // The result is 0 in the silent cases too, so only the alert tells whether a value was
        // shown.
        EXPECT_EQ(perform(std::string("action=showsitetraitvalue*") + c.arguments), 0) << c.arguments;
        if (c.alert) {
            ASSERT_EQ(alertLog.alerts.size(), 1u) << c.arguments;
            EXPECT_EQ(alertLog.alerts[0], c.alert) << c.arguments;
        } else {
            EXPECT_TRUE(alertLog.alerts.empty()) << c.arguments;
        }
    }
}

} // namespace landscapeactionstest
