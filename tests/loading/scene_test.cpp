// Scenes, sections and actors: the master list, reading scenes files,
// configuration along template chains, navigation and its data holders.
#include "LoadingTestSupport.h"

#include "app/runtime/ApplicationCommands.h"
#include "jovTools/values/jovPageAccess.h"

#include <gmock/gmock.h>

using jovTools::ActorConfig;
using jovTools::jovString;
using loadingtest::dh;
using loadingtest::str;
using loadingtest::Trace;
using testing::ElementsAre;
using testing::HasSubstr;
using vornik::Scene;
using vornik::SceneInfo;

namespace {

// Builds a master list from (experiment, id) pairs, written in the order given, because that order
// decides sections and indices. The text goes in unescaped, so a value holding "<" or "&" would
// break the XML.
std::string sceneListXml(const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string xml = "<SceneList>\n";
    for (const auto &entry : entries)
        xml += "\t<Scene>\n\t\t<Experiment>" + entry.first + "</Experiment>\n\t\t<Id>" + entry.second
               + "</Id>\n\t</Scene>\n";
    return xml + "</SceneList>\n";
}

// Adds to the scene registry without clearing it first, so two calls in a row act like two scenes
// files loaded one after the other. The parsed tree is freed on return. The result is that of
// Scene::loadScenes, which is false for a null root.
bool loadScenesText(const std::string &xml)
{
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromString(xml.c_str()));
    return Scene::loadScenes(root.get());
}

// Scenes with an enter action each that broadcasts "entered::scene=<id>".
std::string plainScenes(std::initializer_list<const char *> ids)
{
    std::string xml = "<Scenes>\n";
    // Each scene gets an Id and nothing else, so no template, actor or action of its own takes
    // part in the tests built on this.
    for (const char *id : ids)
        xml += std::string("\t<Scene>\n\t\t<Id>") + id + "</Id>\n\t</Scene>\n";
    return xml + "</Scenes>\n";
}

// Fixture for everything below. The scene registry, the master list, the current scene and the
// action manager are reached through static members, so they outlive a single test and have to be
// put back to a known state around each one.
class SceneTest : public ::testing::Test
{
protected:
    // The host is set before Init, and Init runs before any test registers a handler, because
    // handle() looks up performers that the manager has already built.
    void SetUp() override
    {
        loadingtest::resetLoadingState();
        // A fatal failure here ends SetUp and skips the test body, but googletest still runs
        // TearDown.
        ASSERT_TRUE(dir.isValid());
        vornik::LabHost::install(&app);
        vornik::ActionManager::setHost(&app);
        jovGlobals::gHasGui = true; // the manager then builds every performer
        vornik::ActionManager::Init();
        // Only Init needs the flag, so the tests themselves run with it off.
        jovGlobals::gHasGui = false;
    }
    // Undoes SetUp while the members still exist: app is destroyed after this returns, so the
    // manager must have let go of its host pointer by then.
    void TearDown() override
    {
        vornik::ActionManager::Release();
        vornik::ActionManager::setHost(nullptr);
        loadingtest::resetLoadingState();
    }

    // Writes the list to the temporary directory and loads it, replacing the list that was there.
    // It needs at least one entry because of front(). The ASSERT inside leaves only this helper,
    // so after a failure the calling test carries on.
    void setMasterList(const std::vector<std::pair<std::string, std::string>> &entries)
    {
        const QString path = dir.path() + "/scene_list.xml";
        loadingtest::writeFile(path, sceneListXml(entries));
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid for the whole call.
        ASSERT_TRUE(Scene::loadMasterSceneList(path.toUtf8().constData()));
        // As after a load: the current experiment is the first section's.
        app.setCurExp(entries.front().first.c_str());
    }

    // Puts a test's own function behind an action name, which must be one the manager knows, since
    // the performer is used without a null check. A handler that captures test locals by reference
    // must not be performed after the test body ends.
    void handle(const char *name, vornik::ActionPerformer::Handler handler)
    {
        vornik::ActionManager::instance()->getPerformerForName(name)->registerHandler(name, handler);
    }

    QTemporaryDir dir;
    // Declared before app, which is given its address: members are built in this order and
    // destroyed in reverse, so the trace outlives its user.
    Trace trace;
    loadingtest::TestApp app{&trace};
};

// ---------------------------------------------------------------------------
// master list

TEST_F(SceneTest, MasterListFormsSectionsFromRunsOfOneExperiment)
{
    // Only neighbours are grouped. A and B form section 0, C forms section 1, and D starts section
    // 2 although its experiment has the same name as section 0. An experiment name therefore does
    // not identify one section.
    setMasterList({{"Section_0", "A"}, {"Section_0", "B"}, {"Section_1", "C"}, {"Section_0", "D"}});
    // Fatal, because the next lines index into the vector.
    ASSERT_EQ(Scene::sSectionSceneInfoVects.size(), 3u);
    EXPECT_EQ(Scene::sSectionSceneInfoVects[0].size(), 2u);
    EXPECT_EQ(Scene::sSectionSceneInfoVects[1].size(), 1u);
    const SceneInfo d = Scene::getSceneInfoForId("D");
    EXPECT_EQ(d.masterIndex, 3);
    EXPECT_EQ(d.sectionIndex, 2);
    EXPECT_EQ(d.pageIndex, 0);
    EXPECT_EQ(str(d.experiment), "Section_0");
    EXPECT_EQ(Scene::getSceneInfoForId("B").pageIndex, 1);
    // An unknown id, an index past the end and a negative index all give an info that reports
    // itself as not found, so callers have to ask isFound() before using one.
    EXPECT_FALSE(Scene::getSceneInfoForId("Z").isFound());
    EXPECT_EQ(str(Scene::getSceneInfoForMasterIndex(2).id), "C");
    EXPECT_FALSE(Scene::getSceneInfoForMasterIndex(4).isFound());
    EXPECT_FALSE(Scene::getSceneInfoForMasterIndex(-1).isFound());
}

TEST_F(SceneTest, MasterListSkipsEntriesWithoutExperimentOrIdButKeepsFilePositions)
{
    const QString path = dir.path() + "/scene_list.xml";
    // Written by hand because sceneListXml always writes both elements. File positions are A 0,
    // Lost 1, the entry without an experiment 2, the one without an id 3, and B 4.
    loadingtest::writeFile(path, "<SceneList>\n"
                                 "\t<Scene><Experiment>S0</Experiment><Id>A</Id></Scene>\n"
                                 "\t<Scene><Experiment></Experiment><Id>Lost</Id></Scene>\n"
                                 "\t<Scene><Id>NoExperiment</Id></Scene>\n"
                                 "\t<Scene><Experiment>S0</Experiment></Scene>\n"
                                 "\t<Scene><Experiment>S0</Experiment><Id>B</Id></Scene>\n"
                                 "</SceneList>\n");
    ASSERT_TRUE(Scene::loadMasterSceneList(path.toUtf8().constData()));
    // The dropped entries do not end the run of S0 either, so A and B share one section and B is
    // page 1 of it.
    ASSERT_EQ(Scene::sSectionSceneInfoVects.size(), 1u);
    const SceneInfo b = Scene::getSceneInfoForId("B");
    // The stored masterIndex is the position in the file, with dropped entries counted.
    EXPECT_EQ(b.masterIndex, 4);
    EXPECT_EQ(b.pageIndex, 1);
    // The lookup counts kept entries only, so B is found at 1 although its own masterIndex is 4.
    // With gaps in the file, an info's masterIndex must not be passed back to this lookup.
    EXPECT_EQ(str(Scene::getSceneInfoForMasterIndex(1).id), "B");
}

TEST_F(SceneTest, MissingOrUnreadableMasterListLeavesItEmpty)
{
    // A good list goes in first, here and again before the malformed file, so that the empty
    // vector shows that a failed load discards the old list and does not merely leave an empty one
    // alone.
    setMasterList({{"S0", "A"}});
    EXPECT_FALSE(Scene::loadMasterSceneList((dir.path() + "/none.xml").toUtf8().constData()));
    EXPECT_TRUE(Scene::sSectionSceneInfoVects.empty());
    loadingtest::writeFile(dir.path() + "/bad.xml", "<SceneList><Scene>");
    setMasterList({{"S0", "A"}});
    // Keeps whatever the failing parse prints out of the test output; the text itself is not
    // checked.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Scene::loadMasterSceneList((dir.path() + "/bad.xml").toUtf8().constData()));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Scene::sSectionSceneInfoVects.empty());
    // With no list there is no first scene, so a symbolic target fails like an unknown id.
    EXPECT_FALSE(Scene::goToScene("FIRST_SCENE_IN_MODULE"));
}

// ---------------------------------------------------------------------------
// scenes files

TEST_F(SceneTest, ScenesFileErrorsAreReportedAndTheRestLoads)
{
    struct Case {
        const char *xml;
        const char *message;
        std::vector<std::string> scenes;
    };
    // Each case pairs a faulty definition with the message it prints and the ids that survive. In
    // the third, a template repeats a scene's id: scenes and templates share one id space, so the
    // template is refused. In the last two only the actor entry is dropped and the scene stays.
    const Case cases[] = {
        {"<S><Scene><Id></Id></Scene><Scene><Id>A</Id></Scene></S>",
         "Error: scene with undefined ID - scene not loaded", {"A"}},
        {"<S><Scene><Name>x</Name></Scene></S>", "Error: scene with undefined ID - scene not loaded", {}},
        {"<S><Scene><Id>A</Id><EnterSceneAction>first</EnterSceneAction></Scene>"
         "<SceneTemplate><Id>A</Id></SceneTemplate></S>",
         "Error: multiple scenes with same ID:A.  Duplicate scenes not loaded:", {"A"}},
        {"<S><Scene><Id>A</Id><Actor><Page>p</Page></Actor></Scene></S>",
         "Error: undefined actor ID for scene: A.  Actor config not loaded.", {"A"}},
        {"<S><Scene><Id>A</Id><Actor><Id>X</Id><Page>one</Page></Actor>"
         "<Actor><Id>X</Id><Page>two</Page></Actor></Scene></S>",
         "Error: multiple definitions for actor ID: X for scene: A.  Actor config not loaded.", {"A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        // Cleared at the top of the loop and not at the bottom, so the scenes of the last case are
        // still there for the check after it.
        Scene::clearScenes();
        testing::internal::CaptureStdout();
        // The result is ignored because it differs between cases: the second one leaves the
        // registry empty, which counts as a failed load.
        loadScenesText(c.xml);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_THAT(out, HasSubstr(c.message));
        std::vector<std::string> ids;
        for (const auto &entry : Scene::sSceneMap)
            ids.push_back(str(entry.first));
        EXPECT_EQ(ids, c.scenes);
    }
    // The first definitions stay.
    EXPECT_EQ(str(Scene::getScene("A")->getActorConfigs().at("X")->page), "one");
}

TEST_F(SceneTest, ScenesAreReadBeforeTemplatesAndTemplatesAreFlagged)
{
    // The template Dup stands first in the text, yet the scene Dup wins, because all Scene
    // children are read before any SceneTemplate. The refused duplicate does not make the load
    // fail.
    ASSERT_TRUE(loadScenesText("<S><SceneTemplate><Id>Dup</Id></SceneTemplate>"
                               "<Scene><Id>Dup</Id><Template>T</Template><Template>U</Template></Scene>"
                               "<MyTemplateScene><Id>Other</Id></MyTemplateScene></S>"));
    Scene *dup = Scene::getScene("Dup");
    ASSERT_NE(dup, nullptr);
    EXPECT_FALSE(dup->isTemplate());
    EXPECT_EQ(dup->getTemplateIds().size(), 2u);
    EXPECT_EQ(Scene::getScene("Other"), nullptr) << "only Scene and SceneTemplate children are read";
    // The cast picks the overload that takes an element; a bare nullptr would not say which one is
    // meant.
    EXPECT_FALSE(Scene::loadScenes(static_cast<jovTools::jovXMLElement *>(nullptr)));
    EXPECT_FALSE(Scene::loadScenes(jovString()));
    EXPECT_FALSE(Scene::loadScenes(jovString("/no/such/file.xml")));
    // A file without scenes still counts while the registry holds any.
    EXPECT_TRUE(loadScenesText("<S/>"));
    Scene::clearScenes();
    EXPECT_FALSE(loadScenesText("<S/>"));
}

TEST_F(SceneTest, ActorConfigurationReadsItsSettings)
{
    struct Case {
        const char *xml;
        float minX, minY, maxX, maxY;
        bool visible, visibleSet, reload;
        const char *page;
    };
    // The second case gives its corners the wrong way round, and each axis is sorted on its own: x
    // 50 and 10 become 10 to 50, y 5 and 1 become 1 to 5. The third adds the size to the minimum:
    // 1+3=4 and 2+4=6. ReloadHtml is true when absent, but a value of "yes" reads as false.
    const Case cases[] = {
        {"<Actor><Id>a</Id></Actor>", 0, 0, 0, 0, true, false, true, ""},
        {"<Actor><Rect><MinX>50</MinX><MinY>5</MinY><MaxX>10</MaxX><MaxY>1</MaxY></Rect></Actor>", 10, 1, 50, 5,
         true, false, true, ""},
        {"<Actor><ScreenRect><MinX>1</MinX><MinY>2</MinY><Width>3</Width><Height>4</Height></ScreenRect>"
         "<Visible>no</Visible><ReloadHtml>False</ReloadHtml><Page>p.html</Page></Actor>",
         1, 2, 4, 6, false, true, false, "p.html"},
        {"<Actor><Visible>True</Visible><ReloadHtml>yes</ReloadHtml></Actor>", 0, 0, 0, 0, true, true, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(c.xml));
        const ActorConfig config(element.get());
        EXPECT_EQ(config.rect.minPoint.x, c.minX);
        EXPECT_EQ(config.rect.minPoint.y, c.minY);
        EXPECT_EQ(config.rect.maxPoint.x, c.maxX);
        EXPECT_EQ(config.rect.maxPoint.y, c.maxY);
        EXPECT_EQ(config.visible, c.visible);
        // Tells an explicit Visible from the default. Without it, a later link of a template chain
        // that says nothing about visibility could not be told from one that asks for true.
        EXPECT_EQ(config.visibleSet, c.visibleSet);
        EXPECT_EQ(config.reloadHtml, c.reload);
        EXPECT_EQ(str(config.page), c.page);
    }
}

// ---------------------------------------------------------------------------
// actors along template chains

TEST_F(SceneTest, ActorsTakeTheLastSettingAlongTheTemplateChain)
{
    setMasterList({{"S0", "One"}, {"S0", "Two"}});
    // The chain of One is Base, Child, One, from the deepest template up to the scene, and the
    // reference to Missing is passed over. For Page, Base gives base.html, pond and no reload,
    // Child asks for a reload, and One sets one.html. The chain of Two is just Base, Two.
    ASSERT_TRUE(loadScenesText(
        "<S>"
        "<Scene><Id>One</Id><Template>Child</Template>"
        "<Actor><Id>Panel</Id></Actor>"
        "<Actor><Id>Page</Id><Page>one.html</Page></Actor></Scene>"
        "<Scene><Id>Two</Id><Template>Base</Template>"
        "<Actor><Id>Hidden</Id><Visible>true</Visible></Actor></Scene>"
        "<SceneTemplate><Id>Base</Id>"
        "<Actor><Id>Panel</Id><Rect><MinX>10</MinX><MinY>10</MinY><Width>50</Width><Height>40</Height></Rect></Actor>"
        "<Actor><Id>Hidden</Id><Visible>false</Visible></Actor>"
        "<Actor><Id>Page</Id><Page>base.html</Page><ReloadHtml>false</ReloadHtml><Model>pond</Model></Actor>"
        "<Actor><Id>Nobody</Id></Actor></SceneTemplate>"
        "<SceneTemplate><Id>Child</Id><Template>Base</Template><Template>Missing</Template>"
        "<Actor><Id>Page</Id><ReloadHtml>true</ReloadHtml></Actor></SceneTemplate>"
        "</S>"));
    // These live on the stack and take part simply by existing under their ids. No trace is given,
    // because the test reads what each one recorded about its last configuration.
    loadingtest::RecordingActor panel("Panel", nullptr), hidden("Hidden", nullptr), page("Page", nullptr),
        bystander("Bystander", nullptr);

    ASSERT_TRUE(Scene::goToScene("One"));
    // The scene names Panel without a rectangle: its all-0 rect wins over the template's.
    EXPECT_EQ(panel.calls, 1);
    EXPECT_FALSE(panel.last.rect.hasPositiveArea());
    EXPECT_TRUE(panel.last.visible);
    // Hidden only in the template: it stays hidden (no Visible later in the chain).
    EXPECT_FALSE(hidden.last.visible);
    EXPECT_EQ(str(page.last.page), "one.html");
    EXPECT_EQ(str(page.last.model), "pond");
    EXPECT_FALSE(page.last.reloadHtml) << "a false reload flag anywhere in the chain sticks";
    EXPECT_EQ(str(page.lastScene), "One");
    // An actor that no link of the chain names is not touched at all, so it keeps the state it had
    // before.
    EXPECT_EQ(bystander.calls, 0);

    ASSERT_TRUE(Scene::goToScene("Two"));
    EXPECT_EQ(panel.last.rect.width(), 50.0f) << "configured only in the template: the template's rect";
    // Base hides this actor and the scene Two shows it again: an explicit Visible later in the
    // chain overrides an earlier one.
    EXPECT_TRUE(hidden.last.visible);
    EXPECT_EQ(bystander.calls, 0);

    std::map<jovString, bool> actors;
    Scene::getScene("One")->getAllSceneActors(&actors);
    std::vector<std::string> ids;
    for (const auto &entry : actors)
        ids.push_back(str(entry.first));
    // The set is the union over the whole chain, each id once. Nobody is in it although no such
    // actor exists, so an id from here may have no live actor behind it.
    EXPECT_THAT(ids, ElementsAre("Hidden", "Nobody", "Page", "Panel"));
}

TEST_F(SceneTest, ActorRegistryKeepsTheFirstHolderOfAnIdAndForgetsDestroyedActors)
{
    auto first = std::make_unique<loadingtest::RecordingActor>("V", nullptr);
    // The id is taken, so the registry goes on answering with the first actor. The second still
    // carries the id without being findable under it.
    loadingtest::RecordingActor second("V", nullptr);
    EXPECT_EQ(vornik::Actor::getActorWithId("V"), first.get());
    EXPECT_EQ(str(second.getActorId()), "V");
    first.reset();
    // Destroying the holder frees the id but does not promote the other actor that carries it;
    // that one has to register again, as the next step does.
    EXPECT_EQ(vornik::Actor::getActorWithId("V"), nullptr);
    second.registerActor("V");
    EXPECT_EQ(vornik::Actor::getActorWithId("V"), &second);
    // An empty id is ignored, and the actor keeps the one it has.
    second.registerActor("");
    EXPECT_EQ(str(second.getActorId()), "V");
    vornik::Actor::unregisterActor("V");
    EXPECT_EQ(vornik::Actor::getActorWithId("V"), nullptr);
    EXPECT_EQ(vornik::Actor::getActorWithId(""), nullptr);
    second.registerActor("W");
    // Clearing the scenes empties the actor registry as well, even though this actor is still
    // alive. Actors that survive a reload can be found again only once they have registered anew.
    Scene::clearScenes();
    EXPECT_EQ(vornik::Actor::getActorWithId("W"), nullptr);
}

// ---------------------------------------------------------------------------
// navigation

TEST_F(SceneTest, NavigationTargetsResolveAgainstTheCurrentScene)
{
    // Gives three sections, A B, then C, then D E: one at each end and a middle one with a single
    // scene, where first and last are the same.
    setMasterList({{"S0", "A"}, {"S0", "B"}, {"S1", "C"}, {"S2", "D"}, {"S2", "E"}});
    ASSERT_TRUE(loadScenesText(plainScenes({"A", "B", "C", "D", "E"})));
    struct Case {
        const char *from;
        const char *target;
        const char *expected; // empty: no scene entered
    };
    // A section target without FIRST or LAST means the first scene of that section, so
    // PREVIOUS_SECTION from C gives A and not B. Targets do not wrap round at either end. Names
    // are case-sensitive: "next_scene" is taken for a scene id and is not found.
    const Case cases[] = {
        {"B", "PREVIOUS_SCENE", "A"},
        {"B", "NEXT_SCENE", "C"},
        {"A", "PREVIOUS_SCENE", ""},
        {"E", "NEXT_SCENE", ""},
        {"C", "FIRST_SCENE_IN_MODULE", "A"},
        {"C", "LAST_SCENE_IN_MODULE", "E"},
        {"E", "FIRST_SCENE", "D"},
        {"D", "FIRST_SCENE_IN_SECTION", "D"},
        {"A", "LAST_SCENE", "B"},
        {"A", "LAST_SCENE_IN_SECTION", "B"},
        {"C", "PREVIOUS_SECTION", "A"},
        {"C", "FIRST_SCENE_IN_PREVIOUS_SECTION", "A"},
        {"D", "LAST_SCENE_IN_PREVIOUS_SECTION", "C"},
        {"A", "PREVIOUS_SECTION", ""},
        {"A", "LAST_SCENE_IN_PREVIOUS_SECTION", ""},
        {"B", "NEXT_SECTION", "C"},
        {"C", "FIRST_SCENE_IN_NEXT_SECTION", "D"},
        {"C", "LAST_SCENE_IN_NEXT_SECTION", "E"},
        {"E", "NEXT_SECTION", ""},
        {"D", "LAST_SCENE_IN_NEXT_SECTION", ""},
        {"E", "FIRST_SECTION_IN_MODULE", "A"},
        {"A", "LAST_SECTION_IN_MODULE", "D"},
        {"A", "C", "C"},
        {"A", "next_scene", ""},
        {"A", "Unknown", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.target);
        ASSERT_TRUE(Scene::goToScene(c.from));
        const bool entered = Scene::goToScene(c.target);
        EXPECT_EQ(entered, *c.expected != '\0');
        // A target that cannot be resolved must leave the current scene as it was, so those cases
        // expect the starting scene.
        EXPECT_EQ(str(Scene::sCurrentSceneInfo.id), *c.expected ? c.expected : c.from);
    }
}

TEST_F(SceneTest, BeforeAnySceneOnlySectionTargetsOfTheCurrentExperimentResolve)
{
    setMasterList({{"S0", "A"}, {"S1", "B"}, {"S1", "C"}});
    ASSERT_TRUE(loadScenesText(plainScenes({"A", "B", "C"})));
    // With no scene entered yet, the current experiment stands in for the position. That is enough
    // to find a section, here S1 and so B, but not a neighbour, so next and previous fail.
    app.setCurExp("S1");
    EXPECT_FALSE(Scene::goToScene("NEXT_SCENE"));
    EXPECT_FALSE(Scene::goToScene("PREVIOUS_SCENE"));
    EXPECT_TRUE(Scene::goToScene("FIRST_SCENE_IN_SECTION"));
    EXPECT_EQ(str(Scene::sCurrentSceneInfo.id), "B");

    Scene::sCurrentSceneInfo = SceneInfo();
    // An experiment that is not in the master list gives no position at all, and then even the
    // plain id of a listed scene is refused.
    app.setCurExp("Elsewhere");
    for (const char *target : {"A", "FIRST_SCENE_IN_MODULE", "FIRST_SCENE", "LAST_SECTION_IN_MODULE"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(Scene::goToScene(target));
    }
}

TEST_F(SceneTest, TemplatesAndUndefinedScenesAreNotEntered)
{
    // All three are in the master list, so the targets resolve; T fails because it is a template,
    // and Ghost because no scenes file defines it.
    setMasterList({{"S0", "A"}, {"S0", "T"}, {"S0", "Ghost"}});
    ASSERT_TRUE(loadScenesText("<S><Scene><Id>A</Id><LeaveSceneAction>action=broadcastmessage*eventid=LeftA"
                               "</LeaveSceneAction></Scene><SceneTemplate><Id>T</Id></SceneTemplate></S>"));
    // Listening for the two enter events as well proves their absence: a refused target gets as
    // far as the leave actions, but no AboutToEnterScene goes out.
    loadingtest::EventRecorder events(&trace, {"LeftA", "AboutToEnterScene", "SceneEntered"});
    ASSERT_TRUE(Scene::goToScene("A"));
    trace.clear();
    EXPECT_FALSE(Scene::goToScene("T"));
    EXPECT_FALSE(Scene::goToScene("Ghost"));
    EXPECT_EQ(str(Scene::sCurrentSceneInfo.id), "A");
    // The leave actions ran before the target turned out not to be enterable.
    EXPECT_THAT(trace, ElementsAre("lefta", "lefta"));
}

TEST_F(SceneTest, SkippedListEntriesDoNotBreakPreviousAndNext)
{
    const QString path = dir.path() + "/scene_list.xml";
    // B has file position 2 but is the second kept entry. Stepping back by file position would
    // look up 2-1=1, which is B itself, so neighbours have to be found by the position among kept
    // entries.
    loadingtest::writeFile(path, "<L><Scene><Experiment>S0</Experiment><Id>A</Id></Scene>"
                                 "<Scene><Experiment></Experiment><Id>X</Id></Scene>"
                                 "<Scene><Experiment>S0</Experiment><Id>B</Id></Scene>"
                                 "<Scene><Experiment>S0</Experiment><Id>C</Id></Scene></L>");
    ASSERT_TRUE(Scene::loadMasterSceneList(path.toUtf8().constData()));
    ASSERT_TRUE(loadScenesText(plainScenes({"A", "B", "C"})));
    // Needed by hand here, since the list was loaded without setMasterList.
    app.setCurExp("S0");
    ASSERT_TRUE(Scene::goToScene("B"));
    EXPECT_EQ(str(dh("PreviousScene")), "A");
    EXPECT_EQ(str(dh("NextScene")), "C");
    ASSERT_TRUE(Scene::goToScene("PREVIOUS_SCENE"));
    EXPECT_EQ(str(Scene::sCurrentSceneInfo.id), "A");
    ASSERT_TRUE(Scene::goToScene("NEXT_SCENE"));
    ASSERT_TRUE(Scene::goToScene("NEXT_SCENE"));
    EXPECT_EQ(str(Scene::sCurrentSceneInfo.id), "C");
}

TEST_F(SceneTest, NavigationDataHoldersDescribeTheNewPosition)
{
    setMasterList({{"S0", "A"}, {"S0", "B"}, {"S1", "C"}, {"S2", "D"}, {"S2", "E"}});
    ASSERT_TRUE(loadScenesText(plainScenes({"A", "B", "C", "D", "E"})));
    // B is visited first so that LastVisitedScene has something to hold. C is the only scene of
    // the middle section, so every neighbour holder has a value.
    ASSERT_TRUE(Scene::goToScene("B"));
    ASSERT_TRUE(Scene::goToScene("C"));
    const std::vector<std::pair<const char *, const char *>> expected = {
        {"CurrentSection", "S1"},        {"FirstSectionInModule", "S0"},      {"LastSectionInModule", "S2"},
        {"LastVisitedScene", "B"},       {"FirstSceneInModule", "A"},         {"LastSceneInModule", "E"},
        {"FirstSceneInSection", "C"},    {"LastSceneInSection", "C"},         {"PreviousScene", "B"},
        {"NextScene", "D"},              {"CurrentScene", "C"},               {"FirstSceneInPreviousSection", "A"},
        {"LastSceneInPreviousSection", "B"}, {"PreviousSection", "S0"},       {"FirstSceneInNextSection", "D"},
        {"LastSceneInNextSection", "E"}, {"NextSection", "S2"},
    };
    for (const auto &entry : expected)
        EXPECT_EQ(str(dh(entry.first)), entry.second) << entry.first;
    EXPECT_EQ(str(dh("FirstScene", "")), "C");
    EXPECT_EQ(str(dh("LastScene", "")), "C");
    // FirstScene and LastScene live in the unnamed group, unlike the other navigation holders,
    // which are in "scene".
    EXPECT_FALSE(jovTools::jovDataHolder::exists("FirstScene", "scene"));

    // From the first scene the "previous" holders must be emptied. They held values while C was
    // current, so leaving them alone would show a stale neighbour.
    ASSERT_TRUE(Scene::goToScene("A"));
    for (const char *id : {"PreviousScene", "FirstSceneInPreviousSection", "LastSceneInPreviousSection",
                           "PreviousSection"})
        EXPECT_EQ(str(dh(id)), "") << id;
    EXPECT_EQ(str(dh("LastVisitedScene")), "C");
    ASSERT_TRUE(Scene::goToScene("E"));
    for (const char *id : {"NextScene", "FirstSceneInNextSection", "LastSceneInNextSection", "NextSection"})
        EXPECT_EQ(str(dh(id)), "") << id;
    EXPECT_EQ(str(dh("FirstScene", "")), "D");
}

// What an action writes is the page's when that action took in a page's
// text, not when an action performed inside it did: a leave action that
// reads a page's holder leaves the scene names the lab's, while the lab's
// copy of that holder, and scene names a page's text chose, are the page's.
TEST_F(SceneTest, ScenesNamesAreThePagesOnlyWhenTheMoveTookInAPagesText)
{
    using jovTools::jovDataHolder;
    // The moves below go through the text of a gotoscene action and not straight through
    // Scene::goToScene, so its real performer is needed.
    vornik::registerApplicationCommands(); // the program's own gotoscene
    setMasterList({{"S0", "A"}, {"S0", "B"}, {"S0", "C"}});
    ASSERT_TRUE(loadScenesText("<S><Scene><Id>A</Id>"
                               "<LeaveSceneAction>action=setdh*dh=AaLeft*value=$$_AaPageNote_$$</LeaveSceneAction>"
                               "</Scene><Scene><Id>B</Id></Scene><Scene><Id>C</Id></Scene></S>"));
    {
        // Values written while this object lives count as the page's. The braces end its life
        // before the lab's own moves start.
        const jovTools::pageaccess::PageScope page;
        jovDataHolder::setDataHolderValue("AaPageNote", "from the page", "");
        jovDataHolder::setDataHolderValue("AaPageScene", "C", "");
    }
    const auto perform = [](const char *text) {
        return vornik::ActionManager::PerformAction(text, nullptr, false, vornik::ActionOrigin::Program);
    };
    // Tells whether the last write to a holder was the page's; a holder that does not exist counts
    // as not the page's.
    const auto pages = [](const char *id, const char *group) {
        jovDataHolder *holder = jovDataHolder::getDataHolder(id, group, false);
        return holder && holder->writtenByPage();
    };
    const char *const names[] = {"CurrentScene", "PreviousScene", "LastVisitedScene", "NextScene"};
    const struct {
        const char *what;
        const char *from;
        const char *move;
        const char *to;
        bool pagesNames;
    } cases[] = {
        {"a leave action reads a page's holder", "A", "action=gotoscene*scene=B", "B", false},
        {"a page's text names the scene", "B", "action=gotoscene*scene=$$_AaPageScene_$$", "C", true},
        {"the lab's own move", "C", "action=gotoscene*scene=B", "B", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Moves to the starting scene directly, so that this step is not part of the action text
        // whose origin is being tested.
        ASSERT_TRUE(Scene::goToScene(c.from));
        jovDataHolder::setDataHolderValue("AaLeft", "", "");
        EXPECT_EQ(perform(c.move), 0);
        EXPECT_EQ(str(dh("CurrentScene")), c.to);
        // The mark is expected even where the value is empty: in the second case the move ends at
        // C, the last scene, where NextScene has nothing to name.
        for (const char *name : names)
            EXPECT_EQ(pages(name, "scene"), c.pagesNames) << name;
    }
    // The leave action's own copy is the page's, as is the lab's copy.
    ASSERT_TRUE(Scene::goToScene("A"));
    EXPECT_EQ(perform("action=gotoscene*scene=B"), 0);
    EXPECT_EQ(str(dh("AaLeft", "")), "from the page");
    EXPECT_TRUE(pages("AaLeft", ""));
    EXPECT_EQ(perform("action=setdh*dh=AaCopy*value=$$_AaPageNote_$$"), 0);
    EXPECT_TRUE(pages("AaCopy", ""));
}

// Going into another experiment runs everything in one order: leave-section
// actions, the old scene's leave actions (templates first), the load,
// "AboutToEnterScene", the actors, the data holders, the enter-section
// actions, the scene's enter actions (templates first), "SceneEntered".
TEST_F(SceneTest, ChangingExperimentRunsSectionAndSceneActionsInOrder)
{
    setMasterList({{"S0", "A"}, {"S1", "B"}});
    ASSERT_TRUE(loadScenesText(
        "<S>"
        "<Scene><Id>A</Id><Template>TA</Template>"
        "<LeaveSceneAction>action=broadcastmessage*eventid=Step*what=leave A</LeaveSceneAction></Scene>"
        "<Scene><Id>B</Id><Template>TB</Template><Actor><Id>Panel</Id></Actor>"
        "<EnterSceneAction>action=broadcastmessage*eventid=Step*what=enter B</EnterSceneAction></Scene>"
        "<SceneTemplate><Id>TA</Id>"
        "<LeaveSceneAction>action=broadcastmessage*eventid=Step*what=leave TA</LeaveSceneAction></SceneTemplate>"
        "<SceneTemplate><Id>TB</Id>"
        "<EnterSceneAction>action=broadcastmessage*eventid=Step*what=enter TB</EnterSceneAction></SceneTemplate>"
        "</S>"));
    Scene::addLeaveSectionAction("action=broadcastmessage*eventid=Step*what=leave S0", "S0");
    // The tag is expanded when the action runs, not when it is added. That it comes out as B shows
    // that the data holders already describe the new scene when the enter-section actions run.
    Scene::addEnterSectionAction("action=broadcastmessage*eventid=Step*what=enter S1"
                                 "*current=$$_scene::CurrentScene_$$",
                                 "S1");
    Scene::addEnterSectionAction("action=broadcastmessage*eventid=Step*what=wrong section", "S0");
    app.setCurExp("S0");
    app.setCurLab("pondlab");
    ASSERT_TRUE(Scene::goToScene("A"));

    loadingtest::RecordingActor panel("Panel", &trace);
    loadingtest::EventRecorder events(&trace, {"Step", "AboutToEnterScene", "SceneEntered"});
    // Stands in for the loader: it records what it was asked for and makes the new experiment
    // current. The load is asked for with NO_SCENE because the move in progress enters B itself
    // afterwards.
    handle("loadexperiment", [this](vornik::Action *action) {
        trace.push_back("load " + str(action->getArgumentValue("lab", true)) + " "
                        + str(action->getArgumentValue("experiment", true)) + " "
                        + str(action->getArgumentValue("scene", true)));
        app.setCurExp(action->getArgumentValue("experiment", true));
        return 0;
    });
    trace.clear();
    ASSERT_TRUE(Scene::goToScene("NEXT_SCENE"));
    EXPECT_THAT(trace, ElementsAre("step what=leave S0", "step what=leave TA", "step what=leave A",
                                   "load pondlab S1 NO_SCENE", "abouttoenterscene OldScene=A Scene=B",
                                   "configure Panel", "step current=B what=enter S1", "step what=enter TB",
                                   "step what=enter B", "sceneentered Scene=B"));

    // Within one experiment no section action runs.
    ASSERT_TRUE(loadScenesText("<S><Scene><Id>B2</Id></Scene></S>"));
    setMasterList({{"S0", "A"}, {"S1", "B"}, {"S1", "B2"}});
    app.setCurExp("S1");
    trace.clear();
    ASSERT_TRUE(Scene::goToScene("B2"));
    EXPECT_THAT(trace, ElementsAre("abouttoenterscene OldScene=B Scene=B2", "sceneentered Scene=B2"));
}

// A section's experiment is the lab's own text: its tags expand as the
// lab's before the load is asked for.
TEST_F(SceneTest, TheExperimentOfASectionKeepsItsTags)
{
    jovTools::jovDataHolder::setDataHolderValue("Part", "2", "");
    setMasterList({{"S0", "A"}, {"Section_$$_Part_$$", "B"}});
    ASSERT_TRUE(loadScenesText("<S><Scene><Id>A</Id></Scene><Scene><Id>B</Id></Scene></S>"));
    ASSERT_TRUE(Scene::goToScene("A"));
    std::vector<std::string> loads;
    // Only records the request. The scenes are all loaded already, so the move can finish without
    // a real load.
    handle("loadexperiment", [&loads](vornik::Action *action) {
        loads.push_back(str(action->getArgumentValue("experiment", true)));
        return 0;
    });
    ASSERT_TRUE(Scene::goToScene("B"));
    EXPECT_EQ(loads, std::vector<std::string>{"Section_2"});
    // Empties the holder again, because data holders are not members of the fixture and the value
    // could reach another test.
    jovTools::jovDataHolder::setDataHolderValue("Part", "", "");
}

TEST_F(SceneTest, LoggedSceneAndBlinkWindowFollowEachChange)
{
    setMasterList({{"S0", "A"}});
    ASSERT_TRUE(loadScenesText(plainScenes({"A"})));
    // Both functions capture the fixture, so they must not be called once this test is over. The
    // log entry comes before SceneEntered is broadcast, and the blink window after it.
    vornik::sceneServices().enterLoggedScene = [this](const jovString &id) { trace.push_back("log " + str(id)); };
    vornik::sceneServices().createBlinkWindow = [this] { trace.push_back("blink"); };
    loadingtest::EventRecorder events(&trace, {"SceneEntered"});
    ASSERT_TRUE(Scene::goToScene("A"));
    EXPECT_THAT(trace, ElementsAre("log A", "sceneentered Scene=A", "blink"));
}

// ---------------------------------------------------------------------------
// template loops and actions that replace the scenes

TEST_F(SceneTest, TemplateLoopsAreReportedAndCut)
{
    setMasterList({{"S0", "Self"}, {"S0", "A"}});
    // Capturing starts before the load, because loops are reported while reading and not when a
    // scene is entered.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadScenesText(
        "<S>"
        "<Scene><Id>Self</Id><Template>Self</Template><Actor><Id>V</Id></Actor>"
        "<EnterSceneAction>action=broadcastmessage*eventid=Step*what=self</EnterSceneAction></Scene>"
        "<Scene><Id>A</Id><Template>B</Template>"
        "<EnterSceneAction>action=broadcastmessage*eventid=Step*what=A</EnterSceneAction></Scene>"
        "<SceneTemplate><Id>B</Id><Template>C</Template>"
        "<EnterSceneAction>action=broadcastmessage*eventid=Step*what=B</EnterSceneAction></SceneTemplate>"
        "<SceneTemplate><Id>C</Id><Template>A</Template><Actor><Id>V</Id><Page>c</Page></Actor>"
        "<EnterSceneAction>action=broadcastmessage*eventid=Step*what=C</EnterSceneAction></SceneTemplate>"
        "</S>"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Error: scene template loop: Self -> Self.  Template reference ignored."));
    EXPECT_THAT(out, HasSubstr("Error: scene template loop: A -> B -> C -> A.  Template reference ignored."));

    loadingtest::RecordingActor v("V", nullptr);
    loadingtest::EventRecorder events(&trace, {"Step"});
    ASSERT_TRUE(Scene::goToScene("Self"));
    ASSERT_TRUE(Scene::goToScene("A"));
    // With the reference from C back to A cut, the chain of A runs from its deepest template up,
    // C, B, A, each once. Self likewise runs its own action only once.
    EXPECT_THAT(trace, ElementsAre("step what=self", "step what=C", "step what=B", "step what=A"));
    EXPECT_EQ(str(v.last.page), "c");

    // A loop closed by a later file is found too.
    Scene::clearScenes();
    testing::internal::CaptureStdout();
    // At this point Y is merely undefined, which is no loop. The second file supplies Y and closes
    // the circle, so the check has to cover the whole registry and not just the file being read.
    loadScenesText("<S><SceneTemplate><Id>X</Id><Template>Y</Template></SceneTemplate></S>");
    loadScenesText("<S><SceneTemplate><Id>Y</Id><Template>X</Template></SceneTemplate></S>");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("scene template loop: "));
    std::map<jovString, bool> actors;
    // Nothing is compared: the call returning at all shows that the walk along X and Y ends.
    Scene::getScene("X")->getAllSceneActors(&actors);
}

// An enter action that loads another experiment replaces every scene, the
// one whose actions are being run included; the remaining actions still run,
// each once, in order.
TEST_F(SceneTest, EnterActionThatReplacesTheScenesLetsTheRestRun)
{
    setMasterList({{"S0", "Jump"}, {"S1", "Landing"}});
    // Kept as a string because the handler below reads it again at every load, capturing it by
    // reference.
    const std::string scenes =
        "<S>"
        "<Scene><Id>Jump</Id><Template>Base</Template>"
        "<EnterSceneAction>action=broadcastmessage*eventid=Step*what=before</EnterSceneAction>"
        "<EnterSceneAction>action=loadexperiment*lab=pondlab*experiment=S1*scene=NO_SCENE</EnterSceneAction>"
        "<EnterSceneAction>action=broadcastmessage*eventid=Step*what=after</EnterSceneAction></Scene>"
        "<SceneTemplate><Id>Base</Id>"
        "<EnterSceneAction>action=loadexperiment*lab=pondlab*experiment=S1*scene=NO_SCENE</EnterSceneAction>"
        "<EnterSceneAction>action=broadcastmessage*eventid=Step*what=base</EnterSceneAction></SceneTemplate>"
        "<Scene><Id>Landing</Id>"
        "<LeaveSceneAction>action=loadexperiment*lab=pondlab*experiment=S0*scene=NO_SCENE</LeaveSceneAction>"
        "<LeaveSceneAction>action=broadcastmessage*eventid=Step*what=left landing</LeaveSceneAction></Scene>"
        "</S>";
    ASSERT_TRUE(loadScenesText(scenes));
    app.setCurExp("S0");
    loadingtest::EventRecorder events(&trace, {"Step", "SceneEntered"});
    // Like the lab loader: every scene is deleted and the files read again.
    handle("loadexperiment", [&](vornik::Action *action) {
        trace.push_back("load " + str(action->getArgumentValue("experiment", true)));
        // Deletes the Scene whose actions are being run at that moment, so the running code may
        // hold no pointer or iterator into it. The reload then creates new objects under the same
        // ids.
        Scene::clearScenes();
        loadScenesText(scenes);
        return 0;
    });
    ASSERT_TRUE(Scene::goToScene("Jump"));
    // Base's two actions come first, then Jump's three. Neither load restarts the list or cuts it
    // short, although both replace every scene, and SceneEntered still goes out once, for Jump.
    EXPECT_THAT(trace, ElementsAre("load S1", "step what=base", "step what=before", "load S1", "step what=after",
                                   "sceneentered Scene=Jump"));

    // The same for the leave actions of the scene being left.
    app.setCurExp("S1");
    ASSERT_TRUE(Scene::goToScene("Landing"));
    trace.clear();
    // Going to the scene that is already current still counts as a full move: its leave actions
    // run and it is entered again.
    ASSERT_TRUE(Scene::goToScene("Landing"));
    EXPECT_THAT(trace, ElementsAre("load S0", "step what=left landing", "sceneentered Scene=Landing"));
}

} // namespace
