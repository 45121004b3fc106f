// The breeding tool on a small genetics lab of its own: one species with a
// two-state discrete trait set by one locus (yellow dominant) and a DNA
// sequence, plus a second species. The real engine crosses, relocates and
// deletes; drags start through the landscape's drag source; the timers are
// driven by delivering their expiry events.

#include "ModelRegistrySupport.h"
#include "LabWindowTestSupport.h"
#include "app/models/ModelManager.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/jovTextEdit.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/organism/Trait.h"
#include "action/Action.h"
#include "action/Commands.h"
#include "ui/breeding/RuzoZUrizu.h"
#include "ui/exercise/ExerciseViews.h"
#include "ui/controls/LabControlsConnection.h"
#include "ui/graph/Graph.h"
#include "ui/graph/LabGraphConnection.h"
#include "ui/landscape/DragSource.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/landscape/UIIndividual.h"
#include "ui/shell/InterfaceLoader.h"
#include "ui/shell/InterfacePanel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

using namespace labwindowtest;
using jovTools::jovPosition;
using jovTools::jovRect;
using vornik::RuzoZUrizu;
using vornik::UIIndividual;

namespace breedingtest {

// The rule places every arrival at x 50, y 25, the middle of the 100 by 50 Garden in peaModel().
// The site name is fixed here, so a model that uses this rule must define a site called Garden.
std::string immigrants(const std::string &species, int count)
{
    return "<InitializationRule><ImmigrationRule><MixMatch>true</MixMatch><RuleName>Arrive</RuleName>"
           "<Number><NumberName>Fixed Number</NumberName><Parameter><ParameterName>Number of immigrants"
           "</ParameterName><ParameterValue>"
           + std::to_string(count)
           + "</ParameterValue></Parameter></Number><Placer><PlacerName>Fixed Position</PlacerName><Parameter>"
             "<ParameterName>X Position</ParameterName><ParameterValue>50</ParameterValue></Parameter><Parameter>"
             "<ParameterName>Y Position</ParameterName><ParameterValue>25</ParameterValue></Parameter></Placer>"
             "<SiteName>Garden</SiteName></ImmigrationRule></InitializationRule>";
}

// Several tests rest on these figures: eight peas, one bean, and the state order yellow then
// green, which makes yellow bar 0 and green bar 1. Tests that need a known genotype set it through
// setGenotype() and don't rely on the allele frequencies.
std::string peaModel()
{
    return "<ZylTumbalModel><ModelName>g</ModelName><EdgeType>reflecting</EdgeType>"
           "<Site><SiteName>Garden</SiteName><SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>100</X>"
           "<Y>50</Y></MaxPoint></SiteRect><CellSize>1</CellSize></Site><SelectedSite>Garden</SelectedSite>"
           "<Species><SpeciesName>Pea</SpeciesName><GeneticMultiplicity>2</GeneticMultiplicity>"
           + immigrants("Pea", 8)
           + "<Locus><LocusName>C</LocusName><Allele><AlleleValue>Y</AlleleValue><InitialFrequency>0.5"
             "</InitialFrequency></Allele><Allele><AlleleValue>y</AlleleValue><InitialFrequency>0.5"
             "</InitialFrequency></Allele></Locus>"
             "<Trait><TraitName>Color</TraitName><DiscreteTrait><TraitState>yellow</TraitState><TraitState>green"
             "</TraitState><AlleleToTraitMap><LocusName>C</LocusName><DominantAlleleValue>Y</DominantAlleleValue>"
             "<DominantTraitState>yellow</DominantTraitState><RecessiveTraitState>green</RecessiveTraitState>"
             "<MapType>SimpleDominanceMap</MapType></AlleleToTraitMap></DiscreteTrait></Trait>"
             "<Trait><TraitName>Height</TraitName><QuantitativeTrait><DefaultValue>2.5</DefaultValue>"
             "</QuantitativeTrait></Trait>"
             "<Sequence><SequenceName>Gene</SequenceName><SequenceLength>10</SequenceLength></Sequence>"
             "</Species><Species><SpeciesName>Bean</SpeciesName>"
           + immigrants("Bean", 1) + "</Species></ZylTumbalModel>";
}

// Without toggle the ButtonType element is left out altogether. Only the Cross button asks for it,
// because its up or down state shows whether breeding is running.
std::string button(const char *id, bool toggle = false)
{
    return std::string("<Button><ViewId>") + id + "</ViewId><AddToViewMap>false</AddToViewMap>"
           + screenRect(0, 0, 40, 20)
           + (toggle ? "<ButtonType>toggle</ButtonType>" : "") + "</Button>";
}

// A complete template; extra children go at its end. The tool finds its
// parts among its own children, so they stay out of the ViewId registry
// (several tools may be open).
std::string toolTemplate(const std::string &more = std::string(), const char *element = "RuzoZUrizu")
{
    // The outer tag is a parameter so that toolBody() can ask for a tag of known length and cut it
    // off again. The sizes matter as well: the 200 by 100 offspring view sets the fall step and
    // the x and y limits the tests expect. BarSet is left empty because the tool fills it with one
    // Bar for each trait state.
    return std::string("<") + element + ">" + screenRect(0, 0, 600, 400)
           + "<TextEdit><ViewId>RuzoZUrizuName_MoM</ViewId><AddToViewMap>false</AddToViewMap>"
           + screenRect(0, 0, 100, 20) + "</TextEdit>"
           + button("CrossButton_MoM", true) + button("ClearOffspringButton_MoM") + button("CloseButton_MoM")
           + button("DeleteButton_MoM") + button("RenameButton_MoM")
           + "<Graph><ViewId>OffspringGraph_MoM</ViewId><AddToViewMap>false</AddToViewMap>" + screenRect(0, 0, 200, 150)
           + "<PlotBounds><MinX>0</MinX><MaxX>2</MaxX><MinY>0</MinY><MaxY>10</MaxY></PlotBounds>"
             "<BarGraphRenderer><Type>bar</Type><RendererId>BarGraphRenderer_MoM</RendererId><BarSet/>"
             "</BarGraphRenderer></Graph>"
             "<MateView>"
           + screenRect(0, 0, 100, 100) + "</MateView><MateView>" + screenRect(0, 0, 100, 100)
           + "</MateView><MateOffspringView>" + screenRect(0, 0, 200, 100) + "</MateOffspringView>" + more + "</"
           + element + ">";
}

// Answers every question from a script and records what was asked.
class ScriptedPrompts : public jovTools::jovPromptSink
{
public:
    // Building the object redirects all prompts to it, and destroying it hands them back to the
    // sink found at that moment. Nested instances must therefore be destroyed in the reverse order
    // of their creation.
    ScriptedPrompts() : mPrevious(jovTools::jovPrompt::sink()) { jovTools::jovPrompt::setSink(this); }
    ~ScriptedPrompts() override { jovTools::jovPrompt::setSink(mPrevious); }
    // A copy would restore the previous sink in its own destructor while the original was still
    // meant to be answering.
    ScriptedPrompts(const ScriptedPrompts &) = delete;
    ScriptedPrompts &operator=(const ScriptedPrompts &) = delete;

    bool showAlert(const jovString &title, const jovString &message) override
    {
        // Title and message are joined by a bar, so a test can compare a whole alert as one
        // string.
        alerts.push_back(str(title) + "|" + str(message));
        return true;
    }
    bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) override
    {
        // The last field records which answer is the default, so a test can see that Delete
        // proposes No: its entry ends in "|no".
        asked.push_back(str(title) + "|" + str(text) + (noIsDefault ? "|no" : "|yes"));
        *yes = yesAnswer;
        return true;
    }
    bool askForString(const jovString &title, const jovString &label, const jovString &defaultText, QWidget *,
                      jovString *answer) override
    {
        // The proposed text is recorded too, which lets the rename test check that the old name is
        // offered: "Rename Ruzo-Z-Urizu|New name:|Mendel". The answer is whatever stringAnswer
        // holds; left unset, it plays the cancelled prompt.
        asked.push_back(str(title) + "|" + str(label) + "|" + str(defaultText));
        *answer = stringAnswer;
        return true;
    }

    std::vector<std::string> alerts;
    std::vector<std::string> asked;
    bool yesAnswer = true;
    jovString stringAnswer;

private:
    jovTools::jovPromptSink *mPrevious;
};

class BreedingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine and the view kinds are registered before anything is built, since the model
        // and the XML elements below are made from them.
        ZylModel::registerEngine();
        vornik::installLabControls();
        vornik::installLabGraphs();
        vornik::installLandscapeView();
        vornik::installBreedingTools();
        // The id "g" is the one the landscape's ModelId and the window tests' model argument refer
        // to. The parsed XML is a temporary and is gone after this statement.
        model = viewtest::addLoadedModel(registry, "g", xml(peaModel()).get());
        // A fatal failure here skips the test body, but TearDown() still runs, so its clean-up has
        // to work with source and tools still empty.
        ASSERT_NE(model, nullptr);
        tool = vornik::DrawTool::getDrawTool();
        // Unlike the tool's own parts, this landscape does not opt out of the view map, because
        // the transplant handler below looks the source up by id.
        std::unique_ptr<jovXMLElement> element =
            xml("<Landscape><ViewId>Source</ViewId><ModelId>g</ModelId><SiteData><Name>Garden</Name></SiteData>"
                "<StartSite>Garden</StartSite></Landscape>");
        source.reset(new vornik::Landscape(nullptr, tool, element.get()));
        source->resize(200, 100);
        source->refreshFromModel();
        pea = model->getSpecies("Pea");
        color = pea->getTrait("Color");
        garden = model->getModelSite("Garden")->getSimulationSite();
        ASSERT_NE(garden, nullptr);
        // The drops' transplant goes to the landscape the drag came from.
        jovViewable::services().performAction = [this](const jovString &action, vornik::ActionQueueKey *) {
            // A command is a list of key=value parts joined by '*', with the verb under "action".
            // For example "action=transplanttosite*dropx=50" becomes args["action"] =
            // "transplanttosite" and args["dropx"] = "50".
            actions.push_back(str(action));
            std::map<std::string, std::string> args;
            for (const QString &part : action.toQString().split('*')) {
                // The split is at the first '=', so a value may itself contain one.
                const int eq = part.indexOf('=');
                args[part.left(eq).toStdString()] = part.mid(eq + 1).toStdString();
            }
            // Only the transplant is carried out, since a drop depends on it. Any other action is
            // just recorded and answered with 0.
            if (args["action"] == "transplanttosite") {
                auto *from =
                    dynamic_cast<vornik::Landscape *>(jovViewable::getViewableForId(args["landscape"].c_str()));
                // std::stof throws when dropx or dropy is absent, so an incomplete command fails
                // the test and does not move the individual to a made-up point.
                jovPosition drop(std::stof(args["dropx"]), std::stof(args["dropy"]));
                if (from)
                    from->transplantToSite(args["tosite"].c_str(), &drop, 0);
            }
            return 0;
        };
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is taken out before anything it points to goes
        // away.
        jovViewable::services().performAction = nullptr;
        // The drag hook captures locals of dragInto() by reference. They are dead once that call
        // has returned, so the hook must not stay installed.
        vornik::DragSource::sRunDrag = nullptr;
        // Order matters from here on: the tools and the source landscape go first, then widgets
        // queued for deletion, and only then the view kinds and the draw tool they were built
        // with.
        tools.clear();
        source.reset();
        runDeferredDeletes();
        // Templates are static, so those loaded by one test would otherwise be chosen in the next.
        RuzoZUrizu::clearRuzoZUrizuTemplates();
        vornik::uninstallBreedingTools();
        vornik::uninstallLandscapeView();
        vornik::DrawTool::release();
        jovViewable::clearViewables();
    }

    // The element is stored before the tool is built and lives as long as the fixture. The tool
    // adds its Bar elements to it, and the tests read them back through templates.back(). Species
    // and trait may be null. The returned pointer belongs to the tools vector and is valid until
    // TearDown().
    RuzoZUrizu *makeTool(const std::string &templateText, ZylModel::Species *species, ZylModel::Trait *trait)
    {
        templates.push_back(xml(templateText));
        tools.emplace_back(new RuzoZUrizu(nullptr, tool, templates.back().get(), species, trait));
        return tools.back().get();
    }
    RuzoZUrizu *makePeaTool(const std::string &more = std::string())
    {
        return makeTool(toolTemplate(more), pea, color);
    }

    // Returns a copy of the site's list, so a test can go on using it while individuals are moved
    // out. A null list gives an empty vector. Call it again after a successful drop to see the
    // smaller population.
    std::vector<ZylModel::Individual *> inGarden(ZylModel::Species *species)
    {
        std::list<ZylModel::Individual *> *list = garden->getIndividuals(species);
        return list ? std::vector<ZylModel::Individual *>(list->begin(), list->end())
                    : std::vector<ZylModel::Individual *>();
    }

    // The trait is recalculated after both alleles are written, so colour and genotype agree:
    // 'Y','y' gives yellow and 'y','y' gives green. The garden does the recalculation, so use this
    // while the individual is still there, before it is dragged to a view.
    void setGenotype(ZylModel::Individual *individual, char a, char b)
    {
        individual->setAllele1("C", a);
        individual->setAllele2("C", b);
        garden->recalculateIndivGeneticTrait(individual, color);
    }

    // Drags the individual from the source landscape onto the view and drops
    // it in the view's middle; whether the drop was taken.
    bool dragInto(vornik::Landscape *target, ZylModel::Individual *individual)
    {
        // The landscape is refreshed first so that its drawn proxies match the garden after
        // earlier drops. An individual that is no longer drawn there has no proxy, and the drag
        // counts as refused.
        source->refreshFromModel();
        source->clearSelections();
        UIIndividual *drawn = source->getProxyFor(individual);
        if (!drawn)
            return false;
        // Selection and clicked individual are set by hand, as a mouse press on the picture would
        // leave them. Old selections were cleared above, so just this one individual travels.
        drawn->mSelected = true;
        source->setClickedIndividual(drawn);
        bool dropped = false;
        vornik::DragSource::sRunDrag = [&](QWidget *, QPixmap *, const jovPosition &) {
            jovPosition at(float(target->width()) / 2.0f, float(target->height()) / 2.0f);
            target->onDragEnter();
            dropped = target->onDrop(at);
        };
        // The hook stands in for the interactive drag loop and runs inside this call. It enters
        // the target and drops; an accepted drop sends the transplant command to the handler from
        // SetUp(), which moves the individual. If the drag never gets as far as the hook, dropped
        // stays false.
        source->initDrag(source.get(), "individual", {individual});
        return dropped;
    }

    // A tool with a YY and a yy parent in place.
    RuzoZUrizu *toolWithParents(char a1, char a2, char b1, char b2, const std::string &more = std::string())
    {
        // The first two letters are the alleles of the first parent, the last two those of the
        // second. Each call takes two more peas out of the garden's eight, so one test can fill at
        // most four tools this way.
        RuzoZUrizu *breeder = makePeaTool(more);
        std::vector<ZylModel::Individual *> peas = inGarden(pea);
        // Both genotypes are set while the peas are still in the garden, which setGenotype()
        // needs.
        setGenotype(peas[0], a1, a2);
        setGenotype(peas[1], b1, b2);
        // A drop that fails is reported with EXPECT, because the fatal ASSERT form cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(dragInto(breeder->getFirstMateView(), peas[0]));
        EXPECT_TRUE(dragInto(breeder->getSecondMateView(), peas[1]));
        return breeder;
    }

    // Lists the offspring still falling. One that has reached the bottom is counted in the bars
    // and no longer appears here.
    std::vector<ZylModel::Individual *> offspring(RuzoZUrizu *breeder)
    {
        std::list<ZylModel::Individual *> *list =
            breeder->getOffspringView()->getMateSimulationSite()->getIndividuals(pea);
        return list ? std::vector<ZylModel::Individual *>(list->begin(), list->end())
                    : std::vector<ZylModel::Individual *>();
    }

    // Reads the bar heights out of the graph's first data set, in the order of the trait's states.
    // If the renderer, the data set or the series is not there, the result is an empty vector,
    // which is how a tool without a discrete trait shows up.
    std::vector<float> bars(RuzoZUrizu *breeder)
    {
        auto *renderer = dynamic_cast<jovTools::jovBarRenderer *>(
            breeder->getOffspringGraph()->getRendererById("BarGraphRenderer_MoM"));
        jovTools::jovFloatDataSet *data = renderer ? renderer->getDataSet(0, false) : nullptr;
        jovTools::jovFloatData *series = data ? data->getFloatVector(0, false) : nullptr;
        return series ? series->getDataValues() : std::vector<float>();
    }

    // The push goes through the button itself, so a toggle changes state as well: after a click on
    // Cross with two parents in place, isUp() is false.
    void click(vornik::Button *pressed)
    {
        pressed->simulateButtonPush(true, true, false, false);
    }

    // Members are destroyed in reverse order, so the window scope, declared first, outlasts all
    // the others.
    LabWindowScope scope;
    vornik::ModelManager registry;
    // This pointer and the species, trait and site pointers below are borrowed from the loaded
    // model. The fixture never deletes them.
    ZylModel::Model *model = nullptr;
    vornik::DrawTool *tool = nullptr;
    ZylModel::Species *pea = nullptr;
    ZylModel::Trait *color = nullptr;
    ZylModel::SimulationSite *garden = nullptr;
    std::unique_ptr<vornik::Landscape> source;
    // Declared before tools so that, even without TearDown(), the tools would be destroyed before
    // the elements they were built from.
    std::vector<std::unique_ptr<jovXMLElement>> templates;
    std::vector<std::unique_ptr<RuzoZUrizu>> tools;
    std::vector<std::string> actions;
};

TEST_F(BreedingTest, BuildsItsViewsSitesAndBarsFromTheTemplate)
{
    auto image = new QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::yellow);
    // The key is species, trait and state joined by underscores. The picture must be there before
    // the tool is built, since the bars are made during construction. Only yellow gets one, so the
    // same tool shows both the picture bar and the label bar.
    tool->addImage("Pea_Color_yellow", image);
    RuzoZUrizu *breeder = makePeaTool();
    ASSERT_NE(breeder->getFirstMateView(), nullptr);
    ASSERT_NE(breeder->getSecondMateView(), nullptr);
    ASSERT_NE(breeder->getOffspringView(), nullptr);
    ASSERT_NE(breeder->getOffspringGraph(), nullptr);
    EXPECT_FALSE(breeder->getCrossButton()->canBeHot());
    EXPECT_EQ(breeder->getSpecies(), pea);
    EXPECT_EQ(breeder->getTrait(), color);

    // Each view made a cooler site of its screen size, shown at scale 1.
    for (vornik::MateView *view :
         {breeder->getFirstMateView(), breeder->getSecondMateView(),
          static_cast<vornik::MateView *>(breeder->getOffspringView())}) {
        ASSERT_NE(view->getMateSite(), nullptr);
        EXPECT_EQ(view->getCurSiteName(), view->getMateSite()->getName());
        // The view's id is derived from its site's name: a site called Abc gives "Abc_MateView".
        EXPECT_EQ(view->getViewId(), view->getMateSite()->getName() + "_MateView");
    }
    // A parent view holds a single individual, so taking the parent out again means taking the
    // last one.
    EXPECT_TRUE(breeder->getFirstMateView()->getAllowTransplantLastIndiv());
    EXPECT_TRUE(breeder->getSecondMateView()->getAllowTransplantLastIndiv());
    const jovRect r = breeder->getOffspringView()->getModelRect();
    // The template's 200 by 100 pixels carry over unit for unit. The later y of 100 for the top
    // edge and the x range of 20 to 180 rest on this.
    EXPECT_FLOAT_EQ(r.width(), 200.0f);
    EXPECT_FLOAT_EQ(r.height(), 100.0f);
    // Default speed 20 % per second: 1 % of the height per 50 ms tick.
    EXPECT_FLOAT_EQ(breeder->getOffspringStep(), 1.0f);
    EXPECT_EQ(breeder->getCrossInterval(), 1000);

    // One bar per state: the picture when the drawing tool has it, else a label.
    jovXMLElement *barSet = templates.back()->getFirstChildFromPath("Graph:BarGraphRenderer:BarSet");
    ASSERT_NE(barSet, nullptr);
    // The tool has written these elements into the template's own BarSet, so they can be inspected
    // here without asking the renderer.
    const std::vector<jovXMLElement *> made = barSet->getChildren(jovString("Bar"));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(str(made[0]->getChildValue("Image")), "Pea_Color_yellow");
    EXPECT_EQ(str(made[0]->getChildValue("ImageOnBottom")), "true");
    EXPECT_EQ(made[0]->getFirstChild("Label"), nullptr);
    EXPECT_EQ(str(made[1]->getChildValue("Label")), "green");
    EXPECT_EQ(str(made[1]->getChildValue("ShowValue")), "true");
    EXPECT_EQ(str(made[1]->getChildValue("ShowValueSigFigs")), "0");
    EXPECT_EQ(bars(breeder), (std::vector<float>{0.0f, 0.0f}));

    // The template's own settings.
    RuzoZUrizu *slow = makePeaTool("<CrossMillis>250</CrossMillis><OffspringSpeed>40</OffspringSpeed>");
    EXPECT_EQ(slow->getCrossInterval(), 250);
    // 40 % of a height of 100 is 40 units per second. At 20 ticks of 50 ms per second that is 2
    // units per tick.
    EXPECT_FLOAT_EQ(slow->getOffspringStep(), 2.0f);
}

// The tool's mate views are made by the tool, from its own elements: the
// interface's report of elements no view has a name for, in development
// mode, names none of them, but still names a misspelt one.
TEST_F(BreedingTest, DevelopmentModeNamesNoneOfTheToolsOwnViews)
{
    jovTools::jovProperty::setPropertyValue("dev.mode", "true");
    // The capture has to start before the tool is built, because unknown elements are reported
    // while its children are being made.
    testing::internal::CaptureStderr();
    RuzoZUrizu *breeder = makePeaTool("<MateVeiw>" + screenRect(0, 0, 10, 10) + "</MateVeiw>");
    const std::string reported = testing::internal::GetCapturedStderr();
    // The property is global, so it is set back before the first assertion that could end the test
    // early.
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
    ASSERT_NE(breeder->getFirstMateView(), nullptr);
    ASSERT_NE(breeder->getOffspringView(), nullptr);
    EXPECT_NE(reported.find("Interface: unknown element \"MateVeiw\" skipped, no view has this name\n"),
              std::string::npos)
        << reported;
    // The search includes the quotation marks, so it matches the exact element name and not a
    // longer word that contains it.
    EXPECT_EQ(reported.find("\"MateView\""), std::string::npos) << reported;
    EXPECT_EQ(reported.find("\"MateOffspringView\""), std::string::npos) << reported;
}

TEST_F(BreedingTest, ParentsAreDroppedOneEachOfTheSpeciesAndCentred)
{
    RuzoZUrizu *breeder = makePeaTool();
    vornik::MateView *first = breeder->getFirstMateView();
    std::vector<ZylModel::Individual *> peas = inGarden(pea);
    ASSERT_EQ(peas.size(), 8u);

    // A drag of another species is refused; so is any drop on the offspring view.
    EXPECT_FALSE(dragInto(first, inGarden(model->getSpecies("Bean")).front()));
    EXPECT_FALSE(dragInto(breeder->getOffspringView(), peas[0]));
    EXPECT_EQ(offspring(breeder).size(), 0u);

    ASSERT_TRUE(dragInto(first, peas[0]));
    // The drop moves the individual and makes no copy: the mate is the very object that stood in
    // the garden.
    EXPECT_EQ(first->getMate(), peas[0]);
    const jovPosition centre = first->getMateSimulationSite()->getLandscapeBounds().center();
    EXPECT_FLOAT_EQ(peas[0]->getPosition().x, centre.x);
    EXPECT_FLOAT_EQ(peas[0]->getPosition().y, centre.y);
    ASSERT_EQ(first->getDrawnIndividuals().size(), 1u) << "the view shows its parent";

    // A second individual on a parent view is refused.
    EXPECT_FALSE(dragInto(first, peas[1]));
    EXPECT_EQ(first->getMate(), peas[0]);
    // Eight peas less the one parent. The refused second drop has left peas[1] in the garden.
    EXPECT_EQ(inGarden(pea).size(), 7u);

    // While the model is in the middle of a step nothing is dropped.
    model->setIsProcessingStep(true);
    // The second view is empty and peas[1] is of the right species, so the running step is the one
    // reason left to refuse this drop.
    EXPECT_FALSE(dragInto(breeder->getSecondMateView(), peas[1]));
    model->setIsProcessingStep(false);
    EXPECT_EQ(breeder->getSecondMateView()->getMate(), nullptr);
}

TEST_F(BreedingTest, CrossNeedsTwoParentsThenBreedsByTheModelsGenetics)
{
    RuzoZUrizu *breeder = makePeaTool();
    vornik::Button *cross = breeder->getCrossButton();
    ASSERT_TRUE(dragInto(breeder->getFirstMateView(), inGarden(pea).front()));

    // One parent: the button pops back up and nothing starts.
    click(cross);
    // The click pushes the toggle down, and the tool has to raise it again itself when a parent is
    // lacking. Otherwise the button would show breeding that never started.
    EXPECT_TRUE(cross->isUp());
    EXPECT_FALSE(breeder->crossTimer().isRunning());
    EXPECT_FALSE(breeder->moveTimer().isRunning());
    EXPECT_TRUE(offspring(breeder).empty());
    EXPECT_FALSE(breeder->doCross(1));

    // YY x yy: every offspring is Yy, yellow.
    RuzoZUrizu *pure = toolWithParents('Y', 'Y', 'y', 'y');
    click(pure->getCrossButton());
    EXPECT_FALSE(pure->getCrossButton()->isUp());
    EXPECT_TRUE(pure->crossTimer().isRunning());
    EXPECT_EQ(pure->crossTimer().qtTimer.interval(), 1000);
    EXPECT_EQ(pure->moveTimer().qtTimer.interval(), 50);
    ASSERT_EQ(offspring(pure).size(), 1u) << "the first offspring comes at once";
    ZylModel::Individual *child = offspring(pure).front();
    // In model coordinates y grows upwards: offspring start at 100 and fall towards 0.
    EXPECT_FLOAT_EQ(child->getPosition().y, 100.0f) << "placed on the top edge";
    EXPECT_EQ(str(child->getTraitValueAsString("Color", 0)), "yellow");

    // One more per cross interval.
    pure->crossTimer().eventBroadcaster.onQtEvent();
    pure->crossTimer().eventBroadcaster.onQtEvent();
    // One offspring came with the click and one with each of the two expiries. The events are
    // delivered by hand, so no real second passes, and the running QTimer cannot add more because
    // it needs the event loop.
    EXPECT_EQ(offspring(pure).size(), 3u);

    // While the model steps a cross and a move tick are skipped.
    model->setIsProcessingStep(true);
    pure->crossTimer().eventBroadcaster.onQtEvent();
    pure->moveTimer().eventBroadcaster.onQtEvent();
    model->setIsProcessingStep(false);
    // Events that arrive during a step are dropped and not made up for: after the flag is cleared
    // there are still three offspring, at their old height.
    EXPECT_EQ(offspring(pure).size(), 3u);
    EXPECT_FLOAT_EQ(child->getPosition().y, 100.0f);

    // Each tick moves 1 % of the height; an offspring is counted in the tick
    // in which it would reach the bottom edge.
    pure->moveTimer().eventBroadcaster.onQtEvent();
    EXPECT_FLOAT_EQ(child->getPosition().y, 99.0f);
    // The first tick brought y from 100 to 99, and 98 more bring it to 1. The check below allows a
    // small tolerance for repeated float arithmetic.
    for (int tick = 0; tick < 98; ++tick)
        pure->moveTimer().eventBroadcaster.onQtEvent();
    EXPECT_EQ(offspring(pure).size(), 3u);
    EXPECT_NEAR(child->getPosition().y, 1.0f, 1e-3f);
    EXPECT_EQ(bars(pure), (std::vector<float>{0.0f, 0.0f}));
    // The hundredth tick would put y at 0, so the offspring are counted and removed. All three
    // land together because none of them had moved before the first tick that took effect.
    pure->moveTimer().eventBroadcaster.onQtEvent();
    EXPECT_EQ(offspring(pure).size(), 0u) << "all three reached the bottom in the same tick";
    EXPECT_EQ(bars(pure), (std::vector<float>{3.0f, 0.0f}));

    // Yy x yy: both states turn up.
    RuzoZUrizu *mixed = toolWithParents('Y', 'y', 'y', 'y');
    // With each colour equally likely, 40 offspring of a single colour would turn up about twice
    // in a million million runs, so the two checks for a count above zero are not flaky in
    // practice.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(mixed->doCross(1));
    // offspring() returns a copy, so relocating individuals in the loop does not disturb the
    // iteration.
    for (ZylModel::Individual *young : offspring(mixed)) {
        // At y = 1 a single step of 1.0 reaches the bottom, which saves ticking through the whole
        // fall. The x position is kept.
        jovPosition bottom(young->getPosition().x, 1.0f);
        young->getSpecies();
        mixed->getOffspringView()->getMateSimulationSite()->relocateIndividual(young, bottom);
    }
    // The step is negative because falling lowers y. It is called directly, as Cross was never
    // clicked on this tool and its timers were not started.
    mixed->getOffspringView()->moveOffspring(0.0f, -mixed->getOffspringStep());
    const std::vector<float> counted = bars(mixed);
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_EQ(counted[0] + counted[1], 40.0f);
    EXPECT_GT(counted[0], 0.0f);
    EXPECT_GT(counted[1], 0.0f);
}

TEST_F(BreedingTest, OffspringStayInsideTheViewAndClearKeepsTheParents)
{
    // A 40-pixel picture keeps x in 20 .. 180; one wider than the view pins
    // it to the left limit.
    auto image = new QImage(40, 10, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::green);
    // Half of the 40-pixel picture must fit on either side of the centre, which gives 0 + 20 and
    // 200 - 20 as limits.
    tool->addImage("Pea_0", image);
    // The first parent is YY, so every child carries a Y and is yellow. That is why the count
    // further down can look at bar 0 alone.
    RuzoZUrizu *breeder = toolWithParents('Y', 'Y', 'Y', 'y');
    // Thirty crosses give the horizontal position many chances to leave the allowed range.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(breeder->doCross(1));
    for (ZylModel::Individual *child : offspring(breeder)) {
        EXPECT_GE(child->getPosition().x, 20.0f);
        EXPECT_LE(child->getPosition().x, 180.0f);
    }
    tool->addImage("Pea_0", new QImage(300, 10, QImage::Format_ARGB32_Premultiplied));
    // The offspring made with the narrow picture are cleared away, so front() below is certain to
    // be the new one.
    breeder->clearOffspringView();
    ASSERT_TRUE(breeder->doCross(1));
    // Half of 300 is 150, while the right limit would be 200 - 150 = 50. The limits cross over,
    // and the left one wins.
    EXPECT_FLOAT_EQ(offspring(breeder).front()->getPosition().x, 150.0f);

    // Falling offspring are never drawn below the bottom edge.
    breeder->addIndividualToOffspringGraph(offspring(breeder).front());
    // 120 ticks are more than the 100 a full fall takes, so the loop also covers the tick of
    // landing and the empty view after it.
    for (int tick = 0; tick < 120; ++tick) {
        breeder->moveTimer().eventBroadcaster.onQtEvent();
        // View coordinates grow downwards, so the bottom edge, y = 0 in the model, is drawn at
        // 100.
        for (UIIndividual *drawn : breeder->getOffspringView()->getDrawnIndividuals())
            EXPECT_LE(drawn->mViewPosition.y, 100.0f);
    }
    // The offspring was added to the graph by hand once and counted again when it landed. The
    // earlier ones were cleared before they could land.
    EXPECT_EQ(bars(breeder)[0], 2.0f);

    // Clear offspring: no offspring, bars at 0, the parents stay, breeding stops.
    ASSERT_TRUE(breeder->doCross(1));
    click(breeder->getCrossButton());
    ASSERT_TRUE(breeder->crossTimer().isRunning());
    // The button is looked up among the tool's own children, since its id is not in the global
    // view map.
    jovViewable *clear = breeder->getViewableChild("ClearOffspringButton_MoM");
    click(dynamic_cast<vornik::Button *>(clear));
    EXPECT_TRUE(offspring(breeder).empty());
    EXPECT_EQ(bars(breeder), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_NE(breeder->getFirstMateView()->getMate(), nullptr);
    EXPECT_NE(breeder->getSecondMateView()->getMate(), nullptr);
    // Clearing also ends the breeding: the timer stops and the Cross button comes back up, so
    // button and timer still agree.
    EXPECT_FALSE(breeder->crossTimer().isRunning());
    EXPECT_TRUE(breeder->getCrossButton()->isUp());

    // The bars are painted: the graph's picture changes with a count.
    auto paint = [&]() {
        QImage picture(200, 150, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels. Without the fill, two pictures could differ although
        // the graph had not changed.
        picture.fill(Qt::white);
        breeder->getOffspringGraph()->render(&picture);
        return picture;
    };
    const QImage before = paint();
    // The first parent is YY, so each pass raises the yellow bar by one, up to 5 on an axis that
    // ends at 10. The parent itself stays in its view.
    for (int i = 0; i < 5; ++i)
        breeder->addIndividualToOffspringGraph(breeder->getFirstMateView()->getMate());
    EXPECT_NE(paint(), before);
}

TEST_F(BreedingTest, ToolWithoutSpeciesOrTraitBreedsNothing)
{
    // Made as the interface builder makes one: neither species nor trait.
    RuzoZUrizu *bare = makeTool(toolTemplate(), nullptr, nullptr);
    EXPECT_EQ(bare->getSpecies(), nullptr);
    EXPECT_TRUE(bare->getCounts().empty());
    EXPECT_TRUE(bars(bare).empty());
    // With no species set, even a pea is refused.
    EXPECT_FALSE(dragInto(bare->getFirstMateView(), inGarden(pea).front()));
    EXPECT_EQ(bare->getFirstMateView()->getMate(), nullptr);
    EXPECT_FALSE(bare->doCross(1));
    // Must do nothing on a tool without a trait; there is no bar to count into.
    bare->getOffspringView()->moveOffspring(0.0f, -1.0f);
    EXPECT_FALSE(bare->addIndividualToOffspringGraph(inGarden(pea).front()));

    // The interface builder's rows: a "RuzoZUrizu" element makes a tool that
    // keeps what its element names; "RuzoZUrizuCombo" makes the drop-down.
    vornik::InterfacePanel holder(nullptr, tool, nullptr);
    vornik::InterfaceLoader loader(&holder, tool);
    // The element goes into templates so that it outlives the view built from it, which is
    // destroyed at the end of this test.
    templates.push_back(xml(toolTemplate()));
    std::unique_ptr<jovViewable> built(loader.loadViewable(templates.back().get()));
    auto *plain = dynamic_cast<RuzoZUrizu *>(built.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getSpecies(), nullptr);
    EXPECT_FALSE(plain->doCross(1));
    templates.push_back(xml(toolTemplate("<Species>Pea</Species><Trait>Color</Trait>")));
    std::unique_ptr<jovViewable> named(loader.loadViewable(templates.back().get()));
    ASSERT_NE(dynamic_cast<RuzoZUrizu *>(named.get()), nullptr);
    // The names in the element lead to the same trait object that the model holds.
    EXPECT_EQ(dynamic_cast<RuzoZUrizu *>(named.get())->getTrait(), color);
    templates.push_back(xml("<RuzoZUrizuCombo/>"));
    std::unique_ptr<jovViewable> combo(loader.loadViewable(templates.back().get()));
    EXPECT_NE(dynamic_cast<vornik::RuzoZUrizuCombo *>(combo.get()), nullptr);

    // An unknown species name leaves both null; a quantitative trait gets no bars.
    bare->setSpecies("Nothing");
    // Pea does have a Color trait, but with no species set there is nowhere to look the name up.
    EXPECT_EQ(bare->setTrait("Color"), nullptr);
    // Height is a quantitative trait and has no list of states, so there is nothing to make bars
    // or counts from.
    RuzoZUrizu *tall = makeTool(toolTemplate(), pea, pea->getTrait("Height"));
    EXPECT_TRUE(tall->getCounts().empty());
    EXPECT_FALSE(tall->addIndividualToOffspringGraph(inGarden(pea).front()));
}

// ---------------------------------------------------------------------------
// windows, templates, the list and the drop-down

class BreedingWindowsTest : public BreedingTest
{
protected:
    void SetUp() override
    {
        BreedingTest::SetUp();
        // The template names neither Species nor Trait, so it serves as the default for any pair
        // in the window tests.
        std::unique_ptr<jovXMLElement> root = xml("<Interface><RuzoZUrizuTemplate>" + toolBody()
                                                  + "</RuzoZUrizuTemplate></Interface>");
        RuzoZUrizu::loadRuzoZUrizuTemplates(root.get());
    }
    void TearDown() override
    {
        // The loop runs over a copy, because deleting a window can take its tool out of the static
        // list.
        for (RuzoZUrizu *open : std::vector<RuzoZUrizu *>(RuzoZUrizu::sFloatingRuzoZUrizuVect))
            delete open->getWindow();
        // The names in use are kept in a list of their own. A leftover one would make the next
        // test's window fail as a duplicate.
        RuzoZUrizu::sActiveFloatingRuzoZUrizus.clear();
        // The base clean-up comes last, since the windows deleted above still need the draw tool
        // it releases.
        BreedingTest::TearDown();
    }
    static std::string toolBody(const std::string &more = std::string())
    {
        // The one-letter tag makes the cut simple: "<X>" is 3 characters and "</X>" is 4. For
        // "<X>ab</X>", 9 characters long, substr(3, 2) leaves "ab".
        std::string text = toolTemplate(more, "X");
        return text.substr(3, text.size() - 7);
    }
    // Looks through the static list of floating tools, so a closed but not deleted tool is still
    // found. Returns null when no tool has the name.
    RuzoZUrizu *find(const char *name)
    {
        for (RuzoZUrizu *open : RuzoZUrizu::sFloatingRuzoZUrizuVect)
            if (open->getName() == name)
                return open;
        return nullptr;
    }
    // A member of the fixture, so the script is already answering during SetUp() and still is
    // while TearDown() deletes the windows.
    ScriptedPrompts prompts;
};

TEST_F(BreedingWindowsTest, NamesArePromptedUniqueAndFreedAgain)
{
    // An empty name is asked for; a cancel opens nothing.
    EXPECT_FALSE(RuzoZUrizu::createRuzoZUrizuWindow("", "Pea", "Color", "g"));
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"Specify Name|Ruzo-Z-Urizu name:|New Z-E-Z"});
    EXPECT_TRUE(RuzoZUrizu::sFloatingRuzoZUrizuVect.empty());
    prompts.stringAnswer = "Mendel";
    ASSERT_TRUE(RuzoZUrizu::createRuzoZUrizuWindow("", "Pea", "Color", "g"));
    RuzoZUrizu *mendel = find("Mendel");
    ASSERT_NE(mendel, nullptr);
    ASSERT_NE(mendel->getWindow(), nullptr);
    // Window and tool refer to each other, and both directions are checked here.
    EXPECT_EQ(mendel->getWindow()->getTool(), mendel);
    EXPECT_TRUE(mendel->getWindow()->isVisible());
    EXPECT_EQ(mendel->getSpecies(), pea);
    EXPECT_EQ(str(dynamic_cast<jovTools::jovTextEdit *>(mendel->getViewableChild("RuzoZUrizuName_MoM"))->getText()),
              "Mendel");

    // A name in use is refused.
    EXPECT_FALSE(RuzoZUrizu::createRuzoZUrizuWindow("Mendel", "Pea", "Color", "g"));
    EXPECT_EQ(prompts.alerts, std::vector<std::string>{"Duplicate Name|A Ruzo-Z-Urizu with ID Mendel already exists."});
    EXPECT_EQ(RuzoZUrizu::sFloatingRuzoZUrizuVect.size(), 1u);

    // Unknown model, species or trait: an alert and no window.
    prompts.alerts.clear();
    // Without a model the species cannot be found, so an unknown model is reported as an undefined
    // species.
    EXPECT_FALSE(RuzoZUrizu::createRuzoZUrizuWindow("A", "Pea", "Color", "nomodel"));
    EXPECT_FALSE(RuzoZUrizu::createRuzoZUrizuWindow("B", "Rose", "Color", "g"));
    // Here the model "default" does lead to Pea: the complaint is about the trait, a step later
    // than the species.
    EXPECT_FALSE(RuzoZUrizu::createRuzoZUrizuWindow("C", "Pea", "Smell", "default"));
    EXPECT_EQ(prompts.alerts, (std::vector<std::string>{"Species Not Defined|Species Pea not defined.",
                                                        "Species Not Defined|Species Rose not defined.",
                                                        "Trait Not Defined|Trait Smell not defined for species Pea."}));
    EXPECT_EQ(RuzoZUrizu::sFloatingRuzoZUrizuVect.size(), 1u);

    // Renaming frees the old name.
    prompts.stringAnswer = "Gregor";
    click(dynamic_cast<vornik::Button *>(mendel->getViewableChild("RenameButton_MoM")));
    EXPECT_EQ(prompts.asked.back(), "Rename Ruzo-Z-Urizu|New name:|Mendel");
    EXPECT_EQ(RuzoZUrizu::sActiveFloatingRuzoZUrizus, std::vector<jovString>{"Gregor"});
    // From here on the new tool is called Mendel, while the variable mendel still points to the
    // first one, now named Gregor.
    ASSERT_TRUE(RuzoZUrizu::createRuzoZUrizuWindow("Mendel", "Pea", "Color", "g"));

    // A confirmed Delete frees the name; the window goes with the event loop.
    QPointer<QWidget> window = mendel->getWindow();
    prompts.yesAnswer = true;
    click(dynamic_cast<vornik::Button *>(mendel->getViewableChild("DeleteButton_MoM")));
    EXPECT_EQ(prompts.asked.back(), "Delete?|Are you sure you want to delete this Ruzo-Z-Urizu?|no");
    // The name is free at once, before the window itself is gone.
    EXPECT_EQ(RuzoZUrizu::sActiveFloatingRuzoZUrizus, std::vector<jovString>{"Mendel"});
    // After this the variable mendel must not be used any more. The QPointer is what shows that
    // the window was really destroyed.
    runDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(RuzoZUrizu::sFloatingRuzoZUrizuVect.size(), 1u);
    ASSERT_TRUE(RuzoZUrizu::createRuzoZUrizuWindow("Gregor", "Pea", "Color", "g"));

    // Delete on a tool not in the list changes nothing.
    RuzoZUrizu *loose = makePeaTool();
    EXPECT_FALSE(RuzoZUrizu::deactivateFloatingRuzoZUrizu(loose));
    EXPECT_EQ(RuzoZUrizu::sActiveFloatingRuzoZUrizus.size(), 2u);
}

TEST_F(BreedingWindowsTest, TemplatesAreChosenByKey)
{
    // A null argument leaves the key element out. Mark serves only to tell which template was
    // chosen.
    auto marked = [](const char *species, const char *trait, const char *mark) {
        std::string keys;
        if (species)
            keys += std::string("<Species>") + species + "</Species>";
        if (trait)
            keys += std::string("<Trait>") + trait + "</Trait>";
        return std::string("<RuzoZUrizuTemplate>") + keys + "<Mark>" + mark + "</Mark></RuzoZUrizuTemplate>";
    };
    // The caller owns the returned element, so the unique_ptr deletes it. No template at all gives
    // "none".
    auto chosen = [](const char *species, const char *trait) {
        std::unique_ptr<jovXMLElement> copy(RuzoZUrizu::getRuzoZUrizuTemplate(species, trait));
        return copy ? str(copy->getChildValue("Mark")) : std::string("none");
    };
    // SetUp() loaded a template without keys, which would match any request, so it has to go
    // before the case of having none can be tried.
    RuzoZUrizu::clearRuzoZUrizuTemplates();
    jovTools::jovProperty::setPropertyValue("ruzozurizu.template.path", "no/such/file.xml");
    EXPECT_EQ(chosen("Pea", "Color"), "none") << "no template and no file";
    auto root = xml("<Interface>" + std::string(marked(nullptr, nullptr, "plain"))
                    + marked(nullptr, "Color", "trait only")
                    + marked("Pea", nullptr, "species") + marked("Pea", "Color", "pair")
                    + marked("Pea", "Color", "later pair") + "</Interface>");
    // Five templates end up under three keys. "plain" and "trait only" share the key without a
    // species, the two pairs share theirs, and in both cases the later one replaces the earlier.
    RuzoZUrizu::loadRuzoZUrizuTemplates(root.get());
    EXPECT_EQ(chosen("Pea", "Color"), "later pair");
    // There is no template for Pea with Height, so the search falls back from the pair to the
    // species alone.
    EXPECT_EQ(chosen("Pea", "Height"), "species");
    EXPECT_EQ(chosen("Bean", "Color"), "trait only") << "a Trait without a Species keys like neither";
    EXPECT_EQ(RuzoZUrizu::sTemplateMap.size(), 3u);

    // The file: the first child "RuzoZUrizu" of its first element.
    QTemporaryDir dir;
    const QString good = dir.filePath("good.xml");
    const QString bad = dir.filePath("bad.xml");
    {
        // The block closes the file at its end, so the text is on disk before readTemplateFile()
        // opens it.
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The leading comment and the Other element check that neither is mistaken for the element
        // that is wanted.
        file.write("<!-- shared --><Templates><Other/><RuzoZUrizu><Mark>file</Mark></RuzoZUrizu></Templates>");
    }
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Templates><Other/></Templates>");
    }
    std::unique_ptr<jovXMLElement> fromFile(RuzoZUrizu::readTemplateFile(jovString(good.toUtf8().constData())));
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(str(fromFile->getChildValue("Mark")), "file");
    EXPECT_EQ(RuzoZUrizu::readTemplateFile(jovString(bad.toUtf8().constData())), nullptr);
    EXPECT_EQ(RuzoZUrizu::readTemplateFile(jovString(dir.filePath("none.xml").toUtf8().constData())), nullptr);
    // The property outlives the test, so the path is cleared again.
    jovTools::jovProperty::setPropertyValue("ruzozurizu.template.path", "");
}

TEST_F(BreedingWindowsTest, DropDownShowsAToolsWindowAndClosedWindowsComeBackInPlace)
{
    std::unique_ptr<jovXMLElement> element = xml("<RuzoZUrizuCombo><ViewId>Breeders</ViewId></RuzoZUrizuCombo>");
    vornik::RuzoZUrizuCombo combo(nullptr, tool, element.get());
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0).toStdString(), "Show Ruzo-Z-Urizu");
    ASSERT_TRUE(RuzoZUrizu::createRuzoZUrizuWindow("One", "Pea", "Color", "g"));
    ASSERT_TRUE(RuzoZUrizu::createRuzoZUrizuWindow("Two", "Pea", "Color", "g"));
    // The drop-down existed before the two tools and has picked them up by itself: the heading at
    // 0, One at 1, Two at 2.
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(2).toStdString(), "Two");

    // Close hides the window; the drop-down shows it again where it was.
    RuzoZUrizu *two = find("Two");
    vornik::RuzoZUrizuWindow *window = two->getWindow();
    window->move(123, 45);
    const QRect placed = window->geometry();
    click(dynamic_cast<vornik::Button *>(two->getViewableChild("CloseButton_MoM")));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(RuzoZUrizu::sActiveFloatingRuzoZUrizus.size(), 2u) << "a closed tool stays listed";
    // The hidden window is moved away on purpose, so that showing it has to restore the position
    // it had when it was closed.
    window->move(0, 0);
    combo.onTextChoiceChanged(0);
    EXPECT_FALSE(window->isVisible()) << "\"Show Ruzo-Z-Urizu\" only resets";
    combo.setCurrentIndex(2);
    // The handler is called directly after the index is set, in place of the user's choice.
    combo.onTextChoiceChanged(2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry().topLeft(), placed.topLeft());
    // The selection returns to the heading, so the same tool can be chosen again later.
    EXPECT_EQ(combo.currentIndex(), 0);

    // A deleted tool leaves the drop-down.
    prompts.yesAnswer = true;
    click(dynamic_cast<vornik::Button *>(find("One")->getViewableChild("DeleteButton_MoM")));
    // The entry goes as soon as Delete is confirmed, without waiting for the event loop, and Two
    // moves up from index 2 to 1.
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1).toStdString(), "Two");
}

TEST_F(BreedingWindowsTest, LabLoadAndQuitPartsAreRegistered)
{
    EXPECT_TRUE(vornik::LabParts::has("breeding templates"));
    bool listed = false;
    // Name and order have to match in the same entry; being registered under the name alone is not
    // enough.
    for (const vornik::LabPart &part : vornik::LabParts::list())
        listed = listed || (part.name == "breeding templates" && part.order == vornik::laborder::BreedingTemplates);
    EXPECT_TRUE(listed);
    vornik::LabContext lab;
    std::unique_ptr<jovXMLElement> root =
        xml("<Interface><RuzoZUrizuTemplate><Species>Bean</Species><Mark>bean</Mark></RuzoZUrizuTemplate></Interface>");
    // The lab context holds plain pointers to the root elements, so root has to stay alive while
    // the part loads.
    lab.roots = {root.get()};
    // The load function is optional in a part, so it is tested before the call.
    for (const vornik::LabPart &part : vornik::LabParts::list())
        if (part.name == "breeding templates" && part.load)
            part.load(lab);
    // A template that names only a species is filed under that species' name.
    EXPECT_EQ(RuzoZUrizu::sTemplateMap.count("Bean"), 1u);
    EXPECT_EQ(RuzoZUrizu::sTemplateMap.count(""), 1u) << "earlier templates stay";
}

TEST_F(BreedingWindowsTest, TheCommandReportsWhetherAWindowOpened)
{
    // Commands must be registered first, or the lookup below finds no handler.
    vornik::registerLabToolCommands();
    // Runs a command the way the lab does: parse the text, look the handler up by the action's
    // name and call it. The value -100 marks a command with no handler and cannot be confused with
    // the 0 and 1 expected below.
    const auto perform = [](const char *text) {
        std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text)));
        const vornik::Command *command = vornik::Commands::find(action->getName());
        return command && command->handler ? command->handler(action.get()) : -100;
    };
    // The handler answers 0 when a window opened and 1 when none did.
    EXPECT_EQ(perform("action=createruzozurizu*name=Mendel*species=Pea*trait=Color*model=g"), 0);
    ASSERT_NE(find("Mendel"), nullptr);
    EXPECT_EQ(perform("action=createruzozurizu*name=Mendel*species=Pea*trait=Color*model=g"), 1) << "name in use";
    // The name Other is free, so this refusal comes from the unknown trait.
    EXPECT_EQ(perform("action=createruzozurizu*name=Other*species=Pea*trait=Smell*model=g"), 1);
    EXPECT_EQ(RuzoZUrizu::sFloatingRuzoZUrizuVect.size(), 1u);
}

} // namespace breedingtest
