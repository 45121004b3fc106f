// The individual info window and its sequence editor, on a small genetics
// lab: one species with a two-state discrete trait and a DNA sequence.

#include "ModelRegistrySupport.h"
#include "LabWindowTestSupport.h"
#include "app/models/ModelCommandViews.h"
#include "app/models/ModelManager.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/organism/TraitOwnerImp.h"
#include "ui/controls/ActionSlider.h"
#include "ui/controls/ChoiceButtons.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/infowindow/InfoWindowSequenceEditor.h"
#include "ui/infowindow/SequenceView.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/landscape/UIIndividual.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <sstream>

using namespace labwindowtest;
using jovTools::jovPosition;
using jovTools::jovRect;
using vornik::InfoWindow;
using vornik::UIIndividual;

namespace {

// One immigrant at a fixed position gives the landscape a single known individual to draw. Color
// starts as yellow and Height as 2.5, values the tests compare with. The ten letters of Gene are
// not given here, so tests have to read them before they change any.
std::string peaModel()
{
    return "<ZylTumbalModel><ModelName>g</ModelName><EdgeType>reflecting</EdgeType>"
           "<Site><SiteName>Garden</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>100</X>"
           "<Y>50</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site><SelectedSite>Garden</SelectedSite>"
           "<Species><SpeciesName>Pea</SpeciesName>"
           "<InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>Arrive</RuleName>"
           "<Number><NumberName>Fixed Number</NumberName><Parameter><ParameterName>Number of immigrants"
           "</ParameterName><ParameterValue>1</ParameterValue></Parameter></Number><Placer><PlacerName>Fixed "
           "Position</PlacerName><Parameter><ParameterName>X Position</ParameterName><ParameterValue>50"
           "</ParameterValue></Parameter><Parameter><ParameterName>Y Position</ParameterName><ParameterValue>25"
           "</ParameterValue></Parameter></Placer><SiteName>Garden</SiteName></ImmigrationRule></InitializationRule>"
           "<Trait><TraitName>Color</TraitName><DiscreteTrait><TraitState>yellow</TraitState><TraitState>green"
           "</TraitState><DefaultValue>yellow</DefaultValue></DiscreteTrait></Trait>"
           "<Trait><TraitName>Height</TraitName><QuantitativeTrait><DefaultValue>2.5</DefaultValue>"
           "</QuantitativeTrait></Trait>"
           "<Sequence><SequenceName>Gene</SequenceName><SequenceLength>10</SequenceLength></Sequence>"
           "</Species></ZylTumbalModel>";
}

// Counts the broadcasts it is registered for. Tests register it after the window is open, so that
// events from opening do not add to the count.
struct EventCounter : public jovTools::Listener
{
    int count = 0;
    void listen(ListenerEvent event, void *) override
    {
        if (event.isEvent("IndividualEvent"))
            ++count;
    }
};

// Builds the chain a window needs: engine, model, landscape view, and the landscape whose drawn
// individual the windows are opened for. TearDown takes it apart from the windows backwards.
class InfoWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZylModel::registerEngine();
        // Needs the engine to be registered already. The name "g" is the one the landscape's
        // ModelId refers to and the one that appears in the broadcast action of the last test.
        model = viewtest::addLoadedModel(registry, "g", xml(peaModel()).get());
        ASSERT_NE(model, nullptr);
        tool = vornik::DrawTool::getDrawTool();
        vornik::installLandscapeView();
        vornik::installInfoWindows();
        std::unique_ptr<jovXMLElement> element =
            xml("<Landscape><ViewId>L</ViewId><ModelId>g</ModelId><SiteData><Name>Garden</Name></SiteData>"
                "<StartSite>Garden</StartSite></Landscape>");
        landscape.reset(new vornik::Landscape(nullptr, tool, element.get()));
        landscape->resize(200, 100);
        // The individuals are drawn when the event loop delivers the pending events, so without
        // this call the list checked next could still be empty.
        QCoreApplication::processEvents();
        ASSERT_FALSE(landscape->getDrawnIndividuals().empty());
        pea = landscape->getDrawnIndividuals().front();
        // The flag is static, and a configuration with ShowMultiple false changes it for the
        // windows that follow. It is set again so that no test depends on the one before.
        InfoWindow::sShowMultipleAtSameTime = true;
    }
    void TearDown() override
    {
        // Windows go first because they refer to drawn individuals, which belong to the landscape.
        // The draw tool was handed to both and is released after them.
        InfoWindow::deleteAllInfoWindows();
        InfoWindow::clearInfoConfigs();
        vornik::uninstallInfoWindows();
        landscape.reset();
        vornik::uninstallLandscapeView();
        vornik::DrawTool::release();
        jovViewable::clearViewables();
    }

    // Opens a window for the fixture's pea unless another drawn individual is given. The result is
    // null if that individual already has a window, which the first test relies on.
    InfoWindow *open(const std::string &config, UIIndividual *individual = nullptr)
    {
        // The window gets a raw pointer to the configuration, so the element is kept until the
        // fixture ends. Growing the vector moves the unique_ptrs and not the elements, so pointers
        // handed out earlier stay valid.
        configs.push_back(xml(config));
        return InfoWindow::showInfoWindowForIndividual(nullptr, tool, configs.back().get(), model,
                                                       jovPosition(400.0f, 400.0f), individual ? individual : pea,
                                                       nullptr);
    }

    // Traits go inside the Species element for Pea, whereas the second argument goes directly
    // under InfoWindow, where settings such as ShowMultiple and ShowImage belong.
    static std::string rows(const std::string &traits, const std::string &more = std::string())
    {
        return "<InfoWindow><ConfigName>default</ConfigName>" + more + "<Species><Name>Pea</Name>" + traits
               + "</Species></InfoWindow>";
    }

    // The texts of the window's non-editable cells, top to bottom.
    static std::vector<std::string> cellTexts(InfoWindow *window)
    {
        // children() lists objects in the order they were made, which need not be their order on
        // screen. The key y * 1000 + x sorts by row and then from left to right, as long as x
        // stays below 1000: a cell at 120,20 gets 20120 and comes before one at 0,40 with 40000.
        std::vector<std::pair<int, std::string>> found;
        for (QObject *object : window->children())
            if (auto *edit = dynamic_cast<jovTools::jovTextEdit *>(object))
                if (!dynamic_cast<vornik::TraitTextEdit *>(object))
                    found.emplace_back(edit->y() * 1000 + edit->x(), str(edit->getText()));
        std::sort(found.begin(), found.end());
        std::vector<std::string> texts;
        for (auto &entry : found)
            texts.push_back(entry.second);
        return texts;
    }

    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    vornik::DrawTool *tool = nullptr;
    AlertLog alertLog;
    std::unique_ptr<vornik::Landscape> landscape;
    // Borrowed from the landscape and invalid once that is reset, so it must not be used after
    // TearDown has begun.
    UIIndividual *pea = nullptr;
    std::vector<std::unique_ptr<jovXMLElement>> configs;
};

TEST(InfoWindowPlacement, KeepsOffTheEdgesAndGoesBelowNearTheTop)
{
    struct Case
    {
        float px, py;
        int w, h;
        float imageH;
        int screenW;
        int left, top;
    };
    // The top is P.y - H - imageH / 2 - 10: 400 - 100 - 10 - 10 = 280 in the first case. An imageH
    // of -1 goes through the same sum, giving 290.5. At P.y = 100 the top would be -20, so the
    // window goes below at 100 + 10 + 30 = 140. For P.x = 1200 the window would end at 1350,
    // beyond 1280, and starts at 1280 - 300 - 30 = 950.
    const Case cases[] = {
        {500, 400, 300, 100, 20, 1280, 350, 280},   // above the individual, centred
        {500, 100, 300, 100, 20, 1280, 350, 140},   // near the top: below (P.y + 0.5h + 30)
        {1200, 400, 300, 100, 20, 1280, 950, 280},  // near the right edge: screenW - W - 30
        {40, 400, 300, 100, 20, 1280, 30, 280},     // never left of 30
        {500, 400, 300, 100, -1, 1280, 350, 290},   // no image: P.y - H - 9.5 truncated
    };
    for (const Case &c : cases) {
        const jovRect r = InfoWindow::placement(jovPosition(c.px, c.py), c.w, c.h, c.imageH, c.screenW);
        EXPECT_EQ(int(r.minPoint.x), c.left) << c.px << "," << c.py;
        EXPECT_EQ(int(r.minPoint.y), c.top) << c.px << "," << c.py;
        EXPECT_EQ(int(r.width()), c.w);
        EXPECT_EQ(int(r.height()), c.h);
    }
}

TEST_F(InfoWindowTest, OneWindowPerIndividualNumbersAndShowMultiple)
{
    // The counter is static and other tests advance it, so all numbers are checked relative to
    // this start.
    const int first = InfoWindow::sInfoWinCounter;
    InfoWindow *window = open(rows(""));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getWindowNumber(), first);
    // A refused window takes no number either: the next one that opens gets first + 1.
    EXPECT_EQ(open(rows("")), nullptr) << "a second window for the same individual";
    EXPECT_EQ(InfoWindow::sCurrentInfoWindows.at(pea), window);

    // A second drawn individual for the same pea: ShowMultiple false stores
    // the flag, the next window closes the open ones.
    UIIndividual other(*pea);
    // Open windows are keyed by the address of the drawn individual. A copy therefore counts as
    // another individual, although it stands for the same pea in the model.
    UIIndividual third(*pea);
    InfoWindow *second = open(rows("", "<ShowMultiple>false</ShowMultiple>"), &other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getWindowNumber(), first + 1);
    EXPECT_EQ(InfoWindow::sCurrentInfoWindows.size(), 2u) << "the window before had ShowMultiple true";
    // The flag stored by the second window is false by now, so both open windows are closed before
    // this one is made and one entry remains.
    InfoWindow *closing = open(rows("", "<ShowMultiple>false</ShowMultiple>"), &third);
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(InfoWindow::sCurrentInfoWindows.size(), 1u);
    EXPECT_EQ(closing->getWindowNumber(), first + 2);

    // The command views answer for the windows; numbers are not reused.
    EXPECT_TRUE(vornik::ModelCommandViews::instance()->infoWindowsOpen());
    vornik::ModelCommandViews::instance()->closeAllInfoWindows();
    EXPECT_TRUE(InfoWindow::sCurrentInfoWindows.empty());
    // The third window stored false as well. Its own closing does not undo that, so the flag is
    // set back by hand. The pea can get a window again because its first one was closed.
    InfoWindow::sShowMultipleAtSameTime = true;
    EXPECT_EQ(open(rows(""))->getWindowNumber(), first + 3);
    EXPECT_TRUE(InfoWindow::deleteInfoWindow(first + 3));
    EXPECT_TRUE(InfoWindow::sCurrentInfoWindows.empty());
}

TEST_F(InfoWindowTest, ConfigurationsSkipSpecies)
{
    auto a = xml("<InfoWindow><ConfigName>default</ConfigName><SkipSpecies>Pea</SkipSpecies></InfoWindow>");
    auto b = xml("<InfoWindow><ConfigName>other</ConfigName></InfoWindow>");
    // Takes raw pointers, so both elements are held by local variables for the whole test.
    InfoWindow::loadInfoConfigs({a.get(), b.get()});
    InfoWindow::sCurrentConfig = "default";
    // Pea is refused under "default", which lists it in SkipSpecies, and accepted under "other",
    // which skips nothing. A configuration name that was not loaded is refused for any species
    // asked, even one that is listed nowhere.
    EXPECT_FALSE(InfoWindow::showInfoWindowForSpecies("Pea", ""));
    EXPECT_TRUE(InfoWindow::showInfoWindowForSpecies("Bean", ""));
    EXPECT_TRUE(InfoWindow::showInfoWindowForSpecies("Pea", "other"));
    EXPECT_FALSE(InfoWindow::showInfoWindowForSpecies("Pea", "missing"));
}

TEST_F(InfoWindowTest, RowsFollowTheConfiguration)
{
    // The types are spelled in several ways on purpose: "Discrete" and "disc", "quantitative" and
    // "quan" must each give the same kind of row. ENERGY, Age and Shape are traits the model does
    // not have.
    InfoWindow *window = open(rows("<Trait><Name>Color</Name><Type>Discrete</Type></Trait>"
                                   "<Trait><Name>Height</Name><Type>quantitative</Type><SigFigs>2</SigFigs>"
                                   "<Units>cm</Units></Trait>"
                                   "<Trait><Name>ENERGY</Name><Type>quan</Type><Units>J</Units></Trait>"
                                   "<Trait><Name>Gene</Name><Type>sequence</Type></Trait>"
                                   "<Trait><Name>Color</Name><Type>disc</Type><Editable>false</Editable></Trait>"
                                   "<Trait><Name>Age</Name><Type>quan</Type><Units>days</Units></Trait>"
                                   "<Trait><Name>Shape</Name><Type>disc</Type></Trait>"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getPictureView(), nullptr) << "ShowImage absent hides the picture";
    const std::vector<std::string> texts = cellTexts(window);
    // A row gives a label cell and a value cell, with the unit behind a blank, so a missing value
    // leaves " J". The single empty text between " J" and the second "Color: " is the Gene row,
    // which has no label.
    const std::vector<std::string> expected = {"Color: ", "yellow", "Height: ", "2.5 cm", "ENERGY: ", " J", "",
                                               "Color: ", "yellow", "Age: ", " days", "Shape: ", ""};
    // The species has no built-in energy trait, nor an age or a shape: no
    // value, the units stay.
    EXPECT_EQ(texts, expected);
    // The missing traits raise no alert here, since development mode is off; the second half of
    // the test turns it on.
    EXPECT_TRUE(alertLog.alerts.empty());
    // The first row starts at the top without a picture.
    int topmost = 1000;
    for (QObject *object : window->children())
        if (auto *widget = qobject_cast<QWidget *>(object))
            if (dynamic_cast<jovTools::jovTextEdit *>(object))
                topmost = std::min(topmost, widget->y());
    EXPECT_EQ(topmost, 0);
    // Neither Color row is editable: the first has no Editable element and the second says false,
    // so both are plain text.
    EXPECT_EQ(window->getChoiceButton("Color"), nullptr);

    // Development mode names each trait the species lacks, with the
    // species, once.
    InfoWindow::deleteAllInfoWindows();
    // The property is global to the process. It is set back before the results are compared, so a
    // failing comparison does not leave development mode on for later tests.
    jovTools::jovProperty::setPropertyValue("dev.mode", "true");
    testing::internal::CaptureStderr();
    // Opening the same window twice shows that each missing trait is reported once, not once per
    // window. Height is in the list as a trait that exists and must not be reported.
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(open(rows("<Trait><Name>Height</Name><Type>quan</Type></Trait>"
                            "<Trait><Name>ENERGY</Name><Type>quan</Type></Trait>"
                            "<Trait><Name>Age</Name><Type>quan</Type></Trait>"
                            "<Trait><Name>Shape</Name><Type>disc</Type></Trait>")),
                  nullptr);
        InfoWindow::deleteAllInfoWindows();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
    const std::vector<std::string> lines = {
        "Info window: species \"Pea\" has no trait \"ENERGY\", its row shows no value",
        "Info window: species \"Pea\" has no trait \"Age\", its row shows no value",
        "Info window: species \"Pea\" has no trait \"Shape\", its row shows no value",
    };
    // Standard error has them too (among the platform's own notes).
    std::vector<std::string> written;
    // Keeps just the lines with the window's own prefix, because the platform may write to
    // standard error as well and its lines would break the comparison.
    std::istringstream stream(err);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind("Info window:", 0) == 0)
            written.push_back(line);
    EXPECT_EQ(written, lines);
    EXPECT_EQ(alertLog.alerts, (std::vector<std::string>{"|" + lines[0], "|" + lines[1], "|" + lines[2]}));
}

TEST_F(InfoWindowTest, DiscreteChoiceSetsTheTraitAndBroadcasts)
{
    // An empty Editable element already means yes, as does the text "true" further down. ShowImage
    // works the same way and brings in the picture.
    InfoWindow *window = open(rows("<Trait><Name>Color</Name><Type>disc</Type><Editable/></Trait>",
                                   "<ShowImage/>"));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->getPictureView(), nullptr);
    vornik::TextChoiceButton *button = window->getChoiceButton("Color");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->count(), 2);
    EXPECT_EQ(str(button->getCurrentChoice()->text), "yellow");
    EventCounter counter;
    counter.registerAsListener("IndividualEvent", "ALL_MODELS");

    // Ids beginning with "seq" do nothing.
    window->onChoiceButtonAction("SEQUENCE", "green");
    // The id was given in capitals, so the check for "seq" ignores case.
    EXPECT_EQ(counter.count, 0);

    // Selecting on the button and calling the handler are separate steps here. Together they must
    // broadcast exactly once, so a button that also reported its own selection would show up as a
    // count of 2.
    button->setChoiceSelection("green");
    window->onChoiceButtonAction("Color", "green");
    EXPECT_EQ(str(pea->mIndividual->getDiscreteTraitValue("Color")), "green");
    EXPECT_EQ(counter.count, 1);

    // Editable asked for, but the model does not allow it: read-only row.
    UIIndividual other(*pea);
    // The restriction is combined with a recorded change of Color, after which the trait counts as
    // no longer changeable and the window gives a read-only row in spite of Editable.
    pea->mIndividual->getTraitOwner()->setRestrictTraitChanges(true);
    pea->mIndividual->getTraitOwner()->traitChanged(jovString("Color"));
    // The copy is needed because the pea's first window is still open, and a second one for it
    // would be refused with null.
    InfoWindow *locked = open(rows("<Trait><Name>Color</Name><Type>disc</Type><Editable>true</Editable></Trait>"),
                              &other);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->getChoiceButton("Color"), nullptr);
    pea->mIndividual->getTraitOwner()->setRestrictTraitChanges(false);
}

TEST_F(InfoWindowTest, SequenceEditorChangesOneLetter)
{
    InfoWindow *window = open(rows("<Trait><Name>Gene</Name><Type>sequ</Type><Editable/></Trait>"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(cellTexts(window).size(), 0u) << "a sequence trait has no label cell";
    ASSERT_EQ(window->getSequenceEditors().size(), 1u);
    vornik::InfoWindowSequenceEditor *editor = window->getSequenceEditors().front();
    EXPECT_EQ(str(editor->titleText()), "DNASequence");
    EXPECT_FALSE(editor->getDNAChoice()->isHidden());
    EXPECT_TRUE(editor->getRNAChoice()->isHidden());
    ZylModel::Sequence *gene = pea->mSpecies->getSequence("Gene");
    // A copy of the letters, so it keeps the old state to compare with after the editor has
    // changed the individual.
    const std::vector<char> before = pea->mIndividual->getSequence1(gene);
    ASSERT_EQ(before.size(), 10u);

    // Indexes start at 0, so 9 is the last of the ten letters. The label, the strip and the choice
    // must all follow the slider.
    editor->getSlider()->setSliderValue(9.0f);
    EXPECT_EQ(str(editor->indexText()), "Index: 9");
    EXPECT_EQ(editor->getStrip()->getCurrentIndex(), 9);
    EXPECT_EQ(editor->getDNAChoice()->getCurrentChoice()->text.GetChar(0), before[9]);

    editor->getSlider()->setSliderValue(7.0f);
    // Must differ from the letter in place, or the edit would change nothing and the comparison
    // would prove nothing: an A becomes C, any other letter becomes A.
    const char replacement = before[7] == 'A' ? 'C' : 'A';
    EventCounter counter;
    counter.registerAsListener("IndividualEvent", "ALL_MODELS");
    // The handler changes the letter at the slider's current index, here 7. The other nine letters
    // have to stay, which is why the whole sequence is compared.
    editor->onChoiceButtonAction("DNAChoice", jovString() + replacement);
    std::vector<char> expected = before;
    expected[7] = replacement;
    EXPECT_EQ(pea->mIndividual->getSequence1(gene), expected);
    EXPECT_EQ(editor->getStrip()->getSequence(), jovString(expected));
    EXPECT_EQ(counter.count, 1);

    // Without a model nothing changes.
    editor->setModel(static_cast<ZylModel::VisibleModel *>(nullptr));
    // Index 7 holds A or C at this point, so writing a G would be visible in the sequence if the
    // missing model were ignored.
    editor->onChoiceButtonAction("DNAChoice", "G");
    EXPECT_EQ(pea->mIndividual->getSequence1(gene), expected);
    EXPECT_EQ(counter.count, 1);
}

TEST_F(InfoWindowTest, TypedQuantitativeValueIsCommittedToTheModel)
{
    // Set up before the window opens, so that it records the actions the edit performs on losing
    // focus.
    PerformedActions performed;
    InfoWindow *window = open(rows("<Trait><Name>Height</Name><Type>quan</Type><Editable/></Trait>"));
    ASSERT_NE(window, nullptr);
    vornik::TraitTextEdit *edit = nullptr;
    // The window's rows are not handed out by a getter for text edits, so its children are
    // searched. One editable row is configured, which leaves one match.
    for (QObject *object : window->children())
        if (auto *found = dynamic_cast<vornik::TraitTextEdit *>(object))
            edit = found;
    ASSERT_NE(edit, nullptr);
    // Without SigFigs the value is shown with two decimals, whereas the row with SigFigs 2 in the
    // earlier test shows 2.5.
    EXPECT_EQ(str(edit->getText()), "2.50");
    const std::string id = str(edit->getViewId());
    ASSERT_FALSE(id.empty());
    // Called directly, since a test window need not have the keyboard focus. The text has not been
    // touched, and leaving the field commits it all the same.
    edit->onLoseFocus(edit);
    // The order matters: the trait is set first, so that whoever receives the broadcast reads the
    // new value. The action names the edit by its view id, which is why that id must not be empty.
    const std::vector<std::string> commit = {"action=setindividualtrait*traittextedit=" + id,
                                             "action=broadcastmessage*eventid=IndividualTraitSet*model=g",
                                             "action=updatedosteppers"};
    EXPECT_EQ(performed.actions, commit);
}

} // namespace
