// The view toolkit connected to the runtime: viewables bind to the registry's
// models and perform their actions through the action manager; a lab load
// empties the ViewId registry; quitting deletes the renderer factory.
#include "AppTestSupport.h"

#include "../widgets/viewable_test_support.h"

#include "action/ActionManager.h"
#include "action/ActionPerformer.h"
#include "app/lab/LabParts.h"
#include "app/runtime/QuitReleases.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/calc/jovCalculatorManager.h"
#include "jovTools/ui/jovViewRenderer.h"
#include "jovTools/values/jovDataHolder.h"

using namespace apptest;

namespace {

// Checks the connections that installViewToolkit makes between views and the runtime. SetUp
// installs them after the base fixture is ready; the tests then bind viewables to models, perform
// action texts through the action manager, and run the clearing steps that belong to lab loads and
// to quitting. The connections live in static state, so TearDown takes them back before the base
// fixture goes, or they would reach into the next test.
class ViewToolkitConnection : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        vornik::installViewToolkit();
    }
    void TearDown() override
    {
        jovTools::jovViewable::services() = jovTools::jovViewableServices();
        jovTools::jovMouse::setPositionSource(nullptr);
        vornik::LabParts::remove("view registry");
        vornik::QuitReleases::reset();
        AppFixture::TearDown();
    }
};

TEST_F(ViewToolkitConnection, ViewablesBindToModelsAndPerformThroughTheActionManager)
{
    start();
    auto *lake = new CountingModel();
    auto *pond = new CountingModel();
    (*app)->addModel("lake", lake, true);
    (*app)->addModel("pond", pond, false);

    viewtest::TestViewable viewable(nullptr, nullptr);
    // Without a model id the viewable binds to lake, the model added with true. The cast compares
    // both sides as the ActionQueueKey base.
    EXPECT_EQ(viewable.getBoundModel(), static_cast<vornik::ActionQueueKey *>(lake));
    auto element = viewtest::xml("<V><ModelId>pond</ModelId></V>");
    viewable.configureWithXML(element.get());
    EXPECT_EQ(viewable.getBoundModel(), static_cast<vornik::ActionQueueKey *>(pond));

    EXPECT_EQ(viewable.performAction("action=setdataholdervalue*dataholder=viewSaw*value=yes"), 0);
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("viewSaw", ""), "yes");
    EXPECT_NE(jovTools::jovMouse::getPosition(), jovTools::jovPosition(-1, -1));
}

// A lab load a view asks for is held for a later tick, also when its text
// says "queue=false", and is then performed once.
TEST_F(ViewToolkitConnection, ALabLoadAViewAsksForIsHeldAndPerformedOnce)
{
    start();
    vornik::ActionManager *manager = vornik::ActionManager::instance();
    ASSERT_NE(manager, nullptr);
    vornik::ActionPerformer *performer = manager->getPerformerForName("loadexperiment");
    ASSERT_NE(performer, nullptr);
    std::vector<std::string> loads;
    // The handler just records which lab was asked for, so the test can count loads without
    // needing a real lab.
    performer->registerHandler("loadexperiment", [&loads](vornik::Action *action) {
        loads.push_back(str(action->getArgumentValue("lab", true)));
        return 0;
    });
    viewtest::TestViewable viewable(nullptr, nullptr);
    for (const char *text : {"action=loadexperiment*lab=pond*queue=false", "action=loadexperiment*lab=lake"}) {
        SCOPED_TRACE(text);
        loads.clear();
        EXPECT_EQ(viewable.performAction(text), vornik::ActionManager::Held);
        EXPECT_TRUE(loads.empty()) << "not inside the view's own handler";
        vornik::ActionManager::FlushAllQueues();
        // The second flush shows that the performed action has left the queue; otherwise the count
        // would be 2.
        vornik::ActionManager::FlushAllQueues();
        EXPECT_EQ(loads.size(), 1u);
    }
}

// A text a view's control performs that the action manager refuses is named
// with the view it is written in, the lab's and a page's view alike; a view
// without an id names none.
TEST_F(ViewToolkitConnection, ARefusedTextOfAViewNamesTheView)
{
    start();
    class NamedViewable : public viewtest::TestViewable
    {
    public:
        explicit NamedViewable(const char *id) : viewtest::TestViewable(nullptr, nullptr) { setViewIdUnregistered(id); }
    };
    NamedViewable grow("Grow");
    NamedViewable pages("PageButton");
    pages.setFromOutside(true);
    viewtest::TestViewable unnamed(nullptr, nullptr);
    // The two different values make the action manager refuse the text, which gives the messages
    // below something to name.
    const char *const twice = "action=setdh*dh=viewTwice*value=1*value=2";
    testing::internal::CaptureStderr();
    EXPECT_EQ(grow.performAction(twice), vornik::ActionManager::PerformerFailed);
    EXPECT_EQ(grow.performAction(vornik::KeptAction(twice, vornik::ActionOrigin::Page)),
              vornik::ActionManager::PerformerFailed);
    EXPECT_EQ(pages.performAction(twice), vornik::ActionManager::PerformerFailed);
    EXPECT_EQ(unnamed.performAction(twice), vornik::ActionManager::PerformerFailed);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string refusal = "Action refused: the argument \"value\" is given twice with different values";
    // The four messages must follow one another in the order of the calls. The line break straight
    // after the last refusal proves that the unnamed view adds no view text.
    EXPECT_NE(err.find(refusal + " in view \"Grow\"\n" + refusal + " in view \"Grow\"\n" + refusal
                       + " in view \"PageButton\"\n" + refusal + "\n"),
              std::string::npos)
        << err;
    // The refusal comes before anything is set, so the holder has neither 1 nor 2.
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("viewTwice", ""), "");
}

TEST_F(ViewToolkitConnection, LabLoadsEmptyTheRegistryAndQuittingDeletesTheFactory)
{
    viewtest::TestViewable viewable(nullptr, nullptr);
    jovTools::jovViewable::registerViewable("kept", &viewable, false);
    bool ran = false;
    // The part is looked up and cleared by hand, so no lab has to be loaded. The flag keeps the
    // test from passing when the list has no such part and the loop checks nothing.
    for (vornik::LabPart &part : vornik::LabParts::list()) {
        if (part.name == "view registry") {
            EXPECT_EQ(part.order, vornik::laborder::ViewRegistry);
            vornik::LabContext lab;
            part.clear(lab);
            ran = true;
        }
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(jovTools::jovViewable::getViewableForId("kept"), nullptr);

    class NoRenderers : public jovTools::jovViewRendererFactory
    {
    public:
        jovTools::jovViewRenderer *makeRenderer(jovTools::jovView *, jovTools::jovXMLElement *) override
        {
            return nullptr;
        }
    };
    // The pointer is not kept, because deleting the factory is the job of the quit releases run
    // next.
    new NoRenderers();
    vornik::QuitReleases::runAll();
    EXPECT_EQ(jovTools::jovViewRendererFactory::installedFactory(), nullptr);
}

TEST_F(ViewToolkitConnection, QuittingReleasesTheCalculatorsThenTheLayoutDialogThenTheFactory)
{
    start();
    std::vector<std::pair<int, std::string>> releases;
    // Other releases may be registered too, so the three of interest are picked out in list order.
    // The comparison then covers both their order numbers and their sequence.
    for (const vornik::QuitRelease &release : vornik::QuitReleases::list()) {
        const std::string name = release.name.toCString();
        if (name == "calculators" || name == "layout dialog" || name == "view renderer factory")
            releases.emplace_back(release.order, name);
    }
    EXPECT_EQ(releases, (std::vector<std::pair<int, std::string>>{
                            {vornik::quitorder::Calculators, "calculators"},
                            {vornik::quitorder::LayoutDialog, "layout dialog"},
                            {vornik::quitorder::ViewRendererFactory, "view renderer factory"}}));

    // The calculators a "docalc" makes go with the program's quit.
    jovTools::jovCalculatorManager::initializeCalculators();
    // The calculator must exist before quitting, or finding none afterwards would prove nothing.
    ASSERT_NE(jovTools::jovCalculatorManager::getCalculator("multiply"), nullptr);
    (*app)->quitApp();
    EXPECT_TRUE((*app)->isQuitting());
    EXPECT_EQ(jovTools::jovCalculatorManager::getCalculator("multiply"), nullptr);
}

} // namespace
