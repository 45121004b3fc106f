// Lab loading: choosing the module and experiment, collecting the interface
// roots, the load sequence with its events and held actions, and the lab's
// resources (scene files, model fallback, images, sounds). The module under
// labs/ is the main fixture; small modules are written for the edge cases.
#include "LoadingTestSupport.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/values/jovProgramKeys.h"
#include "model/core/Model.h"
#include "model/organism/SpeciesImp.h"
#include "model/rule/BehaviorRule.h"

#include <gmock/gmock.h>

using jovTools::jovString;
using loadingtest::dh;
using loadingtest::str;
using loadingtest::Trace;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;
using vornik::ExperimentLoader;
using vornik::Scene;

namespace {

// The texts of the section actions kept for an experiment.
std::vector<jovString> sectionTexts(const std::vector<vornik::KeptAction> &actions)
{
    std::vector<jovString> texts;
    for (const vornik::KeptAction &action : actions)
        texts.push_back(action.text());
    return texts;
}

// The smallest interface that makes a lab loadable: one root with one action, whose "Ready" event
// shows in the trace as "ready" once the held actions are flushed.
const char *const kInterface = "<Interface><jovAction>action=broadcastmessage*eventid=Ready</jovAction></Interface>";

// Runs the real loader against a test application. The application, the event recorder and the
// replaced action handlers all write to one trace, so a test can check the order of steps across
// them. The base folder is the source tree's until useTempBase() swaps it for an empty temporary
// one, in which the test writes its own labs.
class LoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadingtest::resetLoadingState();
        ASSERT_TRUE(temp.isValid());
        app.baseDir = loadingtest::sourceBaseDir();
        vornik::LabHost::install(&app);
        vornik::ActionManager::setHost(&app);
        jovGlobals::gHasGui = true; // the manager then builds every performer
        vornik::ActionManager::Init();
        // The flag is needed only while Init() builds the performers. Afterwards a test chooses
        // between running with and without a window through app.window.
        jovGlobals::gHasGui = false;
        // Both actions get a handler that just notes the run and reports success (0), so the trace
        // shows when the loader's own follow-up actions are performed without any window code
        // behind them.
        for (const char *name : {"statusmessage", "updatedosteppers"}) {
            handle(name, [this, name](vornik::Action *) {
                trace.push_back(std::string("run ") + name);
                return 0;
            });
        }
        // As the application object does for "loadexperiment".
        handle("loadexperiment", [this](vornik::Action *action) {
            const jovString lab = action->getArgumentValue("lab", true);
            ExperimentLoader loader;
            // The current lab's name is swapped for its full path, so a move between sections
            // reloads the very folder that is open. Any other value goes to the loader as it was
            // written.
            loader.loadLabAtPath(lab == app.getCurrentLab() ? app.getCurrentLabPath() : lab,
                                 action->getArgumentValue("experiment", true),
                                 action->getArgumentValue("reloadwarning", true).ToBool());
            // The scene follows the load within the same action: "NO_SCENE" leaves the lab without
            // one, a missing argument means the first scene of the section, and any other value is
            // passed to goToScene() as it is.
            jovString scene = action->getArgumentValue("scene", true);
            if (!(scene == "NO_SCENE"))
                Scene::goToScene(scene.IsEmpty() ? jovString("FIRST_SCENE_IN_SECTION") : scene);
            return 0;
        });
        // Turns the scene's answer into an action result: 0 when the scene was shown, 1 when it
        // was not.
        handle("gotoscene", [](vornik::Action *action) {
            return Scene::goToScene(action->getArgumentValue("scene", true)) ? 0 : 1;
        });
    }
    void TearDown() override
    {
        // Queues forget their models only when told that the models are gone.
        app.deleteModel("ALL_MODELS");
        // Deleting and releasing come before ActionManager::Release(), while the queues still
        // exist to be told. The host is taken away last, since the manager may need it until it is
        // gone.
        app.releaseDeletedModels();
        vornik::ActionManager::Release();
        vornik::ActionManager::setHost(nullptr);
        loadingtest::resetLoadingState();
    }

    void handle(const char *name, vornik::ActionPerformer::Handler handler)
    {
        // The performer is used without a null check, so the name must be one that Init() has
        // built a performer for. Registering again for the same name replaces what the action does
        // in this test.
        vornik::ActionManager::instance()->getPerformerForName(name)->registerHandler(name, handler);
    }

    // A file under the temporary base folder.
    void write(const char *relative, const std::string &text)
    {
        loadingtest::writeFile(temp.path() + "/" + relative, text);
    }
    jovString tempPath(const char *relative = "") const
    {
        // Without an argument the result is the bare folder with no slash at the end. Tests rely
        // on that when they cut the base path off a full path by its length plus one.
        return jovString(temp.path().toUtf8()) + (*relative ? "/" : "") + relative;
    }
    // Makes the temporary folder the base folder.
    void useTempBase()
    {
        // May be done after LabHost::install(), because the host was handed a pointer to app and
        // so sees the new folder. It has to come before the first load of a lab that is named
        // relative to the base.
        app.baseDir = tempPath();
        write("labs/jovProps.xml", "<jovProperties/>");
    }

    jovString demoLab() const { return loadingtest::sourceBaseDir() + "/labs/duckweed_pond"; }

    bool load(const jovString &lab, const jovString &experiment = jovString(), bool askReload = false)
    {
        // Each call uses a fresh loader, so whatever carries over from one load to the next lives
        // in the application or in static members such as sLoadInProgress and
        // sLoadedInterfaceFiles.
        ExperimentLoader loader;
        return loader.loadLabAtPath(lab, experiment, askReload);
    }

    std::vector<std::string> sceneIds() const
    {
        // The ids come out in the order of the map, so the expected lists in the tests are
        // alphabetical and say nothing about the order in which the scenes were read.
        std::vector<std::string> ids;
        for (const auto &entry : Scene::sSceneMap)
            ids.push_back(str(entry.first));
        return ids;
    }

    // Registers the lab part of every other subsystem as a recorder of what it does.
    void recordWindowServices()
    {
        using vornik::LabContext;
        namespace order = vornik::laborder;
        namespace content = vornik::labcontent;
        // The parts marked windowOnly are skipped without a window, so the flag is set here for
        // the tests that want the full list of steps.
        app.window = true;
        // A part has two halves, one that empties what the last lab left and one that loads the
        // new lab's share. An empty {} stands for a half that does nothing. The place decides
        // where the loader runs the part among its own steps.
        auto part = [](int place, const char *name, bool windowOnly, std::function<void(LabContext &)> clear,
                       std::function<void(LabContext &)> load) {
            vornik::LabParts::add({place, name, windowOnly, std::move(clear), std::move(load)});
        };
        // The returned callback outlives this call, so it keeps what by value. That is enough
        // because the texts passed in are string literals.
        auto note = [this](const char *what) { return [this, what](LabContext &) { trace.push_back(what); }; };
        // Writes one entry for each interface root, so the number of repeats in the trace shows
        // how many roots reached the part. The demo lab has two: interface.xml and section.xml.
        auto perRoot = [this](const char *what) {
            return [this, what](LabContext &lab) {
                for (size_t i = 0; i < lab.roots.size(); ++i)
                    trace.push_back(what);
            };
        };
        // Adds one entry per root, telling whether that root has the child element. The demo lab
        // has no LabSounds in either root, so "sounds none" appears twice.
        auto childOrNone = [this](const char *what, const char *child) {
            return [this, what, child](LabContext &lab) {
                for (jovTools::jovXMLElement *root : lab.roots)
                    trace.push_back(std::string(what) + (root->getFirstChild(child) ? " element" : " none"));
            };
        };
        part(order::MainWindowHidden, "main window hidden", true, {}, note("hideMainWindow"));
        part(order::DrawTool, "draw tool", true, {}, note("resetDrawTool"));
        part(order::FocusView, "focus view", true, note("clearFocusView"), {});
        part(order::WindowTitleShown, "window title", true, {},
             [this](LabContext &lab) { trace.push_back("title " + str(lab.windowTitle)); });
        part(order::AccessMenus, "access menus", true, note("clearAccessMenus"), [this](LabContext &lab) {
            for (const auto &item : content::accessMenuItems(lab))
                trace.push_back("accessMenu " + str(item.first));
        });
        part(order::Menus, "menus", true, note("clearMenus"), [this](LabContext &) {
            trace.push_back("loadCustomMenus"); // builds none
            trace.push_back("initDefaultMenus");
        });
        part(order::LabImages, "lab images", true, {}, [this](LabContext &lab) {
            // The pair holds the file first and the name second. The entry turns them round, as in
            // "image pond=images/pond.png".
            for (const auto &image : content::labImages(lab))
                trace.push_back("image " + str(image.second) + "=" + str(image.first));
        });
        part(order::Sounds, "sounds", true, {}, [this, childOrNone](LabContext &lab) {
            // The sound manager is a second condition next to the window. Without it the part
            // leaves before "clearSounds", so not even the emptying shows in the trace.
            if (!lab.hasSoundManager)
                return;
            trace.push_back("clearSounds");
            // The folders go from general to special: the sounds common to all labs, then the
            // module's, then the experiment's.
            for (const jovString &folder : content::soundFolders(lab, app.getBaseDir()))
                trace.push_back("soundDir " + str(folder));
            childOrNone("sounds", "LabSounds")(lab);
        });
        part(order::InfoWindows, "info windows", true, note("clearInfoWindows"), [this](LabContext &lab) {
            // Counts the InfoWindow children root by root. For the demo lab that gives
            // "infoConfigs 1" for interface.xml and "infoConfigs 0" for section.xml, followed by
            // one default entry.
            for (jovTools::jovXMLElement *root : lab.roots)
                trace.push_back("infoConfigs " + std::to_string(root->getChildren(jovString("InfoWindow")).size()));
            trace.push_back("infoConfig default");
        });
        part(order::PageTags, "page tags", true, {}, note("loadPageTags emptied"));
        part(order::LandscapeSelection, "landscape selection", true, note("clearSelectedLandscape"), {});
        part(order::TransplantDefault, "transplant default", true, {}, [this](LabContext &lab) {
            trace.push_back(std::string("allowTransplant ") +
                            (content::allowTransplantLastIndiv(lab) ? "true" : "false"));
        });
        part(order::DrawToolTraits, "draw tool traits", true, note("clearDrawToolTraitCodes"),
             perRoot("configureDrawTool"));
        part(order::DrawScales, "draw scales", true, note("clearDefaultDrawScales"),
             childOrNone("drawScales", "DrawScales"));
        part(order::ViewRegistry, "view registry", true, note("resetViewRegistry"), {});
        part(order::FloatingWindows, "floating windows", true, note("deleteFloatingWindows"), {});
        part(order::BreedingTemplates, "breeding templates", true, {}, perRoot("breedingTemplates"));
        part(order::PanelGroups, "panel groups", true, note("clearPanelGroups"), {});
        part(order::AudioGraphs, "audio graphs", true, note("clearAudioGraphs"), {});
        part(order::Keystrokes, "keystrokes", true, note("clearKeystrokes"), perRoot("loadKeystrokes"));
        part(order::Views, "views", true, {}, [this](LabContext &lab) {
            trace.push_back("loadInterfaceObjects " + std::to_string(lab.roots.size()));
        });
        part(order::AudibleMenu, "audible menu", true, {}, note("configureAudibleMenu"));
        // This part, the event log and the access menu controller are registered with windowOnly
        // false, so they would run in a load without a window too.
        part(order::TableFormatters, "table formatters", false, note("clearTableFormatters"),
             perRoot("tableFormatters"));
        part(order::EventLog, "event log", false, note("clearEventLog ''"), {});
        part(order::MainWindowShown, "main window shown", true, {}, note("showMainWindow"));
        part(order::AccessMenuController, "access menu controller", false, {}, note("createAccessMenuController"));
    }

    QTemporaryDir temp;
    // Declared before app and events, which both keep its address: it is built first and destroyed
    // last, so nothing writes to a trace that is gone.
    Trace trace;
    loadingtest::TestApp app{&trace};
    // Records just the events listed here. Names appear in the trace in lower case, followed by
    // their arguments, so "PondReady" is expected as "pondready section=Section_0". A test that
    // waits for another event adds a recorder of its own.
    loadingtest::EventRecorder events{&trace,
                                      {"AboutToLoadExperiment", "ExperimentLoaded", "ImagesCleared", "PondReady",
                                       "Ready", "SectionEntered", "SectionLeft", "SceneEntered", "IntroShown",
                                       "GrowingLeft", "SceneAnnounced"}};
};

// ---------------------------------------------------------------------------
// the load sequence

TEST_F(LoaderTest, ModuleLoadsInOrderAndHeldActionsRunOnALaterTick)
{
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load(demoLab()));
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string args = " Experiment=Section_0 Lab=duckweed_pond Module=duckweed_pond";
    // The lab's own actions are missing from this list on purpose: they are held while the lab
    // loads and run at the flush further down. Both load events carry the same arguments, so a
    // listener can tell from either of them which lab and experiment is meant.
    EXPECT_THAT(trace, ElementsAre("abouttoloadexperiment" + args, "initProps", "setCurLab duckweed_pond held",
                                   "imagescleared", "stopModel pond", "timer 0.05", "experimentloaded" + args,
                                   "waitCursor off", "hideSplash"));
    // Were the flag still up, actions performed after the load would go on being held instead of
    // running.
    EXPECT_FALSE(ExperimentLoader::sLoadInProgress);
    trace.clear();
    // Stands in for the later tick on which the application empties its queues. The lab's action
    // comes first and the loader's stepper update after it.
    EXPECT_TRUE(vornik::ActionManager::FlushAllQueues());
    EXPECT_THAT(trace, ElementsAre("pondready section=Section_0", "run updatedosteppers"));

    // The splash shows the heading alone at first and then the heading, a line break and the
    // current step. Without a window the steps for menus, images, sounds, info windows, draw tool
    // and views are left out, which leaves ten.
    const std::string prefix = "Loading Module: duckweed_pond/Section_0";
    std::vector<std::string> splash = {prefix};
    for (const char *step : {"Initializing Properties", "Loading Scenes", "Loading Models", "Loading Statistics",
                             "Loading Combo Actions", "Loading DAZ Combo", "Performing Scene Actions",
                             "Updating Steppers", "Broadcasting Experiment Loaded", "Module Load Finished"})
        splash.push_back(prefix + "\n" + step);
    EXPECT_EQ(app.splash, splash);

    // Properties are read root by root in the order of the collected files, the module's file
    // before the section's. The list in sLoadedInterfaceFiles keeps that same order.
    const jovString lab = demoLab();
    EXPECT_THAT(out, HasSubstr("Loading properties from: " + str(lab) + "/interface.xml\n"
                               "Loading properties from: " + str(lab) + "/Section_0/section.xml\n"));
    EXPECT_THAT(out, Not(HasSubstr("Duckweed Pond"))) << "the title is set only with a window";
    EXPECT_THAT(ExperimentLoader::sLoadedInterfaceFiles,
                ElementsAre(lab + "/interface.xml", lab + "/Section_0/section.xml"));

    // What the lab left behind.
    EXPECT_EQ(str(app.getCurrentLab()), "duckweed_pond");
    EXPECT_EQ(str(app.getCurrentExperiment()), "Section_0");
    EXPECT_EQ(app.getCurrentLabPath(), lab);
    EXPECT_TRUE(ExperimentLoader::sStartupLoaded);
    EXPECT_EQ(str(jovTools::jovProperty::getPropertyValue("duckweed.pond.area")), "400");
    // These are the scenes and layouts loaded for Section_0. Scenes of the other section, such as
    // Crowding, are not in the map until that section is loaded.
    EXPECT_THAT(sceneIds(), ElementsAre("Counting", "GrowingLayout", "Intro", "PondLayout", "Sprouting"));
    // The scene list covers both sections, although just the first one's scenes were loaded.
    // NEXT_SCENE needs this to find its way from the last scene of a section into the next
    // section.
    ASSERT_EQ(Scene::sSectionSceneInfoVects.size(), 2u);
    EXPECT_EQ(Scene::sSectionSceneInfoVects[1].size(), 2u);
    ASSERT_NE(app.getModel("pond"), nullptr);
    // Nothing here names a default: the lab's single model takes that role.
    EXPECT_EQ(app.getDefaultModel(), app.getModel("pond"));
    for (const char *combo : {"GrowPond", "PondTour", "ShowStatus", "AnnounceScene"})
        EXPECT_NE(jovTools::jovComboAction::getComboAction(combo), nullptr) << combo;
    // Scripts and combo actions share one store and are found by the same lookup; isScript() is
    // what tells them apart.
    EXPECT_TRUE(jovTools::jovComboAction::getComboAction("PondTour")->isScript());
    // The load keeps section actions as text and does not perform them, which is why no
    // "sectionentered" stands in the trace above. They run when a scene change enters or leaves
    // the section.
    EXPECT_THAT(sectionTexts(Scene::sEnterSectionActionsMap["Section_0"]),
                ElementsAre(jovString("action=broadcastmessage*eventid=SectionEntered*section=Section_0")));
    EXPECT_THAT(sectionTexts(Scene::sLeaveSectionActionsMap["Section_0"]),
                ElementsAre(jovString("action=broadcastmessage*eventid=SectionLeft*section=Section_0")));
}

TEST_F(LoaderTest, ActionsDuringTheLoadAreHeldButListenersOfTheLoadEventsAreNot)
{
    std::vector<int> results;
    loadingtest::EventRecorder during(&trace, {"abouttoloadexperiment", "experimentloaded", "imagescleared"});
    // The action is performed from inside the broadcast, so its result tells what the loader does
    // with actions at exactly that moment: 0 for done at once, 64 for held.
    during.onEvent = [&results](const ListenerEvent &event) {
        results.push_back(vornik::ActionManager::PerformAction(
            jovString("action=broadcastmessage*eventid=Echo*of=") + event.getEventId(), nullptr, false, vornik::ActionOrigin::Program));
    };
    // The echo names the event it answers, so the trace shows which of the three actions ran and
    // when.
    loadingtest::EventRecorder echo(&trace, {"Echo"});
    ASSERT_TRUE(load(demoLab()));
    // Before the lab becomes current and after the flag is cleared: at once; in between: held (64).
    EXPECT_THAT(results, ElementsAre(0, 64, 0));
    trace.clear();
    vornik::ActionManager::FlushAllQueues();
    // Two of the echoes ran during the load and went with trace.clear(). The one sent during
    // "imagescleared" was held, and it comes before the lab's own action because it was queued
    // earlier.
    EXPECT_THAT(trace, ElementsAre("echo of=imagescleared", "pondready section=Section_0", "run updatedosteppers"));
}

TEST_F(LoaderTest, WindowStepsRunInTheirPlace)
{
    recordWindowServices();
    // Without this the recorded sounds part would leave at once, and "clearSounds" and the sound
    // folders would be missing from the expected list.
    app.soundManager = true;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load(demoLab()));
    const std::string out = testing::internal::GetCapturedStdout();
    const jovString base = loadingtest::sourceBaseDir();
    const std::string args = " Experiment=Section_0 Lab=duckweed_pond Module=duckweed_pond";
    // The entries of the parts stand between the loader's own steps: "hideMainWindow" before
    // "imagescleared", and "resetDrawTool" right after it. Where a part has both halves, its
    // clearing entry comes directly before its loading entries.
    EXPECT_THAT(trace,
                ElementsAreArray(std::vector<std::string>{
                    "abouttoloadexperiment" + args, "initProps", "setCurLab duckweed_pond held", "hideMainWindow",
                    "imagescleared", "resetDrawTool", "clearFocusView", "waitCursor on",
                    "title Duckweed Pond", "clearAccessMenus", "accessMenu Pond Menu", "clearMenus",
                    "loadCustomMenus", "initDefaultMenus", "stopModel pond", "timer 0.05",
                    "image duckweed=images/duckweed.png", "image pond=images/pond.png",
                    "image snail=images/snail.png", "image Duckweed_0=images/duckweed.png",
                    "image Duckweed_0S=images/duckweed_selected.png", "image Snail_0=images/snail.png",
                    "image Snail_0S=images/snail_selected.png", "clearSounds",
                    "soundDir " + str(base) + "/labs/common/sounds",
                    "soundDir " + str(demoLab()) + "/sounds", "soundDir " + str(demoLab()) + "/Section_0/sounds",
                    "sounds none", "sounds none", "clearInfoWindows", "infoConfigs 1", "infoConfigs 0",
                    "infoConfig default", "loadPageTags emptied", "clearSelectedLandscape", "allowTransplant false",
                    "clearDrawToolTraitCodes", "configureDrawTool", "configureDrawTool", "clearDefaultDrawScales",
                    "drawScales none", "drawScales none", "resetViewRegistry", "deleteFloatingWindows",
                    "breedingTemplates", "breedingTemplates", "clearPanelGroups", "clearAudioGraphs",
                    "clearKeystrokes", "loadKeystrokes", "loadKeystrokes", "loadInterfaceObjects 2",
                    "configureAudibleMenu", "clearTableFormatters", "tableFormatters", "tableFormatters",
                    "clearEventLog ''", "showMainWindow", "createAccessMenuController", "experimentloaded" + args,
                    "waitCursor off", "hideSplash"}));
    // With a window the title is printed as a line of its own. The same lab loaded without one
    // must not print it.
    EXPECT_THAT(out, HasSubstr("\nDuckweed Pond\n"));

    const std::string prefix = "Loading Module: duckweed_pond/Section_0\n";
    std::vector<std::string> steps;
    // The first splash text is the heading without a line break, so it is one character shorter
    // than prefix, and substr() at prefix.size() would throw for it. The size check turns it into
    // an empty step instead.
    for (const std::string &text : app.splash)
        steps.push_back(text.size() > prefix.size() ? text.substr(prefix.size()) : "");
    // Seven steps more than without a window: access menus, menus, module images, sounds, info
    // windows, draw tool and interface objects.
    EXPECT_THAT(steps, ElementsAre("", "Initializing Properties", "Loading Scenes", "Loading Models",
                                   "Loading Statistics", "Loading Access Menus", "Loading Menus",
                                   "Loading Module Images", "Loading Sounds", "Loading Info Window Configuration",
                                   "Loading Combo Actions", "Loading DAZ Combo", "Configuring Draw Tool",
                                   "Loading Interface Objects", "Performing Scene Actions", "Updating Steppers",
                                   "Broadcasting Experiment Loaded", "Module Load Finished"));
    trace.clear();
    vornik::ActionManager::FlushAllQueues();
    // "run statusmessage" comes up at the head of the queue here and not in the load without a
    // window.
    EXPECT_THAT(trace, ElementsAre("run statusmessage", "pondready section=Section_0", "run updatedosteppers"));
}

TEST_F(LoaderTest, ModuleWithoutInterfaceFilesChangesNothing)
{
    useTempBase();
    // The section folder exists, so an experiment is found and the load gets as far as looking for
    // interface files, which is where it has to stop.
    write("labs/empty/Section_0/readme.txt", "nothing to see");
    // A good lab is loaded first, so that there is a current lab for the failed load to leave in
    // place.
    ASSERT_TRUE(load(demoLab()));
    trace.clear();
    for (bool window : {false, true}) {
        SCOPED_TRACE(window);
        app.window = window;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(load(tempPath("labs/empty")));
        const std::string out = testing::internal::GetCapturedStdout();
        // The same sentence goes out as an alert with a window and as a plain line without one.
        EXPECT_THAT(out, HasSubstr(window ? "Alert: Unable to load experiment - no interface files found.\n"
                                          : "Unable to load experiment - no interface files found.\n"));
        // Neither "abouttoloadexperiment" nor "setCurLab" appears: the roots are collected before
        // anything is announced or changed, and a load without roots just takes the splash down.
        EXPECT_THAT(trace, ElementsAre("hideSplash"));
        trace.clear();
        EXPECT_EQ(str(app.getCurrentLab()), "duckweed_pond");
        EXPECT_FALSE(ExperimentLoader::sLoadInProgress);
    }
}

// What a page writes never becomes part of a lab: an interface file it adds
// and the list that would name it are refused, so the next start runs only
// the lab's own actions; the same writes from the lab's own files go ahead.
TEST_F(LoaderTest, APageCannotPlantInterfaceFilesThatTheNextStartRuns)
{
    useTempBase();
    // The root element is left open, so that the lab's own list and the longer one with extra.xml
    // can both be built from this text by adding their end.
    const std::string list = "<I><InterfaceFile>interface.xml</InterfaceFile>";
    write("labs/m/Section_0/x.txt", "");
    write("labs/m/interface_files.xml", list + "</I>");
    write("labs/m/interface.xml", kInterface);
    const jovString lab = tempPath("labs/m");
    // This text travels as an argument of another action, where a plain "*" would end the
    // argument. ASTERISK_CHAR stands for it until the text is written out.
    const jovString planted("<Interface><jovAction>action=broadcastmessageASTERISK_CHAReventid=PageRan</jovAction>"
                            "</Interface>");
    const jovString listed((list + "<InterfaceFile>extra.xml</InterfaceFile></I>").c_str());
    // The two writes belong together: the first makes the new interface file and the second makes
    // the list name it. Either one alone would not change what the next load runs.
    const jovString writes[] = {
        jovString("action=textfile*path=") + lab + "/extra.xml*writetext=" + planted,
        jovString("action=textfile*path=") + lab + "/interface_files.xml*writetext=" + listed,
    };
    loadingtest::EventRecorder pageRan{&trace, {"PageRan"}};
    testing::internal::CaptureStderr();
    // The origin is what makes the difference in this test. The same two strings give 1, refused,
    // as a page's action and 0 as a script's.
    for (const jovString &action : writes)
        EXPECT_EQ(vornik::ActionManager::PerformAction(action, nullptr, false, vornik::ActionOrigin::Page), 1);
    const std::string refusals = testing::internal::GetCapturedStderr();
    EXPECT_THAT(refusals, HasSubstr("Action refused (page): textfile: a page may not change the lab module folders: "
                                    + str(lab) + "/extra.xml"));
    EXPECT_FALSE(QFileInfo::exists(tempPath("labs/m/extra.xml").toQString()));

    ASSERT_TRUE(load(lab));
    vornik::ActionManager::FlushAllQueues();
    // The lab's own "ready" proves that the load and the flush really ran, so the missing
    // "pageran" is not simply the result of nothing having happened.
    EXPECT_THAT(trace, Contains("ready"));
    EXPECT_THAT(trace, Not(Contains("pageran")));

    // The lab's own files may write what the lab loads next.
    trace.clear();
    for (const jovString &action : writes)
        EXPECT_EQ(vornik::ActionManager::PerformAction(action, nullptr, false, vornik::ActionOrigin::Script), 0);
    ASSERT_TRUE(load(lab));
    vornik::ActionManager::FlushAllQueues();
    // Shows that the two texts do work once they are written, so the refusal above is what kept
    // the event from coming.
    EXPECT_THAT(trace, Contains("pageran"));
}

// ---------------------------------------------------------------------------
// module and experiment

TEST_F(LoaderTest, TheExperimentComesFromTheCallerExpsXmlOrTheSectionFolders)
{
    useTempBase();
    struct Case {
        const char *exps;    // content of exps.xml, null for none
        const char *folders; // section folders to make, separated by ","
        const char *requested;
        const char *expected; // null: nothing loads
    };
    // The caller's choice beats exps.xml, and exps.xml beats the folders; Exp_Mac is read as well
    // as Exp. A file without a usable entry, or one that does not parse, falls back to the first
    // section folder: the broken "<E><Exp>Sec" gives Section_1, the one folder there. A folder
    // such as "Extra" does not count as an experiment.
    const Case cases[] = {
        {"<E><Exp>Section_1</Exp></E>", "Section_0,Section_1", "", "Section_1"},
        {"<E><Exp>Section_1</Exp></E>", "Section_0,Section_1", "Section_0", "Section_0"},
        {"<E><Exp_Mac>Section_1</Exp_Mac></E>", "Section_0,Section_1", "", "Section_1"},
        {"<E><Other>x</Other></E>", "Section_0,Section_1", "", "Section_0"},
        {"<E><Exp>Sec", "Section_1", "", "Section_1"},
        {nullptr, "Section_0,Section_1", "", "Section_0"},
        {nullptr, "Extra", "", nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        // Every case gets a lab folder of its own, lab0, lab1 and so on, so no file of an earlier
        // case can decide a later one. The number in a failure message is the number of the
        // folder.
        const std::string lab = "labs/lab" + std::to_string(n++);
        if (c.exps)
            write((lab + "/exps.xml").c_str(), c.exps);
        // Each section folder receives an interface file, so any experiment that is picked has a
        // root to load. The outcome then depends on the choice of experiment alone.
        for (const QString &folder : QString(c.folders).split(','))
            write((lab + "/" + folder.toStdString() + "/interface.xml").c_str(), kInterface);
        trace.clear();
        testing::internal::CaptureStdout();
        const bool loaded = load(tempPath(lab.c_str()), c.requested);
        testing::internal::GetCapturedStdout();
        // With no experiment the load has to fail before its first event, which the empty trace
        // below checks.
        EXPECT_EQ(loaded, c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(str(app.getCurrentExperiment()), c.expected);
        } else {
            EXPECT_TRUE(trace.empty()) << "nothing announced, nothing changed";
        }
    }
}

TEST_F(LoaderTest, BareModuleNamesResolveToTheDownloadFolderOrTheBaseLabs)
{
    useTempBase();
    // The same module name exists under labs/ and under downloads/, so the path that becomes
    // current tells which place won.
    write("labs/local/interface.xml", kInterface);
    write("labs/local/Section_0/x.txt", "");
    write("downloads/local/interface.xml", kInterface);
    write("downloads/local/Section_0/x.txt", "");

    ASSERT_TRUE(load("local"));
    EXPECT_EQ(app.getCurrentLabPath(), tempPath("labs/local"));
    EXPECT_EQ(str(app.getCurrentLab()), "local");

    // The download folder takes precedence over labs/local, which is still there.
    app.downloaded["local"] = tempPath("downloads/local");
    ASSERT_TRUE(load("local"));
    EXPECT_EQ(app.getCurrentLabPath(), tempPath("downloads/local"));

    // An empty path stands for the current module.
    app.downloaded.clear();
    // The empty path is resolved through the module's name again, not through its path:
    // downloads/local was current, but with the download entry gone "local" leads back to
    // labs/local.
    ASSERT_TRUE(load(""));
    EXPECT_EQ(app.getCurrentLabPath(), tempPath("labs/local"));

    trace.clear();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load("absent"));
    // A name that matches no folder fails without a word and without hiding the splash, unlike a
    // module that exists but has no interface files.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(trace.empty());
}

TEST_F(LoaderTest, ReloadingTheShownExperimentAsksFirst)
{
    app.window = true;
    ASSERT_TRUE(load(demoLab()));
    struct Case {
        bool propertyOn;
        bool askFlag;
        const char *startupLab;
        const char *experiment;
        bool asks;
    };
    // The question needs the property or the caller's flag, the same experiment as the one shown,
    // and a lab other than the start module. The third case has neither property nor flag, and the
    // last two each break one of the other conditions with both switched on.
    const Case cases[] = {
        {true, false, "other", "Section_0", true},
        {false, true, "other", "Section_0", true},
        {false, false, "other", "Section_0", false},
        {true, true, "duckweed_pond", "Section_0", false}, // the start module reloads without asking
        {true, true, "other", "Section_1", false},         // another experiment never asks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.startupLab) + " " + c.experiment);
        // The load that prepares a case must not ask itself, so the warning is switched off first.
        // After it Section_0 of the demo lab is shown, whatever the case before did.
        app.propertyOverrides.clear();
        jovTools::jovProperty::setPropertyValue("reload.exp.warning", "false");
        ASSERT_TRUE(load(demoLab(), "Section_0"));
        // The values go into the overrides as well as into the properties themselves, so the
        // result does not depend on which of the two the loader looks at.
        app.propertyOverrides = {{"reload.exp.warning", c.propertyOn ? "true" : "false"},
                                 {"startup.lab", c.startupLab}};
        jovTools::jovProperty::setPropertyValue("reload.exp.warning", c.propertyOn ? "true" : "false");
        jovTools::jovProperty::setPropertyValue("startup.lab", c.startupLab);
        // Emptied for every case, because a "no" left by an earlier case would look like a
        // question asked in this one.
        jovTools::jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", "", "");
        const bool loaded = load(demoLab(), c.experiment, c.askFlag);
        // Without a window system the question answers "No".
        EXPECT_EQ(str(dh("PROMPT_USER_RESPONSE", "")), c.asks ? "no" : "");
        // Answering "no" calls the load off, so it returns false in just those cases in which it
        // asked.
        EXPECT_EQ(loaded, !c.asks);
    }
}

// ---------------------------------------------------------------------------
// interface roots

TEST_F(LoaderTest, InterfaceRootsComeFromTheListOrTheFallbackFiles)
{
    useTempBase();
    struct Case {
        std::vector<std::pair<std::string, std::string>> files; // relative to the base folder
        std::vector<std::string> roots;                         // relative paths of the collected files
        const char *message;
    };
    const std::string item = "<I><InterfaceFile>";
    const std::string end = "</InterfaceFile></I>";
    // In the second case four names give two roots: EXP_NAME becomes Section_0, the "x/" before
    // LAB_NAME is dropped, missing.xml does not exist and broken.xml has mismatched tags. The bad
    // entries do not stop the good ones, and the order of the list is kept.
    const Case cases[] = {
        // The experiment folder's list wins over the module's.
        {{{"labs/m/interface_files.xml", item + "LAB_NAME/a.xml" + end},
          {"labs/m/Section_0/interface_files.xml", item + "LAB_NAME/EXP_NAME/b.xml" + end},
          {"labs/m/a.xml", "<A/>"}, {"labs/m/Section_0/b.xml", "<B/>"}},
         {"labs/m/Section_0/b.xml"}, nullptr},
        // Without "LAB_NAME/" the value is relative to the module; text before it is dropped.
        {{{"labs/m/interface_files.xml",
           "<I><InterfaceFile>EXP_NAME/interface.xml</InterfaceFile><InterfaceFile>x/LAB_NAME/y.xml"
           "</InterfaceFile><InterfaceFile>missing.xml</InterfaceFile><InterfaceFile>broken.xml</InterfaceFile>"
           "</I>"},
          {"labs/m/Section_0/interface.xml", "<!-- c --><Root/>"}, {"labs/m/y.xml", "<Y/>"},
          {"labs/m/broken.xml", "<Y><Z></Y>"}},
         {"labs/m/Section_0/interface.xml", "labs/m/y.xml"}, nullptr},
        // An unreadable list is reported; the fallback files are tried, all four, in order.
        {{{"labs/m/interface_files.xml", "<I><InterfaceFile>"}, {"config/interface.xml", "<C/>"},
          {"labs/interface.xml", "<L/>"}, {"labs/m/interface.xml", "<M/>"},
          {"labs/m/Section_0/interface.xml", "<E/>"}},
         {"config/interface.xml", "labs/interface.xml", "labs/m/interface.xml", "labs/m/Section_0/interface.xml"},
         "Error loading file: "},
        // A list whose files are all missing counts as empty.
        {{{"labs/m/interface_files.xml", item + "none.xml" + end}, {"labs/m/interface.xml", "<M/>"}},
         {"labs/m/interface.xml"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.roots.front());
        // The folders are emptied between the cases, since a leftover list or fallback file would
        // add roots that the case does not name.
        QDir(temp.path() + "/labs").removeRecursively();
        QDir(temp.path() + "/config").removeRecursively();
        for (const auto &file : c.files)
            write(file.first.c_str(), file.second);
        ExperimentLoader loader;
        testing::internal::CaptureStdout();
        // Calls the collecting step by itself, so no event is sent and no lab becomes current. The
        // caller owns the returned roots and deletes them below.
        std::vector<jovTools::jovXMLElement *> roots = loader.createInterfaceElements(tempPath("labs/m"),
                                                                                      "Section_0");
        const std::string out = testing::internal::GetCapturedStdout();
        std::vector<std::string> paths;
        // The loader keeps full paths. Cutting the base folder and its slash off gives the short
        // form used in the table. The list holds the files of the latest call only, otherwise the
        // second case would already fail.
        for (const jovString &path : ExperimentLoader::sLoadedInterfaceFiles)
            paths.push_back(str(path).substr(str(tempPath()).size() + 1));
        EXPECT_EQ(paths, c.roots);
        EXPECT_EQ(roots.size(), c.roots.size());
        for (jovTools::jovXMLElement *root : roots) {
            // The parser gives a comment a name that begins with "!--", so this catches a leading
            // comment taken for the root. The case with "<!-- c --><Root/>" puts it to the test.
            EXPECT_FALSE(str(root->getName()).rfind("!--", 0) == 0) << "comments are not roots";
            delete root;
        }
        if (c.message) {
            EXPECT_THAT(out, HasSubstr(std::string(c.message) + str(tempPath("labs/m/interface_files.xml"))));
        }
    }
}

// An interface file that the list names but that is missing, or any that is
// there but does not read, is named in an alert and on the error stream with
// the place of its error; a usual place without a file says nothing.
TEST_F(LoaderTest, UnreadableInterfaceFilesAreNamedWithTheirPlace)
{
    useTempBase();
    const std::string broken = "<Interface>\n\t<FrameTitle>Pond</FrameTitel>\n</Interface>\n";
    // On the second line the tab is column 1, <FrameTitle> fills 2 to 13, "Pond" 14 to 17 and
    // </FrameTitel> 18 to 30. The reported column is therefore the closing ">" of the wrong tag,
    // and a tab counts as one column.
    const std::string mismatch = ", line 2, column 30: Mismatched XML tags 'FrameTitle' and 'FrameTitel'";
    struct Case
    {
        const char *what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string report; // after the file's full path; empty: nothing is reported
        const char *reportedFile;
    };
    const std::string list = "<I><InterfaceFile>LAB_NAME/interface.xml</InterfaceFile></I>";
    // The first three cases report labs/m/interface.xml and differ in why: listed but missing,
    // listed but broken, and found broken in a usual place without any list. In the last one
    // nothing was promised, so nothing is reported.
    const Case cases[] = {
        {"listed file missing", {{"labs/m/interface_files.xml", list}}, ": the file does not exist",
         "labs/m/interface.xml"},
        {"listed file broken", {{"labs/m/interface_files.xml", list}, {"labs/m/interface.xml", broken}}, mismatch,
         "labs/m/interface.xml"},
        {"file in a usual place broken", {{"labs/m/interface.xml", broken}}, mismatch, "labs/m/interface.xml"},
        {"usual places empty", {{"labs/m/Section_0/x.txt", ""}}, "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(temp.path() + "/labs").removeRecursively();
        for (const auto &file : c.files)
            write(file.first.c_str(), file.second);
        ExperimentLoader loader;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::vector<jovTools::jovXMLElement *> roots = loader.createInterfaceElements(tempPath("labs/m"),
                                                                                      "Section_0");
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        // None of the cases leaves a usable root, so there is nothing to delete here.
        EXPECT_TRUE(roots.empty());
        if (c.report.empty()) {
            EXPECT_EQ(err, "");
            // The sentence about no interface files being found would match this text as well; it
            // belongs to the load as a whole and is not printed by this step.
            EXPECT_THAT(out, Not(HasSubstr("interface file")));
            continue;
        }
        const std::string text = str(tempPath(c.reportedFile)) + c.report;
        // The error stream must hold this one line and nothing else, so the same file is not
        // reported twice although it may be both listed and a usual place.
        EXPECT_EQ(err, "Unable to load the lab's interface file: " + text + "\n");
        // Without a window the alert is printed.
        EXPECT_THAT(out, HasSubstr("Unable to load the lab's interface file: " + text + "\n"));
    }
}

// ---------------------------------------------------------------------------
// section actions and the title

TEST_F(LoaderTest, SceneBasedLabsKeepTheirActionsForTheSection)
{
    useTempBase();
    write("labs/m/Section_0/x.txt", "");
    // The numbers n=1 to n=4 mark the position in the file, so the lists below show both where an
    // action went and whether the order was kept.
    write("labs/m/interface.xml",
          "<I><jovProperties><jovProperty><name>scene.based</name><value>true</value></jovProperty>"
          "</jovProperties>"
          "<jovAction>action=broadcastmessage*eventid=Ready*n=1</jovAction>"
          "<LeaveSectionAction>action=broadcastmessage*eventid=Ready*n=2</LeaveSectionAction>"
          "<Action>action=broadcastmessage*eventid=Ready*n=3</Action>"
          "<EnterSectionAction>action=broadcastmessage*eventid=Ready*n=4</EnterSectionAction></I>");
    // Left over from an imagined earlier load. The first one belongs to the experiment about to
    // load and must be gone afterwards; the second belongs to another experiment and must stay.
    Scene::addEnterSectionAction("stale", "Section_0");
    Scene::addEnterSectionAction("other experiment", "Section_9");
    ASSERT_TRUE(load(tempPath("labs/m")));
    trace.clear();
    vornik::ActionManager::FlushAllQueues();
    EXPECT_THAT(trace, ElementsAre("run updatedosteppers")) << "nothing performed at load";
    // In a scene based lab the plain jovAction and Action elements count as enter actions, so 1, 3
    // and 4 are kept together in document order. Number 2 goes to the leave list. The "stale"
    // entry is gone.
    EXPECT_THAT(sectionTexts(Scene::sEnterSectionActionsMap["Section_0"]),
                ElementsAre(jovString("action=broadcastmessage*eventid=Ready*n=1"),
                            jovString("action=broadcastmessage*eventid=Ready*n=3"),
                            jovString("action=broadcastmessage*eventid=Ready*n=4")));
    EXPECT_EQ(Scene::sLeaveSectionActionsMap["Section_0"].size(), 1u);
    EXPECT_EQ(Scene::sEnterSectionActionsMap["Section_9"].size(), 1u) << "other experiments keep theirs";

    // Not scene based: plain actions run after the load, in document order.
    write("labs/m/interface.xml", "<I><jovProperties><jovProperty><name>scene.based</name><value>false</value>"
                                  "</jovProperty></jovProperties>"
                                  "<Action>action=broadcastmessage*eventid=Ready*n=1</Action>"
                                  "<EnterSectionAction>e</EnterSectionAction>"
                                  "<jovAction>action=broadcastmessage*eventid=Ready*n=2</jovAction></I>");
    // The same lab is loaded a second time with the property off, so this also checks that the
    // three enter actions kept by the first load are dropped.
    ASSERT_TRUE(load(tempPath("labs/m")));
    trace.clear();
    vornik::ActionManager::FlushAllQueues();
    EXPECT_THAT(trace, ElementsAre("ready n=1", "ready n=2", "run updatedosteppers"));
    // An EnterSectionAction is kept for the section whether or not the lab is scene based. What
    // the property changes is the fate of the plain actions.
    EXPECT_THAT(sectionTexts(Scene::sEnterSectionActionsMap["Section_0"]), ElementsAre(jovString("e")));
}

// The lab's own properties are the lab's, also when a page's action has the
// lab load: they set keys that pages themselves may not set.
TEST_F(LoaderTest, ALabAPageHasLoadedKeepsItsOwnProperties)
{
    useTempBase();
    write("labs/m/Section_0/x.txt", "");
    write("labs/m/interface.xml",
          "<I><jovProperties><jovProperty><name>scene.based</name><value>true</value></jovProperty>"
          "<jovProperty><name>mainframe.statusbar</name><value>true</value></jovProperty></jovProperties></I>");
    testing::internal::CaptureStderr();
    // Runs through the "loadexperiment" handler of SetUp(), with the page as its origin. That
    // handler returns 0 whatever the load gives, so it is the two flags below that prove the lab's
    // properties were read.
    EXPECT_EQ(vornik::ActionManager::PerformAction(jovString("action=loadexperiment*lab=") + tempPath("labs/m"),
                                                   nullptr, false, vornik::ActionOrigin::Page),
              0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, Not(HasSubstr("refused"))) << said;
    EXPECT_TRUE(jovTools::programkeys::flag("scene.based"));
    EXPECT_TRUE(jovTools::programkeys::flag("mainframe.statusbar"));
}

TEST_F(LoaderTest, WindowTitleIsTheAppNameElseTheLastFrameTitle)
{
    useTempBase();
    write("labs/m/Section_0/x.txt", "");
    // The list fixes the order of the three roots. The last of them has no FrameTitle, so the test
    // can tell "the last title found" from "the title of the last file".
    write("labs/m/interface_files.xml",
          "<I><InterfaceFile>a.xml</InterfaceFile><InterfaceFile>b.xml</InterfaceFile>"
          "<InterfaceFile>c.xml</InterfaceFile></I>");
    write("labs/m/a.xml", "<I><FrameTitle>First</FrameTitle></I>");
    write("labs/m/b.xml", "<I><FrameTitle>Second</FrameTitle></I>");
    write("labs/m/c.xml", "<I/>");
    std::vector<std::string> titles;
    app.window = true;
    // Reads the title where the window would be given it, from the context that the loader hands
    // to its parts.
    vornik::LabParts::add({vornik::laborder::WindowTitleShown, "window title", true, {},
                           [&titles](vornik::LabContext &lab) { titles.push_back(str(lab.windowTitle)); }});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load(tempPath("labs/m")));
    // The second load differs in this property alone: app.name is preferred to every FrameTitle in
    // the lab.
    app.propertyOverrides = {{"app.name", "Pond Lab"}};
    ASSERT_TRUE(load(tempPath("labs/m")));
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(titles, ElementsAre("Second", "Pond Lab"));
}

// ---------------------------------------------------------------------------
// lab resources

TEST_F(LoaderTest, SceneFilesFromPathsOrTheDefaultPlaces)
{
    useTempBase();
    write("labs/m/Section_0/x.txt", "");
    // "Outer" is defined here and again in the module's file. Reading all the default files
    // therefore has to report a duplicate, which shows that they were really read together.
    write("labs/scenes.xml", "<S><Scene><Id>Outer</Id></Scene></S>");
    write("labs/m/scenes.xml", "<S><Scene><Id>Module</Id></Scene><Scene><Id>Outer</Id></Scene></S>");
    write("labs/m/Section_0/scenes.xml", "<S><Scene><Id>Section</Id></Scene></S>");
    // This name is what LAB_NAME-EXP_NAME becomes for module "m" and experiment "Section_0".
    write("labs/m/named/m-Section_0.xml", "<S><Scene><Id>Named</Id></Scene></S>");
    write("labs/m/empty.xml", "<S/>");

    struct Case {
        std::string interface;
        std::vector<std::string> scenes;
        bool duplicate;
    };
    // A data tag that stands for the folder of the lab being loaded, so the first path ends up as
    // labs/m/named/m-Section_0.xml below the temporary folder.
    const std::string labTag = "$$_::CurrentLabPath_$$";
    const Case cases[] = {
        // No SceneFiles: all three default files, a duplicate reported.
        {"<I/>", {"Module", "Outer", "Section"}, true},
        // Placeholders first, then data tags.
        {"<I><SceneFiles><Path>" + labTag + "/named/LAB_NAME-EXP_NAME.xml</Path></SceneFiles></I>", {"Named"}, false},
        // A tag whose value holds a placeholder keeps it literally: that file does not exist.
        {"<I><SceneFiles><Path>$$_::Odd_$$</Path></SceneFiles></I>", {"Module", "Outer", "Section"}, true},
        // Files that define nothing do not count while no scene exists: the defaults are read.
        {"<I><SceneFiles><Path>" + labTag + "/empty.xml</Path></SceneFiles></I>", {"Module", "Outer", "Section"},
         true},
    };
    jovTools::jovDataHolder::setDataHolderValue("Odd", tempPath("labs/m/named/LAB_NAME-EXP_NAME.xml"), "");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interface);
        write("labs/m/interface.xml", c.interface);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(load(tempPath("labs/m")));
        const std::string out = testing::internal::GetCapturedStdout();
        // The duplicate id leaves one entry in the map, so two files with "Outer" still give three
        // scenes. In the "Named" case the default files are not read at all.
        EXPECT_EQ(sceneIds(), c.scenes);
        EXPECT_EQ(out.find("Error: multiple scenes with same ID:Outer") != std::string::npos, c.duplicate);
    }
}

TEST_F(LoaderTest, ModelFallbackWhenTheDescriptionDefinesNone)
{
    useTempBase();
    write("labs/m/Section_0/x.txt", "");
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::string interface;
        const char *model; // name of the registered model, "" for an empty one, null for none
        const char *alert; // null: no alert
    };
    // The order of preference is the named file, then the experiment's model.xml, then the
    // module's. If there is no file at all, an empty model is registered so that the lab still has
    // one. A file that exists but does not read gives an alert and no model, not the empty one.
    const Case cases[] = {
        {{}, "<I/>", "", nullptr},
        {{{"model.xml", "<ZylTumbalModel><ModelName>ModuleModel</ModelName></ZylTumbalModel>"},
          {"Section_0/model.xml", "<ZylTumbalModel><ModelName>SectionModel</ModelName></ZylTumbalModel>"}},
         "<I/>", "SectionModel", nullptr},
        // A named file that is missing falls back to the experiment's model.
        {{{"Section_0/model.xml", "<ZylTumbalModel><ModelName>SectionModel</ModelName></ZylTumbalModel>"},
          {"mine.xml", "<ZylTumbalModel><ModelName>Mine</ModelName></ZylTumbalModel>"}},
         "<I><ModelFile>gone.xml</ModelFile></I>", "SectionModel", nullptr},
        {{{"mine.xml", "<ZylTumbalModel><ModelName>Mine</ModelName></ZylTumbalModel>"}},
         "<I><ModelFile>mine.xml</ModelFile></I>", "Mine", nullptr},
        // A file that does not read: its own message naming it, the path, no model.
        {{{"model.xml", "<Broken>"}},
         "<I/>", nullptr, "/labs/m/model.xml:\nCould not find or open model xml file /"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n++);
        // The whole module folder goes, because a model.xml left by the case before would be
        // picked up by the fallback.
        QDir(temp.path() + "/labs/m").removeRecursively();
        write("labs/m/Section_0/x.txt", "");
        write("labs/m/interface.xml", c.interface);
        for (const auto &file : c.files)
            write(("labs/m/" + file.first).c_str(), file.second);
        testing::internal::CaptureStdout();
        // Asserted for the broken model file as well: a model that cannot be read costs the lab
        // its model and does not fail the load.
        ASSERT_TRUE(load(tempPath("labs/m")));
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.model) {
            ASSERT_EQ(app.getModelMap().size(), 1u);
            // For the empty model the expected name is taken from a freshly built Model, so the
            // test does not depend on what that default name is.
            const jovString name = *c.model ? jovString(c.model) : ZylModel::Model().getModelName();
            EXPECT_EQ(app.getModelMap().begin()->second->getModelName(), name);
        } else {
            EXPECT_TRUE(app.getModelMap().empty());
        }
        if (c.alert) {
            EXPECT_THAT(out, HasSubstr(std::string("Error: Error(s) loading model ") + str(tempPath()) + c.alert));
        } else {
            EXPECT_THAT(out, Not(HasSubstr("Error")));
        }
    }
}

// A model file the lab lists is read once: refused, it is not read again by
// the fallback, and its one alert names the rule, the species and the file.
// Later top-level behaviour rules of a species are left out, as stored labs
// rely on; a note names them on standard error, and in an alert only in
// development mode.
TEST_F(LoaderTest, AListedModelFileIsReadOnceAndItsNotesReachTheAuthor)
{
    useTempBase();
    write("labs/m/Section_0/x.txt", "");
    // The id "pond" is the lab's name for the model and differs from the ModelName "P" in the
    // file. Refusals are looked up by this id.
    write("labs/m/interface.xml", "<I><Model><Id>pond</Id><Path>model.xml</Path></Model></I>");
    const std::string species = "<Species><SpeciesName>Snail</SpeciesName>";
    // A known rule with a nickname. Messages show the nickname first and the rule name in
    // brackets: 'Crawl' (Random Movement).
    const std::string crawl = "<BehaviorRule><RuleName>Random Movement</RuleName><Nickname>Crawl</Nickname>"
                              "</BehaviorRule>";
    const std::string file = str(tempPath("labs/m/model.xml"));

    const std::string unknown = "<BehaviorRule><RuleName>Crawl About</RuleName></BehaviorRule>";
    struct Case
    {
        std::string rules;
        bool loads;       // an unknown rule at the top stops the model; inside a group it is left out
        std::string note; // on the later top-level rules; empty: none
    };
    // The unknown rule is tried in three positions: alone at the top, where it stops the model;
    // inside a group, where the rest of the group still loads; and at the top ahead of a good
    // rule, which does not step in for it.
    const Case cases[] = {
        {unknown, false, ""},
        {"<BehaviorRule>" + crawl + unknown + "</BehaviorRule>", true, ""},
        // The first rule does not load: the note does not say it runs.
        {unknown + crawl, false,
         "MODEL NOTE: Species 'Snail' in " + file + " has 2 BehaviorRule elements at its top level; only the "
         "first, 'Crawl About', is read, and it did not load. Left out: 'Crawl' (Random Movement). To run "
         "several rules, put them in one BehaviorRule without a RuleName.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rules);
        write("labs/m/model.xml", "<ZylTumbalModel><ModelName>P</ModelName>" + species + c.rules +
                                      "</Species></ZylTumbalModel>");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(load(tempPath("labs/m")));
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        // Zero models means that the fallback did not register an empty model in place of the
        // refused one either.
        EXPECT_EQ(app.getModelMap().size(), c.loads ? 1u : 0u);
        EXPECT_EQ(app.isRefusedModel("pond"), !c.loads);
        const std::string errors = "Error(s) loading model " + file +
                                   ":\nBehavior Rule 'Crawl About' for species 'Snail' is not a known rule.\n";
        EXPECT_THAT(out, HasSubstr("Error: " + errors));
        // The first and the last match being the same means that "Error: " stands in the output
        // once, so the file was not read and reported a second time.
        EXPECT_EQ(out.find("Error: "), out.rfind("Error: ")) << out;
        // Standard error has the errors as the alert shows them, after the note.
        EXPECT_EQ(err, c.note + errors);
    }

    // Three elements stand at the top level: Crawl, Starve and a group. The note counts all three
    // and lists the two that are left out, describing the group in words because it has no name.
    const std::string note = "Species 'Snail' in " + file +
                             " has 3 BehaviorRule elements at its top level; only the first, 'Crawl' (Random "
                             "Movement), runs. Left out: 'Starve' (Energy Death), a group without a name. To run "
                             "several rules, put them in one BehaviorRule without a RuleName.";
    write("labs/m/model.xml", "<ZylTumbalModel><ModelName>P</ModelName>" + species + crawl +
                                  "<BehaviorRule><RuleName>Energy Death</RuleName><Nickname>Starve</Nickname>"
                                  "</BehaviorRule><BehaviorRule>" + crawl + "</BehaviorRule></Species>"
                                  "</ZylTumbalModel>");
    for (const bool development : {false, true}) {
        SCOPED_TRACE(development);
        // Has to be set before the load, since the notes are given while the model file is read.
        jovTools::jovProperty::setPropertyValue("dev.mode", development ? "true" : "false");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(load(tempPath("labs/m")));
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(app.getModelMap().size(), 1u);
        // The species comes back as a more general type, and the cast is needed to reach its
        // behaviour rule. A null result would mean another kind of species, hence the check before
        // it is used.
        auto *snail = dynamic_cast<ZylModel::SpeciesImp *>(app.getModelMap().begin()->second->getSpecies("Snail"));
        ASSERT_NE(snail, nullptr);
        ASSERT_NE(snail->getSimBehaviorRule(), nullptr);
        // getName() gives the nickname when there is one; the rule name in the file is "Random
        // Movement".
        EXPECT_EQ(snail->getSimBehaviorRule()->getName(), "Crawl") << "the first still runs alone";
        // The note carries a different heading in each place: "MODEL NOTE: " on standard error in
        // both modes, and "Note on the model file: " in the development mode alert.
        EXPECT_THAT(err, HasSubstr("MODEL NOTE: " + note + "\n"));
        if (development)
            EXPECT_THAT(out, HasSubstr("Note on the model file: " + note));
        else
            EXPECT_THAT(out, Not(HasSubstr("Note on the model file")));
    }
    // Properties are shared by the whole process, so the mode is switched off again for whatever
    // runs next.
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
}

TEST_F(LoaderTest, LabImagesAndSoundsGoToTheirServices)
{
    useTempBase();
    write("labs/m/Section_0/x.txt", "");
    write("labs/m/interface_files.xml", "<I><InterfaceFile>a.xml</InterfaceFile><InterfaceFile>b.xml"
                                        "</InterfaceFile></I>");
    // Of the four images two are passed on. An empty Name element still counts as a name, so
    // plain.png arrives under ''. An image without a Name element, or without a File element, is
    // dropped.
    write("labs/m/a.xml", "<I><LabImages><Image><Name>leaf</Name><File>leaf.png</File></Image>"
                          "<Image><Name></Name><File>plain.png</File></Image>"
                          "<Image><File>nameless.png</File></Image><Image><Name>fileless</Name></Image>"
                          "</LabImages><LabSounds><Sound>drip</Sound></LabSounds></I>");
    write("labs/m/b.xml", "<I/>");
    Trace calls;
    app.window = true;
    vornik::LabParts::add({vornik::laborder::LabImages, "lab images", true, {}, [&calls](vornik::LabContext &lab) {
                               for (const auto &image : vornik::labcontent::labImages(lab))
                                   calls.push_back("image '" + str(image.second) + "' " + str(image.first));
                           }});
    vornik::LabParts::add({vornik::laborder::Sounds, "sounds", true, {}, [&calls, this](vornik::LabContext &lab) {
                               if (!lab.hasSoundManager)
                                   return;
                               calls.push_back("clearSounds");
                               for (const jovString &dir : vornik::labcontent::soundFolders(lab, app.getBaseDir()))
                                   calls.push_back("dir " + str(dir));
                               for (jovTools::jovXMLElement *root : lab.roots) {
                                   jovTools::jovXMLElement *e = root->getFirstChild("LabSounds");
                                   calls.push_back(std::string("sounds ") + (e ? str(e->getName()) : "none"));
                               }
                           }});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load(tempPath("labs/m")));
    // The sound manager appears between the two loads. The first load therefore gives images
    // alone, and the second gives the images again followed by the sounds.
    app.soundManager = true;
    ASSERT_TRUE(load(tempPath("labs/m")));
    testing::internal::GetCapturedStdout();
    const std::string images[] = {"image 'leaf' leaf.png", "image '' plain.png"};
    const jovString base = tempPath();
    // The last two entries follow the two roots: a.xml has LabSounds and b.xml has none, and the
    // part is still run for both.
    EXPECT_THAT(calls, ElementsAre(images[0], images[1], images[0], images[1], "clearSounds",
                                   "dir " + str(base) + "/labs/common/sounds", "dir " + str(base) + "/labs/m/sounds",
                                   "dir " + str(base) + "/labs/m/Section_0/sounds", "sounds LabSounds",
                                   "sounds none"));
}

TEST_F(LoaderTest, SharedComboActionsAreLoadedWhenTheFileExists)
{
    useTempBase();
    write("labs/m/Section_0/x.txt", "");
    write("labs/m/interface.xml", "<I/>");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load(tempPath("labs/m")));
    EXPECT_EQ(jovTools::jovComboAction::getComboAction("Shared"), nullptr);
    // Written between the loads, so the same lab is loaded once without the shared file and once
    // with it.
    write("labs/common/DazCombo.xml", "<C><ComboAction><Id>Shared</Id><Action>action=test</Action></ComboAction></C>");
    ASSERT_TRUE(load(tempPath("labs/m")));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(jovTools::jovComboAction::getComboAction("Shared"), nullptr);
    // The capture began before the first load, so this covers both: neither the missing file nor
    // the one that was read is mentioned.
    EXPECT_THAT(out, Not(HasSubstr("DazCombo")));
}

TEST_F(LoaderTest, DevelopmentModeNamesWhatNothingReadsYet)
{
    app.window = true;
    app.propertyOverrides = {{"dev.mode", "true"}};
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load(demoLab()));
    const std::string out = testing::internal::GetCapturedStdout();
    // No part is registered in this test, so nothing takes the lab's access menu items, images or
    // views. That is what the loader reports here.
    for (const char *name : {"\"AccessMenuItem\"", "\"Image\"", "the lab's views"})
        EXPECT_THAT(out, HasSubstr(std::string("Lab loading: ") + name)) << name;
    app.propertyOverrides.clear();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load(demoLab()));
    // The same load without the property stays silent, so the messages depend on development mode
    // and not on the parts being absent.
    EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("Lab loading:")));
}

// Development mode names, as the lab loads, each action name of the lab's
// description, of its combo actions and scripts and of its scenes that no
// performer knows, and each combo action a "comboaction" names that the lab
// (or a file loaded later, or a script) does not define, with the view, menu
// item, combo action or scene and the file it stands in; names made as the
// action runs are left to that time.
TEST_F(LoaderTest, DevelopmentModeNamesUnknownActionNamesAsTheLabLoads)
{
    useTempBase();
    write("labs/m/Section_0/x.txt", "");
    // Mixes names to be reported with look-alikes that must pass: a known action, a combo action
    // defined further down, one from the shared file, a script called like a combo action, names
    // built from data tags or #what#, and a Label whose text merely looks like an action.
    write("labs/m/interface.xml",
          "<Interface>"
          "<MainPanel><ViewId>MainPanel</ViewId>"
          "<Button><ViewId>GrowButton</ViewId><PushAction>action=runsimulaton*model=pond</PushAction>"
          "<PushAction>action=runsimulation</PushAction><PushAction>action=comboaction*id=GrowPnd*days=7"
          "</PushAction><PushAction>action=comboaction*id=Grow</PushAction></Button>"
          "<Button><ViewId>Later</ViewId><PushAction>action=comboaction*id=Shared</PushAction>"
          "<PushAction>action=comboaction*id=Run</PushAction><PushAction>action=comboaction*id=$$_::Which_$$"
          "</PushAction></Button>"
          "<Slider><ViewId>Rate</ViewId><SliderAction>action=$$_Lab::next_$$</SliderAction>"
          "<SliderAction>action=setparameter*value=SLIDER_VALUE</SliderAction><Label>action=nolabel</Label></Slider>"
          "</MainPanel>"
          "<CustomMenu><Name>Help</Name><MenuItem><Name>Version</Name><Action>action=showversioninf</Action>"
          "</MenuItem></CustomMenu>"
          "<ComboAction><Id>Grow</Id><Argument>what</Argument><Action>action=stepsimulaton</Action>"
          "<Action>action=#what#</Action><Action><Action>action=nosuchstep</Action></Action>"
          "<Action>action=runsimulaton</Action><Action>action=comboaction*id=Nope</Action>"
          "<Action>action=comboaction*id=#what#</Action></ComboAction>"
          "<Script><Id>Run</Id><Action>action=scriptstep</Action></Script>"
          "</Interface>");
    // The leave action stands in the template and not in the scene, so its message has to name the
    // template "Base". The two actions with data tags in Intro have no fixed name yet and are left
    // until they run.
    write("labs/m/scenes.xml",
          "<Scenes><Scene><Id>Intro</Id><Template>Base</Template><EnterSceneAction>action=gotoscen*scene=Next"
          "</EnterSceneAction><EnterSceneAction>action=comboaction*id=Missing</EnterSceneAction>"
          "<EnterSceneAction>action=comboaction*id=$$_::Which_$$</EnterSceneAction>"
          "<EnterSceneAction>action=$$_::Verb_$$</EnterSceneAction></Scene>"
          "<SceneTemplate><Id>Base</Id><LeaveSceneAction>action=nosuch</LeaveSceneAction></SceneTemplate></Scenes>");
    // Puts Intro into Section_0, the section that is loaded here.
    write("labs/m/scene_list.xml", "<L><Scene><Id>Intro</Id><Experiment>Section_0</Experiment></Scene></L>");
    // Loaded after the views.
    write("labs/common/DazCombo.xml", "<C><ComboAction><Id>Shared</Id><Action>action=test</Action></ComboAction></C>");
    const std::string file = str(tempPath("labs/m/interface.xml"));
    const std::string scenes = str(tempPath("labs/m/scenes.xml"));
    // "true" comes second so that development mode is still on for the part of the test that
    // performs actions after the loop.
    for (const char *devMode : {"false", "true"}) {
        SCOPED_TRACE(devMode);
        app.propertyOverrides = {{"dev.mode", devMode}};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(load(tempPath("labs/m")));
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        if (std::string(devMode) == "false") {
            EXPECT_EQ(err, "");
            continue;
        }
        // "runsimulaton" is reported twice because it stands in two places, a view and a combo
        // action. The view "Later" does not appear at all: two of its ids are defined elsewhere
        // and the third is made at run time. Templates are reported before scenes.
        EXPECT_EQ(err, "Action: unknown action \"runsimulaton\" in view \"GrowButton\" of " + file + "\n"
                       "Action: unknown combo action \"GrowPnd\" in view \"GrowButton\" of " + file + "\n"
                       "Action: unknown action \"showversioninf\" in menu item \"Help > Version\" of " + file + "\n"
                       "Action: unknown action \"stepsimulaton\" in combo action \"Grow\" of " + file + "\n"
                       "Action: unknown action \"nosuchstep\" in combo action \"Grow\" of " + file + "\n"
                       "Action: unknown action \"runsimulaton\" in combo action \"Grow\" of " + file + "\n"
                       "Action: unknown combo action \"Nope\" in combo action \"Grow\" of " + file + "\n"
                       "Action: unknown action \"scriptstep\" in script \"Run\" of " + file + "\n"
                       "Action: unknown action \"nosuch\" in scene template \"Base\" of " + scenes + "\n"
                       "Action: unknown action \"gotoscen\" in scene \"Intro\" of " + scenes + "\n"
                       "Action: unknown combo action \"Missing\" in scene \"Intro\" of " + scenes + "\n");
    }

    // Run, a line the load wrote is not written again; a name or combo
    // action id made as the action runs is told then, with the scene and file
    // of a scene's action (a button's place is not known then).
    jovTools::jovDataHolder::setDataHolderValue("Which", "Gone", jovString());
    jovTools::jovDataHolder::setDataHolderValue("Verb", "jumpp", jovString());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Entering the scene performs its four actions. "gotoscen" and "Missing" were already told
    // with this scene and file, so just the two names made from the data tags, "Gone" and "jumpp",
    // are new.
    EXPECT_TRUE(vornik::Scene::goToScene("Intro"));
    // The load has reported this id with its view and file. Performed directly the place is not
    // known, so the line reads differently and is written.
    vornik::ActionManager::PerformAction("action=comboaction*id=GrowPnd", nullptr, false, vornik::ActionOrigin::View);
    vornik::ActionManager::PerformAction("action=comboaction*id=$$_::Which_$$", nullptr, false,
                                         vornik::ActionOrigin::View);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "Action: unknown combo action \"Gone\" in scene \"Intro\" of " + scenes + "\n"
                   "Action: unknown action \"jumpp\" in scene \"Intro\" of " + scenes + "\n"
                   "Action: unknown combo action \"GrowPnd\"\n"
                   "Action: unknown combo action \"Gone\"\n");
    app.propertyOverrides.clear();

    // The module under labs/ names none (with the combo actions all labs share).
    app.baseDir = loadingtest::sourceBaseDir();
    app.propertyOverrides = {{"dev.mode", "true"}};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The result is kept and checked after both captures have ended, so a failed load does not
    // leave the streams captured.
    const bool loaded = load(demoLab());
    const std::string demoErr = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded);
    EXPECT_THAT(demoErr, Not(HasSubstr("Action: unknown")));
    app.propertyOverrides.clear();
}

// ---------------------------------------------------------------------------
// scenes of the loaded module

TEST_F(LoaderTest, WalkingThroughBothSectionsOfTheModule)
{
    std::vector<loadingtest::RecordingActor *> actors;
    // The order fixes the indexes used below: 0 instructions, 1 PondView, 2 BackButton, 3
    // NextButton, 4 GrowButton.
    for (const char *id : {"instructions", "PondView", "BackButton", "NextButton", "GrowButton"})
        actors.push_back(new loadingtest::RecordingActor(id, nullptr));
    // Actors are views: a load empties the registry and the new views register again.
    app.window = true;
    // Takes the place of the lab's views. It runs on every load in this test, including those that
    // a scene change sets off, so the same actors are found again after a move to another section.
    vornik::LabParts::add({vornik::laborder::Views, "views", true, {}, [&actors](vornik::LabContext &) {
                               for (loadingtest::RecordingActor *actor : actors)
                                   actor->registerActor(actor->getActorId());
                           }});
    ASSERT_TRUE(load(demoLab()));
    trace.clear();
    // Gets the actions held by the load out of the way, so that the next trace starts with the
    // scene change itself.
    vornik::ActionManager::FlushAllQueues();
    trace.clear();

    ASSERT_TRUE(Scene::goToScene("FIRST_SCENE_IN_SECTION"));
    EXPECT_THAT(trace, ElementsAre("sceneannounced scene=Intro", "introshown", "sceneentered Scene=Intro"));
    EXPECT_FALSE(actors[2]->last.visible) << "Back is hidden on the first page";
    // The actor is handed the placeholder as the scene file has it; the scene's id is not filled
    // in on the way.
    EXPECT_EQ(str(actors[0]->last.page), "USE_SCENE_ID.html");
    EXPECT_EQ(actors[4]->last.visible, false);

    // One step is taken through the action and the next by a direct call, so both ways are
    // covered. Together they lead from Intro to Counting, the last scene of the section.
    ASSERT_EQ(vornik::ActionManager::PerformAction("action=gotoscene*scene=NEXT_SCENE", nullptr, false, vornik::ActionOrigin::Program), 0);
    ASSERT_TRUE(Scene::goToScene("NEXT_SCENE"));
    EXPECT_EQ(str(dh("CurrentScene")), "Counting");
    EXPECT_EQ(actors[1]->calls, 0) << "the window's layout places the pond; no scene moves it";
    EXPECT_TRUE(actors[4]->last.visible);

    trace.clear();
    // There is no further scene in Section_0, so this step goes on into Section_1, which means
    // loading another experiment from inside the scene change.
    ASSERT_TRUE(Scene::goToScene("NEXT_SCENE"));
    const std::string args = " Experiment=Section_1 Lab=duckweed_pond Module=duckweed_pond";
    // The leave actions come before the load and the enter actions after it, when the new
    // section's lists are in place. The load itself runs in full, with its events, although the
    // lab stays the same.
    EXPECT_THAT(trace, ElementsAre("sectionleft section=Section_0", "growingleft", "abouttoloadexperiment" + args,
                                   "initProps", "setCurLab duckweed_pond held", "imagescleared", "waitCursor on",
                                   "stopModel pond", "timer 0.05", "experimentloaded" + args, "waitCursor off", "hideSplash",
                                   "sectionentered section=Section_1", "sceneannounced scene=Crowding",
                                   "sceneentered Scene=Crowding"));
    EXPECT_EQ(str(app.getCurrentExperiment()), "Section_1");
    EXPECT_FALSE(actors[0]->last.reloadHtml);
    EXPECT_EQ(str(dh("CurrentSection")), "Section_1");
    // The scene left behind is remembered across the load, even though the map by then holds the
    // new section's scenes.
    EXPECT_EQ(str(dh("PreviousScene")), "Counting");
    EXPECT_EQ(str(dh("LastVisitedScene")), "Counting");
    EXPECT_EQ(str(dh("NextScene")), "Compare");
    EXPECT_EQ(str(dh("PreviousSection")), "Section_0");
    // Section_1 is the last section, so there is no next one and the value is empty.
    EXPECT_EQ(str(dh("NextSection")), "");

    // Going back a section loads Section_0 again and starts at its first scene, Intro, and not at
    // Counting, where the section was left.
    ASSERT_TRUE(Scene::goToScene("PREVIOUS_SECTION"));
    EXPECT_EQ(str(app.getCurrentExperiment()), "Section_0");
    EXPECT_EQ(str(dh("CurrentScene")), "Intro");
    // There is no section before the first one, so the move is refused and goToScene() gives
    // false.
    EXPECT_FALSE(Scene::goToScene("PREVIOUS_SECTION"));
    // The test made the actors and deletes them itself, after the last scene change that could
    // still reach them through the registry.
    for (loadingtest::RecordingActor *actor : actors)
        delete actor;
}

} // namespace
